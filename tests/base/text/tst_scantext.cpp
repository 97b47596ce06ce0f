// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text/scantext.h"

#include <QRandomGenerator>
#include <QTest>

using namespace quorv;

namespace {

// Checks text searches against hand-written cases and against other scans of the same input. A
// slow reference scan sets the expected answer for ScanText, which in turn is the measure for the
// UTF-8 scan, while scanAll is the measure for the ASCII one. The random tests draw text, pattern
// and starting place from a seeded generator, try all eight option combinations and count the
// hits, so that a run of mere misses fails. For the UTF-8 scan a helper converts positions between
// UTF-16 units and bytes and records what the scan reads.
constexpr FindOptions Fwd = frDown;
constexpr FindOptions Back = 0;

// The search as a plain character-by-character scan with the cursor and the
// count of remaining candidates, whole-word steps included; only for texts
// without surrogates. At the last candidate position a whole word that ends
// the text (forward) or starts it (backward) counts as a candidate.
std::optional<qsizetype> referenceScan(const QString &text, qsizetype s, qsizetype n,
                                       const QString &pattern, FindOptions options)
{
    const qsizetype length = text.size();
    const qsizetype m = pattern.size();
    // After this check the selection lies within the text and the pattern has at least one
    // character, so the arithmetic below starts from valid positions.
    if (length <= 0 || m <= 0 || s < 0 || n < 0 || s + n > length)
        return std::nullopt;
    const bool down = options & frDown;
    const bool matchCase = options & frMatchCase;
    const bool wholeWord = options & frWholeWord;
    // Reading at the end of the text gives a null character, which is neither letter, number nor
    // mark. A word that ends the text thus counts as delimited without a separate case.
    auto at = [&](qsizetype i) { return i < length ? text[i] : QChar(0); };
    auto word = [&](qsizetype i) { return at(i).isLetterOrNumber() || at(i).isMark(); };
    // Folds one UTF-16 unit at a time, which is why the texts given to this scan must hold no
    // surrogates.
    auto fold = [&](QChar c) {
        return matchCase ? c : QChar(char16_t(QChar::toCaseFolded(c.unicode())));
    };

    // `remaining` is the number of steps p can still take, so the candidate at `remaining` 0 is
    // tried as well. For "c" in "abc" from 0, start is 0 and `remaining` 2, and positions 0, 1 and
    // 2 are compared.
    qsizetype start, remaining;
    const qsizetype direction = down ? 1 : -1;
    if (down) {
        start = s + n;
        remaining = length - start - m;
        if (remaining < 0)
            return std::nullopt;
    } else {
        // Backward, the match must end at or before the selection start, so the first candidate is
        // one pattern length before it. Here `remaining` equals p throughout, because 0 is the
        // last candidate.
        start = s - m;
        remaining = start;
    }
    // Backward this catches a pattern that does not fit before the selection: "ab" from 1 gives a
    // start of -1.
    if (start > length || start < 0)
        return std::nullopt;
    qsizetype p = start;
    while (remaining >= 0) {
        if (wholeWord) {
            // Forward, the rest of the word under the cursor is passed over first and then the
            // delimiters, so p lands on the start of the next word. In "cat cat dog" from 0, p
            // goes to 3 and then to 4, which is why the first "cat" is not found.
            if (down) {
                const qsizetype from = p;
                while (remaining > 0 && word(p))
                    ++p, --remaining;
                while (remaining > 0 && !word(p))
                    ++p, --remaining;
                // With no steps left, p is a word start only if it moved in this round and stands
                // on a word character after a delimiter. In "a cat" p moves from 0 to 2 and is
                // compared. In "cat" it cannot move, and in "a xcat" it ends inside "xcat", so
                // both give no match. Testing p > from first also keeps p - 1 from going below 0.
                if (remaining == 0 && !(p > from && word(p) && !word(p - 1)))
                    return std::nullopt;
            } else {
                // Backward, delimiters are passed over first, then the word down to the delimiter
                // before it.
                while (remaining > 0 && !word(p))
                    --p, --remaining;
                if (!word(p)) // only delimiters before the cursor
                    return std::nullopt;
                while (remaining > 0 && word(p))
                    --p, --remaining;
                // The loop above stops either on the delimiter before the word, and p goes back up
                // to the first letter, or at position 0 on a letter, which is itself the word
                // start. " cat x" from 4 takes the first way and gives 1; "cat dog" from 3 takes
                // the second and gives 0.
                if (!word(p))
                    ++p, ++remaining;
            }
        }
        qsizetype j = 0;
        // p + j stays inside the text: forward, `remaining` >= 0 means that p + m is at most the
        // length, and backward p + m never passes the selection start.
        while (j < m && fold(at(p + j)) == fold(pattern[j]))
            ++j;
        // Only the end of the word is tested here, since the steps above have already put p on a
        // word start. "cat" in "cats" matches all three letters and is turned down by the "s"
        // after them.
        if (j == m && (!wholeWord || !word(p + m)))
            return p;
        p += direction;
        --remaining;
    }
    return std::nullopt;
}

// The UTF-8 byte position of a UTF-16 position of text.
qsizetype bytePosition(const QString &text, qsizetype units)
{
    // Encodes everything before the position and counts the bytes. The position must not lie
    // between the halves of a surrogate pair, as half a pair has no UTF-8 form of its own.
    return text.left(units).toUtf8().size();
}

// scanUtf8 over the UTF-8 of text, with the selection and the answer in
// UTF-16 positions (-1: no match; -2: not taken); counts the bytes read.
struct Utf8Run
{
    qsizetype start = -1, end = -1;
    // A total over all reads, so a byte read twice counts twice.
    qsizetype bytesRead = 0;
    // Stays set once a read leaves the text or asks for an empty range, so the tests can check it
    // after the scan has ended.
    bool readOutside = false;
};

Utf8Run runUtf8(const QString &text, qsizetype selStart, qsizetype selLength,
                const QString &pattern, FindOptions options, qsizetype window = 64 * 1024)
{
    const QByteArray utf8 = text.toUtf8();
    Utf8Run run;
    // The views handed out point into `utf8`, which lives until the function returns and so
    // outlasts the scan.
    const ByteReader read = [&](qsizetype from, qsizetype to) {
        if (from < 0 || to > utf8.size() || from >= to)
            run.readOutside = true;
        run.bytesRead += to - from;
        return QByteArrayView(utf8).sliced(from, to - from);
    };
    const Utf8Scan scan
        = scanUtf8(utf8.size(), read, bytePosition(text, selStart),
                   bytePosition(text, selStart + selLength), pattern, options, window);
    if (scan.kind == Utf8Scan::NotTaken) {
        run.start = run.end = -2;
    } else if (scan.kind == Utf8Scan::Match) {
        // Back to UTF-16 positions.
        run.start = QString::fromUtf8(utf8.left(scan.span.start)).size();
        // The length of the decoded prefix is the position in UTF-16 units: a character of four
        // bytes counts as two units, one of three bytes as one.
        run.end = QString::fromUtf8(utf8.left(scan.span.end)).size();
    }
    return run;
}

} // namespace

// Each `_data` slot fills the table for the slot of the same name, which QtTest then runs once per
// row. The slots without a table make their own input and loop over it. None depends on another
// slot having run.
class TestScanText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scan_data();
    void scan();
    void agreesWithReferenceScan();
    void scanAll_data();
    void scanAll();
    void asciiScanAgreesWithScanAll();
    void equalFoldedTexts();
    void utf8Scan_data();
    void utf8Scan();
    void utf8ScanAgreesWithScanText();
    void utf8ScanReadsAsFarAsTheMatch_data();
    void utf8ScanReadsAsFarAsTheMatch();
};

void TestScanText::scan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("selStart");
    QTest::addColumn<qsizetype>("selLength");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    QTest::addColumn<qsizetype>("expected"); // -1: none

    const int ww = frWholeWord;
    const int mc = frMatchCase;
    // The parameter types turn the plain integer literals of the rows into qsizetype. QtTest
    // expects the values streamed into a row to have exactly the types of its columns.
    auto row = [](const char *name, const QString &text, qsizetype s, qsizetype n,
                  const QString &pattern, int options, qsizetype expected) {
        QTest::newRow(name) << text << s << n << pattern << options << expected;
    };

    row("fwd-match-ends-text", u"abc"_qs, 0, 0, u"c"_qs, Fwd, 2);
    row("back-match-at-start", u"abc"_qs, 3, 0, u"a"_qs, Back, 0);
    row("fwd-starts-after-selection", u"abcabc"_qs, 0, 3, u"abc"_qs, Fwd, 3);
    row("back-ends-before-selection", u"abcabc"_qs, 3, 3, u"abc"_qs, Back, 0);
    // The search starts behind the selection, at 2, where one character is left for a pattern of
    // two. The overlapping match at 1 does not count.
    row("fwd-no-overlap-after-match", u"aaa"_qs, 0, 2, u"aa"_qs, Fwd, -1);
    row("back-pattern-does-not-fit", u"ab"_qs, 1, 0, u"ab"_qs, Back, -1);
    row("ignore-case", u"Hello"_qs, 0, 0, u"hello"_qs, Fwd, 0);
    row("match-case", u"Hello"_qs, 0, 0, u"hello"_qs, Fwd | mc, -1);
    row("inside-word", u"concat cat dog"_qs, 0, 0, u"cat"_qs, Fwd, 3);
    row("whole-word", u"concat cat dog"_qs, 0, 0, u"cat"_qs, Fwd | ww, 7);
    row("underscore-separates", u"x_cat y"_qs, 0, 0, u"cat"_qs, Fwd | ww, 2);
    row("fwd-word-at-start-passed-over", u"cat cat dog"_qs, 0, 0, u"cat"_qs, Fwd | ww, 4);
    row("back-whole-word", u"dog cat dog"_qs, 11, 0, u"cat"_qs, Back | ww, 4);
    // In whole-word mode candidates are word starts, and "#" is a delimiter, so a pattern that
    // begins with it is not found.
    row("pattern-starting-with-delimiter", u"a #x b"_qs, 0, 0, u"#x"_qs, Fwd | ww, -1);

    // Line breaks are one character.
    row("fwd-after-line-breaks", u"one\ntwo\ntwo"_qs, 0, 0, u"two"_qs, Fwd, 4);
    row("fwd-word-after-line-break", u"x\ntwo"_qs, 0, 0, u"two"_qs, Fwd | ww, 2);
    row("back-across-line-break", u"two\nx"_qs, 5, 0, u"two"_qs, Back | ww, 0);
    row("pattern-with-line-break", u"a\nb a\nb"_qs, 1, 0, u"a\nb"_qs, Fwd, 4);

    // The last candidate position in whole-word mode.
    row("fwd-word-ends-text", u"a cat"_qs, 0, 0, u"cat"_qs, Fwd | ww, 2);
    row("fwd-word-ends-text-after-line-break", u"a\ncat"_qs, 0, 0, u"cat"_qs, Fwd | ww, 2);
    row("fwd-start-on-last-word-passed-over", u"a cat"_qs, 2, 0, u"cat"_qs, Fwd | ww, -1);
    row("fwd-text-is-the-word", u"cat"_qs, 0, 0, u"cat"_qs, Fwd | ww, -1);
    // "cat" at 3 is the last place where the pattern fits, but it stands inside "xcat".
    row("fwd-last-candidate-mid-word", u"a xcat"_qs, 0, 0, u"cat"_qs, Fwd | ww, -1);
    row("back-word-starts-text", u"cat dog"_qs, 3, 0, u"cat"_qs, Back | ww, 0);
    row("back-one-letter-word-at-start", u"a b"_qs, 3, 0, u"a"_qs, Back | ww, 0);
    row("back-word-after-one-delimiter", u" cat x"_qs, 4, 0, u"cat"_qs, Back | ww, 1);
    row("back-word-after-two-delimiters", u"  cat x"_qs, 5, 0, u"cat"_qs, Back | ww, 2);
    row("back-only-delimiters-before", u"  x"_qs, 2, 0, u"x"_qs, Back | ww, -1);
    row("back-word-not-ending-at-delimiter", u"cats"_qs, 4, 0, u"cat"_qs, Back | ww, -1);

    // Unicode: case folding and letters as word characters.
    row("accented-ignore-case", u"une \u00e9cole"_qs, 0, 0, u"\u00c9COLE"_qs, Fwd, 4);
    row("accented-match-case", u"une \u00e9cole"_qs, 0, 0, u"\u00c9COLE"_qs, Fwd | mc, -1);
    row("accented-whole-word", u"un caf\u00e9 noir"_qs, 0, 0, u"caf\u00e9"_qs, Fwd | ww, 3);
    row("accented-not-whole-word", u"des caf\u00e9s"_qs, 0, 0, u"caf\u00e9"_qs, Fwd | ww, -1);
    row("accented-letter-not-delimiter", u"\u00e9cat cat"_qs, 0, 0, u"cat"_qs, Fwd | ww, 5);
    row("final-sigma-folds", u"\u03bf\u03b4\u03bf\u03c2"_qs, 0, 0, u"\u039f\u0394\u039f\u03a3"_qs,
        Fwd, 0);
    row("kelvin-sign-folds-to-k", u"0 \u212a"_qs, 0, 0, u"k"_qs, Fwd, 2);
    // The selected "k" is not searched again, so the answer is the Kelvin sign before it.
    row("back-kelvin-sign", u"\u212a k"_qs, 2, 1, u"K"_qs, Back, 0);
    // Positions count UTF-16 units. The letter after "x" takes two of them, and the match starts
    // at its first unit, 1.
    row("supplementary-case-folds", u"x\U00010428y"_qs, 0, 0, u"\U00010400Y"_qs, Fwd, 1);
    row("supplementary-match-case", u"x\U00010428y"_qs, 0, 0, u"\U00010400y"_qs, Fwd | mc, -1);
    // The letter before "x" is a surrogate pair. The scan must read the pair as one letter to see
    // that "x" is not at a word start.
    row("supplementary-letter-joins-word", u"\U00010428x y"_qs, 0, 0, u"x"_qs, Fwd | ww, -1);
    row("digits-are-word-characters", u"x1cat 2 cat"_qs, 0, 0, u"cat"_qs, Fwd | ww, 8);
    // Combining marks belong to the word they stand in.
    row("combining-accent-ends-word", u"un cafe\u0301 noir"_qs, 0, 0, u"cafe"_qs, Fwd | ww, -1);
    row("combining-accent-in-pattern", u"un cafe\u0301 noir"_qs, 0, 0, u"cafe\u0301"_qs, Fwd | ww,
        3);
    // The mark at 3 belongs to the word, so "ve" at 4 does not start one. Without the whole-word
    // option, the same search finds it in the last row of this group.
    row("combining-diaeresis-inside-word", u"nai\u0308ve"_qs, 0, 0, u"ve"_qs, Fwd | ww, -1);
    row("back-combining-diaeresis-inside-word", u"nai\u0308ve"_qs, 6, 0, u"ve"_qs, Back | ww, -1);
    row("vowel-sign-ends-word", u"x \u0939\u093f\u0928\u094d\u0926\u0940"_qs, 0, 0, u"\u0939"_qs,
        Fwd | ww, -1);
    row("vowel-signs-inside-word", u"x \u0939\u093f\u0928\u094d\u0926\u0940 y"_qs, 0, 0,
        u"\u0939\u093f\u0928\u094d\u0926\u0940"_qs, Fwd | ww, 2);
    row("combining-mark-without-whole-word", u"nai\u0308ve"_qs, 0, 0, u"ve"_qs, Fwd, 4);

    // Selections and patterns that cannot be searched.
    row("empty-text", QString(), 0, 0, u"a"_qs, Fwd, -1);
    row("empty-pattern", u"abc"_qs, 0, 0, QString(), Fwd, -1);
    row("selection-past-end", u"abc"_qs, 4, 0, u"a"_qs, Back, -1);
    row("selection-length-past-end", u"abc"_qs, 1, 5, u"a"_qs, Fwd, -1);
    row("negative-selection", u"abc"_qs, -1, 0, u"a"_qs, Fwd, -1);
    row("pattern-longer-than-text", u"ab"_qs, 0, 0, u"abc"_qs, Fwd, -1);

    // Beyond the first blocks of the candidate scan.
    const QString longText = QString(100, u'a') + u"b"_qs + QString(100, u'a');
    // The text has a hundred letters "a" on either side of a single "b" at 100. "ab" therefore
    // occurs once, at 99, and "ba" once, at 100.
    row("long-fwd", longText, 0, 0, u"ab"_qs, Fwd, 99);
    row("long-back", longText, 201, 0, u"ba"_qs, Back, 100);
    row("long-back-ignore-case", longText, 201, 0, u"BA"_qs, Back, 100);
}

void TestScanText::scan()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, selStart);
    QFETCH(qsizetype, selLength);
    QFETCH(QString, pattern);
    QFETCH(int, options);
    QFETCH(qsizetype, expected);

    const auto result = ScanText(text, selStart, selLength, pattern, FindOptions(options));
    QCOMPARE(result.value_or(-1), expected);
}

// Random texts over a small alphabet of letters, case variants and delimiters,
// every option, every selection: the fast scan against the plain one.
void TestScanText::agreesWithReferenceScan()
{
    // Case pairs one bit apart (a/A, \u00e9/\u00c9, \u0101/\u0100) and further
    // apart (\u00ff/\u0178), sets of three, and a combining mark.
    const QString alphabet
        = u"aAbB  ._\n\u00e9\u00c9\u0101\u0100\u00ff\u0178k\u212a\u03c3\u03c2\u03a31\u0301"_qs;
    // The fixed seed makes a run repeatable, so a failing case comes up again.
    QRandomGenerator rng(20240611);
    auto randomText = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet[rng.bounded(int(alphabet.size()))];
        return text;
    };
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        // Short texts for the edges, long ones for the vector scan's blocks.
        const int length = rng.bounded(round < 2000 ? 12 : round < 2800 ? 120 : 400);
        const QString text = randomText(length);
        QString pattern;
        // Two rounds in three cut the pattern from the text, as a random one would seldom occur in
        // it. Near the end of the text mid() gives fewer characters, but at least one, because
        // `from` lies inside the text.
        if (length > 0 && rng.bounded(3) != 0) {
            const int from = rng.bounded(length);
            pattern = text.mid(from, 1 + rng.bounded(3));
        } else {
            pattern = randomText(1 + rng.bounded(3));
        }
        const qsizetype s = rng.bounded(length + 1);
        // bounded() excludes its limit, so the 1 added lets the selection reach the end of the
        // text.
        const qsizetype n = rng.bounded(int(length - s + 1));
        for (int options = 0; options < 8; ++options) {
            // The three low bits of the counter switch the three options, so 0 to 7 covers every
            // combination.
            const FindOptions o
                = FindOptions((options & 1 ? frDown : 0) | (options & 2 ? frMatchCase : 0)
                              | (options & 4 ? frWholeWord : 0));
            const auto expected = referenceScan(text, s, n, pattern, o);
            const auto actual = ScanText(text, s, n, pattern, o);
            if (expected != actual) {
                // Printed before the comparison, because QCOMPARE leaves the function when it
                // fails and shows just the two positions, not the input.
                qWarning() << "text" << text << "sel" << s << n << "pattern" << pattern << "options"
                           << Qt::hex << o;
                QCOMPARE(actual.value_or(-1), expected.value_or(-1));
            }
            found += expected.has_value();
        }
    }
    QVERIFY(found > 1000); // the cases are not all misses
}

void TestScanText::scanAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    QTest::addColumn<QList<qsizetype>>("expected");

    using L = QList<qsizetype>;
    QTest::newRow("fwd-not-overlapping")
        << u"aaaaa"_qs << qsizetype(0) << u"aa"_qs << int(Fwd) << L { 0, 2 };
    // Matches are listed in the order of the search. From 5 the first is 3, the next must end by 3
    // and so starts at 1, and then a single character is left.
    QTest::newRow("back-not-overlapping")
        << u"aaaaa"_qs << qsizetype(5) << u"aa"_qs << int(Back) << L { 3, 1 };
    QTest::newRow("fwd-from-middle")
        << u"ab ab ab"_qs << qsizetype(2) << u"AB"_qs << int(Fwd) << L { 3, 6 };
    // "cats" at 4 is skipped because its "s" goes on with the word.
    QTest::newRow("back-whole-words") << u"cat cats cat"_qs << qsizetype(12) << u"cat"_qs
                                      << int(Back | frWholeWord) << L { 9, 0 };
    QTest::newRow("none") << u"abc"_qs << qsizetype(0) << u"x"_qs << int(Fwd) << L {};
}

void TestScanText::scanAll()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, from);
    QFETCH(QString, pattern);
    QFETCH(int, options);
    QFETCH(QList<qsizetype>, expected);
    // The qualifier is needed, as inside the class the plain name means this test slot.
    QCOMPARE(quorv::scanAll(text, from, pattern, FindOptions(options)), expected);
}

// Random ASCII texts, every option, every start: the byte scan finds what the
// scan of the UTF-16 text finds.
void TestScanText::asciiScanAgreesWithScanAll()
{
    const QByteArray alphabet = "aAbBkK  ._-\n1z";
    QRandomGenerator rng(20251222);
    auto randomText = [&](int length) {
        QByteArray text;
        for (int i = 0; i < length; ++i)
            text += alphabet[rng.bounded(int(alphabet.size()))];
        return text;
    };
    int found = 0;
    for (int round = 0; round < 600; ++round) {
        // Short texts for the edges, long ones for the blocks of sixteen.
        const int length = rng.bounded(round < 400 ? 12 : 200);
        const QByteArray text = randomText(length);
        const QByteArray pattern = length > 0 && rng.bounded(3) != 0
            ? text.mid(rng.bounded(length), 1 + rng.bounded(4))
            : randomText(1 + rng.bounded(3));
        // Latin-1 turns each byte into one UTF-16 unit, so positions in both texts are equal and
        // the lists can be compared as they are.
        const QString text16 = QString::fromLatin1(text);
        const QString pattern16 = QString::fromLatin1(pattern);
        for (int options = 0; options < 8; ++options) {
            const FindOptions o
                = FindOptions((options & 1 ? frDown : 0) | (options & 2 ? frMatchCase : 0)
                              | (options & 4 ? frWholeWord : 0));
            // Includes `length` itself, the start from which a backward search sees the whole
            // text.
            for (qsizetype from = 0; from <= length; ++from) {
                const QList<qsizetype> expected = quorv::scanAll(text16, from, pattern16, o);
                const QList<qsizetype> actual = scanAllAscii(text, from, pattern, o);
                if (expected != actual) {
                    qWarning() << "text" << text << "from" << from << "pattern" << pattern
                               << "options" << Qt::hex << o;
                    QCOMPARE(actual, expected);
                }
                found += !expected.isEmpty();
            }
        }
    }
    QVERIFY(found > 1000); // the cases are not all misses
}

void TestScanText::equalFoldedTexts()
{
    // Both sides mix cases, so neither is simply the folded form of the other.
    QVERIFY(equalFolded(u"\u00c9cole", u"\u00e9COLE"));
    QVERIFY(equalFolded(u"\U00010400", u"\U00010428"));
    // A common beginning is not enough; the whole texts must agree.
    QVERIFY(!equalFolded(u"cat", u"cats"));
    QVERIFY(!equalFolded(u"cat", u"cot"));
    QVERIFY(equalFolded(u"", u""));
}

void TestScanText::utf8Scan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("selStart");
    QTest::addColumn<qsizetype>("selLength");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    QTest::addColumn<qsizetype>("window");
    QTest::addColumn<qsizetype>("expected"); // UTF-16 position; -1: none, -2: not taken

    const int ww = frWholeWord;
    const int mc = frMatchCase;
    auto row = [](const char *name, const QString &text, qsizetype s, qsizetype n,
                  const QString &pattern, int options, qsizetype window, qsizetype expected) {
        QTest::newRow(name) << text << s << n << pattern << options << window << expected;
    };
    // The same as the default window of runUtf8, and larger than any text in this table.
    const qsizetype big = 64 * 1024;
    row("fwd-match-at-caret", u"cat dog"_qs, 0, 0, u"cat"_qs, Fwd, big, 0);
    row("back-match-ends-at-caret", u"cat dog"_qs, 3, 0, u"cat"_qs, Back, big, 0);
    row("fwd-whole-word-at-caret-passed-over", u"cat cat"_qs, 0, 0, u"cat"_qs, Fwd | ww, big, 4);
    row("back-whole-word-at-caret", u"x cat"_qs, 5, 0, u"cat"_qs, Back | ww, big, 2);
    // The smallest window holds a few matches: matches at and across its edges.
    const QString rows = QString(u"ab cd "_qs).repeated(40) + u"needle"_qs;
    row("fwd-across-windows", rows, 0, 0, u"needle"_qs, Fwd, 1, 240);
    row("back-across-windows", u"needle "_qs + QString(u"ab cd "_qs).repeated(40), 246, 0,
        u"NEEDLE"_qs, Back, 1, 0);
    row("fwd-whole-word-at-text-end", rows, 0, 0, u"needle"_qs, Fwd | ww, 1, 240);
    // The second "needle" lies behind the caret at 100, so the backward search must go down to the
    // one at 0.
    row("back-whole-word-at-text-start", u"needle "_qs + rows, 100, 0, u"needle"_qs, Back | ww, 1,
        0);
    // Folding that changes a character's length in bytes.
    row("kelvin-sign-for-k", u"a \u212a"_qs, 0, 0, u"k"_qs, Fwd, big, 2);
    row("k-for-kelvin-sign", u"a k"_qs, 0, 0, u"\u212a"_qs, Fwd, big, 2);
    row("long-s-for-s", u"xy\u017f"_qs, 3, 0, u"S"_qs, Back, big, 2);
    row("capital-sharp-s-for-sharp-s", u"stra\u00dfe"_qs, 0, 0, u"STRA\u1e9eE"_qs, Fwd, big, 0);
    row("greek-sigmas", u"\u03bf\u03c2 \u03a3"_qs, 0, 0, u"\u03c3"_qs, Fwd, big, 1);
    row("supplementary-folds", u"x\U00010428y"_qs, 0, 0, u"\U00010400Y"_qs, Fwd, big, 1);
    row("supplementary-match-case", u"x\U00010428y"_qs, 0, 0, u"\U00010400y"_qs, Fwd | mc, big, -1);
    // The plain "i" at 0 must not match, which puts the answer at 1.
    row("dotted-capital-i-folds-to-itself", u"i\u0130"_qs, 0, 0, u"\u0130"_qs, Fwd, big, 1);
    row("combining-mark-in-word", u"x cafe\u0301 cafe"_qs, 0, 0, u"cafe"_qs, Fwd | ww, big, 8);
    row("cjk-joins-word", u"\u4e2dcat cat"_qs, 0, 0, u"cat"_qs, Fwd | ww, big, 5);
    row("noncharacter-delimits", u"x\ufdd0cat"_qs, 0, 0, u"cat"_qs, Fwd | ww, big, 2);
    // Noncharacters and private-use characters must be kept apart: the search passes the
    // noncharacter at 1 and finds the private-use character at 3.
    row("private-use-not-noncharacter", u"x\ufdd0y\ue000"_qs, 0, 0, u"\ue000"_qs, Fwd, big, 3);
    row("noncharacter-not-private-use", u"x\ue000y\U0010FFFF"_qs, 0, 0, u"\ufdd0"_qs, Fwd, big, -1);
    row("plane-end-noncharacter", u"x\ue000y\U0010FFFF"_qs, 0, 0, u"\U0010FFFF"_qs, Fwd, big, 3);
    // Not taken: half a surrogate pair in the pattern.
    row("lone-high-surrogate", u"a\U0001F600"_qs, 0, 0, QString(QChar(0xd83d)), Fwd, big, -2);
    row("lone-low-surrogate", u"a\U0001F600"_qs, 0, 0, QString(QChar(0xde00)), Fwd, big, -2);
}

void TestScanText::utf8Scan()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, selStart);
    QFETCH(qsizetype, selLength);
    QFETCH(QString, pattern);
    QFETCH(int, options);
    QFETCH(qsizetype, window);
    QFETCH(qsizetype, expected);
    const Utf8Run run = runUtf8(text, selStart, selLength, pattern, FindOptions(options), window);
    QVERIFY(!run.readOutside);
    // Covers all three outcomes, as runUtf8 gives -1 for no match and -2 for a pattern not taken.
    // The checks below are for real matches.
    QCOMPARE(run.start, expected);
    if (expected >= 0) {
        // In UTF-16 units a match is as long as its pattern even where the bytes differ: "k" found
        // as a Kelvin sign at 2 ends at 3.
        QCOMPARE(run.end, expected + pattern.size());
        // The UTF-16 scan agrees.
        QCOMPARE(ScanText(text, selStart, selLength, pattern, FindOptions(options)).value_or(-1),
                 expected);
    }
}

// Random texts of characters of one to four bytes, case variants whose
// lengths differ, marks, noncharacters and private use; every option, small
// windows: the byte scan finds what ScanText finds.
void TestScanText::utf8ScanAgreesWithScanText()
{
    const QString alphabet = u"aAbBkKsS  ._\n1\u00e9\u00c9\u0101\u0100\u00ff\u0178\u212a\u017f"
                             u"\u00df\u1e9e\u03c3\u03c2\u03a3\u0301\u4e2d\ufdd0\ue000\u0130"_qs;
    // Characters that take two UTF-16 units cannot be picked from the alphabet string by index, so
    // they are kept as strings of their own.
    const QStringList wide = { u"\U0001F600"_qs, u"\U00010400"_qs, u"\U00010428"_qs,
                               u"\U0010FFFF"_qs, u"\U000F0000"_qs };
    QRandomGenerator rng(20261226);
    // As a list of characters, so that a pattern or a selection never splits a pair.
    auto randomChars = [&](int length) {
        QStringList chars;
        for (int i = 0; i < length; ++i) {
            // One draw over both sets: a number below the alphabet's size picks from it, the rest
            // pick from `wide`.
            const int k = rng.bounded(int(alphabet.size() + wide.size()));
            chars << (k < alphabet.size() ? QString(alphabet[k]) : wide[k - alphabet.size()]);
        }
        return chars;
    };
    // A window of 1 asks for the smallest the scan will use, 24 is still shorter than many of the
    // texts, and the last holds any text made here.
    const qsizetype windows[] = { 1, 24, 64 * 1024 };
    int found = 0;
    for (int round = 0; round < 2500; ++round) {
        const int length = rng.bounded(round < 1500 ? 12 : 300);
        const QStringList chars = randomChars(length);
        const QString text = chars.join(QString());
        QString pattern;
        if (length > 0 && rng.bounded(3) != 0) {
            const int from = rng.bounded(length);
            pattern = chars.mid(from, 1 + rng.bounded(3)).join(QString());
        } else {
            pattern = randomChars(1 + rng.bounded(3)).join(QString());
        }
        const int s = rng.bounded(length + 1);
        const int n = rng.bounded(length - s + 1);
        // s and n count characters and are turned into units here. With "a", a two-unit emoji and
        // "b", an s of 2 gives a selStart of 3.
        const qsizetype selStart = chars.mid(0, s).join(QString()).size();
        const qsizetype selLength = chars.mid(s, n).join(QString()).size();
        const qsizetype window = windows[rng.bounded(3)];
        for (int options = 0; options < 8; ++options) {
            const FindOptions o
                = FindOptions((options & 1 ? frDown : 0) | (options & 2 ? frMatchCase : 0)
                              | (options & 4 ? frWholeWord : 0));
            const qsizetype expected = ScanText(text, selStart, selLength, pattern, o).value_or(-1);
            const Utf8Run run = runUtf8(text, selStart, selLength, pattern, o, window);
            // A pattern not taken shows up here too, since its -2 differs from any answer of
            // ScanText. The end is looked at only after a match, because without one it stays at
            // -1.
            if (run.start != expected || run.readOutside
                || (expected >= 0 && run.end != expected + pattern.size())) {
                qWarning() << "text" << text << "sel" << selStart << selLength << "pattern"
                           << pattern << "options" << Qt::hex << o << Qt::dec << "window" << window;
                QVERIFY(!run.readOutside);
                QCOMPARE(run.start, expected);
                // Reached with the right start and no read outside, so what is wrong here is the
                // end of a match.
                QCOMPARE(run.end, expected + pattern.size());
            }
            found += expected >= 0;
        }
    }
    QVERIFY(found > 1000); // the cases are not all misses
}

void TestScanText::utf8ScanReadsAsFarAsTheMatch_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<qsizetype>("distance"); // from the caret to the match; -1: none
    // Three option sets with three distances give nine rows. 300000 characters span several of the
    // default windows, while 100 fit in one.
    for (const int options : { int(Fwd), int(Back), int(Fwd | frWholeWord | frMatchCase) }) {
        const QByteArray name = QByteArray(options & frDown ? "fwd" : "back")
            + (options & frWholeWord ? "-whole-word" : "");
        QTest::newRow(QByteArray(name + "-near").constData()) << options << qsizetype(100);
        QTest::newRow(QByteArray(name + "-far").constData()) << options << qsizetype(300000);
        QTest::newRow(QByteArray(name + "-none").constData()) << options << qsizetype(-1);
    }
}

// In a text of 8 MiB, from its middle: a search reads little more than the
// bytes up to its match, and without one each byte about once.
void TestScanText::utf8ScanReadsAsFarAsTheMatch()
{
    QFETCH(int, options);
    QFETCH(qsizetype, distance);
    const qsizetype size = 8 << 20;
    const qsizetype caret = size / 2;
    QString text = QString(u"ab \u00e9 "_qs).repeated(size / 7);
    const bool forward = options & frDown;
    // Eight characters replace eight, so the caret keeps its place. The spaces inside the
    // replacement make "needle" a whole word. Backward, the further 8 makes the replaced piece end
    // `distance` before the caret.
    if (distance >= 0)
        text.replace(forward ? caret + distance : caret - distance - 8, 8, u" needle "_qs);
    const Utf8Run run = runUtf8(text, caret, 0, u"needle"_qs, FindOptions(options));
    QVERIFY(!run.readOutside);
    if (distance < 0) {
        QCOMPARE(run.start, -1);
        // Without a match the scan has to read just the side of the caret it searches. Staying
        // below the size of the whole text leaves it room to read some bytes again.
        QVERIFY2(run.bytesRead < text.toUtf8().size(), qPrintable(QString::number(run.bytesRead)));
        return;
    }
    // Must come before the distance is worked out, as a negative start is no position in the text.
    QVERIFY(run.start >= 0);
    const qsizetype bytes = std::abs(bytePosition(text, run.start) - bytePosition(text, caret));
    // The bound grows with the distance and adds two default windows for short ones. The filler
    // has six bytes to five characters, so a match 300000 characters away is about 360000 bytes
    // off and allows some 1.2 million, well below the size of the text.
    QVERIFY2(run.bytesRead <= 3 * bytes + 2 * 64 * 1024,
             qPrintable(QString::number(run.bytesRead)));
}

QTEST_APPLESS_MAIN(TestScanText)
#include "tst_scantext.moc"
