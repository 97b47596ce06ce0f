// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/xdg/desktopentry.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorv {

// Our own: Qt knows MIME types but not their applications; GIO would tie us to GLib.
// The groups of one mimeapps.list file: MIME type to desktop-file ids.
struct MimeAppsList
{
    QHash<QString, QStringList> defaults; // [Default Applications]
    QHash<QString, QStringList> added; // [Added Associations]
    QHash<QString, QStringList> removed; // [Removed Associations]
};

// Parses the bytes of a mimeapps.list file; unknown groups and malformed lines
// are skipped.
MimeAppsList parseMimeAppsList(const QByteArray &bytes);

// The mimeapps.list files in the order they take precedence: the configuration
// home and directories, then the applications folders of the data directories,
// each with the desktop-specific lists (XDG_CURRENT_DESKTOP) before the plain one.
QStringList mimeAppsListFiles();

// The MIME type of a file with its aliases and ancestors, most specific first.
QStringList mimeTypesOfFile(const QString &path);

// The installed desktop entry that opens files of mimeTypes (a type, then its
// parents): the first default of the lists over all the types, else the first
// added association or MimeType= key of an installed entry. A list's Removed
// Associations hide the defaults and additions of the lists after it and the
// MimeType= keys. Only entries that can be started count: Type Application, not
// hidden, with an Exec whose program exists. nullopt when there is none.
std::optional<DesktopEntry> defaultApplication(const QStringList &mimeTypes);

// The program file that an entry's Exec starts: its first argument, looked up
// on PATH when it holds no "/"; empty when it does not exist or is not
// executable, or when TryExec names a program that does not exist.
QString desktopEntryProgram(const DesktopEntry &entry);

} // namespace quorv
