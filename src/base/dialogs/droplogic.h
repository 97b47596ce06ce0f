// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"
#include "base/icons/icon.h"
#include "base/profile/launchitem.h"
#include "base/xdg/desktopentry.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorv::props {

// The local file of a drop's URL list: the first URL, when it names a local
// file; nullopt for any other URL (a web address, a remote file) or none.
std::optional<QString> droppedLocalPath(const QList<QUrl> &urls);
// The addresses of a text/uri-list: one a line (CR LF or LF), lines that
// begin with "#" and empty ones left out.
QList<QUrl> urisOfList(const QByteArray &list);

// What a drop on a slot takes, and what the user is told first.
struct DropChoice
{
    QString path; // the local file to fill the dialog from; empty: none
    QString note; // what else the user should know (a warning)
};
// The local file of the first URL (droppedLocalPath). A name that is not
// UTF-8 cannot be held by the dialog's texts or the settings file: refused,
// the error saying why (shown in an error box). Of several files the first is
// taken, and the note says so.
Result<DropChoice> chooseDroppedFile(const QList<QUrl> &urls);

// What a drop on a slot needs to know of the dropped file.
struct DroppedFile
{
    enum class Kind { DesktopEntry, Program, Document, Folder };
    QString path; // absolute
    Kind kind = Kind::Document;
    DesktopEntry entry; // Kind::DesktopEntry: the parsed entry
    // Documents and folders: the desktop file of the program that opens them,
    // empty when none does.
    QString opener;
};

// The facts of path: a readable desktop entry (a .desktop file of Type
// Application with an Exec), an executable file, a folder or any other file
// (a document, also a .desktop file that starts nothing). nullopt when path
// does not exist.
std::optional<DroppedFile> examineDroppedFile(const QString &path);

// The item a drop puts into the Properties dialog. A desktop entry: its Name
// in the language of messagesLocale, Exec without field codes, Path, and the
// entry itself as the icon file (the dialog resolves its Icon through the
// icon theme). A program: its path, its file name and its own icon. A document
// or folder: its path and file name, the icon of the program that opens it.
// A program is written so that the launch starts it: a path with a blank only
// in its folders as the file name in its folder; any other path that the
// launch's split would cut, or whose folder is not the working directory,
// quoted. An entry with Terminal=true runs in the user's terminal. Each text
// is cut to its field's typing limit; commas and line breaks are kept (the
// dialog refuses them at OK).
LaunchItem dropItem(const DroppedFile &file, const QString &messagesLocale);

// The dialog's preview for a dropped item: icon 0 of its icon file, or none
// (also when that icon is damaged).
Icon dropIcon(const LaunchItem &item);

} // namespace quorv::props
