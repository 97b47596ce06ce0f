// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/launch/launcher.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace quorv::test {

// One call of the shell that starts programs, as setShellExecute sees it.
struct ShellCall
{
    QString program, parameters, directory;
    friend bool operator==(const ShellCall &, const ShellCall &) = default;
};

// Records the launches instead of starting anything, answering each with
// answer (above 32: started); puts the previous shell call back at the end.
class RecordingShell
{
public:
    explicit RecordingShell(quint32 answer = 42)
        : answer(answer)
    {
        m_previous = setShellExecute([this](const QString &p, const QString &a, const QString &d) {
            calls << ShellCall { p, a, d };
            return this->answer;
        });
    }
    ~RecordingShell() { setShellExecute(m_previous); }
    RecordingShell(const RecordingShell &) = delete;
    RecordingShell &operator=(const RecordingShell &) = delete;

    QList<ShellCall> calls;
    quint32 answer;

private:
    ShellExecuteFn m_previous;
};

} // namespace quorv::test

Q_DECLARE_METATYPE(quorv::test::ShellCall)
