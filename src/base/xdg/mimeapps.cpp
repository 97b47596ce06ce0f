// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/xdg/mimeapps.h"

#include "base/core/regularfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

#include <vector>

namespace quorv {

namespace {

// Chooses the application for a MIME type from the mimeapps.list files and the installed desktop
// entries. mimeAppsListFiles gives the paths by precedence and readLists keeps that order, so in
// defaultApplication a list's index is its rank and decides which removals reach it. Candidates
// must pass usable, which looks for their program through desktopEntryProgram; one that fails
// gives way to the next. mimeTypesOfFile yields type names in an order that suits
// defaultApplication. Lists and entries are read again at each call.
constexpr qint64 MaxListSize = 1 << 20;
// Counts files over all data directories together, those with an already seen id included, so that
// a huge tree can't hold up the search without end.
constexpr int MaxScannedEntries = 20000;

QStringList configDirs()
{
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    // The default applies only to an unset or empty variable; if it holds nothing but relative
    // paths, the result is empty.
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    QStringList out;
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            out << QDir::cleanPath(dir);
    }
    return out;
}

QStringList currentDesktops()
{
    QStringList out;
    const QString value = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    for (const QString &name : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // The name becomes part of a file name in mimeAppsListFiles, where a "/" would point into
        // another folder. Lower case gives names such as gnome-mimeapps.list.
        if (!name.contains(QLatin1Char('/')))
            out << name.toLower();
    }
    return out;
}

QStringList idList(const QString &value)
{
    QStringList ids;
    for (const QString &id : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty())
            ids << trimmed;
    }
    return ids;
}

std::vector<MimeAppsList> readLists()
{
    std::vector<MimeAppsList> lists;
    for (const QString &path : mimeAppsListFiles()) {
        QFile file;
        // A skipped list moves the later ones up an index, which does no harm because only their
        // relative order counts.
        if (!openRegularFile(file, path) || file.size() > MaxListSize)
            continue;
        lists.push_back(parseMimeAppsList(file.read(MaxListSize)));
    }
    return lists;
}

bool usable(const DesktopEntry &entry)
{
    // NoDisplay is not tested, so an entry kept out of menus can still open files. A missing Type
    // is accepted, but any other than Application is not.
    return (entry.type.isEmpty() || entry.type == u"Application") && !entry.hidden
        && !desktopEntryProgram(entry).isEmpty();
}

std::optional<DesktopEntry> loadUsable(const QString &id)
{
    const QString path = findDesktopFile(id);
    if (path.isEmpty())
        return std::nullopt;
    // Only the file that wins the id lookup is tried. If it is unusable, the same id in a later
    // data directory is not used in its place.
    auto entry = readDesktopEntry(path);
    if (!entry || !usable(*entry))
        return std::nullopt;
    return entry;
}

// Installed desktop entries by id; an id in an earlier data directory hides
// the same id further on.
struct Installed
{
    QString id;
    QString path;
};

std::vector<Installed> installedEntries()
{
    std::vector<Installed> out;
    QSet<QString> seen;
    int scanned = 0;
    for (const QString &dir : xdgDataDirs()) {
        const QString base = dir + QStringLiteral("/applications/");
        QDirIterator it(base, { QStringLiteral("*.desktop") }, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories);
        while (it.hasNext() && scanned < MaxScannedEntries) {
            const QString path = it.next();
            ++scanned;
            // base ends in "/", so no separator is left in front: kde/a.desktop below
            // applications/ becomes kde-a.desktop.
            QString id = path.mid(base.size());
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            // Marked without reading the file, so an entry with Hidden=true in the user's
            // directory also hides the system's entry of that id.
            seen.insert(id);
            out.push_back({ id, path });
        }
    }
    return out;
}

} // namespace

MimeAppsList parseMimeAppsList(const QByteArray &bytes)
{
    MimeAppsList list;
    // Points into list at the map being filled; null before the first header and in unknown
    // groups, whose lines are skipped.
    QHash<QString, QStringList> *group = nullptr;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (line == u"[Default Applications]")
                group = &list.defaults;
            else if (line == u"[Added Associations]")
                group = &list.added;
            else if (line == u"[Removed Associations]")
                group = &list.removed;
            else
                group = nullptr;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!group || eq <= 0)
            continue;
        const QString type = line.left(eq).trimmed();
        // Creates the type's list or finds the existing one, so several lines for one type add up.
        // The reference stays valid because the loop below inserts nothing into the map.
        QStringList &ids = (*group)[type];
        for (const QString &id : idList(line.mid(eq + 1))) {
            // A repeated id keeps its first, higher place.
            if (!ids.contains(id))
                ids << id;
        }
    }
    return list;
}

QStringList mimeAppsListFiles()
{
    const QStringList desktops = currentDesktops();
    QStringList dirs;
    dirs << xdgConfigHome();
    dirs << configDirs();
    const QStringList data = xdgDataDirs();
    for (const QString &dir : data)
        dirs << dir + QStringLiteral("/applications");
    QStringList files;
    for (const QString &dir : dirs) {
        // With XDG_CURRENT_DESKTOP=ubuntu:GNOME each directory gives ubuntu-mimeapps.list,
        // gnome-mimeapps.list and mimeapps.list, in that order.
        for (const QString &desktopName : desktops)
            files << dir + QLatin1Char('/') + desktopName + QStringLiteral("-mimeapps.list");
        files << dir + QStringLiteral("/mimeapps.list");
    }
    files.removeDuplicates();
    return files;
}

std::optional<DesktopEntry> defaultApplication(const QStringList &mimeTypes)
{
    const std::vector<MimeAppsList> lists = readLists();
    // A list's removals apply to the lists after it and to the entries' own
    // MimeType= keys.
    const auto removedBefore = [&](size_t end, const QString &type, const QString &id) {
        // end is exclusive: a list's removals don't touch its own entries, and list 0 is subject
        // to none. Passing lists.size() applies them all.
        for (size_t k = 0; k < end && k < lists.size(); ++k) {
            if (lists[k].removed.value(type).contains(id))
                return true;
        }
        return false;
    };
    // Runs through all types before any association is looked at, so a default for the parent
    // text/plain beats an added association for a more specific type.
    for (const QString &type : mimeTypes) {
        for (size_t k = 0; k < lists.size(); ++k) {
            for (const QString &id : lists[k].defaults.value(type)) {
                if (removedBefore(k, type, id))
                    continue;
                if (auto entry = loadUsable(id))
                    return entry;
            }
        }
    }
    // Filled only once the added associations of a type have given no result, then reused for the
    // remaining types, as walking all the applications folders is slow.
    std::optional<std::vector<Installed>> installed;
    for (const QString &type : mimeTypes) {
        for (size_t k = 0; k < lists.size(); ++k) {
            for (const QString &id : lists[k].added.value(type)) {
                if (removedBefore(k, type, id))
                    continue;
                if (auto entry = loadUsable(id))
                    return entry;
            }
        }
        if (!installed)
            installed = installedEntries();
        for (const Installed &candidate : *installed) {
            if (removedBefore(lists.size(), type, candidate.id))
                continue;
            auto entry = readDesktopEntry(candidate.path);
            // The type test comes before usable, which may search PATH. It compares names exactly,
            // so an alias matches only if mimeTypes holds it.
            if (entry && entry->mimeTypes.contains(type) && usable(*entry))
                return entry;
        }
    }
    return std::nullopt;
}

QString desktopEntryProgram(const DesktopEntry &entry)
{
    if (!entry.tryExec.isEmpty() && findExecutableOnPath(entry.tryExec).isEmpty())
        return {};
    const QString program = entry.program();
    if (program.isEmpty())
        return {};
    if (!program.contains(QLatin1Char('/')))
        return findExecutableOnPath(program);
    const QFileInfo info(program);
    // A relative path such as bin/app is refused, since its meaning would depend on the working
    // directory. isFile is needed because directories can carry the execute permission too.
    return info.isAbsolute() && info.isFile() && info.isExecutable() ? program : QString();
}

QStringList mimeTypesOfFile(const QString &path)
{
    QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path);
    QStringList names;
    if (!type.isValid())
        return names;
    // Aliases follow their type directly, because a list or a MimeType= key may use either name.
    names << type.name() << type.aliases();
    for (const QString &ancestor : type.allAncestors()) {
        names << ancestor;
        // allAncestors gives names only, so each type is looked up again for its aliases.
        names << db.mimeTypeForName(ancestor).aliases();
    }
    // Keeps the first occurrence and with it the order from specific to general.
    names.removeDuplicates();
    return names;
}

} // namespace quorv
