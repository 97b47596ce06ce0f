// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/atomicfile.h"
#include "base/core/errors.h"
#include "base/text/textfile.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorv;
using quorv::test::readAll;
using quorv::test::writeFile;

// The data tables pass formats as column values, and QTest stores and fetches these through Qt's
// meta-type system.
Q_DECLARE_METATYPE(quorv::TextFormat)

namespace {

struct stat statOf(const QString &path)
{
    // The braces zero the structure. The result of stat is not looked at, so without them a failed
    // call would leave indeterminate values to compare.
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// QUORV_FIXTURES has to be a string literal set by the build, because it is joined to "/text/" at
// compile time.
QString fixture(const char *name)
{
    return QStringLiteral(QUORV_FIXTURES "/text/") + QLatin1String(name);
}

// Fails the first write of data that starts with "NEW" after 3 bytes went
// out, as a full disk would; every other write goes through.
class FailingWrite
{
public:
    // The installed function holds this object's address, so it may stay installed only as long as
    // the object lives.
    FailingWrite()
    {
        m_previous = setAtomicWriteFunction([this](int fd, const void *buffer, std::size_t count) {
            // This is tested first so that the call right after the short write fails, whatever it
            // carries. The flag is cleared at once, so that later writes, such as those that put
            // old contents back, go through.
            if (m_failNext) {
                m_failNext = false;
                errno = ENOSPC;
                return ssize_t(-1);
            }
            // With more than 3 bytes asked for, writing 3 is a short write, and memcmp stays
            // inside the buffer. For the 13 bytes of "NEW contents\n" this call returns 3, and the
            // call for the other 10 fails. m_done keeps it from happening twice.
            if (!m_done && count > 3 && std::memcmp(buffer, "NEW", 3) == 0) {
                m_done = m_failNext = true;
                return ::write(fd, buffer, 3);
            }
            return ::write(fd, buffer, count);
        });
    }
    // The write function is shared by all saves of the process. Without this, later tests would
    // call into a destroyed object.
    ~FailingWrite() { setAtomicWriteFunction(m_previous); }
    // True from the short write on, one call before the error itself. A test checks it to be sure
    // that its data really reached the hook.
    bool failed() const { return m_done; }

private:
    WriteFn m_previous;
    bool m_done = false;
    bool m_failNext = false;
};

// Turns each outcome into a string, so that one QCOMPARE checks both the type and the message and
// shows what came instead. E is named by the caller and also matches types derived from it; it is
// caught first, as it may itself be a std::exception.
template<typename E, typename F> QString raisedMessage(F &&body)
{
    try {
        body();
    } catch (const E &error) {
        return error.message();
    } catch (const std::exception &other) {
        return QStringLiteral("wrong exception: ") + QString::fromUtf8(other.what());
    }
    return QStringLiteral("nothing raised");
}

} // namespace

// QTest runs a function's "_data" partner first and then the function once for each row. Tests
// that compare a whole directory with a fixed list make their own temporary directory; the others
// share m_dir and keep apart by file name.
class TestTextFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodes_data();
    void decodes();
    void encodes_data();
    void encodes();
    void refusesWhatCp1252CannotHold();
    void encodesControlBytesInPieces_data();
    void encodesControlBytesInPieces();
    void piecesRefuseWhatCp1252CannotHold();
    void roundTripsFixtures_data();
    void roundTripsFixtures();
    void linesForPrinting_data();
    void linesForPrinting();

    void refusesToLoad_data();
    void refusesToLoad();
    void sizeLimitFollowsMemory_data();
    void sizeLimitFollowsMemory();

    void createsNewFile();
    void replacesKeepingPermissions();
    void keepsHardLink();
    void writesThroughSymbolicLink();
    void keepsOwnerOfAnotherUsersFile();
    void refusesReadOnlyFile();
    void refusedBySystem_data();
    void refusedBySystem();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void stampsOfLoadAndSave_data();
    void stampsOfLoadAndSave();
    void interruptedSavesCopyStays_data();
    void interruptedSavesCopyStays();

private:
    // Lives as long as the test object, so files of earlier tests are still there in later ones. A
    // new test needs a name of its own here: new.txt must not exist before createsNewFile, and
    // missing.txt must never be made.
    QTemporaryDir m_dir;
};

void TestTextFile::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFormat>("format");

    // The default format is UTF-8 without a byte order mark and with LF. It is also what decoding
    // gives where the bytes decide nothing, as for an empty file or a single line without an end.
    const TextFormat utf8Lf;
    const TextFormat utf8CrLf { TextEncoding::Utf8, false, LineEnd::CrLf };
    const TextFormat utf8Cr { TextEncoding::Utf8, false, LineEnd::Cr };

    QTest::newRow("empty") << QByteArray() << QString() << utf8Lf;
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << u"a\nb\n"_qs << utf8CrLf;
    QTest::newRow("lf") << QByteArray("a\nb\n") << u"a\nb\n"_qs << utf8Lf;
    QTest::newRow("cr") << QByteArray("a\rb\r") << u"a\nb\n"_qs << utf8Cr;
    QTest::newRow("no-final-line-end") << QByteArray("a\r\nb") << u"a\nb"_qs << utf8CrLf;
    QTest::newRow("one-line-without-end") << QByteArray("abc") << u"abc"_qs << utf8Lf;
    // All three kinds of line end become \n in the text, and only the first is remembered.
    // Encoding this text again would therefore give "a\rb\rc\rd\r", not the bytes that were read.
    QTest::newRow("mixed-first-decides")
        << QByteArray("a\rb\r\nc\nd") << u"a\nb\nc\nd"_qs << utf8Cr;
    // The first CR is followed by another CR, so it is a line end by itself and decides the
    // format. The second CR and the LF form one end, which makes two breaks and not three.
    QTest::newRow("cr-lf-split-as-cr-cr-lf") << QByteArray("a\r\r\nb") << u"a\n\nb"_qs << utf8Cr;
    // The literal is split because a hex escape takes in every hex digit that follows: "\x1ab"
    // would be read as one number. The byte 0x1A is kept as text and does not end the file.
    QTest::newRow("ctrl-z-in-the-middle") << QByteArray("a\x1a"
                                                        "b\nc\n")
                                          << u"a\x1a"
                                             "b\nc\n"_qs
                                          << utf8Lf;
    QTest::newRow("form-feed-kept") << QByteArray("p1\n\fp2\n") << u"p1\n\fp2\n"_qs << utf8Lf;
    QTest::newRow("utf8") << QByteArray("\xe2\x82\xac 5\n") << u"\u20ac 5\n"_qs << utf8Lf;
    QTest::newRow("utf8-bom") << QByteArray("\xef\xbb\xbfx\r\n") << u"x\n"_qs
                              << TextFormat { TextEncoding::Utf8, true, LineEnd::CrLf };
    // Only the first mark is taken off and noted in the format. The second stays in the text as
    // U+FEFF, so encoding can write both back.
    QTest::newRow("second-bom-is-text") << QByteArray("\xef\xbb\xbf\xef\xbb\xbfx") << u"\ufeffx"_qs
                                        << TextFormat { TextEncoding::Utf8, true, LineEnd::Lf };
    QTest::newRow("bom-in-a-utf8-text-without-bom")
        << QByteArray("a\n\xef\xbb\xbf") << u"a\n\ufeff"_qs << TextFormat {};
    QTest::newRow("cp1252") << QByteArray("\x80 caf\xe9\xa0\x93q\x94\r\n")
                            << u"\u20ac caf\u00e9\u00a0\u201cq\u201d\n"_qs
                            << TextFormat { TextEncoding::Cp1252, false, LineEnd::CrLf };
    // The mark alone does not settle the encoding. E9 with no continuation byte is not valid
    // UTF-8, so all the bytes are read as Windows-1252: the mark becomes three characters, and
    // utf8Bom stays false so that it is not written a second time.
    QTest::newRow("bom-before-invalid-utf8-is-cp1252")
        << QByteArray("\xef\xbb\xbf\xe9") << u"\u00ef\u00bb\u00bf\u00e9"_qs
        << TextFormat { TextEncoding::Cp1252, false, LineEnd::Lf };
    // E2 82 are the first two of the three bytes of the euro sign. A sequence cut off at the end
    // makes the whole file Windows-1252, where the two bytes are U+00E2 and U+201A.
    QTest::newRow("truncated-utf8-is-cp1252")
        << QByteArray("ab\xe2\x82") << u"ab\u00e2\u201a"_qs
        << TextFormat { TextEncoding::Cp1252, false, LineEnd::Lf };
}

void TestTextFile::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TextFormat, format);
    const DecodedText decoded = decodeText(bytes);
    // The text and the fields of the format are compared one by one, so that a failure names the
    // part that differs.
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.format.encoding, format.encoding);
    QCOMPARE(decoded.format.utf8Bom, format.utf8Bom);
    QCOMPARE(decoded.format.lineEnd, format.lineEnd);
}

void TestTextFile::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<QByteArray>("bytes");

    const TextFormat crlf { TextEncoding::Utf8, false, LineEnd::CrLf };
    // A final line end is added only to a text that is not empty and does not already end in a
    // break. So "a\nb" gains one, "a\n\n" keeps its two, and an empty text stays a file of no
    // bytes.
    QTest::newRow("empty-text-empty-file") << QString() << crlf << QByteArray();
    QTest::newRow("final-line-end-added") << u"a\nb"_qs << crlf << QByteArray("a\r\nb\r\n");
    QTest::newRow("ending-break-no-extra-line") << u"a\nb\n"_qs << crlf << QByteArray("a\r\nb\r\n");
    QTest::newRow("only-a-break") << u"\n"_qs << crlf << QByteArray("\r\n");
    QTest::newRow("empty-last-lines-kept") << u"a\n\n"_qs << crlf << QByteArray("a\r\n\r\n");
    QTest::newRow("lf") << u"a\nb"_qs << TextFormat {} << QByteArray("a\nb\n");
    QTest::newRow("cr") << u"a\nb"_qs << TextFormat { TextEncoding::Utf8, false, LineEnd::Cr }
                        << QByteArray("a\rb\r");
    QTest::newRow("bom-written-back")
        << u"x"_qs << TextFormat { TextEncoding::Utf8, true, LineEnd::Lf }
        << QByteArray("\xef\xbb\xbfx\n");
    QTest::newRow("cp1252") << u"\u20ac\u00e9"_qs
                            << TextFormat { TextEncoding::Cp1252, false, LineEnd::CrLf }
                            << QByteArray("\x80\xe9\r\n");
}

void TestTextFile::encodes()
{
    QFETCH(QString, text);
    QFETCH(TextFormat, format);
    QFETCH(QByteArray, bytes);
    const auto encoded = encodeText(text, format);
    QVERIFY(encoded);
    QCOMPARE(*encoded, bytes);
}

void TestTextFile::refusesWhatCp1252CannotHold()
{
    // One character that does not fit makes encodeText give no bytes at all, rather than put a
    // replacement in its place. The same text passes as UTF-8, where U+03A9 is CE A9.
    QVERIFY(
        !encodeText(u"Omega \u03a9"_qs, TextFormat { TextEncoding::Cp1252, false, LineEnd::Lf }));
    QCOMPARE(*encodeText(u"Omega \u03a9"_qs, TextFormat {}), QByteArray("Omega \xce\xa9\n"));
}

// The control's UTF-8 gives the bytes that encodeText gives for its text,
// however the pieces fall.
void TestTextFile::encodesControlBytesInPieces_data()
{
    QTest::addColumn<QString>("text");
    // One letter short of a piece, so that what follows lands on the boundary. A break becomes the
    // last byte of the first piece. The euro sign has three bytes, and a plain cut by size would
    // leave one of them in the first piece and two in the next.
    const QString a(TextPieceSize - 1, u'a');
    const QList<std::pair<const char *, QString>> texts = {
        { "empty", QString() },
        { "no-final-break", u"a\nb"_qs },
        { "final-break", u"a\nb\n"_qs },
        { "leading-feff-is-text", u"\ufeffx\n"_qs },
        { "break-at-piece-end", a + u"\nb"_qs },
        { "character-across-piece-end", a + u"\u20ac\u00e9\nz\n"_qs },
        { "pieces-of-breaks", QString(3 * TextPieceSize + 5, u'\n') },
    };
    const QList<std::pair<const char *, TextFormat>> formats = {
        { "lf", TextFormat {} },
        { "crlf", TextFormat { TextEncoding::Utf8, false, LineEnd::CrLf } },
        { "cr", TextFormat { TextEncoding::Utf8, false, LineEnd::Cr } },
        { "bom", TextFormat { TextEncoding::Utf8, true, LineEnd::Lf } },
        { "cp1252-crlf", TextFormat { TextEncoding::Cp1252, false, LineEnd::CrLf } },
    };
    QTest::addColumn<TextFormat>("format");
    // Each of the 7 texts is paired with each of the 5 formats, giving 35 rows with names such as
    // "final-break-crlf".
    for (const auto &[textName, text] : texts)
        for (const auto &[formatName, format] : formats)
            QTest::addRow("%s-%s", textName, formatName) << text << format;
}

void TestTextFile::encodesControlBytesInPieces()
{
    QFETCH(QString, text);
    QFETCH(TextFormat, format);
    const QByteArray utf8 = text.toUtf8();
    QByteArray joined;
    QList<const char *> starts;
    const std::optional<QByteArray> whole = encodeText(text, format);
    // canEncodeText has to foresee what encodeText does. Some rows cannot be encoded, such as the
    // leading U+FEFF in Windows-1252; for these the agreement is all there is to check.
    QCOMPARE(canEncodeText(utf8, format), whole.has_value());
    if (!whole)
        return;
    // Where the pieces are cut is left open. They are joined here because only their sum has to
    // equal the result of encodeText.
    QCOMPARE(encodeTextPieces(utf8, format,
                              [&](QByteArrayView piece) {
                                  starts << piece.data();
                                  joined += piece;
                                  return true;
                              }),
             PiecesEnd::Done);
    QCOMPARE(joined, *whole);
    // Where they are the file's bytes, the control's own are handed on.
    if (format == TextFormat {} && !text.isEmpty())
        QCOMPARE(starts.value(0), utf8.constData());

    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.txt"_qs);
    writeFile(path, "old\n");
    // saveTextFile takes the UTF-8 bytes, while encodeText takes a QString. The file must come out
    // the same by both ways, including the added final line end and the byte order mark.
    QVERIFY(saveTextFile(path, utf8, format).ok());
    QCOMPARE(readAll(path), *whole);
}

void TestTextFile::piecesRefuseWhatCp1252CannotHold()
{
    // The character that Windows-1252 cannot hold comes after the first
    // piece: the encoding ends there, and a save leaves the old file.
    const QByteArray utf8 = QByteArray(TextPieceSize + 10, 'a') + "\xce\xa9\n";
    const TextFormat cp1252 { TextEncoding::Cp1252, false, LineEnd::Lf };
    QVERIFY(!canEncodeText(utf8, cp1252));
    int pieces = 0;
    // The callback counts the pieces and returns true each time, so it is not what ends the run.
    // The first piece has been handed out before the bad character is met; a receiver must
    // therefore be able to drop what it already has.
    QCOMPARE(encodeTextPieces(utf8, cp1252, [&](QByteArrayView) { return ++pieces > 0; }),
             PiecesEnd::Unencodable);
    QCOMPARE(pieces, 1);
    QVERIFY(canEncodeText(utf8, TextFormat {}));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.txt"_qs);
    writeFile(path, "old\n");
    const Result<FileStamp> saved = saveTextFile(path, utf8, cp1252);
    // A success is turned into a text of its own, so that error() is asked for only when there is
    // an error.
    QCOMPARE(saved.ok() ? u"<saved>"_qs : saved.error().message(),
             u"The text holds characters that its encoding cannot hold"_qs);
    QCOMPARE(readAll(path), QByteArray("old\n"));
    // Hidden files are listed too, so that a leftover whose name starts with a dot would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"a.txt"_qs });
}

void TestTextFile::roundTripsFixtures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    for (const char *name :
         { "crlf.txt", "lf.txt", "cr.txt", "cp1252.txt", "ctrlz.txt", "bom.txt" })
        QTest::newRow(name) << readAll(fixture(name));
    // The final line end matters here: encodeText would add one to a text without it, and the
    // bytes would no longer match.
    QTest::newRow("million-character-line") << QByteArray(1000000, 'x') + "\r\nshort\r\n";
}

void TestTextFile::roundTripsFixtures()
{
    QFETCH(QByteArray, bytes);
    // An empty array would come through the round trip unchanged. This makes a fixture that reads
    // as empty fail instead of passing without a test.
    QVERIFY(!bytes.isEmpty());
    const DecodedText decoded = decodeText(bytes);
    const auto encoded = encodeText(decoded.text, decoded.format);
    QVERIFY(encoded);
    QCOMPARE(*encoded, bytes);
}

void TestTextFile::linesForPrinting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // A break ends a line here and does not separate two. "a\nb\n" therefore gives two lines,
    // where a plain split would give a third, empty one; blank lines before the end are kept.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("no-final-break") << u"a\nb"_qs << QStringList { u"a"_qs, u"b"_qs };
    QTest::newRow("final-break") << u"a\nb\n"_qs << QStringList { u"a"_qs, u"b"_qs };
    QTest::newRow("blank-lines") << u"\n\na\n"_qs << QStringList { QString(), QString(), u"a"_qs };
}

void TestTextFile::linesForPrinting()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(textLines(text), lines);
}

void TestTextFile::refusesToLoad_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QVERIFY(m_dir.isValid());

    const QString missing = m_dir.filePath(u"missing.txt"_qs);
    QTest::newRow("missing") << missing << u"Cannot open file "_qs + missing;
    // POSIX lets a directory be opened for reading, so a successful open is not enough to tell
    // that there is a file to load.
    QTest::newRow("directory") << m_dir.path() << u"Cannot open file "_qs + m_dir.path();
    const QString nul = fixture("nul.bin");
    QTest::newRow("nul-bytes")
        << nul << u"File %1 contains NUL bytes: it is a binary file, not a text"_qs.arg(nul);
    // A sparse file: large, yet made at once.
    const QString large = m_dir.filePath(u"large.txt"_qs);
    QFile file(large);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const qint64 limit = textFileSizeLimit();
    // One byte over the limit is the smallest size to be refused. The bytes of the file all read
    // as zero, so the expected message also shows that the size is judged before the contents:
    // otherwise the file would be refused for its NUL bytes.
    QVERIFY(file.resize(limit + 1));
    file.close();
    // The shift by 20 turns bytes into MiB. Nothing is lost by it, because the limit is a whole
    // number of MiB.
    QTest::newRow("too-large")
        << large
        << u"File %1 is too large to edit: the limit is %2 MiB"_qs.arg(large).arg(limit >> 20);
}

void TestTextFile::refusesToLoad()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    // orThrow turns a failed Result into an exception. Error is the type asked for, so a more
    // special error derived from it would pass as well; the message is what tells the cases apart.
    QCOMPARE(raisedMessage<Error>([&] { (void)loadTextFile(path).orThrow(); }), message);
}

void TestTextFile::sizeLimitFollowsMemory_data()
{
    QTest::addColumn<qint64>("available");
    QTest::addColumn<qint64>("limit");
    const qint64 MiB = qint64(1) << 20;
    // A negative amount means that the free memory is not known, and gives the full limit. Zero is
    // a known amount and gives the smallest one.
    QTest::newRow("unknown") << qint64(-1) << MaxTextFileSize;
    QTest::newRow("plenty") << (qint64(64) << 30) << MaxTextFileSize;
    QTest::newRow("just-enough") << TextLoadMemoryFactor * MaxTextFileSize << MaxTextFileSize;
    // The 5 is written out in this row and the next, so a change of TextLoadMemoryFactor has to be
    // made here too.
    QTest::newRow("some") << 5 * 300 * MiB << 300 * MiB;
    // The amount is one byte short of 1505 MiB. A fifth of it is just under 301 MiB, and it is cut
    // down to the whole 300.
    QTest::newRow("whole-mib") << 5 * 300 * MiB + 5 * MiB - 1 << 300 * MiB;
    // A fifth of 100 MiB is 20 MiB, which is below the lower bound, so the bound is used instead.
    QTest::newRow("little-keeps-the-old-limit") << 100 * MiB << MinTextFileSizeLimit;
    QTest::newRow("none") << qint64(0) << MinTextFileSizeLimit;
}

void TestTextFile::sizeLimitFollowsMemory()
{
    QFETCH(qint64, available);
    QFETCH(qint64, limit);
    QCOMPARE(textFileSizeLimit(available), limit);
}

void TestTextFile::createsNewFile()
{
    const QString path = m_dir.filePath(u"new.txt"_qs);
    QVERIFY(saveTextFile(path, "NEW\n", TextFormat {}).ok());
    QCOMPARE(readAll(path), QByteArray("NEW\n"));
    // The mask can be read only by setting it, so it is set to 0 and put back at once. It belongs
    // to the whole process: no other thread may create files in between.
    const mode_t mask = [] {
        mode_t m = umask(0);
        umask(m);
        return m;
    }();
    // A new file gets the mode that a plain open would give it, for example 0644 with a mask of
    // 022. A temporary file made by mkstemp has 0600, so a save that goes through one has to set
    // the mode itself.
    QCOMPARE(statOf(path).st_mode & 07777, 0666 & ~mask);
}

void TestTextFile::replacesKeepingPermissions()
{
    const QString path = m_dir.filePath(u"perm.txt"_qs);
    writeFile(path, "old\n");
    // 0640 is not what the common mask of 022 gives a new file (0644), so the mode can only have
    // come from the old one.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    QVERIFY(saveTextFile(path, "NEW\n", TextFormat {}).ok());
    QCOMPARE(readAll(path), QByteArray("NEW\n"));
    QCOMPARE(statOf(path).st_mode & 07777, mode_t(0640));
}

void TestTextFile::keepsHardLink()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.txt"_qs);
    const QString link = dir.filePath(u"b.txt"_qs);
    writeFile(path, "old\n");
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0);
    // Renaming a new file over the path would give it another inode and leave b.txt with the old
    // text. The same inode and a link count of 2 after the save show that the file was written in
    // place.
    const ino_t inode = statOf(path).st_ino;

    QVERIFY(saveTextFile(path, "NEW\n", TextFormat {}).ok());
    QCOMPARE(readAll(link), QByteArray("NEW\n"));
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(statOf(path).st_nlink, nlink_t(2));
    // The copy kept during the write is gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({ u"a.txt"_qs, u"b.txt"_qs }));
}

void TestTextFile::writesThroughSymbolicLink()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"target.txt"_qs);
    const QString link = dir.filePath(u"link.txt"_qs);
    writeFile(target, "old\n");
    QVERIFY(QFile::link(target, link));
    QVERIFY(saveTextFile(link, "NEW\n", TextFormat {}).ok());
    // Replacing the path that was given would put a regular file where the link was and leave the
    // target old. Both halves are checked: the link is still a link, and the target has the new
    // text.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("NEW\n"));
}

void TestTextFile::keepsOwnerOfAnotherUsersFile()
{
    if (::geteuid() != 0)
        QSKIP("needs root to give a file to another user");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"theirs.txt"_qs);
    writeFile(path, "old\n");
    // The ids are given as numbers, so no account with them has to exist. A file newly made by
    // root would belong to root, so a save that replaces this one has to hand the owner and group
    // on.
    QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    QVERIFY(saveTextFile(path, "NEW\n", TextFormat {}).ok());
    QCOMPARE(readAll(path), QByteArray("NEW\n"));
    QCOMPARE(statOf(path).st_uid, uid_t(65534));
    QCOMPARE(statOf(path).st_gid, gid_t(65534));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({ u"theirs.txt"_qs }));
}

void TestTextFile::refusesReadOnlyFile()
{
    // Root may write any file: the mode bits still make it read-only to us.
    const QString path = m_dir.filePath(u"readonly.txt"_qs);
    writeFile(path, "old\n");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
    // Replacing by rename needs write permission for the directory only and would get past the
    // file's mode. The refusal therefore has to come from a check of the file itself.
    QCOMPARE(raisedMessage<FileCreateError>(
                 [&] { (void)saveTextFile(path, "NEW\n", TextFormat {}).orThrow(); }),
             u"Cannot create file "_qs + path);
    QCOMPARE(readAll(path), QByteArray("old\n"));
}

void TestTextFile::refusedBySystem_data()
{
    QTest::addColumn<QString>("path");
    QVERIFY(m_dir.isValid());
    const QString plain = m_dir.filePath(u"plain.txt"_qs);
    // This file has two uses: the first row treats it as a directory, and the test reads it after
    // each row to see that a refused save left it alone.
    writeFile(plain, "old\n");
    QTest::newRow("path-under-a-regular-file") << plain + u"/new.txt"_qs;
    QTest::newRow("missing-directory") << m_dir.filePath(u"nowhere/new.txt"_qs);
    QTest::newRow("a-directory") << m_dir.path();
    QTest::newRow("empty-name") << QString();
}

void TestTextFile::refusedBySystem()
{
    QFETCH(QString, path);
    // Other tests leave files in m_dir, so the listing is compared with the one taken just before
    // the save, not with a fixed list.
    const QStringList before
        = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(raisedMessage<FileCreateError>(
                 [&] { (void)saveTextFile(path, "NEW\n", TextFormat {}).orThrow(); }),
             u"Cannot create file "_qs + path);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(readAll(m_dir.filePath(u"plain.txt"_qs)), QByteArray("old\n"));
}

void TestTextFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("hardLinked");
    QTest::addColumn<bool>("inPieces");
    // A file with a second hard link is written in place, one without is replaced. The two ways
    // guard the old contents differently, so both are made to fail.
    QTest::newRow("replacing") << false << false;
    QTest::newRow("in-place") << true << false;
    // The write fails at the second piece of the text.
    QTest::newRow("replacing-in-pieces") << false << true;
    QTest::newRow("in-place-in-pieces") << true << true;
}

void TestTextFile::failedWriteKeepsOldFile()
{
    QFETCH(bool, hardLinked);
    QFETCH(bool, inPieces);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.txt"_qs);
    writeFile(path, "old contents\n");
    // The letters and the break fill the first piece exactly, so the second one starts with "NEW",
    // which is what FailingWrite looks for. By then the whole first piece is out, and a save in
    // place has already overwritten the old contents.
    const QByteArray text = QByteArray(TextPieceSize - 1, 'a') + "\nNEW contents\n";
    const TextFormat crlf { TextEncoding::Utf8, false, LineEnd::CrLf };
    QStringList files { u"a.txt"_qs };
    if (hardLinked) {
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(dir.filePath(u"b.txt"_qs)).constData())
                == 0);
        files << u"b.txt"_qs;
    }
    {
        // The hook is still installed while the save cleans up. Old contents can be put back all
        // the same, because they do not start with "NEW" and the hook fails only once. The block
        // ends before the file is read.
        FailingWrite failing;
        QCOMPARE(raisedMessage<StreamWriteError>([&] {
                     if (inPieces)
                         (void)saveTextFile(path, text, crlf).orThrow();
                     else
                         (void)saveTextFile(path, "NEW contents\n", TextFormat {}).orThrow();
                 }),
                 u"Stream write error"_qs);
        QVERIFY(failing.failed());
    }
    QCOMPARE(readAll(path), QByteArray("old contents\n"));
    // Neither a half-written new file nor the copy of the old contents may stay behind after the
    // error.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
}

void TestTextFile::stampsOfLoadAndSave_data()
{
    QTest::addColumn<bool>("hardLinked"); // saved in place
    QTest::newRow("replacing") << false;
    QTest::newRow("in-place") << true;
}

// Loading and saving tell the file's stamp as they left it; another
// program's change, of the size or of the time only, changes the stamp.
void TestTextFile::stampsOfLoadAndSave()
{
    QFETCH(bool, hardLinked);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.txt"_qs);
    writeFile(path, "old\n");
    if (hardLinked)
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(dir.filePath(u"b.txt"_qs)).constData())
                == 0);
    const FileStamp loaded = loadTextFile(path).orThrow().stamp;
    QVERIFY(loaded.exists);
    QCOMPARE(loaded.size, 4);
    QCOMPARE(loaded, fileStamp(path));

    const FileStamp saved = saveTextFile(path, "NEW contents\n", TextFormat {}).orThrow();
    // After a replacing save the path leads to another file than before, so the stamp has to be
    // that of the new one. A stale stamp would make the program's own save look like a change by
    // another program.
    QCOMPARE(saved, fileStamp(path));
    QCOMPARE(saved.size, 13);
    QCOMPARE(statOf(path).st_nlink, nlink_t(hardLinked ? 2 : 1));

    // The same size, another time.
    const struct timespec times[2] = { { 0, UTIME_OMIT }, { 1000000000, 5 } };
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    QVERIFY(fileStamp(path) != saved);
    QCOMPARE(fileStamp(path).size, saved.size);
    // The time is kept in nanoseconds, so even the 5 is seen. The value, 10^18 + 5, fits a signed
    // 64-bit number, which goes up to about 9.2 * 10^18.
    QCOMPARE(fileStamp(path).modified, 1000000000LL * 1000000000LL + 5);
    // A missing file is an answer here and not an error: the stamp comes back with exists false.
    QVERIFY(!fileStamp(dir.filePath(u"missing.txt"_qs)).exists);
}

void TestTextFile::interruptedSavesCopyStays_data()
{
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("replacing") << false;
    QTest::newRow("in-place") << true;
}

// A copy that an interrupted save left is found through the file or a link
// to it, and a save never removes it, whether it writes in place or not; the
// new files of killed saves go.
void TestTextFile::interruptedSavesCopyStays()
{
    QFETCH(bool, hardLinked);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.txt"_qs);
    writeFile(path, "half NEW, half old\n");
    // The names expected after the save. The two files with ".quorv-new-" made below are left out,
    // because the save has to remove them.
    QStringList files { u"a.txt"_qs, u"a.txt.quorv-old"_qs };
    if (hardLinked) {
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(dir.filePath(u"b.txt"_qs)).constData())
                == 0);
        files << u"b.txt"_qs;
    }
    const QString copy = path + u".quorv-old"_qs;
    writeFile(copy, "old contents\n");
    writeFile(path + u".quorv-new-Ab12Cd"_qs, "half a new file");
    // This one is named after the copy, not after the file: it stands for a save that was killed
    // while it was still making its copy.
    writeFile(copy + u".quorv-new-Ab12Cd"_qs, "half a copy");
    const QString link = dir.filePath(u"link.txt"_qs);
    QVERIFY(QFile::link(path, link));
    files << u"link.txt"_qs;
    files.sort();
    QCOMPARE(interruptedSaveCopy(path), copy);
    // The link is followed before the name is built, so the answer is the copy beside a.txt and
    // not a name made from link.txt.
    QCOMPARE(interruptedSaveCopy(link), copy);
    // Copies go by the name: the file's other name has none.
    if (hardLinked)
        QCOMPARE(interruptedSaveCopy(dir.filePath(u"b.txt"_qs)), QString());

    QVERIFY(saveTextFile(path, "NEW contents\n", TextFormat {}).ok());
    QCOMPARE(readAll(path), QByteArray("NEW contents\n"));
    // The leftover may be the only whole version of the earlier text, so a later save that
    // succeeds is no reason to remove or overwrite it. It is still reported afterwards.
    QCOMPARE(readAll(copy), QByteArray("old contents\n"));
    QCOMPARE(interruptedSaveCopy(path), copy);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System), files);
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
