// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/dialogs/droplogic.h"

#include "base/core/errors.h"
#include "base/core/fieldlimits.h"
#include "base/core/text.h"
#include "base/icons/extracticon.h"
#include "base/xdg/mimeapps.h"

#include <QFileInfo>

namespace quorv::props {

namespace {

// The command and working directory for a program path: the path itself, or,
// when its folders hold a blank, the file name in its folder.
void setProgram(LaunchItem &item, const QString &program, const QString &rest)
{
    const QString name = fileNamePart(program);
    const bool blankInFolders = directoryPart(program).contains(QLatin1Char(' '));
    if (blankInFolders && !name.contains(QLatin1Char(' ')) && item.WorkDir.isEmpty()) {
        item.Command = name;
        item.WorkDir = directoryPart(program);
    } else {
        item.Command = program;
    }
    if (!rest.isEmpty())
        item.Command += QLatin1Char(' ') + rest;
}

} // namespace

std::optional<QString> droppedLocalPath(const QList<QUrl> &urls)
{
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return std::nullopt;
    const QString path = urls.constFirst().toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QList<QUrl> urisOfList(const QByteArray &list)
{
    QList<QUrl> urls;
    for (const QByteArray &line : list.split('\n')) {
        const QByteArray uri = line.trimmed();
        if (!uri.isEmpty() && !uri.startsWith('#'))
            urls << QUrl::fromEncoded(uri);
    }
    return urls;
}

std::optional<DroppedFile> examineDroppedFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    DroppedFile file;
    file.path = info.absoluteFilePath();
    if (info.isDir()) {
        file.kind = DroppedFile::Kind::Folder;
    } else if (info.suffix().compare(u"desktop", Qt::CaseInsensitive) == 0) {
        const auto entry = readDesktopEntry(file.path);
        if (entry && entry->type == u"Application" && !entry->program().isEmpty()) {
            file.kind = DroppedFile::Kind::DesktopEntry;
            file.entry = *entry;
            return file;
        }
    } else if (info.isFile() && info.isExecutable()) {
        file.kind = DroppedFile::Kind::Program;
        return file;
    }
    if (const auto opener = defaultApplication(mimeTypesOfFile(file.path)))
        file.opener = opener->filePath;
    return file;
}

LaunchItem dropItem(const DroppedFile &file, const QString &locale)
{
    LaunchItem item;
    switch (file.kind) {
    case DroppedFile::Kind::DesktopEntry: {
        const DesktopEntry &entry = file.entry;
        item.Name = entry.nameFor(locale);
        item.WorkDir = entry.workPath;
        // Every field code goes: without files, icon, name and path of its own
        // each expands to nothing.
        DesktopEntry bare = entry;
        bare.icon.clear();
        bare.name.clear();
        bare.filePath.clear();
        QStringList words = bare.commandLine();
        const QString program = words.isEmpty() ? QString() : words.takeFirst();
        setProgram(item, program, joinShellWords(words));
        item.IconFile = file.path;
        break;
    }
    case DroppedFile::Kind::Program:
        item.Name = fileNamePart(file.path);
        setProgram(item, file.path, {});
        item.IconFile = file.path;
        break;
    case DroppedFile::Kind::Document:
    case DroppedFile::Kind::Folder:
        item.Name = fileNamePart(file.path);
        setProgram(item, file.path, {});
        item.IconFile = file.opener;
        break;
    }
    item.Name = cutText(item.Name, NameMax);
    item.Command = cutText(item.Command, CommandEditMax);
    item.WorkDir = cutText(item.WorkDir, WorkDirMax);
    item.IconFile = cutText(item.IconFile, IconFileEditMax);
    return item;
}

Icon dropIcon(const LaunchItem &item)
{
    if (item.IconFile.isEmpty())
        return Icon();
    try {
        const ExtractedIcon answer = extractIcon(item.IconFile, 0);
        return answer.answer == ExtractedIcon::Answer::Found ? answer.icon : Icon();
    } catch (const Error &) {
        return Icon();
    }
}

} // namespace quorv::props
