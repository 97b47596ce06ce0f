#pragma once

#include <QByteArray>

class QWidget;

namespace quorv {

// Gives a shown top-level window a truly empty caption on X11. Qt names a
// window without title after the application; the bar's caption is empty.
// Does nothing on other platforms.
void clearWindowCaption(QWidget *window);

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

} // namespace quorv
