// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/instancelock.h"

#include "base/core/atomicfile.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

namespace {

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
    if (!haveWindow || window.id == 0)
        return std::nullopt;
    return window;
}

} // namespace

InstanceLock::InstanceLock(const QString &settingsDirectory)
    : m_path(QFile::encodeName(settingsDirectory + fileName()))
{
    do {
        m_fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                      0600);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        return;
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    int result;
    do {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        // Ours: what an earlier holder wrote is gone with it.
        [[maybe_unused]] const int cleared = ::ftruncate(m_fd, 0);
        return;
    }
    m_heldElsewhere = errno == EWOULDBLOCK;
    if (!m_heldElsewhere) {
        ::close(m_fd);
        m_fd = -1;
    }
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void InstanceLock::publish(const QByteArray &display, quint64 windowId)
{
    if (m_fd < 0 || m_heldElsewhere)
        return;
    const QByteArray content
        = "display " + display + "\nwindow " + QByteArray::number(windowId) + "\n";
    int error = 0;
    if (::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0)
        writeAllBytes(m_fd, content, &error);
}

std::optional<InstanceLock::Window>
InstanceLock::runningWindow(std::chrono::milliseconds timeout) const
{
    if (m_fd < 0 || !m_heldElsewhere)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        QByteArray content(4096, '\0');
        const ssize_t got = ::pread(m_fd, content.data(), std::size_t(content.size()), 0);
        if (got > 0) {
            content.truncate(got);
            if (const auto window = parseWindow(content); window && content.endsWith('\n'))
                return window;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        QThread::msleep(50);
    }
}

} // namespace quorv
