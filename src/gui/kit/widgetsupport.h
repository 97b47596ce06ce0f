// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

#include <initializer_list>

class QColor;
class QPushButton;
class QWidget;

namespace quorv {

// Gives the roles of widget's palette colour where the widget is enabled (the
// active and inactive colour groups); disabled controls keep the style's
// disabled look.
void setEnabledColour(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles,
                      const QColor &colour);

// Tells the window of parent, when it listens (MessageBoxReturnListener), that
// one of its message boxes has just closed.
void notifyReturnedFromMessageBox(QWidget *parent);

// The window a box without an explicit parent belongs to: the active modal
// dialog, else the active window.
QWidget *defaultBoxParent();

// Makes button its dialog's default button (Enter) again. A click leaves the
// focus on the clicked button, and the dialog's next showing makes that one
// the default without ever taking it back when the focus moves on.
void restoreDefaultButton(QPushButton *button);

// Captures the mouse to widget where the platform can (an X server can, Qt's
// offscreen platform cannot: there the press's implicit grab serves).
void captureMouse(QWidget *widget);
void releaseMouseCapture();

// Ends the program's windows for a termination (a signal, the session's end):
// closes the open modal windows from the topmost down, then mainWindow, as the
// user would one by one; false, with the rest left open, when one refuses (an
// editor whose user keeps unsaved text). A window closed this way is closed
// unanswered (windowDismissed), and once mainWindow has closed the program is
// ending (programEnding).
bool closeWindowsFromTop(QWidget *mainWindow);

// Whether a termination closed window unanswered since the last call, or the
// program is ending; clears the window's mark.
bool windowDismissed(QWidget *window);
bool programEnding();
// For the code that showed window modally: throws Dismissed when it was
// closed unanswered, so that the handler waiting on it goes no further.
void throwIfDismissed(QWidget *window);

} // namespace quorv
