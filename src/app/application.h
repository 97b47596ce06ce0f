// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

namespace quorv {

// The application object: the last safety net for an exception that escaped
// a handler's own guard.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // Runs the message loop; SIGTERM, SIGINT and SIGHUP close the bar from then on.
    int run();

Q_SIGNALS:
    // SIGTERM, SIGINT or SIGHUP arrived: the bar closes as through its close box.
    void terminationRequested();

private:
    void installSignalHandlers();
};

} // namespace quorv
