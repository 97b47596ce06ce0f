// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/xdg/runcompletions.h"

#include "base/core/text.h"

#include "base/xdg/desktopentry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace quorv {

namespace {

// Gathers the suggestions for a Run box from the history, the installed applications and the
// programs on PATH, in that order. runCompletions passes each one through its offer lambda, which
// drops empty, overlong and repeated ones and otherwise keeps their order. applications and
// programs sort their own results with this comparison, so the alphabet rules within a source and
// not across them. Case decides only between texts that are otherwise equal, which gives "Vim" and
// "vim" a fixed order.
bool caseInsensitiveLess(const RunCompletion &a, const RunCompletion &b)
{
    const int c = a.text.compare(b.text, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.text < b.text;
}

bool isExecutableFile(const QFileInfo &info)
{
    return info.isFile() && info.isExecutable();
}

// TryExec names a program that must exist for the entry to be shown.
bool tryExecFound(const QString &tryExec, const QStringList &pathDirs)
{
    if (tryExec.isEmpty())
        return true;
    // A name with "/" is a path and is tested as it stands; others are sought in the caller's
    // pathDirs, not in the PATH of the environment.
    if (tryExec.contains(QLatin1Char('/')))
        return isExecutableFile(QFileInfo(tryExec));
    return std::any_of(pathDirs.begin(), pathDirs.end(), [&](const QString &dir) {
        return isExecutableFile(QFileInfo(dir + QLatin1Char('/') + tryExec));
    });
}

std::vector<RunCompletion> applications(const RunCompletionSources &sources)
{
    std::vector<RunCompletion> found;
    QSet<QString> seenIds;
    for (const QString &dataDir : sources.dataDirs) {
        const QString root = dataDir + QStringLiteral("/applications/");
        QDirIterator it(root, { QStringLiteral("*.desktop") }, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The desktop-file id: the path below applications/, "/" read as "-".
            QString id = path.mid(root.size());
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seenIds.contains(id))
                continue;
            // Marked before the entry is read and judged, so one with Hidden=true or
            // NoDisplay=true in an earlier data directory also suppresses the later entry of that
            // id.
            seenIds.insert(id);
            const std::optional<DesktopEntry> entry = readDesktopEntry(path);
            // A missing Type fails here as well.
            if (!entry || entry->type != u"Application" || entry->hidden || entry->noDisplay
                || entry->terminal || !tryExecFound(entry->tryExec, sources.pathDirs))
                continue;
            const QString name = entry->nameFor(sources.locale).trimmed();
            // Called without files, so words such as %f and %U drop out: viewer %U is offered as
            // viewer.
            const QStringList words = entry->commandLine();
            // The Run box takes the program up to the first blank.
            if (name.isEmpty() || words.isEmpty() || words.constFirst().isEmpty()
                || words.constFirst().contains(QLatin1Char(' ')))
                continue;
            found.push_back({ name, joinShellWords(words), RunCompletion::Source::Application });
        }
    }
    // Entries with the same name compare as equal; a stable sort keeps them in the order of the
    // data directories.
    std::stable_sort(found.begin(), found.end(), caseInsensitiveLess);
    return found;
}

std::vector<RunCompletion> programs(const RunCompletionSources &sources)
{
    std::vector<RunCompletion> found;
    QSet<QString> seen;
    for (const QString &dir : sources.pathDirs) {
        const QFileInfoList entries
            = QDir(dir).entryInfoList(QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
        for (const QFileInfo &info : entries) {
            const QString name = info.fileName();
            // The first directory that has a name wins, as when PATH is searched. Names with a
            // blank are left out for the same reason as in applications.
            if (seen.contains(name) || name.contains(QLatin1Char(' ')) || !isExecutableFile(info))
                continue;
            seen.insert(name);
            found.push_back({ name, name, RunCompletion::Source::Program });
        }
    }
    // Names are unique here, so there are no ties whose order a stable sort would have to keep.
    std::sort(found.begin(), found.end(), caseInsensitiveLess);
    return found;
}

} // namespace

std::vector<RunCompletion> runCompletions(const RunCompletionSources &sources)
{
    std::vector<RunCompletion> out;
    QSet<QString> offered; // text and command line, so nothing is offered twice
    const auto offer = [&](const RunCompletion &c) {
        // A maxLength of 0 or less means no limit. It is the command line that is measured, and a
        // longer one is dropped whole, since a shortened command would mean something else.
        if (c.text.isEmpty() || (sources.maxLength > 0 && c.commandLine.size() > sources.maxLength))
            return;
        // The null character keeps the two parts apart: "ab" with "c" and "a" with "bc" would
        // otherwise share a key.
        const QString key = c.text + QChar(0) + c.commandLine;
        if (offered.contains(key))
            return;
        offered.insert(key);
        out.push_back(c);
    };
    // Offered first, so a history entry "vim" stays and the program vim, with the same text and
    // command line, is dropped as a repeat.
    for (const QString &entry : sources.history)
        offer({ entry, entry, RunCompletion::Source::History });
    for (const RunCompletion &c : applications(sources))
        offer(c);
    for (const RunCompletion &c : programs(sources))
        offer(c);
    return out;
}

QStringList pathDirectories(const QString &path)
{
    QStringList dirs;
    for (const QString &dir : path.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative items are left out, and SkipEmptyParts has already dropped empty ones, which a
        // shell would read as the current directory.
        if (QDir::isAbsolutePath(dir))
            dirs << QDir::cleanPath(dir);
    }
    // Keeps the first occurrence, so the search order stays that of the path.
    dirs.removeDuplicates();
    return dirs;
}

} // namespace quorv
