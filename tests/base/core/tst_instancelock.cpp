// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/instancelock.h"
#include "support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorv;
using quorv::test::readAll;
using namespace std::chrono_literals;

class TestInstanceLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondHolderSeesFirstsWindow();
    void lockFileThatIsNoFileLetsTheProgramRun();
    void lockFileNotOursIsLeftAlone_data();
    void lockFileNotOursIsLeftAlone();
    void lockDescriptorIsCloseOnExec();
    void lockFileThatCannotBeMadeIsSaid();
};

namespace {

// What a path is, without following a link: kind, size, inode and for a link
// its target; for comparing before and after.
QString describe(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return u"missing"_qs;
    return u"mode %1 size %2 inode %3 uid %4 target %5"_qs.arg(info.st_mode, 0, 8)
        .arg(info.st_size)
        .arg(info.st_ino)
        .arg(info.st_uid)
        .arg(QFileInfo(path).symLinkTarget());
}

} // namespace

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

// Whatever lies at the lock file's name and is not a regular file of ours with
// one name is neither truncated nor written, through a link or otherwise: each
// start gets no lock, says which file and why, and runs.
void TestInstanceLock::lockFileNotOursIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("link-to-own-file") << u"link-to-own-file"_qs << u"is a symbolic link"_qs;
    QTest::newRow("dangling-link") << u"dangling-link"_qs << u"is a symbolic link"_qs;
    QTest::newRow("link-to-dev-zero") << u"link-to-dev-zero"_qs << u"is a symbolic link"_qs;
    QTest::newRow("folder") << u"folder"_qs << u"is a folder"_qs;
    QTest::newRow("fifo") << u"fifo"_qs << u"is a FIFO"_qs;
    QTest::newRow("another-owner")
        << u"another-owner"_qs << u"belongs to another user (user id 65534)"_qs;
    QTest::newRow("hard-link") << u"hard-link"_qs << u"has other names (hard links)"_qs;
}

void TestInstanceLock::lockFileNotOursIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString lock = dir.filePath(InstanceLock::fileName());
    const QByteArray lockName = QFile::encodeName(lock);
    // A file of the user's that a link names: it keeps its bytes.
    const QString own = dir.filePath(u"notes.txt"_qs);
    const QByteArray ownBytes = "the user's own notes\n";
    {
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ownBytes);
    }
    const QString missing = dir.filePath(u"created-through-link"_qs);
    if (kind == u"link-to-own-file") {
        QVERIFY(QFile::link(own, lock));
    } else if (kind == u"dangling-link") {
        QVERIFY(QFile::link(missing, lock));
    } else if (kind == u"link-to-dev-zero") {
        QVERIFY(QFile::link(u"/dev/zero"_qs, lock));
    } else if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(InstanceLock::fileName()));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(lockName.constData(), 0600), 0);
    } else if (kind == u"another-owner") {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QVERIFY(QFile::copy(own, lock));
        QCOMPARE(::chown(lockName.constData(), 65534, 65534), 0);
    } else if (kind == u"hard-link") {
        QCOMPARE(::link(QFile::encodeName(own).constData(), lockName.constData()), 0);
    }
    const QString before = describe(lock);

    InstanceLock first(dir.path() + u'/');
    const InstanceLock second(dir.path() + u'/');
    for (const InstanceLock *instance : { static_cast<const InstanceLock *>(&first), &second }) {
        QVERIFY(!instance->heldElsewhere());
        QVERIFY(!instance->status());
        QVERIFY(!instance->runningWindow(0ms));
        QCOMPARE(instance->status().error().message(),
                 u"The lock file %1 %2. It is left as it is, and the rule of one bar for each "
                 "settings folder is off for this run: another start opens a second bar."_qs.arg(
                     lock, why));
    }
    first.publish(":0", 0x400001);

    QCOMPARE(describe(lock), before);
    QCOMPARE(readAll(own), ownBytes);
    QVERIFY(!QFileInfo::exists(missing));
    if (kind == u"folder")
        QVERIFY(QDir(lock).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System
                                   | QDir::NoDotAndDotDot));
    if (kind == u"another-owner")
        QCOMPARE(readAll(lock), ownBytes);
}

// The lock's descriptor does not reach the programs that the bar starts.
void TestInstanceLock::lockDescriptorIsCloseOnExec()
{
    QTemporaryDir dir;
    const InstanceLock lock(dir.path() + u'/');
    QVERIFY(!lock.heldElsewhere());
    QVERIFY(lock.status().ok());
    const QString path = QFileInfo(dir.filePath(InstanceLock::fileName())).canonicalFilePath();
    int found = 0;
    QDirIterator fds(u"/proc/self/fd"_qs, QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    while (fds.hasNext()) {
        const QFileInfo fd(fds.next());
        if (fd.symLinkTarget() != path)
            continue;
        ++found;
        const int flags = ::fcntl(fd.fileName().toInt(), F_GETFD);
        QVERIFY(flags >= 0 && (flags & FD_CLOEXEC));
    }
    QCOMPARE(found, 1);
    struct stat info
    {
    };
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
}

// A settings folder where no lock file can be made: the program runs, and
// says that the rule is off.
void TestInstanceLock::lockFileThatCannotBeMadeIsSaid()
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(u"missing"_qs) + u'/';
    const InstanceLock lock(settings);
    QVERIFY(!lock.heldElsewhere());
    QVERIFY(!lock.status());
    QCOMPARE(lock.status().error().message(),
             u"The lock file %1 cannot be made (No such file or directory). Without it, the rule "
             "of one bar for each settings folder is off for this run: another start opens a "
             "second bar."_qs.arg(settings + InstanceLock::fileName()));
    QVERIFY(!QFileInfo::exists(settings));
}

QTEST_APPLESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
