// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorv {

// Our own: Qt has no reader; QSettings' INI differs (escapes, ';' lists, [locale] keys).
// A desktop entry (.desktop file): the keys of its [Desktop Entry] group that
// the program uses.
struct DesktopEntry
{
    QString filePath;
    QString type;
    QString name;
    QHash<QString, QString> localizedNames; // Name[locale], by locale
    QString exec; // unescaped value of Exec
    QString tryExec;
    QString icon; // a theme icon name or an absolute path
    QString workPath; // Path
    QStringList mimeTypes; // MimeType, split at ";"
    bool terminal = false;
    // StartupNotify: true when the program says it is done starting, false
    // when it takes no part in startup notification; nullopt when unsaid.
    std::optional<bool> startupNotify;
    QString startupWMClass; // the WM_CLASS its window will have
    bool hidden = false;
    bool noDisplay = false;

    // Exec split into arguments as the desktop-entry format quotes them, with
    // its field codes expanded: %f %u the first file, %F %U all files, %i the
    // icon ("--icon", name), %c the name, %k the entry's path, %% a percent
    // sign; the deprecated codes are dropped. Empty when Exec is malformed.
    QStringList commandLine(const QStringList &files = {}) const;
    // The program of Exec (its first argument), or empty.
    QString program() const;
    // Name in the language of a messages locale such as "de_AT.UTF-8@euro":
    // Name[de_AT@euro], Name[de_AT], Name[de@euro], Name[de], else Name.
    QString nameFor(const QString &messagesLocale) const;
};

// Reads a desktop entry; nullopt when the file is unreadable, too large or has
// no [Desktop Entry] group.
std::optional<DesktopEntry> readDesktopEntry(const QString &path);
// Parses the bytes of a desktop entry.
std::optional<DesktopEntry> parseDesktopEntry(const QByteArray &bytes, const QString &path = {});

// The locale that messages are shown in: LC_ALL, LC_MESSAGES or LANG, the
// first that is set and not empty.
QString messagesLocale();

// XDG_DATA_HOME (default ~/.local/share) followed by XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), each without trailing "/".
QStringList xdgDataDirs();
// XDG_CONFIG_HOME (default ~/.config, also when it is not absolute), without
// trailing "/".
QString xdgConfigHome();

// The file of a desktop-file id such as "org.example.App.desktop" in the
// applications folders of the data directories ("-" in the id may stand for a
// subfolder: "a-b-c.desktop" may be a/b-c.desktop, a-b/c.desktop or
// a/b/c.desktop); empty when there is none. The first data directory that
// holds the id wins.
QString findDesktopFile(const QString &desktopId);

// Every .desktop file of the applications folders, earlier data directories
// first.
QStringList applicationDesktopFiles();

// How a program runs in the user's terminal: the terminal's name and the
// option before the program's words. x-terminal-emulator -e (the system's
// choice) where findOnPath finds it, else the terminal of the desktop that
// XDG_CURRENT_DESKTOP names, else xterm -e; x-terminal-emulator -e when none
// is found.
QStringList terminalCommand(const std::function<QString(const QString &)> &findOnPath);
QStringList terminalCommand();

// The executable file that a program name without "/" means on PATH, as an
// absolute path; empty when there is none. A name with "/" is returned as it
// is when it exists.
QString findExecutableOnPath(const QString &name);

} // namespace quorv
