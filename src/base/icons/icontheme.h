// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorv {

// The icon theme the program uses when no desktop has set one: without a
// desktop (a bare window manager) Qt knows only hicolor, which holds few of
// the icons that desktop entries name.

// The theme named by a user setting file: a GTK settings.ini or .gtkrc-2.0
// (gtk-icon-theme-name), a Qt settings file of qt5ct or qt6ct (icon_theme) or
// kdeglobals (Theme in [Icons]). Empty when the file names none.
QString iconThemeSetting(const QByteArray &contents);

// The theme to use: current when a desktop set it (not empty, not hicolor)
// and it is installed; else the first installed of the user's settings (in
// order), Adwaita, breeze, hicolor; else current.
QString chooseIconTheme(const QString &current, const QStringList &settings,
                        const std::function<bool(const QString &)> &installed);

// Makes Qt's icon theme the one chooseIconTheme picks from the user's
// setting files and the installed themes (under Qt's theme search paths).
void useInstalledIconTheme();

} // namespace quorv
