// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorv {

// Shell codes: above 32 the program was started; 0 to 32 name the reason.
namespace ShellCode {
inline constexpr quint32 FileNotFound = 2;
inline constexpr quint32 PathNotFound = 3;
inline constexpr quint32 AccessDenied = 5;
inline constexpr quint32 OutOfMemory = 8;
inline constexpr quint32 BadFormat = 11;
inline constexpr quint32 NoAssociation = 31;
inline constexpr quint32 Undocumented = 1;
inline constexpr quint32 Started = 42;
} // namespace ShellCode

// What a launch is about to start, told just before it starts.
struct LaunchTarget
{
    QString program; // the executable, an absolute path
    // Of the desktop entry that starts it, where one does:
    QString name; // Name
    QString icon; // Icon
    std::optional<bool> startupNotify; // StartupNotify; nullopt when unsaid
    QString wmClass; // StartupWMClass
};

struct LaunchOptions
{
    // "NAME=value" entries put into the program's environment over ours.
    QStringList environment;
    // Called once the launch knows what it starts, just before it starts it;
    // not called when the launch fails before that. Answers more entries for
    // the program's environment.
    std::function<QStringList(const LaunchTarget &)> beforeStart;
    // The desktop entry (.desktop file) an item was made from: when its Exec
    // starts the same executable, the target takes the entry's keys.
    QString sourceEntry;
};

// Starts program with parameters in directory (the current one when empty),
// detached into its own session, and answers a shell code. options give the
// program's environment and tell the caller what starts.
//
// A program without "/" is looked up in directory, then on PATH; one with "/"
// is taken as it is (relative to directory). An executable file starts
// directly with the parameters split as a POSIX shell splits words (a script
// without "#!" runs with /bin/sh); a .desktop file runs its Exec line with the
// parameters as its files (in the user's terminal when it says Terminal=true);
// any other file or a directory is a document, opened with the default
// application of its MIME type.
//
// Codes: empty program, not found or parameters with an open quote 2; missing
// directory 3; permission denied 5; out of memory or processes 8; not a
// runnable format 11; a document without an associated program 31.
quint32 shellExecuteWith(const QString &program, const QString &parameters,
                         const QString &directory, const LaunchOptions &options);

// Our own: QProcess::splitCommand knows only double quotes ('a b' gives two words).
// Splits text into words as a POSIX shell does, without expanding anything:
// blanks (space, tab, newline) separate; single quotes keep everything; inside
// double quotes a backslash escapes only $ ` " \ and newline; outside quotes a
// backslash escapes the next character. "$HOME", "*", ";", "|", "~" and "#"
// stay as typed. nullopt when a quote is left open.
std::optional<QStringList> splitShellWords(const QString &text);

// The shell code for an errno of a failed start.
quint32 launchCodeForErrno(int error);

// Starts the executable file path (absolute) with arguments (argv[0] first) in
// directory, detached: a session of its own, only descriptors 0 to 2, default
// signal dispositions and an empty signal mask, no zombie left behind. When
// the kernel refuses the format (ENOEXEC) and shellFallback is set, the file
// runs with /bin/sh. environment ("NAME=value" entries) is set over our own
// environment. Answers ShellCode::Started or the code of the failure.
quint32 spawnDetached(const QString &path, const QStringList &arguments, const QString &directory,
                      bool shellFallback, const QStringList &environment = {});

} // namespace quorv
