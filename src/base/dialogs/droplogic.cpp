// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/dialogs/droplogic.h"

#include "base/core/errors.h"
#include "base/core/fieldlimits.h"
#include "base/core/text.h"
#include "base/icons/extracticon.h"
#include "base/xdg/mimeapps.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace quorv::props {

namespace {

// The command and working directory for a program path. The launch starts
// the file name of a plain program in the working directory, which the
// dialog's OK makes the program's folder when it is empty: the path itself
// where that finds it; the file name in its folder when only its folders hold
// a blank; else the path quoted, which the launch keeps whole.
void setProgram(LaunchItem &item, const QString &program, const QString &rest)
{
    const QString name = fileNamePart(program);
    const QString folder = directoryPart(program);
    const bool foundInWorkDir = folder.isEmpty() || item.WorkDir.isEmpty()
        || QDir::cleanPath(item.WorkDir) == QDir::cleanPath(folder);
    if (quotedProgram(program) == program && foundInWorkDir) {
        item.Command = program;
    } else if (quotedProgram(name) == name && item.WorkDir.isEmpty()) {
        item.Command = name;
        item.WorkDir = folder;
    } else {
        item.Command = doubleQuoted(program);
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

Result<DropChoice> chooseDroppedFile(const QList<QUrl> &urls)
{
    const std::optional<QString> path = droppedLocalPath(urls);
    if (!path)
        return DropChoice {};
    // Undecodable bytes of the name come out as replacement characters, so
    // the path would name another file, or none.
    const QByteArray bytes
        = QByteArray::fromPercentEncoding(urls.constFirst().path(QUrl::FullyEncoded).toLatin1());
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(bytes);
    if (utf8.hasError()) {
        return Error(QStringLiteral("The name of the dropped file %1 is not UTF-8 text, "
                                    "which an item must be stored in")
                         .arg(decoded));
    }
    DropChoice choice { *path, {} };
    if (urls.size() > 1)
        choice.note = QStringLiteral("%1 files were dropped; only the first is taken: %2")
                          .arg(urls.size())
                          .arg(*path);
    return choice;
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
        // A program that wants a terminal is started in the user's.
        if (entry.terminal && !words.isEmpty())
            words = terminalCommand() + words;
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
    const Result<ExtractedIcon> answer = extractIcon(item.IconFile, 0);
    return answer && answer->answer == ExtractedIcon::Answer::Found ? answer->icon : Icon();
}

} // namespace quorv::props
