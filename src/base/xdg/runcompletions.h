// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quorv {

// What the Run box offers while the user types: a text the typed prefix is
// matched against, and the command line it puts in the box.
struct RunCompletion
{
    enum class Source {
        History, // a Run box entry: completes to itself
        Application, // an installed application's name: completes to its Exec
        Program, // a program file on PATH: completes to its name
    };
    QString text;
    QString commandLine;
    Source source = Source::History;
    friend bool operator==(const RunCompletion &, const RunCompletion &) = default;
};

struct RunCompletionSources
{
    QStringList history; // in list order
    QStringList pathDirs; // PATH's directories, in search order
    QStringList dataDirs; // XDG data directories, most important first
    QString locale; // the language of application names ("de_DE.UTF-8")
    int maxLength = 0; // command lines longer than this are left out (0: no limit)
};

// The completions for the Run box: the history as listed, then the
// applications by name (desktop entries of dataDirs' applications folders;
// a desktop-file id found in an earlier directory hides later ones; Hidden,
// NoDisplay, terminal, malformed entries and those whose TryExec is missing are
// left out), then the executable files of pathDirs by name (the first directory
// holding a name wins). Nothing is offered twice.
std::vector<RunCompletion> runCompletions(const RunCompletionSources &sources);

// PATH split into its directories; empty and relative parts are left out.
QStringList pathDirectories(const QString &path);

} // namespace quorv
