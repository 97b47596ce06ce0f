// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/cp1252.h"
#include "base/core/errors.h"
#include "base/profile/profilefile.h"
#include "base/profile/profilesyntax.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorv;
using quorv::test::readAll;
using quorv::test::writeFile;

namespace {

// One key's value as a read of several keys answers it.
std::optional<QString> readOne(const ProfileDocument &doc, QStringView section, QStringView key)
{
    // Unlike readText with its default, this keeps a missing key (no value) apart from an empty
    // one. One key asked gives one answer, so front() is there.
    return doc.readTexts(section, { key.toString() }).front();
}

// A reader over bytes, as a file gives them, counting what it gave.
ProfileScan::Reader readerOf(const QByteArray &bytes, qsizetype &given)
{
    // The reader keeps references to bytes and given, so both must outlive it. Each call goes on
    // where the last one ended and returns 0 at the end; for a second pass a new reader has to be
    // made.
    given = 0;
    return [&bytes, &given](char *data, qsizetype size) {
        const qsizetype n = std::min(size, bytes.size() - given);
        std::memcpy(data, bytes.constData() + given, std::size_t(n));
        given += n;
        return n;
    };
}

// Reads of a document's bytes at an offset, as pread gives them.
ProfileIndex::ReadAt readAtOf(const QByteArray &bytes)
{
    return [&bytes](char *data, qsizetype size, qsizetype offset) -> qsizetype {
        // An offset at the very end is valid and reads 0 bytes; only beyond it is it an error. A
        // read across the end gives the bytes there are.
        if (offset < 0 || offset > bytes.size())
            return -1;
        const qsizetype n = std::min(size, bytes.size() - offset);
        std::memcpy(data, bytes.constData() + offset, std::size_t(n));
        return n;
    };
}

// A section S whose key lines before body take more than ProfileFile::IndexFrom
// bytes, its lines ended by eol; Last=end, the line before body, is a read of
// one key that indexes the section.
QByteArray longSection(const QByteArray &body, const QByteArray &eol)
{
    QByteArray fill;
    // Stops as soon as the filler has passed IndexFrom, so the section stays just long enough when
    // that constant changes. Each name is used once: Fill0, Fill1 and so on.
    for (int i = 0; fill.size() <= ProfileFile::IndexFrom; ++i)
        fill += "Fill" + QByteArray::number(i) + "=value " + QByteArray::number(i) + eol;
    // Fill1 exists in both sections with different values, so an answer taken from the wrong
    // section shows.
    const QByteArray bytes = "[Other]" + eol + "Fill1=other" + eol + "[S]" + eol + fill;
    QByteArray tail = body;
    tail.replace("\n", eol);
    return bytes + "Last=end" + eol + tail;
}

// QUORV_TESTS_SOURCE has to be a string literal, as it is joined with the path at compile time.
QString fixture(const char *name)
{
    return QStringLiteral(QUORV_TESTS_SOURCE "/fixtures/") + QLatin1String(name);
}

} // namespace

// ProfileDocument works on bytes in memory, ProfileScan and ProfileIndex on bytes from a callback,
// and ProfileFile on a file on disk. Much of the testing here is by comparison: the same bytes and
// key go through two of these ways, which must agree on the value read or the bytes written.
// initTestCase runs first and sets an age that is shared by all ProfileFile objects.
class TestProfileFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The tests' files are indexed as soon as they are written, but in
    // youngFileIsIndexedOnceSettled.
    void initTestCase() { ProfileFile::setSettledAge(std::chrono::milliseconds(0)); }
    void readsIntegersAndBooleans_data();
    void readsIntegersAndBooleans();
    void readsText_data();
    void readsText();
    void scanStopsWhereTheAnswerIs_data();
    void scanStopsWhereTheAnswerIs();
    void readsSeveralKeysInOneScan();
    void keySearchReadsAsTheParse_data();
    void keySearchReadsAsTheParse();
    void keySearchMeetsKeysAtEveryAlignment();
    void foldTwinsAreAllTheFoldsToAscii();
    void indexReadsAsTheParse_data();
    void indexReadsAsTheParse();
    void fileReadsFarKeysAsTheParse_data();
    void fileReadsFarKeysAsTheParse();
    void indexFollowsChangesOfTheFile_data();
    void indexFollowsChangesOfTheFile();
    void youngFileIsIndexedOnceSettled();
    void scannedWritesWriteAsTheIndex_data();
    void scannedWritesWriteAsTheIndex();
    void fileStoresAsTheDocument_data();
    void fileStoresAsTheDocument();
    void fileStoresWhereTheHeaderStartsABlock();
    void writes_data();
    void writes();
    void batchOfWritesReadsBack();
    void mixedFixtureReads();
    void mixedFixtureSurvivesWrites();
    void unchangedDocumentKeepsBytes_data();
    void unchangedDocumentKeepsBytes();
    void missingFileIsEmptyAndCreated();
    void unreadableFileIsNeverWrittenOver_data();
    void unreadableFileIsNeverWrittenOver();
};

void TestProfileFile::readsIntegersAndBooleans_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint32>("integer"); // read with default 7
    QTest::addColumn<bool>("withDefaultTrue");
    QTest::addColumn<bool>("withDefaultFalse");

    QTest::newRow("one") << QByteArray("1") << 1 << true << true;
    QTest::newRow("zero") << QByteArray("0") << 0 << false << false;
    QTest::newRow("two") << QByteArray("2") << 2 << true << true;
    QTest::newRow("minus-one") << QByteArray("-1") << -1 << true << true;
    // A 0x or $ prefix makes the number hexadecimal, and any number other than 0 is true as a
    // boolean.
    QTest::newRow("hex-0x10") << QByteArray("0x10") << 16 << true << true;
    QTest::newRow("hex-upper-0X1f") << QByteArray("0X1f") << 31 << true << true;
    QTest::newRow("hex-0x0") << QByteArray("0x0") << 0 << false << false;
    QTest::newRow("dollar-hex") << QByteArray("$1F") << 31 << true << true;
    QTest::newRow("int32-max") << QByteArray("2147483647") << 2147483647 << true << true;
    // Written as a difference because 2147483648 alone does not fit into an int.
    QTest::newRow("int32-min") << QByteArray("-2147483648") << qint32(-2147483647 - 1) << true
                               << true;
    // Words are no booleans here: yes and true give back the default, whichever it is, which is
    // why both defaults are tried.
    QTest::newRow("word-yes") << QByteArray("yes") << 7 << true << false;
    QTest::newRow("word-true") << QByteArray("true") << 7 << true << false;
    // For numbers and booleans an empty value counts as unusable and gives the default, although
    // readText returns it as it is.
    QTest::newRow("empty-value") << QByteArray("") << 7 << true << false;
    QTest::newRow("beyond-32-bits") << QByteArray("4294967296") << 7 << true << false;
    QTest::newRow("hex-beyond-32-bits") << QByteArray("0x100000000") << 7 << true << false;
    QTest::newRow("bare-0x") << QByteArray("0x") << 7 << true << false;
    QTest::newRow("sign-before-0x") << QByteArray("-0x10") << 7 << true << false;
    // The blank reaches the conversion because blanks at the end of a value are kept, and it makes
    // the number invalid.
    QTest::newRow("trailing-blank") << QByteArray("0 ") << 7 << true << false;
}

void TestProfileFile::readsIntegersAndBooleans()
{
    QFETCH(QByteArray, value);
    QFETCH(qint32, integer);
    QFETCH(bool, withDefaultTrue);
    QFETCH(bool, withDefaultFalse);
    // The value goes through a whole document rather than straight to the conversions, so what the
    // reading trims or keeps is part of the test.
    const ProfileDocument doc("[S]\nK=" + value + "\n");
    QCOMPARE(ProfileDocument::integerValue(readOne(doc, u"S", u"K"), 7), integer);
    QCOMPARE(ProfileDocument::boolValue(readOne(doc, u"S", u"K"), true), withDefaultTrue);
    QCOMPARE(ProfileDocument::boolValue(readOne(doc, u"S", u"K"), false), withDefaultFalse);
}

void TestProfileFile::readsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // default is "DEF"

    QTest::newRow("plain") << QByteArray("[S]\nK=v\n") << u"S"_qs << u"K"_qs << u"v"_qs;
    QTest::newRow("empty-document") << QByteArray() << u"S"_qs << u"K"_qs << u"DEF"_qs;
    QTest::newRow("missing-section") << QByteArray("[T]\nK=v\n") << u"S"_qs << u"K"_qs << u"DEF"_qs;
    QTest::newRow("missing-key") << QByteArray("[S]\nL=v\n") << u"S"_qs << u"K"_qs << u"DEF"_qs;
    // The key is there, so its empty value is the answer and the default is not used.
    QTest::newRow("empty-value-is-not-default")
        << QByteArray("[S]\nK=\n") << u"S"_qs << u"K"_qs << QString();
    QTest::newRow("key-in-next-section")
        << QByteArray("[S]\n[T]\nK=v\n") << u"S"_qs << u"K"_qs << u"DEF"_qs;
    QTest::newRow("key-before-any-section")
        << QByteArray("K=v\n[S]\n") << u"S"_qs << u"K"_qs << u"DEF"_qs;
    QTest::newRow("case-of-names")
        << QByteArray("[qUORVELL]\nbaronLEFT=0\n") << u"Quorvell"_qs << u"BarOnLeft"_qs << u"0"_qs;
    QTest::newRow("unicode-case-of-names") << QByteArray("[\xc3\x84RGER]\n\xc3\x9c=1\n")
                                           << u"\u00e4rger"_qs << u"\u00fc"_qs << u"1"_qs;
    // Blanks around the section name, the key and the equals sign are dropped, as are those before
    // the value; the one after "v w" stays.
    QTest::newRow("blanks-around-names-and-equals")
        << QByteArray("  [ S ]  \n \t K \t= \t v w \n") << u"S"_qs << u"K"_qs << u"v w "_qs;
    QTest::newRow("text-after-header")
        << QByteArray("[S] ; note\nK=v\n") << u"S"_qs << u"K"_qs << u"v"_qs;
    QTest::newRow("first-key-wins")
        << QByteArray("[S]\nK=1\nk=2\n") << u"S"_qs << u"K"_qs << u"1"_qs;
    // Only the first section of a name counts. K stands in the second one and is therefore
    // missing, not merged in.
    QTest::newRow("repeated-section-not-seen")
        << QByteArray("[S]\nA=1\n[T]\n[s]\nK=2\n") << u"S"_qs << u"K"_qs << u"DEF"_qs;
    QTest::newRow("comment-is-no-key")
        << QByteArray("[S]\n;K=1\n#K=2\n") << u"S"_qs << u"K"_qs << u"DEF"_qs;
    QTest::newRow("unclosed-header-is-no-section")
        << QByteArray("[S\nK=1\n") << u"S"_qs << u"K"_qs << u"DEF"_qs;
    QTest::newRow("equals-in-value")
        << QByteArray("[S]\nK=a=b\n") << u"S"_qs << u"K"_qs << u"a=b"_qs;
    QTest::newRow("crlf") << QByteArray("[S]\r\nK=v\r\n") << u"S"_qs << u"K"_qs << u"v"_qs;
    QTest::newRow("cr-only") << QByteArray("[S]\rK=v\r") << u"S"_qs << u"K"_qs << u"v"_qs;
    QTest::newRow("byte-order-mark")
        << QByteArray("\xef\xbb\xbf[S]\nK=v\n") << u"S"_qs << u"K"_qs << u"v"_qs;
    QTest::newRow("utf8-value") << QByteArray("[S]\nK=caf\xc3\xa9 \xe2\x82\xac\n") << u"S"_qs
                                << u"K"_qs << u"caf\u00e9 \u20ac"_qs;
    // The bytes are not valid UTF-8, so they are read as Windows-1252, where e9 is the accented e
    // and 80 the euro sign.
    QTest::newRow("windows-1252-value")
        << QByteArray("[S]\nK=caf\xe9 \x80\n") << u"S"_qs << u"K"_qs << u"caf\u00e9 \u20ac"_qs;
    QTest::newRow("windows-1252-key") << QByteArray("[S]\nCAF\xc9=\x93q\x94\n") << u"S"_qs
                                      << u"caf\u00e9"_qs << u"\u201cq\u201d"_qs;
    // The length is given because the literal would otherwise end at the NUL; 9 bytes leave out
    // the last line end.
    QTest::newRow("nul-byte-in-value") << QByteArray("[S]\nK=a\0b\n", 9) << u"S"_qs << u"K"_qs
                                       << QStringView(u"a\0b", 3).toString();
    QTest::newRow("cut-to-255") << "[S]\nK=" + QByteArray(300, 'x') + "\n"
                                << u"S"_qs << u"K"_qs << QString(255, QLatin1Char('x'));
    // Each of the 400 characters takes four bytes in UTF-8 and two units in a QString. Of them 255
    // stay, so the limit counts characters, and no pair is cut in half.
    QTest::newRow("cut-to-255-multibyte")
        << "[S]\nK=" + QByteArray(400, 'x').replace("x", "\xf0\x9f\x98\x80") + "\n"
        << u"S"_qs << u"K"_qs << QString(255, QLatin1Char('x')).replace(u"x"_qs, u"\U0001F600"_qs);
}

void TestProfileFile::readsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const ProfileDocument doc(bytes);
    const QString value = doc.readText(section, key, u"DEF"_qs);
    QCOMPARE(value, expected);
    // Reading must not change the document, whatever junk it holds.
    QCOMPARE(doc.bytes(), bytes);

    // Read in blocks as from a file, lines and line ends split anywhere: the same.
    for (const qsizetype block : { 1, 2, 3, 7 }) {
        // A block of 1 splits each CRLF, UTF-8 sequence and header, so the scan has to carry what
        // is unfinished over to the next block.
        qsizetype given = 0;
        const auto values = ProfileScan(section, { key }).scan(readerOf(bytes, given), block);
        // Two levels: the outer optional tells whether the scan itself gave an answer, the inner
        // one whether the key was found.
        QVERIFY(values);
        QCOMPARE(values->front().value_or(u"DEF"_qs), expected);
    }
    // The writer's index finds the same line.
    QString indexed = u"DEF"_qs;
    // Taking the first match makes the first of repeated keys win. The entries must not list keys
    // of a repeated section: in repeated-section-not-seen, K=2 under [s] would match here.
    for (const ProfileDocument::Entry &entry : doc.entries()) {
        if (entry.section.toCaseFolded() == section.toCaseFolded()
            && entry.key.toCaseFolded() == key.toCaseFolded()) {
            indexed = entry.value;
            break;
        }
    }
    QCOMPARE(indexed, expected);
}

void TestProfileFile::scanStopsWhereTheAnswerIs_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("readsAll");

    // K stands in the first lines, so the scan may stop after a single block.
    QTest::newRow("found-at-start") << u"S"_qs << u"K"_qs << u"v"_qs << false;
    // The header [T] in the first block ends S, and as a repeat of S would not count, nothing
    // further can change the answer.
    QTest::newRow("missing-key-ends-with-section") << u"S"_qs << u"L"_qs << u"DEF"_qs << false;
    QTest::newRow("found-at-end") << u"U"_qs << u"L"_qs << u"w"_qs << true;
    // Only the end of the file proves that a section is missing.
    QTest::newRow("missing-section") << u"V"_qs << u"K"_qs << u"DEF"_qs << true;
}

void TestProfileFile::scanStopsWhereTheAnswerIs()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(bool, readsAll);
    // S and the header after it lie within the first 4096 bytes, and 100000 lines follow before
    // [U]. Their values look like headers but must not be taken for such.
    QByteArray bytes = "[S]\nK=v\nA=1\n[T]\n";
    for (int i = 0; i < 100000; ++i)
        bytes += "X" + QByteArray::number(i) + "=[x]\n";
    bytes += "[U]\nL=w\n";
    constexpr qsizetype Block = 4096;
    qsizetype given = 0;
    const auto values = ProfileScan(section, { key }).scan(readerOf(bytes, given), Block);
    QVERIFY(values);
    QCOMPARE(values->front().value_or(u"DEF"_qs), expected);
    if (readsAll)
        QCOMPARE(given, bytes.size());
    else
        QCOMPARE(given, Block);
}

void TestProfileFile::readsSeveralKeysInOneScan()
{
    const ProfileDocument doc("[S]\nK=1\nA=2\nK=3\n[T]\nB=4\n[S]\nB=5\n");
    // The answers come in the order of the keys asked, not in that of the document, and a key
    // asked twice is answered twice. The empty key matches nothing.
    const ProfileValues values
        = doc.readTexts(u"s", { u"k"_qs, u"B"_qs, u"A"_qs, u"K"_qs, QString() });
    QCOMPARE(values.size(), std::size_t(5));
    // The case of both names differs from the document's, and the first K wins over K=3.
    QCOMPARE(values[0].value_or(u"DEF"_qs), u"1"_qs);
    QVERIFY(!values[1]); // only in [T] and in a repeat of [S]
    QCOMPARE(values[2].value_or(u"DEF"_qs), u"2"_qs);
    QCOMPARE(values[3].value_or(u"DEF"_qs), u"1"_qs); // asked twice
    QVERIFY(!values[4]);
}

// The documents where a search for one key's bytes could read otherwise than
// the parse of every line: the key's place, its spelling, its neighbours.
void TestProfileFile::keySearchReadsAsTheParse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // in section S; "DEF" when missing

    // The section is S in each row, so only the bytes, the key and the value vary.
    const auto row
        = [](const char *name, const QByteArray &bytes, const QString &key,
             const QString &expected) { QTest::newRow(name) << bytes << key << expected; };
    row("first-byte-after-header", "[S]\nK=1", u"K"_qs, u"1"_qs);
    row("right-after-crlf-header", "[S]\r\nK=1\r\n", u"K"_qs, u"1"_qs);
    row("right-after-cr-header", "[S]\rK=1\r", u"K"_qs, u"1"_qs);
    row("header-after-byte-order-mark", "\xef\xbb\xbf[S]\nK=1\n", u"K"_qs, u"1"_qs);
    // UTF-8 decoding drops a byte-order mark that starts a name.
    row("byte-order-mark-starts-name", "[S]\n\xef\xbb\xbfK=1\n", u"K"_qs, u"1"_qs);
    // A mark in the middle of a name stays a character of it, so this name is not KK.
    row("byte-order-mark-inside-name", "[S]\nK\xef\xbb\xbfK=1\n", u"KK"_qs, u"DEF"_qs);
    // The bytes of K also end XK and stand inside progclick15; a match counts only where a name
    // begins and ends.
    row("key-is-suffix-of-other", "[S]\nXK=1\nprogclick15=2\nK=3\nProgClick5=4\n", u"K"_qs,
        u"3"_qs);
    row("suffix-of-other-item", "[S]\nprogclick15=2\nK=3\nProgClick5=4\n", u"ProgClick5"_qs,
        u"4"_qs);
    row("key-is-prefix-of-other", "[S]\nProgClick50=1\nProgClick5 0=2\nProgClick5=3\n",
        u"ProgClick5"_qs, u"3"_qs);
    // A=K=1 holds "K=" after its first equals sign, and B has it after a blank, as if it began a
    // line. Neither begins a name.
    row("key-in-value", "[S]\nA=K=1\nB=x K=2\nK=3\n", u"K"_qs, u"3"_qs);
    row("key-only-in-values", "[S]\nA=K=1\nB= K =2\n", u"K"_qs, u"DEF"_qs);
    row("key-in-later-section", "[S]\nA=1\n[T]\nK=1\n", u"K"_qs, u"DEF"_qs);
    row("key-in-earlier-section", "[T]\nK=1\n[S]\nA=1\n", u"K"_qs, u"DEF"_qs);
    row("key-before-any-section", "K=1\n[S]\nA=1\n", u"K"_qs, u"DEF"_qs);
    row("key-in-repeated-section", "[S]\nA=1\n[s]\nK=1\n", u"K"_qs, u"DEF"_qs);
    row("bracket-in-value", "[S]\nA=[x]\nB=x [T]\nK=1\n", u"K"_qs, u"1"_qs);
    row("indented-header-ends-section", "[S]\nA=1\n \t[T]\nK=1\n", u"K"_qs, u"DEF"_qs);
    // Without the closing bracket the line is neither header nor key, so K still belongs to S.
    row("unclosed-header-does-not-end-section", "[S]\n[T\nK=1\n", u"K"_qs, u"1"_qs);
    // The brackets make the whole line a header named K=1. It ends S, and the K after it is out of
    // reach.
    row("header-holding-key-ends-section", "[S]\n[K=1]\nK=2\n", u"K"_qs, u"DEF"_qs);
    row("comments", "[S]\n;K=1\n#K=2\n ;K=3\n\t#K=4\n K=5\n", u"K"_qs, u"5"_qs);
    row("case-of-file", "[S]\nPROGCLICK5=1\n", u"ProgClick5"_qs, u"1"_qs);
    row("case-of-key", "[S]\nprogclick5=1\n", u"PROGCLICK5"_qs, u"1"_qs);
    row("first-of-two-spellings", "[S]\nk=1\nK=2\n", u"K"_qs, u"1"_qs);
    // "@" is 40 and the backquote 60 in hexadecimal, the same distance of 20 as between the cases
    // of a letter. Folding by that bit alone would take @A for the key.
    row("no-case-for-non-letters", "[S]\n@A=1\n`a=2\n", u"`A"_qs, u"2"_qs);
    // The same trap with a control character: 15 and the digit 5 (35) differ by that bit only.
    row("no-case-for-digits", "[S]\nK\x15=1\nK5=2\n", u"K5"_qs, u"2"_qs);
    row("blanks-around", "[S]\n \t K \t= \t v\n", u"K"_qs, u"v"_qs);
    row("tab-before-equals", "[S]\nK\t=v\n", u"K"_qs, u"v"_qs);
    row("blank-inside-name", "[S]\nK x=1\nK=2\n", u"K"_qs, u"2"_qs);
    // Blanks inside a name count one by one, so the name with two blanks is another key; the blank
    // before the equals sign is dropped.
    row("blank-inside-key", "[S]\nUnknown=1\nUnknown  Key=2\nUnknown Key =3\n", u"Unknown Key"_qs,
        u"3"_qs);
    row("no-equals", "[S]\nK\nK \nK", u"K"_qs, u"DEF"_qs);
    row("empty-value", "[S]\nK=\n", u"K"_qs, QString());
    row("last-line-without-end", "[S]\nA=1\nK=2", u"K"_qs, u"2"_qs);
    row("cr-lines", "[S]\rA=1\rK=2\r", u"K"_qs, u"2"_qs);
    // LF followed by CR is two line ends, unlike CR followed by LF, so an empty line precedes the
    // key.
    row("lf-cr-lines", "[S]\n\rK=2\n\r", u"K"_qs, u"2"_qs);
    // A NUL is not a blank to be skipped: it belongs to the first name, which is therefore not K.
    row("nul-before-name", QByteArray("[S]\n\0K=1\nK=2\n", 14), u"K"_qs, u"2"_qs);
    // The Kelvin sign, U+212A, folds to a plain k, so this line holds the key and wins as the
    // first. The literal is split because the hexadecimal escape would otherwise take in the 5.
    row("kelvin-sign-in-name",
        "[S]\nProgClic\xe2\x84\xaa"
        "5=1\nProgClick5=2\n",
        u"ProgClick5"_qs, u"1"_qs);
    row("kelvin-sign-first",
        "[S]\n\xe2\x84\xaa"
        "ey=1\n",
        u"key"_qs, u"1"_qs);
    // The long s, U+017F, folds to a plain s, so the first letter matches although its bytes are
    // not ASCII.
    row("long-s-in-name", "[S]\n  \xc5\xbfome = 1\n", u"Some"_qs, u"1"_qs);
    // The e9 makes the line invalid as UTF-8, so it is read as Windows-1252. There the same three
    // bytes are three other characters, and the name is not K.
    row("kelvin-sign-in-windows-1252-line", "[S]\n\xe2\x84\xaa=\xe9\nK=2\n", u"K"_qs, u"2"_qs);
    row("twin-in-value", "[S]\nA=\xe2\x84\xaa \xc5\xbf\nK=1\n", u"k"_qs, u"1"_qs);
    row("twin-in-later-section", "[S]\nA=1\n[T]\n\xe2\x84\xaa=1\n", u"k"_qs, u"DEF"_qs);
    // The euro sign and the oe ligature start with the same bytes, e2 and c5, as the Kelvin sign
    // and the long s. A first byte alone must not count as a match.
    row("twin-lead-bytes-elsewhere", "[S]\nA=\xe2\x82\xac \xc5\x93\n\xe2\x82\xac=2\nK=3\n", u"K"_qs,
        u"3"_qs);
    // The two names share their first 40 letters and the length of 41, so the last letter decides.
    row("long-key", "[S]\n" + QByteArray(40, 'a') + "b=1\n" + QByteArray(41, 'a') + "=2\n",
        QString(41, QLatin1Char('A')), u"2"_qs);
    row("long-value-lines",
        "[S]\nA=" + QByteArray(100, 'K') + "\nB=" + QByteArray(100, '=') + "\nK=3\n", u"K"_qs,
        u"3"_qs);
}

namespace {

// A key's value in section S as the writer's index of the whole document has it.
std::optional<QString> indexedValue(const QByteArray &bytes, const QString &key)
{
    // Builds the whole index for a single answer, which is slow but serves as the reference that
    // the faster ways are measured by.
    for (const ProfileDocument::Entry &entry : ProfileDocument(bytes).entries()) {
        if (entry.section.toCaseFolded() == u"s" && entry.key.toCaseFolded() == key.toCaseFolded())
            return entry.value;
    }
    return std::nullopt;
}

} // namespace

void TestProfileFile::keySearchReadsAsTheParse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The parse: the index, and the scan of every line (two keys are read so).
    QCOMPARE(indexedValue(bytes, key).value_or(u"DEF"_qs), expected);
    // The second key occurs in no row; it is there only because asking for two keys takes the way
    // through every line.
    QCOMPARE(ProfileScan(u"S", { key, u"\u0001"_qs }).scan(bytes).front().value_or(u"DEF"_qs),
             expected);
    // The search, whole and in blocks that split the lines anywhere.
    QCOMPARE(ProfileScan(u"S", { key }).scan(bytes).front().value_or(u"DEF"_qs), expected);
    // Small blocks split names and line ends; 16 and 33 stand for blocks as long as several lines
    // and, at 33, of an odd length.
    for (const qsizetype block : { 1, 2, 3, 5, 16, 33 }) {
        qsizetype given = 0;
        const auto values = ProfileScan(u"S", { key }).scan(readerOf(bytes, given), block);
        QVERIFY(values);
        QCOMPARE(values->front().value_or(u"DEF"_qs), expected);
    }
}

void TestProfileFile::keySearchMeetsKeysAtEveryAlignment()
{
    // The key's line, the line before it that holds the key's bytes, and a
    // header after it at every offset within the vector widths.
    for (int pad = 1; pad < 70; ++pad) {
        // The decoys hold the key's bytes in a value and at the start of a longer name, so a
        // search that stops at the first match of the bytes would return 0.
        for (const QByteArray &before :
             { QByteArray(), QByteArray("X=ProgClick5=0\n"), QByteArray("ProgClick5 x=0\n") }) {
            // The blanks, pad % 3 of them, add an indent of 0 to 2. Only 2 is right: 0 comes from
            // the decoy line and 3 from the next section.
            const QByteArray bytes = "[S]\n" + before + QByteArray(pad, 'P') + "=1\n"
                + QByteArray(pad % 3, ' ') + "progCLICK5=2\n[T]\nProgClick5=3\n";
            QCOMPARE(ProfileScan(u"S", { u"ProgClick5"_qs }).scan(bytes).front(),
                     std::optional<QString>(u"2"_qs));
            const QByteArray missing
                = "[S]\n" + before + QByteArray(pad, 'P') + "=1\n[T]\nProgClick5=3\n";
            QCOMPARE(ProfileScan(u"S", { u"ProgClick5"_qs }).scan(missing).front(),
                     std::optional<QString>());
            const ProfileLocation where = ProfileScan(u"S", { u"ProgClick5"_qs }).locate(missing);
            QVERIFY(where.sectionFound);
            // A begin of -1 means that the key is not in the section, while sectionFound still
            // tells that the section is.
            QCOMPARE(where.key.begin, qsizetype(-1));
            // The end of the last key line, its line end included, is where the next header starts
            // here, and where a new key would be put in.
            QCOMPARE(where.lastKey.end, missing.indexOf("[T]"));
        }
    }
}

void TestProfileFile::foldTwinsAreAllTheFoldsToAscii()
{
    // Every character other than ASCII that a name read as UTF-8, before or
    // after an ASCII letter, turns into ASCII when case-folded.
    std::vector<ProfileScan::FoldTwin> found;
    // Takes about a million turns, which is what makes the comparison with the short table in
    // ProfileScan a proof and not a sample.
    for (char32_t c = 0x80; c <= 0x10ffff; ++c) {
        // Surrogates are no characters of their own and have no UTF-8 form.
        if (c >= 0xd800 && c < 0xe000)
            continue;
        // (fromUcs4 would drop a byte-order mark itself.)
        const QByteArray utf8
            = (c < 0x10000 ? QString(QChar(char16_t(c))) : QString::fromUcs4(&c, 1)).toUtf8();
        // Both places are tried because some characters count only at the start, as the byte-order
        // mark does. The break below keeps it to one entry for each character.
        for (const QByteArray &name : { QByteArray(utf8 + 'x'), QByteArray('x' + utf8) }) {
            const QString folded = profile::decodePart(name, name).toCaseFolded();
            if (!std::all_of(folded.begin(), folded.end(),
                             [](QChar u) { return u.unicode() < 0x80; }))
                continue;
            // The x and at most one ASCII character; the entry has room for no more than that one.
            QVERIFY(folded.size() <= 2);
            // U+212A before x folds to "kx" and gives k; a byte-order mark before x vanishes,
            // which leaves "x" and is noted as 0.
            const char becomes = folded == u"x" ? char(0) : char(folded.front().unicode());
            found.push_back({ c, becomes, utf8.front() });
            break;
        }
    }
    QCOMPARE(found.size(), ProfileScan::foldTwins().size());
    // The characters were found in ascending order, so the table has to be sorted by code point
    // too.
    for (std::size_t i = 0; i < found.size(); ++i) {
        QCOMPARE(quint32(found[i].codePoint), quint32(ProfileScan::foldTwins()[i].codePoint));
        QCOMPARE(found[i].folded, ProfileScan::foldTwins()[i].folded);
        QCOMPARE(found[i].leadByte, ProfileScan::foldTwins()[i].leadByte);
    }
    // A name not valid as UTF-8 is Windows-1252, which has none of them.
    for (int b = 0x80; b < 0x100; ++b) {
        // If a single byte folded to ASCII here, the search would need twins for Windows-1252
        // lines as well.
        const QString folded = decodeCp1252(QByteArray(1, char(b))).toCaseFolded();
        QCOMPARE(folded.size(), 1);
        QVERIFY(folded.front().unicode() >= 0x80);
    }
}

void TestProfileFile::indexReadsAsTheParse_data()
{
    // The same rows as the search, so a document added there is tried on the index too.
    keySearchReadsAsTheParse_data();
}

void TestProfileFile::indexReadsAsTheParse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    for (const qsizetype block : { 1, 3, 16, 4096 }) {
        qsizetype given = 0;
        // The index is built from a forward reader in blocks, but read later at offsets. The
        // section is given in lower case to show that the case does not matter here either.
        const std::optional<ProfileIndex> index
            = ProfileIndex::build(u"s", readerOf(bytes, given), block);
        QVERIFY(index);
        ProfileValues values;
        // The second key is in no row and must be answered as missing without spoiling its
        // neighbours; the upper-case form of the first must give the same value.
        QCOMPARE(index->read({ key, u"\u0001"_qs, key.toUpper() }, readAtOf(bytes), values),
                 ProfileIndex::Outcome::Answered);
        QCOMPARE(values.size(), std::size_t(3));
        QCOMPARE(values[0].value_or(u"DEF"_qs), expected);
        QVERIFY(!values[1]);
        QCOMPARE(values[2], values[0]);
    }
}

// Keys far into a long section, read once the first far read has indexed it:
// each as the parse of the whole document reads it.
void TestProfileFile::fileReadsFarKeysAsTheParse_data()
{
    QTest::addColumn<QByteArray>("body"); // after the filler; "\n" stands for the line end
    QTest::addColumn<QString>("key");

    const auto row = [](const char *name, const QByteArray &body, const QString &key) {
        // Makes three rows of one call. The suffix is more than a label: the test takes the line
        // end from it.
        for (const char *eol : { "lf", "crlf", "cr" })
            QTest::addRow("%s-%s", name, eol) << body << key;
    };
    row("plain", "ProgClick5=five\\n", u"ProgClick5"_qs);
    row("first-of-duplicates", "K=1\\nk=2\\n K =3\\n", u"K"_qs);
    row("duplicate-of-filler", "Fill3=late\\n", u"fill3"_qs);
    row("repeated-header-ends-section", "A=1\\n[s]\\nK=2\\n", u"K"_qs);
    row("other-header-ends-section", "A=1\\n[T]\\nK=2\\n", u"K"_qs);
    row("missing", "A=1\\n", u"K"_qs);
    row("kelvin-sign-twin",
        "ProgClic\xe2\x84\xaa"
        "5=kelvin\\nProgClick5=plain\\n",
        u"progclick5"_qs);
    row("long-s-twin", "\xc5\xbfome=long\\nsome=plain\\n", u"SOME"_qs);
    row("byte-order-mark-starts-name", "\xef\xbb\xbfK=bom\\nK=plain\\n", u"k"_qs);
    row("windows-1252-line", "Caf\xe9=\xe9t\xe9\\ncaf\xc3\xa9=utf\\n", u"caf\u00e9"_qs);
    row("utf-8-line", "Caf\xc3\xa9=\xc3\xa9t\xc3\xa9\\n", u"CAF\u00c9"_qs);
    row("long-value", "K=" + QByteArray(3000, 'v') + "\\n", u"K"_qs);
    row("comments-and-junk", ";K=1\\n#K=2\\nK\\n[K\\n=3\\nK=4\\n", u"K"_qs);
    QByteArray many;
    for (int i = 0; i <= ProfileIndex::BucketMax; ++i)
        many += "Same=" + QByteArray::number(i) + "\\n";
    row("name-repeated-past-a-bucket", many, u"same"_qs);
}

void TestProfileFile::fileReadsFarKeysAsTheParse()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, key);
    const QByteArray tag = QTest::currentDataTag();
    // The row's name ends in -lf, -crlf or -cr; the first of these falls through to the last
    // choice.
    const QByteArray eol = tag.endsWith("-crlf") ? "\r\n" : tag.endsWith("-cr") ? "\r" : "\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"quorv.ini"_qs);
    const QByteArray bytes = longSection(body, eol);
    writeFile(path, bytes);
    const ProfileDocument doc(bytes);

    // Last stands behind more than IndexFrom bytes of its section, so this read goes far enough to
    // build the index, which the next line confirms.
    QCOMPARE(ProfileFile(path).readText(u"S", u"Last", u"DEF"_qs), u"end"_qs);
    QVERIFY(ProfileFile::keptIndex(path).lines > 0);
    // A new ProfileFile for each read shows that the index outlives the object and is found again
    // by the path.
    for (const QString &name : { key, key.toUpper(), u"Fill3"_qs, u"Last"_qs }) {
        QCOMPARE(ProfileFile(path).readText(u"S", name, u"DEF"_qs),
                 doc.readText(u"S", name, u"DEF"_qs));
    }
    // One key twice and one that does not exist: the answers must line up with the keys here as
    // they do in the document.
    const QStringList keys { key, u"Fill7"_qs, u"Nothing"_qs, key };
    QCOMPARE(ProfileFile(path).readTexts(u"s", keys), doc.readTexts(u"S", keys));
    // Another section is scanned, the index kept.
    QCOMPARE(ProfileFile(path).readText(u"Other", u"Fill1", u"DEF"_qs), u"other"_qs);
    QVERIFY(ProfileFile::keptIndex(path).lines > 0);
}

// Each row names one way to change the file after it was indexed; the test carries it out and then
// reads again.
void TestProfileFile::indexFollowsChangesOfTheFile_data()
{
    QTest::addColumn<QString>("change");
    // In place, the same size and modification time: only the change time tells.
    QTest::newRow("value-same-size-same-mtime") << u"value"_qs;
    QTest::newRow("lines-swapped-same-size-same-mtime") << u"swap"_qs;
    QTest::newRow("truncated") << u"truncate"_qs;
    QTest::newRow("appended-before-key") << u"insert"_qs;
    QTest::newRow("replaced-by-rename") << u"rename"_qs;
    QTest::newRow("own-store") << u"store"_qs;
}

// A file changed within settledAge is scanned, never indexed: a change within
// the same tick of the file system's clock would not show in its times.
void TestProfileFile::youngFileIsIndexedOnceSettled()
{
    const auto age = std::chrono::milliseconds(400);
    // The age is shared by all ProfileFile objects, so it has to go back to 0 even when a failed
    // check leaves the test early; hence the scope guard.
    ProfileFile::setSettledAge(age);
    const auto restore
        = qScopeGuard([] { ProfileFile::setSettledAge(std::chrono::milliseconds(0)); });
    QTemporaryDir dir;
    const QString path = dir.filePath(u"quorv.ini"_qs);
    QElapsedTimer written;
    writeFile(path, longSection("Key=old\n", "\n"));
    // Started after the write, so the time measured is never more than the file's real age.
    written.start();
    QCOMPARE(ProfileFile(path).readText(u"S", u"Key", u"DEF"_qs), u"old"_qs);
    // On a slow machine the read itself may take longer than the file needs to settle. The check
    // is left out from 350 ms on, where an index would be legitimate.
    if (written.elapsed() < age.count() - 50)
        QCOMPARE(ProfileFile::keptIndex(path).lines, qsizetype(0));
    // Rewritten at once, the same size: the scan reads the new value.
    writeFile(path, longSection("Key=new\n", "\n"));
    written.start();
    QCOMPARE(ProfileFile(path).readText(u"S", u"Key", u"DEF"_qs), u"new"_qs);
    if (written.elapsed() < age.count() - 50)
        QCOMPARE(ProfileFile::keptIndex(path).lines, qsizetype(0));
    // Once settled, a far read indexes it.
    QDeadlineTimer deadline(10000);
    // Polls instead of sleeping once, as the moment of indexing depends on the file system's
    // clock. The deadline ends the loop if no index appears, and the check after it then fails.
    while (ProfileFile::keptIndex(path).lines == 0 && !deadline.hasExpired()) {
        QCOMPARE(ProfileFile(path).readText(u"S", u"Key", u"DEF"_qs), u"new"_qs);
        QTest::qWait(50);
    }
    QVERIFY(ProfileFile::keptIndex(path).lines > 0);
    // With an age of 400 this asks for at least 380 ms since the last write.
    QVERIFY(written.elapsed() >= age.count() - 20); // the coarse clock lags a tick at most
    QCOMPARE(ProfileFile(path).readText(u"S", u"Key", u"DEF"_qs), u"new"_qs);
}

void TestProfileFile::indexFollowsChangesOfTheFile()
{
    QFETCH(QString, change);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"quorv.ini"_qs);
    // The system calls below take the path as bytes, in the encoding of the file system.
    const QByteArray name = QFile::encodeName(path);
    const QByteArray bytes = longSection("Key=old\nOther=abc\n", "\n");
    writeFile(path, bytes);
    QCOMPARE(ProfileFile(path).readText(u"S", u"Key", u"DEF"_qs), u"old"_qs);
    QVERIFY(ProfileFile::keptIndex(path).lines > 0);
    // Other stands behind Key, so both lines that the changes move or remove were read correctly
    // before.
    QCOMPARE(ProfileFile(path).readText(u"S", u"Other", u"DEF"_qs), u"abc"_qs);

    struct stat before
    {
    };
    QCOMPARE(::stat(name.constData(), &before), 0);
    // The file's clock moves on, so that a change in place changes its change time.
    const QString probe = dir.filePath(u"probe"_qs);
    QDeadlineTimer deadline(5000);
    // A probe file written again and again shows the clock. Once its change time differs from the
    // profile's, a change made now gets a time of its own; within the same tick it would look like
    // none.
    for (struct stat p {}; !deadline.hasExpired();) {
        writeFile(probe, "x");
        QCOMPARE(::stat(QFile::encodeName(probe).constData(), &p), 0);
        if (p.st_ctim.tv_sec != before.st_ctim.tv_sec
            || p.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
            break;
    }
    // Opening for reading and writing neither truncates nor replaces the file, so the inode stays
    // and the bytes are overwritten from the start. The new bytes must therefore be no shorter
    // than the old ones.
    const auto rewriteInPlace = [&](const QByteArray &now) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(now), now.size());
        file.close();
        // Leaves the access time alone and puts the old modification time back. The call itself
        // still moves the change time, which is the trace the index has to notice.
        const timespec times[2] = { { 0, UTIME_OMIT }, before.st_mtim };
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    };
    QByteArray now = bytes;
    if (change == u"value") {
        now.replace("Key=old", "Key=new");
        rewriteInPlace(now);
    } else if (change == u"swap") {
        // 8 + 10 bytes in either order, so the size stays while each line starts elsewhere. An
        // index that trusted its old offsets would read from the middle of a line.
        now.replace("Key=old\nOther=abc\n", "Other=abc\nKey=old\n");
        rewriteInPlace(now);
    } else if (change == u"truncate") {
        // Cuts off Key and Other but leaves Last, so the first two must now read as the default.
        now.truncate(now.indexOf("Key=old"));
        QCOMPARE(::truncate(name.constData(), now.size()), 0);
    } else if (change == u"insert") {
        // The new lines come before the old ones, so the first-key rule makes "newer" and "first"
        // the answers.
        now.insert(now.indexOf("Key=old"), "Other=first\nKey=newer\n");
        rewriteInPlace(now);
    } else if (change == u"rename") {
        now.replace("Key=old", "Key=new");
        writeFile(dir.filePath(u"new.ini"_qs), now);
        // QFile::rename does not replace an existing file, so the target is removed first if the
        // plain rename fails. Either way the path then names another inode.
        QVERIFY(QFile::rename(dir.filePath(u"new.ini"_qs), path)
                || (QFile::remove(path) && QFile::rename(dir.filePath(u"new.ini"_qs), path)));
    } else {
        ProfileFile file(path, ProfileFile::Access::Update);
        file.writeText(u"S", u"Key", u"new"_qs);
        QVERIFY(file.save().ok());
        // Saving through ProfileFile drops the kept index at once, before any later read could
        // compare times.
        QCOMPARE(ProfileFile::keptIndex(path).lines, qsizetype(0));
        now = readAll(path);
    }
    QCOMPARE(readAll(path), now);
    // Checks the test's own premise: if the size or modification time had changed, these two rows
    // would prove nothing about the change time.
    if (change == u"value" || change == u"swap") {
        struct stat after
        {
        };
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }
    const ProfileDocument doc(now);
    // Last was not touched by the changes to Key and Other, but its line may have to be found anew
    // as well.
    for (const QString &key : { u"Key"_qs, u"Other"_qs, u"Last"_qs }) {
        QCOMPARE(ProfileFile(path).readText(u"S", key, u"DEF"_qs),
                 doc.readText(u"S", key, u"DEF"_qs));
    }
}

void TestProfileFile::scannedWritesWriteAsTheIndex_data()
{
    // Rows made for reading serve here too: where a key is hard to find, the place to write it is
    // as easily missed.
    keySearchReadsAsTheParse_data();
}

void TestProfileFile::scannedWritesWriteAsTheIndex()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    // One write is found by a scan; a batch beyond ScannedWrites by the index.
    // The same write repeated is one write.
    ProfileDocument scanned(bytes);
    scanned.writeText(u"s", key, u"new"_qs);
    ProfileDocument indexed(bytes);
    // The <= gives ScannedWrites + 1 calls, just over the limit, so this document goes the other
    // way to the same place.
    for (std::size_t i = 0; i <= ProfileDocument::ScannedWrites; ++i)
        indexed.writeText(u"s", key, u"new"_qs);
    QByteArray joined;
    // The pieces are views that together make up the new document; joined in order they must equal
    // what bytes() returns.
    for (const QByteArrayView piece : scanned.pieces())
        joined += piece;
    QCOMPARE(joined, indexed.bytes());
    QCOMPARE(scanned.bytes(), joined);
    // Reading the written key back also catches a line put into the wrong section or behind an
    // earlier spelling of the key.
    QCOMPARE(ProfileDocument(joined).readText(u"S", key, u"DEF"_qs), u"new"_qs);

    // Located in blocks, the same place, or none where the bytes at hand cannot tell.
    const ProfileLocation whole = ProfileScan(u"S", { key }).locate(bytes);
    for (const qsizetype block : { 1, 2, 3, 7, 64 }) {
        qsizetype given = 0;
        const auto where = ProfileScan(u"S", { key }).locate(readerOf(bytes, given), block);
        // No answer is allowed only where the section exists and the key does not. The new line's
        // place then depends on the last key line, which may lie in a block already passed.
        if (!where) {
            QVERIFY(whole.sectionFound && whole.key.begin < 0);
            continue;
        }
        QCOMPARE(where->sectionFound, whole.sectionFound);
        QCOMPARE(where->key.begin, whole.key.begin);
        // valueBegin and contentEnd enclose the value that a write replaces; were either off by
        // one, a blank or part of the line end would be lost.
        QCOMPARE(where->key.valueBegin, whole.key.valueBegin);
        QCOMPARE(where->key.contentEnd, whole.key.contentEnd);
        QCOMPARE(where->rewrittenName, whole.rewrittenName);
        // The last key line matters when the key is missing, as the new line goes right behind it.
        QCOMPARE(where->lastKey.begin, whole.lastKey.begin);
        QCOMPARE(where->lastKey.contentEnd, whole.lastKey.contentEnd);
        QCOMPARE(where->lastKey.end, whole.lastKey.end);
    }

    // Several keys of one section and a new section in one batch.
    ProfileDocument few(bytes);
    ProfileDocument many(bytes);
    // The last write names the section and key of the first in lower case, so it has to replace
    // the value a with a2 and not add a line.
    for (ProfileDocument *doc : { &few, &many }) {
        doc->writeText(u"S", u"A", u"a"_qs);
        doc->writeText(u"T", u"B", u"b"_qs);
        doc->writeText(u"S", key, u"k"_qs);
        doc->writeText(u"N", key, u"n"_qs);
        doc->writeText(u"s", u"a", u"a2"_qs);
    }
    // Repeats a write already made, which changes no value but takes this batch past the limit.
    for (std::size_t i = 0; i <= ProfileDocument::ScannedWrites; ++i)
        many.writeText(u"N", key, u"n"_qs);
    QCOMPARE(few.bytes(), many.bytes());
}

void TestProfileFile::fileStoresAsTheDocument_data()
{
    // The table written for the document in memory, so the store on disk is held to the same
    // bytes.
    writes_data();
}

void TestProfileFile::fileStoresAsTheDocument()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    // The file's store copies the bytes around the write from the old file.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"quorv.ini"_qs);
    // An empty document stands for a file that does not exist, so these rows also show that saving
    // creates it.
    if (!before.isEmpty())
        writeFile(path, before);
    {
        ProfileFile file(path, ProfileFile::Access::Update);
        file.writeText(section, key, value);
        QVERIFY(file.save().ok());
    }
    QCOMPARE(readAll(path), after);
    // A batch of writes of several sections, as the document writes it.
    ProfileDocument doc(after);
    {
        ProfileFile file(path, ProfileFile::Access::Update);
        // Runs the same four writes twice, first on the document and then, marked by the null
        // pointer, on the file. Sharing the lambda keeps the two batches from drifting apart.
        for (ProfileDocument *target : { &doc, static_cast<ProfileDocument *>(nullptr) }) {
            const auto write = [&](QStringView s, QStringView k, const QString &v) {
                if (target)
                    target->writeText(s, k, v);
                else
                    file.writeText(s, k, v);
            };
            // The key was stored just before, so this one replaces a line while the others may add
            // lines or sections.
            write(section, key, u"again"_qs);
            write(u"T", u"A", u"t"_qs);
            write(u"New", u"B", u"n"_qs);
            write(section, u"Other", u"o"_qs);
        }
        QVERIFY(file.save().ok());
    }
    QCOMPARE(readAll(path), doc.bytes());
    // Nothing but the profile may be left in the directory, so a temporary file used for storing
    // has to be gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList { u"quorv.ini"_qs });
}

void TestProfileFile::fileStoresWhereTheHeaderStartsABlock()
{
    // The section's last key line lies in a block before the one the next
    // header starts: the store reads the whole file, with the same result.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"quorv.ini"_qs);
    // The header is split between two blocks at - 2, starts the second at 0, and at + 1 follows
    // the line end that the second block starts with.
    for (const qsizetype at :
         { ProfileScan::BlockSize - 2, ProfileScan::BlockSize, ProfileScan::BlockSize + 1 }) {
        QByteArray bytes = "[S]\nA=1\n";
        // The comment line fills the gap: 8 bytes stand before it, and "; " and the line end take
        // 3 more, so at - 11 letters make the total exactly at.
        bytes += "; " + QByteArray(at - bytes.size() - 3, 'x') + '\n';
        bytes += "[T]\nB=2\n";
        QCOMPARE(bytes.indexOf("[T]"), at);
        writeFile(path, bytes);
        ProfileDocument doc(bytes);
        doc.writeText(u"S", u"K", u"v"_qs);
        ProfileFile file(path, ProfileFile::Access::Update);
        file.writeText(u"S", u"K", u"v"_qs);
        QVERIFY(file.save().ok());
        QCOMPARE(readAll(path), doc.bytes());
        // The new key follows the last key and not the long comment, although that comment reaches
        // up to the next header.
        QVERIFY(readAll(path).startsWith("[S]\nA=1\nK=v\n; "));
    }
}

void TestProfileFile::writes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // With no line to copy a line end from, LF is used.
    QTest::newRow("new-file") << QByteArray() << u"S"_qs << u"K"_qs << u"v"_qs
                              << QByteArray("[S]\nK=v\n");
    // The indent, the spelling k, the blanks around the equals sign and the CRLF stay; the blank
    // after the old value goes with it.
    QTest::newRow("replace-keeps-spacing-and-line-end")
        << QByteArray("[S]\r\n  k = old \r\nX=1\r\n") << u"S"_qs << u"K"_qs << u"new"_qs
        << QByteArray("[S]\r\n  k = new\r\nX=1\r\n");
    QTest::newRow("replace-empty-value")
        << QByteArray("[S]\nK=\n") << u"S"_qs << u"K"_qs << u"v"_qs << QByteArray("[S]\nK=v\n");
    QTest::newRow("replace-with-empty")
        << QByteArray("[S]\nK=v\n") << u"S"_qs << u"K"_qs << QString() << QByteArray("[S]\nK=\n");
    QTest::newRow("replace-keeps-spelling-of-names")
        << QByteArray("[s]\nbaronleft=1\n") << u"S"_qs << u"BarOnLeft"_qs << u"0"_qs
        << QByteArray("[s]\nbaronleft=0\n");
    QTest::newRow("replace-last-line-without-line-end")
        << QByteArray("[S]\nK=1") << u"S"_qs << u"K"_qs << u"2"_qs << QByteArray("[S]\nK=2");
    // The first K is the one a read returns, so changing the second would have no effect.
    QTest::newRow("replace-first-of-repeated-keys")
        << QByteArray("[S]\nK=1\nK=2\n") << u"S"_qs << u"K"_qs << u"9"_qs
        << QByteArray("[S]\nK=9\nK=2\n");
    QTest::newRow("replace-windows-1252-value-with-utf8")
        << QByteArray("[S]\nK=caf\xe9\n") << u"S"_qs << u"K"_qs << u"\u00e9\u20ac"_qs
        << QByteArray("[S]\nK=\xc3\xa9\xe2\x82\xac\n");
    // A line is decoded as a whole. With the name left as fc, the new line would not be valid
    // UTF-8 and the euro sign would read back as three other characters. The next line is not
    // written and keeps its bytes.
    QTest::newRow("replace-in-windows-1252-line-re-encodes-name")
        << QByteArray("[S]\n \xfc = caf\xe9\n\xfc\xfc=\xe9\n") << u"S"_qs << u"\u00dc"_qs
        << u"\u20ac"_qs << QByteArray("[S]\n \xc3\xbc = \xe2\x82\xac\n\xfc\xfc=\xe9\n");
    QTest::newRow("replace-after-byte-order-mark")
        << QByteArray("\xef\xbb\xbf[S]\nK=1\n") << u"S"_qs << u"K"_qs << u"2"_qs
        << QByteArray("\xef\xbb\xbf[S]\nK=2\n");
    // The comment and the empty line stay with the next section; the new key goes right behind A.
    QTest::newRow("append-after-last-key-of-section")
        << QByteArray("[S]\nA=1\n; note\n\n[T]\nB=2\n") << u"S"_qs << u"C"_qs << u"3"_qs
        << QByteArray("[S]\nA=1\nC=3\n; note\n\n[T]\nB=2\n");
    // With no key to follow, the new line goes directly after the header. The comment that looks
    // like the key is not touched.
    QTest::newRow("append-to-section-without-keys")
        << QByteArray("[S]\n;K=1\n[T]\n") << u"S"_qs << u"K"_qs << u"v"_qs
        << QByteArray("[S]\nK=v\n;K=1\n[T]\n");
    // The last line first gets the line end it lacked, or the key would be joined to its value.
    // Both line ends follow the file's CRLF.
    QTest::newRow("append-after-last-line-without-line-end")
        << QByteArray("[S]\r\nA=1") << u"S"_qs << u"K"_qs << u"v"_qs
        << QByteArray("[S]\r\nA=1\r\nK=v\r\n");
    QTest::newRow("append-to-first-of-repeated-sections")
        << QByteArray("[S]\nA=1\n[T]\n[S]\nK=2\n") << u"S"_qs << u"K"_qs << u"9"_qs
        << QByteArray("[S]\nA=1\nK=9\n[T]\n[S]\nK=2\n");
    QTest::newRow("key-before-any-section-untouched")
        << QByteArray("K=1\n[S]\n") << u"S"_qs << u"K"_qs << u"2"_qs
        << QByteArray("K=1\n[S]\nK=2\n");
    QTest::newRow("append-section") << QByteArray("[S]\nA=1\n") << u"T"_qs << u"K"_qs << u"v"_qs
                                    << QByteArray("[S]\nA=1\n[T]\nK=v\n");
    QTest::newRow("append-section-crlf")
        << QByteArray("; c\r\n[S]\r\nA=1\r\n") << u"T"_qs << u"K"_qs << u"v"_qs
        << QByteArray("; c\r\n[S]\r\nA=1\r\n[T]\r\nK=v\r\n");
    QTest::newRow("append-section-cr-only") << QByteArray("[S]\rA=1\r") << u"T"_qs << u"K"_qs
                                            << u"v"_qs << QByteArray("[S]\rA=1\r[T]\rK=v\r");
    QTest::newRow("append-after-last-line-ending-in-cr")
        << QByteArray("[S]\rA=1\r") << u"S"_qs << u"K"_qs << u"v"_qs
        << QByteArray("[S]\rA=1\rK=v\r");
    // The file's line end is CR, but an LF follows the place. A lone CR would join with it to one
    // CRLF and swallow the empty line, so the new line ends in CRLF.
    QTest::newRow("append-before-lf-in-cr-file")
        << QByteArray("[S]\rA=1\n\n[T]\r") << u"S"_qs << u"K"_qs << u"v"_qs
        << QByteArray("[S]\rA=1\nK=v\r\n\n[T]\r");
    QTest::newRow("append-section-after-last-line-without-line-end")
        << QByteArray("junk") << u"T"_qs << u"K"_qs << u"v"_qs << QByteArray("junk\n[T]\nK=v\n");
    // A line break in the value would start a new line in the file. Each of its characters becomes
    // one blank, so the CRLF leaves two.
    QTest::newRow("line-breaks-in-value-become-blanks")
        << QByteArray("[S]\nK=1\nL=2\n") << u"S"_qs << u"K"_qs << u"a\nb\r\nc\rd"_qs
        << QByteArray("[S]\nK=a b  c d\nL=2\n");
}

void TestProfileFile::writes()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    ProfileDocument doc(before);
    doc.writeText(section, key, value);
    QCOMPARE(doc.bytes(), after);
    // The value read back has its line breaks replaced one by one, as in the table; in the other
    // rows the replacements change nothing.
    QCOMPARE(ProfileDocument(after).readText(section, key, u"DEF"_qs),
             QString(value)
                 .replace(QLatin1Char('\r'), QLatin1Char(' '))
                 .replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void TestProfileFile::batchOfWritesReadsBack()
{
    // Existing and new keys are mixed on purpose: the new ones must follow in the order first
    // written, B after A and C before D, although A is written after B.
    ProfileDocument doc("[S]\nA=1\n");
    doc.writeText(u"S", u"B", u"new"_qs);
    doc.writeText(u"T", u"C", u"first"_qs);
    doc.writeText(u"S", u"A", u"0"_qs);
    doc.writeText(u"t", u"c", u"second"_qs); // the same new key of the same new section
    // B exists only in the batch so far, so this must replace the value still waiting and not
    // append a second line.
    doc.writeText(u"s", u"b", u"newer"_qs);
    doc.writeText(u"T", u"D", u"1"_qs);
    QCOMPARE(doc.bytes(), QByteArray("[S]\nA=0\nB=newer\n[T]\nC=second\nD=1\n"));
    // Reading applied the batch; later writes act on the result.
    doc.writeText(u"S", u"B", u"last"_qs);
    QCOMPARE(doc.readText(u"S", u"B", {}), u"last"_qs);
    // Reads a key of the section that the batch itself created.
    QCOMPARE(ProfileDocument::boolValue(readOne(doc, u"T", u"D"), false), true);
    QCOMPARE(doc.bytes(), QByteArray("[S]\nA=0\nB=last\n[T]\nC=second\nD=1\n"));
}

void TestProfileFile::mixedFixtureReads()
{
    const ProfileDocument doc(readAll(fixture("profile-mixed.ini")));
    // The file holds 0x0 here, which is a number and false, so it wins over the default of true.
    QCOMPARE(ProfileDocument::boolValue(readOne(doc, u"Quorvell", u"BarOnLeft"), true), false);
    QCOMPARE(ProfileDocument::boolValue(readOne(doc, u"Quorvell", u"KeepOnTop"), false), true);
    // The fixture has no ShowHints in this section, so the default comes back.
    QCOMPARE(ProfileDocument::boolValue(readOne(doc, u"Quorvell", u"ShowHints"), true), true);
    QCOMPARE(doc.readText(u"Quorvell", u"IconDir", {}), u"/home/ana/icons/"_qs);
    QCOMPARE(doc.readText(u"Quorvell", u"Unknown Key", {}), u"kept as it is"_qs);
    QCOMPARE(doc.readText(u"Quorvell", u"ProgClick0", {}), u"/usr/bin/xterm,,0,,Terminal,0"_qs);
    // This line is in Windows-1252 and is decoded by itself; the others need not share its
    // encoding.
    QCOMPARE(doc.readText(u"Quorvell", u"ProgClick1", {}),
             u"C:\\CAF\u00c9\\CAF\u00c9.EXE,,0,,Caf\u00e9 \u20ac,0"_qs);
    // ProgClick5 is there with an empty value, ProgClick6 is missing, and only the second gives
    // the default.
    QCOMPARE(doc.readText(u"Quorvell", u"ProgClick5", u"DEF"_qs), QString());
    QCOMPARE(doc.readText(u"Quorvell", u"ProgClick6", u"DEF"_qs), u"DEF"_qs);
    QCOMPARE(doc.readText(u"Other Program", u"BarOnLeft", {}), u"1"_qs);
    QCOMPARE(doc.readText(u"QuorvHist", u"CommandLine0", u"DEF"_qs), QString());
    QCOMPARE(doc.readText(u"QuorvHist", u"CommandLine1", {}), u"/usr/bin/vi README"_qs);
    QCOMPARE(doc.readText(u"QuorvHist", u"CommandLine3", {}), u"ls -l"_qs);
}

void TestProfileFile::mixedFixtureSurvivesWrites()
{
    const QByteArray original = readAll(fixture("profile-mixed.ini"));
    // Makes sure that the fixture still has its Windows-1252 bytes and CRLF; an editor that
    // converted the file would make the test pointless.
    QVERIFY(original.contains("Caf\xe9 \x80,0\r\n"));
    ProfileDocument doc(original);
    doc.writeText(u"Quorvell", u"BarOnLeft", u"1"_qs);
    doc.writeText(u"Quorvell", u"ShowHints", u"0"_qs);
    // Writes the value that is already there; the expected bytes below show no change for it.
    doc.writeText(u"QuorvHist", u"CommandLine1", u"/usr/bin/vi README"_qs);
    doc.writeText(u"QuorvHist", u"CommandLine4", u"/bin/true"_qs);
    doc.writeText(u"New", u"Key", u"v"_qs);

    QByteArray expected = original;
    // The odd indent and the blanks around the equals sign are kept, only 0x0 is replaced.
    expected.replace("  BarOnLeft = 0x0\r\n", "  BarOnLeft = 1\r\n");
    expected.replace("ProgClick5=\r\n", "ProgClick5=\r\nShowHints=0\r\n");
    // The fixture ends without a line end, so one is added before the first appended key, and the
    // new section comes last.
    expected += "\r\nCommandLine4=/bin/true\r\n[New]\r\nKey=v\r\n";
    QCOMPARE(doc.bytes(), expected);
}

void TestProfileFile::unchangedDocumentKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("mixed-fixture") << readAll(fixture("profile-mixed.ini"));
    // The length is given because the bytes start with a NUL, which would otherwise end them at
    // once.
    QTest::newRow("binary-junk") << QByteArray("\0\xff\r\r\n[\n]=\n\xc3", 12);
    QTest::newRow("only-line-ends") << QByteArray("\n\r\n\r\r\n\n");
}

void TestProfileFile::unchangedDocumentKeepsBytes()
{
    QFETCH(QByteArray, bytes);
    // A fixture that could not be read might arrive here as empty bytes, and comparing those would
    // prove nothing.
    QVERIFY(!bytes.isEmpty());
    ProfileDocument doc(bytes);
    QCOMPARE(doc.bytes(), bytes);
    // Writing back a value that is there rewrites it in place, unchanged.
    const QString value = doc.readText(u"Quorvell", u"ProgClick0", u"DEF"_qs);
    // Only a row that has the key goes on; writing DEF into the others would add a section.
    if (value != u"DEF") {
        doc.writeText(u"Quorvell", u"ProgClick0", value);
        QCOMPARE(doc.bytes(), bytes);
    }
}

void TestProfileFile::missingFileIsEmptyAndCreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"quorv.ini"_qs);
    ProfileFile file(path);
    QCOMPARE(file.readText(u"S", u"K", u"DEF"_qs), u"DEF"_qs);
    // Reading a missing file must not create it.
    QVERIFY(!QFile::exists(path));
    // The object that found no file is used for the write as well, so its first read must not stop
    // it from saving.
    file.writeText(u"S", u"K", u"v"_qs);
    QVERIFY(file.save().ok());
    QCOMPARE(readAll(path), QByteArray("[S]\nK=v\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList { u"quorv.ini"_qs });
}

void TestProfileFile::unreadableFileIsNeverWrittenOver_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ProfileFile::State>("state");
    QTest::newRow("directory") << u"directory"_qs << ProfileFile::State::NotRegular;
    // Opening a FIFO for reading normally waits for a writer, so the kind has to be noticed
    // without getting stuck.
    QTest::newRow("fifo") << u"fifo"_qs << ProfileFile::State::NotRegular;
    QTest::newRow("too-large") << u"too-large"_qs << ProfileFile::State::TooLarge;
}

void TestProfileFile::unreadableFileIsNeverWrittenOver()
{
    QFETCH(QString, kind);
    QFETCH(ProfileFile::State, state);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"quorv.ini"_qs);
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"directory") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else {
        writeFile(path, "[S]\nK=v\n");
        // Extends the file to one byte over the limit without writing the data. Its start remains
        // a valid profile, so only the size can be the reason to refuse it.
        QCOMPARE(::truncate(name.constData(), ProfileFile::MaxFileSize + 1), 0);
    }
    struct stat before
    {
    };
    QCOMPARE(::lstat(name.constData(), &before), 0);

    ProfileFile file(path);
    // Reading gives the default as if the file were missing, so the state is what tells the two
    // apart.
    QCOMPARE(file.readText(u"S", u"K", u"DEF"_qs), u"DEF"_qs);
    QCOMPARE(file.state(), state);
    file.writeText(u"S", u"K", u"new"_qs);
    const Status saved = file.save();
    QVERIFY(!saved.ok());
    // The kind of error matters as well as the failure. The message names the file without its
    // directory.
    QVERIFY(dynamic_cast<const ProfileWriteError *>(&saved.error()));
    QCOMPARE(saved.error().message(), u"Unable to write to quorv.ini"_qs);
    struct stat after
    {
    };
    QCOMPARE(::lstat(name.constData(), &after), 0);
    // The same inode shows that nothing was put in its place, and the same size that nothing was
    // written or cut.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    // QDir::System is needed for the FIFO to be listed at all.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList { u"quorv.ini"_qs });
}

QTEST_APPLESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
