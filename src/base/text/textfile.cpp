// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text/textfile.h"

#include "base/core/atomicfile.h"
#include "base/core/cp1252.h"
#include "base/core/errors.h"
#include "base/core/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

namespace {

// Turns the bytes of a file into text with '\n' line ends plus a TextFormat, and turns UTF-8 text
// back into bytes in that format. Loading bounds the size by the available memory, refuses binary
// content, picks the encoding, and stamps the result from the opened file. Saving lets
// encodeTextPieces feed the chosen writer piece by piece, so an encoding failure can surface in
// the middle of a write. The format holds a single line end, so a file with mixed ones is saved
// with the first one throughout.
constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

} // namespace

void normalizeLineEnds(QString &text)
{
    // A text without CR returns before data() is called, which would copy a string that shares its
    // buffer.
    const qsizetype firstCr = text.indexOf(QLatin1Char('\r'));
    if (firstCr < 0)
        return;
    QChar *const begin = text.data();
    const QChar *const end = begin + text.size();
    const QChar *read = begin + firstCr;
    QChar *write = begin + firstCr;
    while (read < end) {
        // Each step writes one character and reads one or two, so write never overtakes read and
        // one buffer is enough. "a\r\nb\rc" becomes "a\nb\nc", one character shorter, which the
        // final truncate cuts off.
        if (*read == QLatin1Char('\r')) {
            *write++ = QLatin1Char('\n');
            ++read;
            if (read < end && *read == QLatin1Char('\n'))
                ++read;
        } else {
            *write++ = *read++;
        }
    }
    text.truncate(write - begin);
}

namespace {

// UTF-8 to text, keeping a byte order mark that QString::fromUtf8 would drop.
QString decodeUtf8(QByteArrayView bytes)
{
    // Keeping the mark also matters for the pieces of encodeTextPieces: a U+FEFF that happens to
    // open a piece in mid-text is a character and must not vanish.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom
                               | QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

// Stops at the first break: "a\r\nb\n" gives CrLf, and a CR as the very last byte gives Cr. Bytes
// without any break give Lf.
LineEnd firstLineEnd(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            return LineEnd::Lf;
        if (bytes[i] == '\r')
            return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
    }
    return LineEnd::Lf;
}

QString lineEndText(LineEnd end)
{
    switch (end) {
    case LineEnd::CrLf:
        return QStringLiteral("\r\n");
    case LineEnd::Cr:
        return QStringLiteral("\r");
    case LineEnd::Lf:
        break;
    }
    return QStringLiteral("\n");
}

// MemAvailable of /proc/meminfo in bytes, or -1.
qint64 availableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        bool ok = false;
        // The label takes 13 characters; of "MemAvailable:   16384 kB" the first word after it is
        // 16384, which gives 16777216 bytes. The bound of 2^50 keeps the product by 1024 within 64
        // bits.
        const qint64 kib = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok && kib >= 0 && kib < (qint64(1) << 50) ? kib * 1024 : -1;
    }
    return -1;
}

// The file a save really replaces: the final target of a symbolic link.
QString saveTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // The canonical path is empty when the link's target does not exist; the path stored in the
    // link is used then, so that a save creates the target and leaves the link in place.
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target;
}

// Writes data over the file itself (writeFileInPlace): the old contents are
// put back when a write fails, and where even that fails the user learns
// where they are kept.
Status writeInPlace(const QString &path, const QByteArray &target, const PieceSource &data)
{
    QString kept;
    AtomicWriteFailure failure = AtomicWriteFailure::None;
    if (writeFileInPlace(QFile::decodeName(target), data, &kept, &failure))
        return {};
    // Any other kind of failure is reported as a file that cannot be created; kept is looked at
    // only after a failed write. The messages name path, as the caller gave it, not the resolved
    // target.
    if (failure != AtomicWriteFailure::Write)
        return FileCreateError(path);
    if (kept.isEmpty())
        return StreamWriteError();
    return Error(QStringLiteral("Stream write error; the old contents of %1 are kept in %2")
                     .arg(path, kept));
}

FileStamp stampOf(const struct stat &info)
{
    // Seconds and nanoseconds are joined in one number: 2 s and 5 ns give 2000000005. A qint64
    // holds such times until the year 2262.
    return { true, qint64(info.st_size),
             qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec) };
}

} // namespace

FileStamp fileStamp(const QString &path)
{
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return stampOf(info);
}

QString interruptedSaveCopy(const QString &path)
{
    // The link is followed as in saveFile, because the in-place write works on the resolved target
    // and not on the link's path.
    return path.isEmpty() ? QString() : findInPlaceCopy(saveTarget(path));
}

qint64 textFileSizeLimit(qint64 availableMemory)
{
    if (availableMemory < 0)
        return MaxTextFileSize;
    // With 3 GiB available, a fifth is 644245094 bytes, which the two shifts round down to 614
    // MiB. With 100 MiB available the result would be 20 MiB, and the minimum raises it to 64 MiB.
    const qint64 limit = std::min(MaxTextFileSize, availableMemory / TextLoadMemoryFactor);
    return std::max(MinTextFileSizeLimit, limit >> 20 << 20);
}

qint64 textFileSizeLimit()
{
    return textFileSizeLimit(availableMemory());
}

bool containsNul(QByteArrayView bytes)
{
    return bytes.contains('\0');
}

DecodedText decodeText(QByteArrayView bytes)
{
    DecodedText result;
    const QByteArrayView bom(Utf8Bom, 3);
    // The mark counts only when the rest is valid UTF-8. Otherwise all bytes, the mark's three
    // included, are decoded as Windows-1252.
    if (bytes.startsWith(bom) && bytes.sliced(3).isValidUtf8()) {
        result.format.utf8Bom = true;
        bytes = bytes.sliced(3);
        result.text = decodeUtf8(bytes);
    } else if (bytes.isValidUtf8()) {
        result.text = decodeUtf8(bytes);
    } else {
        result.format.encoding = TextEncoding::Cp1252;
        result.text = decodeCp1252(bytes);
    }
    // Taken from the bytes, because the text keeps no trace of its line ends after
    // normalizeLineEnds.
    result.format.lineEnd = firstLineEnd(bytes);
    normalizeLineEnds(result.text);
    return result;
}

std::optional<QByteArray> encodeText(QStringView text, const TextFormat &format)
{
    // The text with its line ends, built in one pass.
    QString body;
    if (!text.isEmpty()) {
        const QString end = lineEndText(format.lineEnd);
        const bool finalEnd = !text.endsWith(QLatin1Char('\n'));
        const qsizetype breaks = text.count(QLatin1Char('\n')) + (finalEnd ? 1 : 0);
        body.reserve(text.size() + breaks * (end.size() - 1));
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = text.indexOf(QLatin1Char('\n'), from);
            if (at < 0)
                break;
            body.append(text.sliced(from, at - from));
            body.append(end);
            from = at + 1;
        }
        body.append(text.sliced(from));
        if (finalEnd)
            body.append(end);
    }
    if (format.encoding == TextEncoding::Cp1252)
        return encodeCp1252(body);
    QByteArray bytes = body.toUtf8();
    if (format.utf8Bom)
        bytes.prepend(Utf8Bom, 3);
    return bytes;
}

namespace {

// The piece of a valid UTF-8 text from `from`, about TextPieceSize bytes long
// and ending before a character, not inside one.
QByteArrayView pieceAt(QByteArrayView utf8, qsizetype from)
{
    // A bound inside a character moves back over continuation bytes (10xxxxxx) to the lead byte,
    // at most three steps in valid UTF-8, and the character opens the next piece. A piece is
    // therefore never empty while text remains, which the loop in encodeTextPieces needs to
    // advance.
    qsizetype to = std::min(utf8.size(), from + TextPieceSize);
    while (to < utf8.size() && to > from && (uchar(utf8[to]) & 0xc0) == 0x80)
        --to;
    return utf8.sliced(from, to - from);
}

} // namespace

PiecesEnd encodeTextPieces(QByteArrayView utf8, const TextFormat &format,
                           const std::function<bool(QByteArrayView)> &put)
{
    const bool toUtf8 = format.encoding == TextEncoding::Utf8;
    // Written before the test for an empty text, so an empty text with utf8Bom set gives just
    // these three bytes, as encodeText does.
    if (toUtf8 && format.utf8Bom && !put(QByteArrayView(Utf8Bom, 3)))
        return PiecesEnd::Stopped;
    if (utf8.isEmpty())
        return PiecesEnd::Done;
    const bool valid = utf8.isValidUtf8();
    const bool finalEnd = !utf8.endsWith('\n');
    // The file's bytes are the text's own.
    if (valid && toUtf8 && format.lineEnd == LineEnd::Lf)
        return put(utf8) && (!finalEnd || put("\n")) ? PiecesEnd::Done : PiecesEnd::Stopped;
    const auto encodePiece = [&](QStringView text) -> std::optional<QByteArray> {
        TextFormat pieceFormat = format;
        // Cleared because the mark has already been put; encodeText would otherwise start every
        // piece with another one.
        pieceFormat.utf8Bom = false;
        return encodeText(text, pieceFormat);
    };
    if (!valid) {
        // What the control never holds: decoded whole, as text() would.
        const std::optional<QByteArray> bytes = encodePiece(decodeUtf8(utf8));
        if (!bytes)
            return PiecesEnd::Unencodable;
        return put(*bytes) ? PiecesEnd::Done : PiecesEnd::Stopped;
    }
    for (qsizetype from = 0; from < utf8.size();) {
        const QByteArrayView piece = pieceAt(utf8, from);
        from += piece.size();
        QString text = decodeUtf8(piece);
        // encodeText ends the text with a line end: only the last piece's is
        // the file's.
        if (from < utf8.size() || !finalEnd)
            text.append(QLatin1Char('\n'));
        std::optional<QByteArray> bytes = encodePiece(text);
        if (!bytes)
            return PiecesEnd::Unencodable;
        // Removes the break that encodeText wrote for the '\n' added above. With CR LF, a piece
        // "ab" cut in mid-line becomes "ab\n", then "ab\r\n", and "ab" after the chop. The
        // characters of a line end take one byte each in both encodings, so the string's length is
        // the byte count.
        if (from < utf8.size() || !finalEnd)
            bytes->chop(lineEndText(format.lineEnd).size());
        // The view points into a local array, so put has to use the bytes before it returns.
        if (!put(*bytes))
            return PiecesEnd::Stopped;
    }
    return PiecesEnd::Done;
}

bool canEncodeText(QByteArrayView utf8, const TextFormat &format)
{
    if (format.encoding == TextEncoding::Utf8)
        return true;
    // A dry run whose sink accepts everything: it cannot end as Stopped, and it ends early at the
    // first piece that does not fit.
    return encodeTextPieces(utf8, format, [](QByteArrayView) { return true; })
        != PiecesEnd::Unencodable;
}

QStringList textLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    // "a\nb\n" splits into "a", "b" and an empty string, which is dropped; "\n" alone gives one
    // empty line. The test above is needed because splitting an empty text would give one line
    // instead of none.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

Result<DecodedText> loadTextFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return FileOpenError(path);
    QFile file;
    if (!openRegularFile(file, path))
        return FileOpenError(path);
    // Taken once, so that both size checks and the message use the same number although the
    // available memory changes.
    const qint64 limit = textFileSizeLimit();
    const auto tooLarge = [&path, limit] {
        return Error(QStringLiteral("File %1 is too large to edit: the limit is %2 MiB")
                         .arg(path)
                         .arg(limit >> 20));
    };
    struct stat opened
    {
    };
    // The stamp comes from the open file and before the read. A change made during or after
    // loading then differs from it in a later fileStamp, where a stamp taken after the read could
    // hide the change.
    if (::fstat(file.handle(), &opened) != 0)
        return FileOpenError(path);
    const qint64 size = file.size();
    if (size > limit)
        return tooLarge();
    // One byte past the size: a file that grew since its size was taken is
    // read on, up to one byte past the limit.
    QByteArray bytes = file.read(size + 1);
    // The first read gives at most size + 1 bytes, and size is at most the limit, so the count
    // asked for here is never negative. One byte beyond the limit is enough for the check below to
    // refuse the file.
    if (bytes.size() > size && file.error() == QFileDevice::NoError)
        bytes += file.read(limit + 1 - bytes.size());
    if (file.error() != QFileDevice::NoError)
        return FileOpenError(path);
    if (bytes.size() > limit)
        return tooLarge();
    // Has to come before decoding: NUL is valid UTF-8, so decodeText would accept it.
    if (containsNul(bytes))
        return Error(QStringLiteral("File %1 contains NUL bytes: it is a binary file, not a text")
                         .arg(path));
    DecodedText decoded = decodeText(bytes);
    decoded.stamp = stampOf(opened);
    return decoded;
}

namespace {

Result<FileStamp> saveFile(const QString &path, const PieceSource &data)
{
    if (path.isEmpty())
        return FileCreateError(path);
    const QByteArray target = QFile::encodeName(saveTarget(path));

    struct stat old
    {
    };
    // When stat fails, as for a new file, the in-place checks are skipped and the atomic write
    // below creates the file or reports why not.
    if (::stat(target.constData(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return FileCreateError(path);
        // The mode bits decide, also for root, who may write any file.
        if ((old.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0)
            return FileCreateError(path);

        const QByteArray dir
            = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
        struct stat dirStat
        {
        };
        const bool dirWritable
            = ::stat(dir.constData(), &dirStat) == 0 && ::access(dir.constData(), W_OK | X_OK) == 0;
        // The group a new file would get: the directory's when its set-group-ID bit is set,
        // otherwise the process's effective group.
        const gid_t newGroup
            = dirWritable && (dirStat.st_mode & S_ISGID) ? dirStat.st_gid : ::getegid();
        // Each condition is a case where renaming a new file over the old one fails or loses
        // something: the directory refuses it, other hard links would keep the old contents, or
        // owner or group would change. For a file of group 100 and a process of group 1000, a
        // plain directory leads to the in-place write, and a set-group-ID directory of group 100
        // does not.
        if (!dirWritable || old.st_nlink > 1 || old.st_uid != ::geteuid()
            || old.st_gid != newGroup) {
            // A failed in-place write is final; it does not go on to the atomic one.
            if (Status written = writeInPlace(path, target, data); !written)
                return written.error();
            return fileStamp(QFile::decodeName(target));
        }
    }

    AtomicWriteFailure failure = AtomicWriteFailure::None;
    if (!writeFileAtomically(QFile::decodeName(target), data, &failure)) {
        if (failure == AtomicWriteFailure::Write)
            return StreamWriteError();
        return FileCreateError(path);
    }
    return fileStamp(QFile::decodeName(target));
}

} // namespace

Result<FileStamp> saveTextFile(const QString &path, QByteArrayView utf8, const TextFormat &format)
{
    bool unencodable = false;
    const auto pieces = [&](const PieceSink &put) {
        const PiecesEnd end
            = encodeTextPieces(utf8, format, [&put](QByteArrayView bytes) { return put(bytes); });
        // The writer learns only true or false from its source, so the reason is carried past it
        // in this captured flag. Without it, a character that does not fit would be reported as a
        // failed write.
        unencodable = end == PiecesEnd::Unencodable;
        return end == PiecesEnd::Done;
    };
    Result<FileStamp> saved = saveFile(path, pieces);
    if (!saved && unencodable)
        return Error(QStringLiteral("The text holds characters that its encoding cannot hold"));
    return saved;
}

} // namespace quorv
