// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace quorv {

// How a text file was written, so that saving writes it back the same way.
enum class TextEncoding { Utf8, Cp1252 };
enum class LineEnd { Lf, CrLf, Cr };

struct TextFormat
{
    TextEncoding encoding = TextEncoding::Utf8;
    bool utf8Bom = false; // the file began with a UTF-8 byte order mark
    LineEnd lineEnd = LineEnd::Lf; // the line end of the first line
    friend bool operator==(const TextFormat &, const TextFormat &) = default;
};

// What tells that a file was changed: its size and modification time, both
// as the system has them (the time in nanoseconds). exists is false for a
// missing file.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file at path (of a link's target) now.
FileStamp fileStamp(const QString &path);

// The text of a file, its lines joined by '\n'. A file that ends with a line
// break gives a text that ends with '\n'.
struct DecodedText
{
    QString text;
    TextFormat format;
    FileStamp stamp; // the file's as it was read (loadTextFile)
};

// The largest text file the editor opens, memory permitting. The text
// control's positions are 32-bit counts of UTF-8 bytes, and its API counts
// UTF-16 units in int as well: 1 GiB keeps both well inside.
inline constexpr qint64 MaxTextFileSize = qint64(1) << 30;
// Opening a file needs about this many times its size at the peak: its
// bytes, the decoded UTF-16 text (twice the bytes), the UTF-8 copy handed to
// the text control and the control's own buffer.
inline constexpr int TextLoadMemoryFactor = 5;
// A limit below which files always open: what the editor opened before it
// looked at the memory.
inline constexpr qint64 MinTextFileSizeLimit = qint64(64) << 20;

// The size limit for a file opened now, in whole MiB: MaxTextFileSize, or
// less when the available memory (bytes) holds less than TextLoadMemoryFactor
// times that, but never below MinTextFileSizeLimit. Larger files are refused
// rather than loaded in part.
qint64 textFileSizeLimit(qint64 availableMemory);
// The same for the memory available now (MemAvailable of /proc/meminfo);
// MaxTextFileSize where that cannot be read.
qint64 textFileSizeLimit();

// True when bytes hold a NUL byte: a binary file, not a text.
bool containsNul(QByteArrayView bytes);

// Decodes bytes: UTF-8 (a leading byte order mark skipped and remembered) when
// they are valid UTF-8, Windows-1252 otherwise. Lines end at CR LF, a lone CR
// or a lone LF; Ctrl+Z is an ordinary character; lines of any length are kept.
DecodedText decodeText(QByteArrayView bytes);

// Turns CR LF and lone CR into LF, in place.
void normalizeLineEnds(QString &text);

// Encodes text for a file: every line followed by format's line end, the last
// one included; a text ending with '\n' gets no extra empty line and an empty
// text gives no bytes. nullopt when format's encoding cannot hold the text.
std::optional<QByteArray> encodeText(QStringView text, const TextFormat &format);

// The same for a text held as UTF-8 (the text control's own bytes, lines
// joined by '\n'): the bytes of encodeText(QString::fromUtf8(utf8), format),
// a leading U+FEFF kept as a character, made in pieces of about TextPieceSize
// bytes and handed to put in order. The bytes themselves are handed on where
// they are the file's bytes (UTF-8 with LF line ends); otherwise they are
// converted one piece at a time. Ends as soon as put answers false (Stopped),
// or at the first piece that format's encoding cannot hold (Unencodable), the
// pieces before it handed on.
inline constexpr qsizetype TextPieceSize = qsizetype(1) << 20;
enum class PiecesEnd { Done, Stopped, Unencodable };
PiecesEnd encodeTextPieces(QByteArrayView utf8, const TextFormat &format,
                           const std::function<bool(QByteArrayView)> &put);
// Whether format's encoding can hold the text held as UTF-8.
bool canEncodeText(QByteArrayView utf8, const TextFormat &format);

// The lines of text as a file holds them (no empty line after a final '\n').
QStringList textLines(const QString &text);

// Reads and decodes the file at path, with its stamp as read. Answers
// FileOpenError when it cannot be read, and an Error naming the file when it
// is binary or larger than textFileSizeLimit().
Result<DecodedText> loadTextFile(const QString &path);

// Replaces the file at path by the text utf8 in format, or creates it, and
// returns the file's stamp after the write. Normally a new file is written beside it and renamed
// over it, keeping its permissions. Where that would break a hard link,
// change the file's owner or group, or where the directory cannot be written,
// the file is written in place (writeFileInPlace), after a copy of it was kept
// under its fixed name; the copy is removed once the write succeeded, and used
// to put the old contents back when it failed. A copy that an interrupted save
// left (interruptedSaveCopy) is never removed here: it serves as the copy and
// stays. New files that a killed save of the same file left are removed. A
// read-only file is not overwritten. Answers FileCreateError when the file
// cannot be created or opened for writing, and StreamWriteError when writing
// fails part way; the old file is then as it was.
// The bytes (encodeTextPieces) are written as they are made; a text that
// format cannot hold (canEncodeText) answers an Error saying so, the old file
// as it was.
Result<FileStamp> saveTextFile(const QString &path, QByteArrayView utf8, const TextFormat &format);

// The copy of the file's old contents that an interrupted in-place save left
// (findInPlaceCopy), or empty: the file may then be incomplete.
QString interruptedSaveCopy(const QString &path);

} // namespace quorv
