#pragma once

class QWidget;

namespace quorv {

// Tells the window of parent, when it listens (MessageBoxReturnListener), that
// one of its message boxes has just closed.
void notifyReturnedFromMessageBox(QWidget *parent);

// The window a box without an explicit parent belongs to: the active modal
// dialog, else the active window.
QWidget *defaultBoxParent();

// Captures the mouse to widget where the platform can (an X server can, Qt's
// offscreen platform cannot: there the press's implicit grab serves).
void captureMouse(QWidget *widget);
void releaseMouseCapture();

// Closes the open modal windows from the topmost down, then mainWindow, as the
// user would one by one; false, with the rest left open, when one refuses (an
// editor whose user keeps unsaved text).
bool closeWindowsFromTop(QWidget *mainWindow);

} // namespace quorv
