// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/launch/launcher.h"
#include "gui/kit/reporting.h"
#include "gui/kit/startupfeedback.h"
#include "support/scripteddesktop.h"
#include "support/shellcalls.h"

#include <QTest>

using namespace quorv;
using namespace quorv::test;

// The base layer's answers (tests/base: the texts) as the boxes the user sees.
class TestReporting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusedLaunchShowsOneError();
    void startedLaunchShowsNothing();
};

void TestReporting::refusedLaunchShowsOneError()
{
    ScriptedDesktop desktop;
    // The shell answers 2, which the box below reports as "file not found".
    RecordingShell shell(2);
    StartupFeedback feedback(nullptr);
    LaunchProgram(desktop, feedback, u"edit"_qs, u"notes.txt"_qs, u"/home/u"_qs, u"My Editor"_qs);
    // The shell is asked once and gets the program, argument and folder unchanged. The display
    // name "My Editor" is not handed to it and turns up only in the error text.
    QCOMPARE(shell.calls, QList<ShellCall>({ { u"edit"_qs, u"notes.txt"_qs, u"/home/u"_qs } }));
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].kind, MessageKind::Error);
    QCOMPARE(desktop.messages[0].title, u"Quorvell"_qs);
    QCOMPARE(desktop.messages[0].buttons, MessageButtons::Ok);
    QCOMPARE(
        desktop.messages[0].text,
        u"Quorvell encountered an error attempting to launch My Editor : (file not found)."_qs);
    QVERIFY(desktop.unscripted.isEmpty());
}

void TestReporting::startedLaunchShowsNothing()
{
    ScriptedDesktop desktop;
    // An answer of 42 counts as a started program, unlike the 2 in the test above.
    RecordingShell shell(42);
    StartupFeedback feedback(nullptr);
    // Empty arguments and an empty folder do not keep the launch from reaching the shell.
    LaunchProgram(desktop, feedback, u"edit"_qs, QString(), QString(), u"Ed"_qs);
    QCOMPARE(shell.calls.size(), 1);
    QVERIFY(desktop.messages.isEmpty());
}

QTEST_MAIN(TestReporting)
#include "tst_reporting.moc"
