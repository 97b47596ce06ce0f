// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "base/core/termination.h"
#include "base/icons/icontheme.h"
#include "gui/kit/guard.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorv {

namespace {

int g_signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    // Waits that the message loop cannot end (the settings folder's lock)
    // see it at once.
    setTerminating(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installSignalHandlers();
    // Without a desktop's theme, the icons of programs come from an installed one.
    useInstalledIconTheme();
}

int Application::run()
{
    // A signal that came during start-up waits in the pipe until now, when the
    // windows exist and the message loop runs.
    if (g_signalPipe[0] >= 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            char bytes[64];
            if (::read(g_signalPipe[0], bytes, sizeof bytes) > 0)
                Q_EMIT terminationRequested();
        });
    }
    return exec();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

void Application::installSignalHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    ::fcntl(g_signalPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace quorv
