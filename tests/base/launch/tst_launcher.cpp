// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/launch/launcher.h"
#include "base/launch/shellexecute.h"
#include "support/shellcalls.h"

#include <QTest>

using namespace quorv;
using quorv::test::ShellCall;

namespace {

// A start's error message, or fallback when it started.
QString messageOr(const Status &started, const QString &fallback = {})
{
    return started.ok() ? fallback : started.error().message();
}

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void splitCommandLine_data();
    void splitCommandLine();
    void errorMessage_data();
    void errorMessage();
    void successShowsNothing_data();
    void successShowsNothing();
    void passesArgumentsUnchanged();
    void emptyProgramWithRealShell();
};

void TestLauncher::cleanup()
{
    // The fakes capture locals of the test by reference, so one left in place would refer to
    // variables that are gone. This slot runs after every row, also after a failed check.
    setShellExecute({});
}

// Without a quote in the program, the text is split at the first blank and the program loses
// everything up to its last slash. With a complete quoted part, the program is read as a shell
// word and keeps its directory. Program and parameters are each cut to 80 characters.
void TestLauncher::splitCommandLine_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("parameters");

    const QString eighty(80, u'p');
    QTest::newRow("path-and-parameter")
        << u"/apps/edit notes.txt"_qs << u"edit"_qs << u"notes.txt"_qs;
    QTest::newRow("no-blank") << u"/usr/bin/calc"_qs << u"calc"_qs << QString();
    QTest::newRow("bare-name") << u"calc"_qs << u"calc"_qs << QString();
    // Only the blank at the split is used up; further ones belong to the parameters.
    QTest::newRow("two-blanks-keep-the-second") << u"edit  A"_qs << u"edit"_qs << u" A"_qs;
    QTest::newRow("leading-blank") << u" edit A"_qs << QString() << u"edit A"_qs;
    QTest::newRow("trailing-blank") << u"edit "_qs << u"edit"_qs << QString();
    // The first blank ends "/opt/my", whose last part is "my"; the rest becomes the parameters.
    QTest::newRow("blank-in-program-path")
        << u"/opt/my apps/edit x"_qs << u"my"_qs << u"apps/edit x"_qs;
    QTest::newRow("slash-in-parameters-kept") << u"cp /a/b /c/d"_qs << u"cp"_qs << u"/a/b /c/d"_qs;
    QTest::newRow("trailing-slash") << u"/usr/bin/"_qs << QString() << QString();
    QTest::newRow("backslash-is-a-character")
        << u"C:\\APPS\\EDIT.EXE NOTES.TXT"_qs << u"C:\\APPS\\EDIT.EXE"_qs << u"NOTES.TXT"_qs;
    QTest::newRow("empty") << QString() << QString() << QString();
    // A program text with a quote is one shell word, kept with its directory.
    QTest::newRow("quoted-document-is-one-program")
        << u"\"a b.txt\""_qs << u"a b.txt"_qs << QString();
    QTest::newRow("quoted-path-keeps-its-directory")
        << u"\"/opt/my apps/edit\" -v  x"_qs << u"/opt/my apps/edit"_qs << u"-v  x"_qs;
    // Two quoted pieces side by side join into one word, as in a shell, so the doubled quote
    // leaves no quote in the result.
    QTest::newRow("single-quoted") << u"'/home/u/it''s' y"_qs << u"/home/u/its"_qs << u"y"_qs;
    QTest::newRow("quote-inside-the-path")
        << u"/opt/\"my apps\"/edit x"_qs << u"/opt/my apps/edit"_qs << u"x"_qs;
    // The backslashes go and $HOME stays as text; nothing is expanded.
    QTest::newRow("escaped-quote-and-dollar")
        << u"\"/tmp/say \\\"\\$HOME\\\"\""_qs << u"/tmp/say \"$HOME\""_qs << QString();
    QTest::newRow("quote-only-in-parameters-keeps-the-rule")
        << u"/usr/bin/vi \"a b.txt\""_qs << u"vi"_qs << u"\"a b.txt\""_qs;
    // A quote that is never closed makes no shell word, so the plain rule applies: the quote goes
    // with the dropped directory.
    QTest::newRow("open-quote-keeps-the-rule")
        << u"\"/opt/my apps/edit x"_qs << u"my"_qs << u"apps/edit x"_qs;
    QTest::newRow("backslash-blank-without-quote-keeps-the-rule")
        << u"/opt/my\\ apps/edit"_qs << u"my\\"_qs << u"apps/edit"_qs;
    QTest::newRow("100-char-program-cut") << QString(100, u'p') << eighty << QString();
    QTest::newRow("100-char-parameters-cut")
        << u"x "_qs + QString(98, u'a') << u"x"_qs << QString(80, u'a');
    // The directory goes first and the cut follows: 82 letters remain and become 80. Cutting first
    // would leave only 48, since the directory takes 32 characters.
    QTest::newRow("cut-after-dropping-directory")
        << u"/"_qs + QString(30, u'd') + u'/' + eighty + u"pp"_qs << eighty << QString();
    // One character is two UTF-16 units here; a cut never splits it.
    QTest::newRow("cut-counts-characters")
        << u"x "_qs + QString(79, u'a') + u"\U0001F600\U0001F600"_qs << u"x"_qs
        << QString(79, u'a') + u"\U0001F600"_qs;
}

void TestLauncher::splitCommandLine()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, program);
    QFETCH(QString, parameters);
    const SplitCommand split = SplitCommandLine(commandLine);
    QCOMPARE(split.program, program);
    QCOMPARE(split.parameters, parameters);
}

void TestLauncher::errorMessage_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("suffix");

    // Has no " : " in front, so the message reads "My Editor(undocumented error)." without a gap.
    const QString undocumented = u"(undocumented error)."_qs;
    const QList<std::pair<quint32, QString>> table {
        { 0, u" : (out of memory)."_qs },
        { 2, u" : (file not found)."_qs },
        { 3, u" : (path not found)."_qs },
        { 5, u" : (share or network protection problem)."_qs },
        { 6, u" : (memory segmentation problem)."_qs },
        { 8, u" : (not enough memory)."_qs },
        { 10, u" : (incorrect Windows version)."_qs },
        { 11, u" : (invalid or corrupt executable)."_qs },
        { 12, u" : (application designed for different operating system)."_qs },
        { 13, u" : (application was designed for DOS 4)."_qs },
        { 14, u" : (executable filetype unknown)."_qs },
        { 15, u" : (cannot run real mode application)."_qs },
        { 16, u" : (application already running)."_qs },
        { 19, u" : (executable is compressed)."_qs },
        { 20, u" : (corrupt or invalid DLL)."_qs },
        { 21, u" : (application requires 32 bit extensions)."_qs },
        { 31, u" : (no association for this filetype)."_qs },
    };
    // Covers all failure codes, 0 to 32. The 17 in the table have their own text and the other 16,
    // such as 1 and 32, share the undocumented one.
    for (quint32 code = 0; code <= 32; ++code) {
        QString suffix = undocumented;
        for (const auto &[known, text] : table) {
            if (known == code)
                suffix = text;
        }
        QTest::addRow("code-%u", code) << code << suffix;
    }
}

void TestLauncher::errorMessage()
{
    QFETCH(quint32, code);
    QFETCH(QString, suffix);
    QCOMPARE(LaunchErrorSuffix(code), suffix);

    QList<ShellCall> calls;
    setShellExecute([&](const QString &p, const QString &a, const QString &d) {
        calls.append({ p, a, d });
        return code;
    });
    // The one error, shown by the bar as an error box titled Quorvell with OK
    // (tests/gui/kit/tst_reporting.cpp).
    const Status error
        = startThroughShell(u"edit"_qs, u"notes.txt"_qs, u"/home/u"_qs, u"My Editor"_qs);
    // A failed start must not be tried again.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(messageOr(error, u"<no error>"_qs),
             u"Quorvell encountered an error attempting to launch My Editor"_qs + suffix);
}

// Codes from 33 upwards mean success. The large ones check the width of the comparison: 0x10000
// cut to 16 bits would be 0, out of memory, and the maximum read as signed would be -1.
void TestLauncher::successShowsNothing_data()
{
    QTest::addColumn<quint32>("code");
    QTest::newRow("33") << 33u;
    QTest::newRow("42") << 42u;
    QTest::newRow("32767") << 32767u;
    QTest::newRow("32768") << 32768u;
    QTest::newRow("65535") << 65535u;
    QTest::newRow("above-16-bits") << 0x10000u;
    QTest::newRow("max") << 0xffffffffu;
}

void TestLauncher::successShowsNothing()
{
    QFETCH(quint32, code);
    int calls = 0;
    setShellExecute([&](const QString &, const QString &, const QString &) {
        ++calls;
        return code;
    });
    QVERIFY(startThroughShell(u"edit"_qs, QString(), QString(), u"Ed"_qs).ok());
    QCOMPARE(calls, 1);
}

void TestLauncher::passesArgumentsUnchanged()
{
    QList<ShellCall> calls;
    // setShellExecute returns the function it replaces, which is empty here because cleanup() ran
    // after the test before.
    const auto previous
        = setShellExecute([&](const QString &p, const QString &a, const QString &d) {
              calls.append({ p, a, d });
              return 42u;
          });
    QVERIFY(!previous); // none: the real shell call, as in the program
    QVERIFY(startThroughShell(u"vi"_qs, u"  'a b' $HOME "_qs, u"/home/u/x y"_qs, u"Vi"_qs).ok());
    QVERIFY(startThroughShell(QString(), QString(), QString(), QString()).ok());
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].program, u"vi"_qs);
    // Blanks, quotes and the dollar sign arrive as given; startThroughShell neither trims nor
    // expands.
    QCOMPARE(calls[0].parameters, u"  'a b' $HOME "_qs);
    QCOMPARE(calls[0].directory, u"/home/u/x y"_qs);
    QCOMPARE(calls[1].program, QString()); // no check before the shell call
}

// Sets no fake, so the real shell call runs. An empty command line splits into an empty program,
// and the refusal has to come from that call with the text of code 2.
void TestLauncher::emptyProgramWithRealShell()
{
    const SplitCommand split = SplitCommandLine(QString());
    QCOMPARE(messageOr(startThroughShell(split.program, split.parameters, QString(), u"Empty"_qs)),
             u"Quorvell encountered an error attempting to launch Empty : (file not found)."_qs);
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
