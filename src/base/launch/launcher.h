// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"
#include "base/launch/shellexecute.h"

#include <QString>

#include <functional>

namespace quorv {

struct SplitCommand
{
    QString program; // file-name part of the text before the first blank
    QString parameters; // everything after that blank, as it stands
    friend bool operator==(const SplitCommand &, const SplitCommand &) = default;
};

// Splits a command line at its first blank; each part cut to 80 characters.
// A program text that holds a quote is read as a shell word instead, and kept
// whole with its directory: "/opt/My App/run" -v starts /opt/My App/run with
// -v (splitProgramText).
SplitCommand SplitCommandLine(const QString &commandLine);

// The suffix of the launch error message for a shell code from 0 to 32.
QString LaunchErrorSuffix(quint32 code);

// Starts program with parameters in directory through the shell. A code of 32
// or less is the error whose message names displayName and the reason
// (LaunchProgram shows it). options give the program's environment and tell
// what starts.
Status startProgram(const QString &program, const QString &parameters, const QString &directory,
                    const QString &displayName, const LaunchOptions &options = {});

// The shell call that startProgram uses instead of shellExecuteWith (none by
// default; a set one gets no options). Tests put in one that records its
// arguments; returns the previous one.
using ShellExecuteFn = std::function<quint32(const QString &program, const QString &parameters,
                                             const QString &directory)>;
ShellExecuteFn setShellExecute(ShellExecuteFn shell);

} // namespace quorv
