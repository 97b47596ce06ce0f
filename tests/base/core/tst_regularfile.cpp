// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "base/core/regularfile.h"
#include "base/icons/extracticon.h"
#include "base/icons/icon.h"
#include "base/profile/settings.h"
#include "base/text/textfile.h"
#include "base/xdg/desktopentry.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace quorv;

namespace {

// Makes a file of the given kind at path: regular, fifo, socket, directory,
// device, missing, or link-to-<kind>.
void makeKind(const QString &path, const QString &kind)
{
    const QByteArray name = QFile::encodeName(path);
    // The prefix is 8 characters long, so link-to-fifo makes a fifo at path.target and then a link
    // at path that names it.
    if (kind.startsWith(u"link-to-")) {
        const QString target = path + u".target"_qs;
        makeKind(target, kind.mid(8));
        QVERIFY(QFile::link(target, path));
    } else if (kind == u"regular") {
        test::writeFile(path, "[Desktop Entry]\nType=Application\nExec=true\n");
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (kind == u"socket") {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(s >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Strictly less, so that a zero byte remains after the name in the zero-filled address; a
        // longer path would overrun sun_path.
        QVERIFY(std::size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        // It is bind that creates the socket's name in the file system, and the name stays after
        // the descriptor is closed.
        QCOMPARE(::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(s);
    } else if (kind == u"directory") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"device") {
        // Making a device node takes privileges, so a link to one that the system already has
        // stands in for it.
        QVERIFY(QFile::link(u"/dev/null"_qs, path));
    } else {
        // Missing makes nothing at path; a misspelt kind fails here instead of passing as a
        // missing file.
        QCOMPARE(kind, u"missing"_qs);
    }
}

// Runs call, and fails instead of hanging when it waits in open(2) on a FIFO:
// after a deadline a writer comes and goes, which ends such a wait.
void runWithoutWaiting(const std::function<void()> &call, const QString &fifo)
{
    std::promise<void> done;
    auto finished = done.get_future();
    // Whatever call throws is swallowed, because an exception that leaves a thread ends the
    // process. The promise is then still fulfilled, and a call that throws is not taken for one
    // that hangs.
    std::thread worker([&] {
        try {
            call();
        } catch (...) {
        }
        done.set_value();
    });
    const bool inTime = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!inTime) {
        // Opening the write end releases a reader that is blocked in open(2). With O_NONBLOCK this
        // open fails at once when no reader is there, so the rescue cannot hang itself.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    // Joined before the check, since QVERIFY2 returns on failure: destroying a thread that is
    // still joinable ends the process, and the worker uses locals of this function by reference.
    worker.join();
    QVERIFY2(inTime, "the open waited on the FIFO");
}

} // namespace

// Checks that openRegularFile, in its descriptor and its QFile form, opens regular files only, and
// that five readers built in other parts of the program refuse the other kinds without blocking.
// makeKind sets up the path for both tests; runWithoutWaiting guards the second one against a
// hang.
class TestRegularFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openByKind_data();
    void openByKind();
    void noReaderWaits_data();
    void noReaderWaits();
};

void TestRegularFile::openByKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error"); // 0: opened
    QTest::newRow("regular") << u"regular"_qs << 0;
    QTest::newRow("link-to-regular") << u"link-to-regular"_qs << 0;
    QTest::newRow("missing") << u"missing"_qs << ENOENT;
    QTest::newRow("directory") << u"directory"_qs << EISDIR;
    // Kinds that have no errno of their own here, the FIFO, the socket and the device, are
    // reported as EINVAL; a link is judged by what it leads to.
    QTest::newRow("fifo") << u"fifo"_qs << EINVAL;
    QTest::newRow("link-to-fifo") << u"link-to-fifo"_qs << EINVAL;
    QTest::newRow("socket") << u"socket"_qs << EINVAL;
    QTest::newRow("device") << u"device"_qs << EINVAL;
}

void TestRegularFile::openByKind()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f"_qs);
    makeKind(path, kind);
    errno = 0;
    const int fd = openRegularFile(path);
    // Taken at once, before another call can change errno.
    const int got = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // Opened for blocking reads, closed in children.
        QCOMPARE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        QVERIFY(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
        char c;
        // Reading one byte shows that the descriptor is really open for reading; the regular file
        // made here is not empty.
        QCOMPARE(::read(fd, &c, 1), ssize_t(1));
        ::close(fd);
    }
    QCOMPARE(got, error);

    QFile file;
    // The QFile form must agree with the descriptor form: it returns true, with the file open,
    // exactly where the row expects no error.
    QCOMPARE(openRegularFile(file, path), error == 0);
    QCOMPARE(file.isOpen(), error == 0);
    if (error == 0)
        QVERIFY(file.readAll().startsWith("[Desktop Entry]"));
}

// Every place that reads a file, given each kind that is no regular file.
void TestRegularFile::noReaderWaits_data()
{
    // Five readers times five kinds give 25 rows, named like icon-file-fifo.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("kind");
    const QStringList readers { u"icon-file"_qs, u"extract-icon"_qs, u"desktop-entry"_qs,
                                u"text-file"_qs, u"settings-file"_qs };
    for (const QString &reader : readers) {
        for (const auto kind : { u"fifo", u"link-to-fifo", u"socket", u"directory", u"device" })
            QTest::addRow("%s-%s", qPrintable(reader), qPrintable(QString::fromUtf16(kind)))
                << reader << QString::fromUtf16(kind);
    }
}

void TestRegularFile::noReaderWaits()
{
    QFETCH(QString, reader);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"qicon0.ico"_qs);
    makeKind(path, kind);
    // The path that the rescuing writer opens, and whose existence is checked at the end: for a
    // link, the FIFO behind it.
    const QString fifo = kind == u"link-to-fifo" ? path + u".target"_qs : path;

    // Starts as false, so a reader that throws something unexpected before setting it fails the
    // test. The worker writes it, and it is read only after the join.
    bool refused = false;
    std::function<void()> call;
    if (reader == u"icon-file") {
        call = [&] { refused = !Icon::load(path); };
    } else if (reader == u"extract-icon") {
        call = [&] {
            const Result<ExtractedIcon> got = extractIcon(path, 0);
            // The refusal is a successful Result whose answer is NotASource; an error Result does
            // not count.
            refused = got && got->answer == ExtractedIcon::Answer::NotASource;
        };
    } else if (reader == u"desktop-entry") {
        call = [&] { refused = !readDesktopEntry(path); };
    } else if (reader == u"text-file") {
        call = [&] {
            try {
                (void)loadTextFile(path).orThrow();
            } catch (const Error &) {
                refused = true;
            }
        };
    } else {
        // Read as an empty file, and never written over.
        call = [&] {
            SettingsFile settings(path);
            refused = settings.readItemValue(0) == u",,0,,";
            try {
                settings.writeItemValue(0, u"a,,0,,,0"_qs).orThrow();
                // Reached only when the write went through, which turns the row into a failure; a
                // ProfileWriteError leaves the answer of the read standing.
                refused = false;
            } catch (const ProfileWriteError &) {
            }
        };
    }
    runWithoutWaiting(call, fifo);
    QVERIFY(refused);
    QVERIFY(QFileInfo(fifo).exists() || kind == u"device");
}

QTEST_APPLESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
