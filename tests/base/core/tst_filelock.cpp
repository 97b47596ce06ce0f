// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/filelock.h"
#include "base/core/termination.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace quorv;
using namespace std::chrono_literals;

namespace {

// Another holder of a folder's lock, as `flock DIR ...` is: its own open file
// description, so it excludes this process's locks too.
class FolderHolder
{
public:
    // LOCK_NB makes a folder that is already locked fail the check at once instead of hanging the
    // test.
    explicit FolderHolder(const QString &dir)
        : m_fd(::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        QVERIFY(m_fd >= 0);
        QCOMPARE(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~FolderHolder() { release(); }
    // Closing the only descriptor of the open file description drops the lock. Setting -1 makes a
    // second call do nothing, so the destructor may follow an explicit release.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Limits for one test, put back afterwards; the termination flag is cleared.
class Limits
{
public:
    // Each setter returns the value it replaces, which is kept for the destructor.
    Limits(std::chrono::milliseconds wait, std::chrono::milliseconds terminationWait)
        : m_wait(DirectoryLock::setWaitLimit(wait))
        , m_terminationWait(DirectoryLock::setTerminationWait(terminationWait))
    {
    }
    // Clearing the flag here keeps a termination set by one data row from cutting short the waits
    // of the next.
    ~Limits()
    {
        DirectoryLock::setWaitLimit(m_wait);
        DirectoryLock::setTerminationWait(m_terminationWait);
        setTerminating(false);
    }

private:
    std::chrono::milliseconds m_wait;
    std::chrono::milliseconds m_terminationWait;
};

} // namespace

// Each test sets its limits, takes or leaves the folder held, and reads the state that the
// DirectoryLock constructor ends with.
class TestFileLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freeFolderIsLockedAtOnce();
    void heldFolderTimesOut();
    void releasedDuringTheWaitIsTaken();
    void terminationEndsTheWait_data();
    void terminationEndsTheWait();
};

void TestFileLock::freeFolderIsLockedAtOnce()
{
    QTemporaryDir dir;
    const DirectoryLock lock(dir.filePath(u"quorv.ini"_qs));
    QVERIFY(lock.isLocked());
    QCOMPARE(lock.state(), DirectoryLock::State::Locked);
    // A second writer in the same process waits for the first one.
    const Limits limits(100ms, 100ms);
    // A different file name in the same folder still has to wait: the lock covers the folder, not
    // the file. The first lock is alive until the end of the test, so 100 ms pass and the state is
    // TimedOut.
    const DirectoryLock second(dir.filePath(u"other.ini"_qs));
    QCOMPARE(second.state(), DirectoryLock::State::TimedOut);
    const DirectoryLock nowhere(dir.filePath(u"missing/quorv.ini"_qs));
    QCOMPARE(nowhere.state(), DirectoryLock::State::NoDirectory);
}

void TestFileLock::heldFolderTimesOut()
{
    QTemporaryDir dir;
    const Limits limits(300ms, 100ms);
    FolderHolder holder(dir.path());
    QElapsedTimer timer;
    timer.start();
    const DirectoryLock lock(dir.filePath(u"quorv.ini"_qs));
    const qint64 waited = timer.elapsed();
    QCOMPARE(lock.state(), DirectoryLock::State::TimedOut);
    QVERIFY(!lock.isLocked());
    // The lower bound is the limit itself, which shows that the lock did not give up early; the
    // upper one leaves room for a slow machine.
    QVERIFY2(waited >= 300 && waited < 3000, qPrintable(QString::number(waited)));
    // Let go: the next write has it.
    holder.release();
    QVERIFY(DirectoryLock(dir.filePath(u"quorv.ini"_qs)).isLocked());
}

void TestFileLock::releasedDuringTheWaitIsTaken()
{
    QTemporaryDir dir;
    // The limit is far above the 5000 ms bound below, so a pass can only come from the release and
    // not from a time-out.
    const Limits limits(20s, 100ms);
    FolderHolder holder(dir.path());
    std::thread releaser([&holder] {
        std::this_thread::sleep_for(200ms);
        holder.release();
    });
    QElapsedTimer timer;
    timer.start();
    const DirectoryLock lock(dir.filePath(u"quorv.ini"_qs));
    const qint64 waited = timer.elapsed();
    // Joined before any check, because a failing check returns at once and destroying a joinable
    // std::thread ends the program. It also keeps the holder alive while the thread uses it.
    releaser.join();
    QCOMPARE(lock.state(), DirectoryLock::State::Locked);
    // The bound is 150 and not 200 because the thread may begin its sleep before the timer starts.
    QVERIFY2(waited >= 150 && waited < 5000, qPrintable(QString::number(waited)));
}

// A termination, before or during the wait, ends it after the short wait of
// a termination; a free folder is still locked at once.
void TestFileLock::terminationEndsTheWait_data()
{
    QTest::addColumn<bool>("duringWait");
    QTest::addColumn<bool>("held");
    QTest::addColumn<DirectoryLock::State>("state");
    QTest::newRow("during-the-wait") << true << true << DirectoryLock::State::Abandoned;
    QTest::newRow("before-the-wait") << false << true << DirectoryLock::State::Abandoned;
    QTest::newRow("free-folder") << false << false << DirectoryLock::State::Locked;
}

void TestFileLock::terminationEndsTheWait()
{
    QFETCH(bool, duringWait);
    QFETCH(bool, held);
    QFETCH(DirectoryLock::State, state);
    QTemporaryDir dir;
    // With 60 s as the normal limit, ending within 5 s shows that the termination cut the wait.
    // Set during the wait, it should end after about 300 + 200 = 500 ms; set before, after about
    // 200 ms.
    const Limits limits(60s, 200ms);
    // Optional, so that the free-folder row has no holder at all.
    std::optional<FolderHolder> holder;
    if (held)
        holder.emplace(dir.path());
    if (!duringWait)
        setTerminating(true);
    // Started in every row, even when it has nothing to do, so that the join below needs no
    // condition.
    std::thread signaller([duringWait] {
        if (!duringWait)
            return;
        std::this_thread::sleep_for(300ms);
        setTerminating(true); // as the signal handler does
    });
    QElapsedTimer timer;
    timer.start();
    const DirectoryLock lock(dir.filePath(u"quorv.ini"_qs));
    const qint64 waited = timer.elapsed();
    signaller.join();
    QCOMPARE(lock.state(), state);
    QVERIFY2(waited < 5000, qPrintable(QString::number(waited)));
}

QTEST_APPLESS_MAIN(TestFileLock)
#include "tst_filelock.moc"
