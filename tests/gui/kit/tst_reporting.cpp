// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/iconstore.h"
#include "base/launch/launcher.h"
#include "gui/kit/reporting.h"
#include "gui/kit/startupfeedback.h"
#include "support/fakeicons.h"
#include "support/iconfixtures.h"
#include "support/scripteddesktop.h"
#include "support/shellcalls.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quorv;
using namespace quorv::test;

// The base layer's answers (tests/base: the texts) as the boxes the user sees.
class TestReporting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unreadableIconWarnsOnce_data();
    void unreadableIconWarnsOnce();
    void readableIconShowsNothing();
    void refusedLaunchShowsOneError();
    void startedLaunchShowsNothing();
};

void TestReporting::unreadableIconWarnsOnce_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::newRow("missing-file") << QByteArray();
    QTest::newRow("damaged-file") << QByteArray("\0\0\1\0\1\0garbage", 12);
}

void TestReporting::unreadableIconWarnsOnce()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString iconDir = dir.path() + u'/';
    if (!content.isNull())
        QVERIFY(writeBytes(iconDir + u"qicon7.ico"_qs, content));
    const LaunchItem item = itemWithIcon(u"Spreadsheet Program 1234"_qs);
    FakeSlot answered(7);
    const Status read = readSlotIcon(answered, item, iconDir);
    QVERIFY(!read);

    ScriptedDesktop desktop;
    FakeSlot slot(7);
    LoadSlotIcon(slot, item, iconDir);
    QVERIFY(slot.picture().isEmpty());
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].kind, MessageKind::Warning);
    QCOMPARE(desktop.messages[0].title, u"Quorvell"_qs);
    QCOMPARE(desktop.messages[0].text, read.error().message());
}

void TestReporting::readableIconShowsNothing()
{
    QTemporaryDir dir;
    const QString iconDir = dir.path() + u'/';
    const Icon stored(markedImage(32, QColor(0, 128, 255)));
    QVERIFY(stored.save(iconDir + u"qicon7.ico"_qs).ok());
    ScriptedDesktop desktop;
    FakeSlot slot(7);
    LoadSlotIcon(slot, itemWithIcon(u"Mail"_qs), iconDir);
    QVERIFY(!slot.picture().isEmpty());
    QVERIFY(desktop.messages.isEmpty());
}

void TestReporting::refusedLaunchShowsOneError()
{
    ScriptedDesktop desktop;
    RecordingShell shell(2);
    StartupFeedback feedback(nullptr);
    LaunchProgram(feedback, u"edit"_qs, u"notes.txt"_qs, u"/home/u"_qs, u"My Editor"_qs);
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
    RecordingShell shell(42);
    StartupFeedback feedback(nullptr);
    LaunchProgram(feedback, u"edit"_qs, QString(), QString(), u"Ed"_qs);
    QCOMPARE(shell.calls.size(), 1);
    QVERIFY(desktop.messages.isEmpty());
}

QTEST_MAIN(TestReporting)
#include "tst_reporting.moc"
