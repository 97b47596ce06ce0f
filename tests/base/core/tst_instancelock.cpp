// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/instancelock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace quorv;
using namespace std::chrono_literals;

class TestInstanceLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondHolderSeesFirstsWindow();
    void lockFileThatIsNoFileLetsTheProgramRun();
};

void TestInstanceLock::secondHolderSeesFirstsWindow()
{
    QTemporaryDir dir;
    const QString settings = dir.path() + u'/';
    {
        InstanceLock first(settings);
        QVERIFY(!first.heldElsewhere());
        const InstanceLock starting(settings);
        QVERIFY(starting.heldElsewhere());
        // The first bar has not shown itself yet.
        QVERIFY(!starting.runningWindow(100ms));
        first.publish(":7", 0x2a00005);
        const auto window = InstanceLock(settings).runningWindow(1s);
        QVERIFY(window);
        QCOMPARE(window->display, QByteArray(":7"));
        QCOMPARE(window->id, quint64(0x2a00005));
        QVERIFY(!first.runningWindow(0ms)); // the holder asks nobody
    }
    // The holder has gone: the next start holds the lock, with no stale window.
    const InstanceLock next(settings);
    QVERIFY(!next.heldElsewhere());
    QVERIFY(!InstanceLock(settings).runningWindow(0ms));
}

void TestInstanceLock::lockFileThatIsNoFileLetsTheProgramRun()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(InstanceLock::fileName()));
    const InstanceLock first(dir.path() + u'/');
    const InstanceLock second(dir.path() + u'/');
    QVERIFY(!first.heldElsewhere());
    QVERIFY(!second.heldElsewhere());
}

QTEST_APPLESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
