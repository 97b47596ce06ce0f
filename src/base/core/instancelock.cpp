// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/instancelock.h"

#include "base/core/atomicfile.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

namespace {

// Takes an exclusive, non-waiting flock on the lock file and uses that same file to hand the
// holder's window to a later start. The constructor runs acquire and turns any error into the
// Unusable state through refuse; otherwise the state is Held or HeldElsewhere. In Held, publish
// writes the text that parseWindow reads; in HeldElsewhere, runningWindow polls for it. All of
// them share the one descriptor, which must stay open for as long as the lock is to last.
std::optional<InstanceLock::Window> parseWindow(const QByteArray &content)
{
    // "display <name>\nwindow <id>\n"
    InstanceLock::Window window;
    bool haveWindow = false;
    for (const QByteArray &line : content.split('\n')) {
        if (line.startsWith("display "))
            window.display = line.mid(8);
        else if (line.startsWith("window "))
            window.id = line.mid(7).toULongLong(&haveWindow);
    }
    // A missing window line, a number that does not parse and id 0 all count as nothing published;
    // the display is not checked.
    if (!haveWindow || window.id == 0)
        return std::nullopt;
    return window;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a file found at the lock file's name is not ours to use; empty when it is.
QString unusableKind(const struct stat &info)
{
    switch (info.st_mode & S_IFMT) {
    case S_IFREG:
        break;
    case S_IFLNK:
        return QStringLiteral("is a symbolic link");
    case S_IFDIR:
        return QStringLiteral("is a folder");
    case S_IFIFO:
        return QStringLiteral("is a FIFO");
    case S_IFSOCK:
        return QStringLiteral("is a socket");
    case S_IFCHR:
    case S_IFBLK:
        return QStringLiteral("is a device");
    default:
        return QStringLiteral("is not a regular file");
    }
    if (info.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user (user id %1)").arg(info.st_uid);
    // A second name would let the later truncation empty a file that is also known elsewhere.
    if (info.st_nlink != 1)
        return QStringLiteral("has other names (hard links)");
    return {};
}

} // namespace

// The file name is appended directly, so settingsDirectory has to end with "/".
InstanceLock::InstanceLock(const QString &settingsDirectory)
    : m_path(QFile::encodeName(settingsDirectory + fileName()))
{
    if (const Status taken = acquire(); !taken)
        refuse(taken.error().message());
}

// A lock held by another process counts as success here. On an error m_fd may still be open;
// refuse closes it.
Status InstanceLock::acquire()
{
    // What is there is looked at before it is opened: a FIFO or a device is
    // never opened at all.
    struct stat found
    {
    };
    const bool existed = ::lstat(m_path.constData(), &found) == 0;
    if (existed) {
        if (QString kind = unusableKind(found); !kind.isEmpty())
            return Error(kind);
    } else if (errno != ENOENT) {
        return Error(QStringLiteral("cannot be looked at (%1)").arg(errorText(errno)));
    }

    // Never through a link, never blocking: what was put there meanwhile is
    // seen on the open descriptor.
    do {
        // O_CLOEXEC matters for the lock too: a program started from here would otherwise inherit
        // the descriptor and keep the lock after this process ends.
        m_fd = ::open(m_path.constData(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        if (errno == ELOOP)
            return Error(QStringLiteral("is a symbolic link"));
        return Error((existed ? QStringLiteral("cannot be opened (%1)")
                              : QStringLiteral("cannot be made (%1)"))
                         .arg(errorText(errno)));
    }
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0)
        return Error(QStringLiteral("cannot be looked at (%1)").arg(errorText(errno)));
    if (QString kind = unusableKind(info); !kind.isEmpty())
        return Error(kind);
    // The same device and inode show that the file checked by lstat is the one now open.
    if (existed && (info.st_dev != found.st_dev || info.st_ino != found.st_ino))
        return Error(QStringLiteral("was replaced while it was opened"));

    int result;
    do {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_state = State::Held;
        // Ours: what an earlier holder wrote is gone with it.
        [[maybe_unused]] const int cleared = ::ftruncate(m_fd, 0);
        return {};
    }
    // The descriptor stays open without the lock, since runningWindow reads through it.
    if (errno == EWOULDBLOCK) {
        m_state = State::HeldElsewhere;
        return {};
    }
    return Error(QStringLiteral("cannot be locked (%1)").arg(errorText(errno)));
}

void InstanceLock::refuse(const QString &why)
{
    struct stat info
    {
    };
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_state = State::Unusable;
    // What is there is left as it is; what could not be made is not there.
    const bool absent = ::lstat(m_path.constData(), &info) != 0 && errno == ENOENT;
    m_status = Error(
        QStringLiteral("The lock file %1 %2. %3the rule of one bar for each settings folder "
                       "is off for this run: another start opens a second bar.")
            .arg(path(), why,
                 absent ? QStringLiteral("Without it, ")
                        : QStringLiteral("It is left as it is, and ")));
}

// Closing the descriptor gives up the lock; the file itself stays on disk for the next start.
InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString InstanceLock::path() const
{
    return QFile::decodeName(m_path);
}

void InstanceLock::publish(const QByteArray &display, quint64 windowId)
{
    if (m_state != State::Held)
        return;
    const QByteArray content
        = "display " + display + "\nwindow " + QByteArray::number(windowId) + "\n";
    int error = 0;
    // Writing goes on from the file offset, so a second publish without the rewind would leave a
    // gap of zero bytes before its text.
    if (::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0)
        writeAllBytes(m_fd, content, &error);
}

std::optional<InstanceLock::Window>
InstanceLock::runningWindow(std::chrono::milliseconds timeout) const
{
    if (m_state != State::HeldElsewhere)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The file is read before the deadline is checked, so a timeout of 0 still gets one look.
    for (;;) {
        QByteArray content(4096, '\0');
        const ssize_t got = ::pread(m_fd, content.data(), std::size_t(content.size()), 0);
        if (got > 0) {
            content.truncate(got);
            // The final newline proves that the id is whole: a read that caught only "window 12"
            // of "window 1234" would otherwise give window 12.
            if (const auto window = parseWindow(content); window && content.endsWith('\n'))
                return window;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        QThread::msleep(50);
    }
}

} // namespace quorv
