// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/filelock.h"

#include "base/core/termination.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace quorv {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::chrono::milliseconds g_waitLimit = 3s;
std::chrono::milliseconds g_terminationWait = 500ms;
constexpr auto PollInterval = 20ms;

void pause(std::chrono::milliseconds interval)
{
    const timespec delay { 0, long(std::chrono::nanoseconds(interval).count()) };
    ::nanosleep(&delay, nullptr); // a signal ends it early; the loop looks again
}

} // namespace

DirectoryLock::DirectoryLock(const QString &filePath)
{
    QFileInfo info(filePath);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        info = QFileInfo(target.isEmpty() ? info.symLinkTarget() : target);
    }
    const QByteArray dir = QFile::encodeName(info.absolutePath());
    m_fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    const Clock::time_point deadline = Clock::now() + g_waitLimit;
    std::optional<Clock::time_point> terminationDeadline;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_state = State::Locked;
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            break;
        const Clock::time_point now = Clock::now();
        if (terminating() && !terminationDeadline)
            terminationDeadline = now + g_terminationWait;
        if (terminationDeadline && now >= *terminationDeadline) {
            m_state = State::Abandoned;
            break;
        }
        if (now >= deadline) {
            m_state = State::TimedOut;
            break;
        }
        pause(PollInterval);
    }
    ::close(m_fd);
    m_fd = -1;
}

DirectoryLock::~DirectoryLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::chrono::milliseconds DirectoryLock::waitLimit()
{
    return g_waitLimit;
}

std::chrono::milliseconds DirectoryLock::setWaitLimit(std::chrono::milliseconds limit)
{
    return std::exchange(g_waitLimit, limit);
}

std::chrono::milliseconds DirectoryLock::setTerminationWait(std::chrono::milliseconds limit)
{
    return std::exchange(g_terminationWait, limit);
}

} // namespace quorv
