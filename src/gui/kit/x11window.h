// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bar/edgereservation.h"

#include <QByteArray>
#include <QRect>

#include <optional>

class QWidget;

namespace quorv {

// Gives a shown top-level window a truly empty caption on X11. Qt names a
// window without title after the application; the bar's caption is empty.
// listName becomes the window's icon name, the name that window lists which
// show the window read. Does nothing on other platforms.
void clearWindowCaption(QWidget *window, const QString &listName = QString());

// Asks the window manager to show a shown top-level window on every desktop
// (workspace) and to leave it out of task lists and pagers, as a panel is.
// Returns false when the platform has no such request.
bool requestPanelWindow(QWidget *window);

// Asks the window manager to keep a shown top-level window above the others,
// or to stop doing so, without making a new native window. Returns false when
// the platform has no such request (the caller then uses Qt's window flag).
bool requestStayOnTop(QWidget *window, bool onTop);

// The X display this program is connected to (empty on other platforms).
QByteArray x11DisplayName();

// Asks the window manager to show a window of this display, maybe another
// program's, and give it the focus, as a pager or task bar does. False when
// the platform has no such request.
bool requestActivation(quint64 windowId);
// Sets a shown top-level window's reservation of the screen edges
// (_NET_WM_STRUT_PARTIAL and _NET_WM_STRUT, in pixels of the X screen), or
// removes it when strut is empty. Returns false when the window has no X11
// window yet or the platform is not X11.
bool setWindowStrut(QWidget *window, const bar::Strut &strut);

// The size of the X screen's root window now (it changes with RandR); nullopt
// when the platform is not X11.
std::optional<QSize> x11RootSize();

// The part of screen (X screen coordinates) that the edge reservations of the
// window manager's other clients leave free, leaving out window's own; nullopt
// when the platform is not X11.
std::optional<QRect> workAreaWithoutOwnStrut(const QWidget *window, const QRect &screen);

} // namespace quorv
