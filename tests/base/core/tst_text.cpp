// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/text.h"

#include <QTest>

using namespace quorv;

// Checks the helpers that cut text, split paths and take command lines apart. Cutting counts
// characters, not UTF-16 units. Path splitting looks at slashes alone and knows nothing of
// parameters, while program splitting understands quotes. Besides the fixed rows, the tests check
// properties: a cut text is within its limit, the two path parts join to the whole, and a quoted
// program reads back unchanged.
class TestText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cut_data();
    void cut();
    void parts_data();
    void parts();
    void programText_data();
    void programText();
};

void TestText::cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("expected");

    QTest::newRow("short-stays") << u"abc"_qs << 5 << u"abc"_qs;
    QTest::newRow("exact-stays") << u"abcde"_qs << 5 << u"abcde"_qs;
    QTest::newRow("long-keeps-first") << u"abcdef"_qs << 5 << u"abcde"_qs;
    QTest::newRow("zero") << u"abc"_qs << 0 << QString();
    QTest::newRow("accented-count-as-one") << u"\u00e9\u00e9\u00e9"_qs << 2 << u"\u00e9\u00e9"_qs;
    // U+1F600 is two UTF-16 units but one character.
    QTest::newRow("surrogate-pair-whole") << u"a\U0001F600b"_qs << 2 << u"a\U0001F600"_qs;
    // Six units but three characters: a limit of 2 keeps four units, where a cut by units would
    // keep just one character.
    QTest::newRow("surrogate-pair-not-split")
        << u"\U0001F600\U0001F600\U0001F600"_qs << 2 << u"\U0001F600\U0001F600"_qs;
}

void TestText::cut()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QString, expected);
    QCOMPARE(cutText(text, max), expected);
    QVERIFY(charCount(cutText(text, max)) <= max);
}

void TestText::parts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("file");

    QTest::newRow("absolute") << u"/usr/bin/vi"_qs << u"/usr/bin/"_qs << u"vi"_qs;
    QTest::newRow("bare") << u"vi"_qs << QString() << u"vi"_qs;
    QTest::newRow("trailing-slash") << u"/tmp/"_qs << u"/tmp/"_qs << QString();
    // The last slash counts even inside a parameter, so this split does not find a program's
    // folder in a command line.
    QTest::newRow("with-parameters")
        << u"/usr/bin/vi /tmp/x"_qs << u"/usr/bin/vi /tmp/"_qs << u"x"_qs;
    QTest::newRow("backslash-is-a-character")
        << u"C:\\ED\\ED.EXE"_qs << QString() << u"C:\\ED\\ED.EXE"_qs;
}

void TestText::parts()
{
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QFETCH(QString, file);
    QCOMPARE(directoryPart(path), dir);
    QCOMPARE(fileNamePart(path), file);
    // The slash stays with the directory part, so no character is lost or doubled.
    QCOMPARE(directoryPart(path) + fileNamePart(path), path);
}

void TestText::programText_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<bool>("quoted");

    QTest::newRow("plain") << u"/usr/bin/vi /tmp/x"_qs << u"/usr/bin/vi"_qs << u"/tmp/x"_qs
                           << false;
    QTest::newRow("plain-keeps-backslash") << u"a\\b c"_qs << u"a\\b"_qs << u"c"_qs << false;
    QTest::newRow("double-quoted") << u"\"/a b/c\" d e"_qs << u"/a b/c"_qs << u"d e"_qs << true;
    // The blank or tab after the closing quote is dropped from the rest.
    QTest::newRow("ends-at-a-tab") << u"\"a b\"\tc d"_qs << u"a b"_qs << u"c d"_qs << true;
    QTest::newRow("ends-the-line") << u"\"a b\""_qs << u"a b"_qs << QString() << true;
    QTest::newRow("empty-quotes") << u"\"\" x"_qs << QString() << u"x"_qs << true;
    // Without a closing quote the mark is an ordinary character, and the split falls at the first
    // blank.
    QTest::newRow("open-quote-is-plain") << u"'a b"_qs << u"'a"_qs << u"b"_qs << false;
}

void TestText::programText()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, program);
    QFETCH(QString, rest);
    QFETCH(bool, quoted);
    const ProgramText text = splitProgramText(commandLine);
    QCOMPARE(text.program, program);
    QCOMPARE(text.rest, rest);
    QCOMPARE(text.quoted, quoted);
    QCOMPARE(programPart(commandLine), program);
    // What quotedProgram writes reads back as the same program.
    const ProgramText back = splitProgramText(quotedProgram(program) + u" x"_qs);
    QCOMPARE(back.program, program);
    QCOMPARE(back.rest, u"x"_qs);
    // Here the quoted program ends the line, with nothing after the closing quote.
    QCOMPARE(splitProgramText(doubleQuoted(program)).program, program);
}

QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
