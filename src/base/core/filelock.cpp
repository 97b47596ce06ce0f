// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/filelock.h"

#include "base/core/termination.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quorv {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::chrono::milliseconds g_waitLimit = 3s;
std::chrono::milliseconds g_terminationWait = 500ms;
// How often a wait looks whether a termination has come.
constexpr auto PollInterval = 20ms;

} // namespace

// The blocking flock that waits for another holder runs on a thread of its
// own: a holder that keeps letting go and taking the lock again is waited for
// as fairly as the system waits, and the caller can stop waiting. A wait that
// is given up leaves the thread blocked; it closes the descriptor, and with it
// the lock, once its flock returns.
struct DirectoryLock::Waiter
{
    std::mutex mutex;
    std::condition_variable finished;
    int fd = -1;
    bool done = false;
    bool locked = false;
    bool givenUp = false;
};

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
    int result;
    do {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_state = State::Locked;
        return;
    }
    if (errno == EWOULDBLOCK) {
        waitForHolder();
        return;
    }
    ::close(m_fd);
    m_fd = -1;
}

void DirectoryLock::waitForHolder()
{
    const auto waiter = std::make_shared<Waiter>();
    waiter->fd = m_fd;
    try {
        std::thread([waiter] {
            // Signals are for the program's own thread.
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            int result;
            do {
                result = ::flock(waiter->fd, LOCK_EX);
            } while (result != 0 && errno == EINTR);
            const std::lock_guard lock(waiter->mutex);
            if (waiter->givenUp) {
                ::close(waiter->fd);
                return;
            }
            waiter->done = true;
            waiter->locked = result == 0;
            waiter->finished.notify_one();
        }).detach();
    } catch (const std::system_error &) {
        ::close(m_fd);
        m_fd = -1;
        m_state = State::NoDirectory;
        return;
    }

    const Clock::time_point deadline = Clock::now() + g_waitLimit;
    std::optional<Clock::time_point> terminationDeadline;
    std::unique_lock lock(waiter->mutex);
    while (!waiter->finished.wait_for(lock, PollInterval, [&] { return waiter->done; })) {
        const Clock::time_point now = Clock::now();
        if (terminating() && !terminationDeadline)
            terminationDeadline = now + g_terminationWait;
        const bool abandoned = terminationDeadline && now >= *terminationDeadline;
        if (abandoned || now >= deadline) {
            // The descriptor is the thread's from now on.
            waiter->givenUp = true;
            m_fd = -1;
            m_state = abandoned ? State::Abandoned : State::TimedOut;
            return;
        }
    }
    if (waiter->locked) {
        m_state = State::Locked;
        return;
    }
    ::close(m_fd);
    m_fd = -1;
}

DirectoryLock::~DirectoryLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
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
