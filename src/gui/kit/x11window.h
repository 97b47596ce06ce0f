// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bar/edgereservation.h"

#include <QByteArray>
#include <QMargins>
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

// Asks the window manager to move a shown top-level window's frame to
// topLeft (device pixels of the X screen) as a pager or task bar would; some
// window managers refuse the window's own request to stand inside a
// reservation. Returns false when the platform has no such request.
bool requestFramePosition(QWidget *window, QPoint topLeft);

// Where the window manager has put a shown top-level window's frame: the
// top-left corner in device pixels of the X screen, by the server and the
// window manager's _NET_FRAME_EXTENTS; nullopt when the platform is not X11.
std::optional<QPoint> x11FramePosition(QWidget *window);

// The window manager's frame around a top-level window as it tells it now
// (_NET_FRAME_EXTENTS, device pixels): none while the window has no frame;
// nullopt when the platform is not X11 or a frame gives no extents.
std::optional<QMargins> x11FrameExtents(QWidget *window);

// Gives a shown top-level window the window type of a dock (a panel that
// stands inside its own reservation), or back that of a normal window. The
// type is changed after mapping, so that the window keeps the frame it was
// given as a normal window. Returns false when the platform is not X11.
bool setDockType(QWidget *window, bool dock);

// The X display this program is connected to (empty on other platforms).
QByteArray x11DisplayName();

// Asks the window manager to show a window of this display, maybe another
// program's, and give it the focus, as a pager or task bar does. False when
// the platform has no such request.
bool requestActivation(quint64 windowId);
// Whether the application runs on an X11 display.
bool onX11();

// Sets a shown top-level window's reservation of the screen edges
// (_NET_WM_STRUT_PARTIAL and _NET_WM_STRUT, in device pixels of the X
// screen); an empty strut is written as zeros, which every window manager
// takes for the end of a reservation. Returns false when the window has no
// X11 window yet or the platform is not X11.
bool setWindowStrut(QWidget *window, const bar::Strut &strut);
// Removes the reservation properties altogether.
bool deleteWindowStrut(QWidget *window);

// The monitors of the X screen in device pixels: RandR's monitors, or the
// Xinerama heads where these are more (a server that joins screens with
// Xinerama may show RandR one large monitor); nullopt when the platform is
// not X11 or neither extension answers.
std::optional<QList<QRect>> x11Monitors();

// The size of the X screen's root window now in device pixels (it changes
// with RandR); nullopt when the platform is not X11.
std::optional<QSize> x11RootSize();

// The part of screen (X screen coordinates, device pixels) that the edge reservations of the
// window manager's other clients leave free, leaving out window's own; nullopt
// when the platform is not X11.
std::optional<QRect> workAreaWithoutOwnStrut(const QWidget *window, const QRect &screen);

} // namespace quorv
