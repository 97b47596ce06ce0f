// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/launch/launcher.h"

#include "base/core/fieldlimits.h"
#include "base/core/text.h"
#include "base/launch/shellexecute.h"

namespace quorv {

namespace {

// Holds the replacement shell call shared by startProgram and setShellExecute. It starts empty,
// which means shellExecuteWith is used, and the returned reference lets setShellExecute overwrite
// it in place.
ShellExecuteFn &shellFunction()
{
    static ShellExecuteFn shell;
    return shell;
}

} // namespace

SplitCommand SplitCommandLine(const QString &commandLine)
{
    const ProgramText text = splitProgramText(commandLine);
    // A quoted program names its file exactly: it keeps its directory.
    const QString program = text.quoted ? text.program : fileNamePart(text.program);
    // Cutting comes after the split, so an overlong program text loses its tail instead of
    // spilling into the parameters. An unquoted program has lost its directory by now, so
    // shellExecuteWith looks for it in the start directory and then on the path.
    return { cutText(program, ShellTextMax), cutText(text.rest, ShellTextMax) };
}

QString LaunchErrorSuffix(quint32 code)
{
    switch (code) {
    case 0:
        return QStringLiteral(" : (out of memory).");
    case 2:
        return QStringLiteral(" : (file not found).");
    case 3:
        return QStringLiteral(" : (path not found).");
    case 5:
        return QStringLiteral(" : (share or network protection problem).");
    case 6:
        return QStringLiteral(" : (memory segmentation problem).");
    case 8:
        return QStringLiteral(" : (not enough memory).");
    case 10:
        return QStringLiteral(" : (incorrect Windows version).");
    case 11:
        return QStringLiteral(" : (invalid or corrupt executable).");
    case 12:
        return QStringLiteral(" : (application designed for different operating system).");
    case 13:
        return QStringLiteral(" : (application was designed for DOS 4).");
    case 14:
        return QStringLiteral(" : (executable filetype unknown).");
    case 15:
        return QStringLiteral(" : (cannot run real mode application).");
    case 16:
        return QStringLiteral(" : (application already running).");
    case 19:
        return QStringLiteral(" : (executable is compressed).");
    case 20:
        return QStringLiteral(" : (corrupt or invalid DLL).");
    case 21:
        return QStringLiteral(" : (application requires 32 bit extensions).");
    case 31:
        return QStringLiteral(" : (no association for this filetype).");
    default:
        break;
    }
    // Codes without a case of their own end here: 4 or 32 gives the undocumented text, while 33
    // gives an empty string because codes above 32 mean success.
    return code <= 32 ? QStringLiteral("(undocumented error).") : QString();
}

Status startProgram(const QString &program, const QString &parameters, const QString &directory,
                    const QString &displayName, const LaunchOptions &options)
{
    const ShellExecuteFn &shell = shellFunction();
    // A replacement gets no options, so neither their environment nor their beforeStart callback
    // plays a part then.
    const quint32 code = shell ? shell(program, parameters, directory)
                               : shellExecuteWith(program, parameters, directory, options);
    if (code > 32)
        return {};
    // The code is at most 32 here, so the suffix is never empty.
    return Error(QStringLiteral("Quorvell encountered an error attempting to launch ") + displayName
                 + LaunchErrorSuffix(code));
}

ShellExecuteFn setShellExecute(ShellExecuteFn shell)
{
    ShellExecuteFn previous = std::move(shellFunction());
    // A moved-from std::function has an unspecified state, so the slot must be assigned anew
    // before anyone tests it. Passing an empty function brings shellExecuteWith back.
    shellFunction() = std::move(shell);
    return previous;
}

} // namespace quorv
