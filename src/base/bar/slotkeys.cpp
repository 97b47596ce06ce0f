// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/slotkeys.h"

namespace quorv {

// Maps a key and its modifiers to a slot action, ignoring the keypad modifier; it keeps no state.
SlotKeyAction slotKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's Enter carries the keypad modifier.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    // Must come before the modifier check below, which would turn Shift+F10 into None.
    if (held == Qt::ShiftModifier && key == Qt::Key_F10)
        return SlotKeyAction::Properties;
    if (held != Qt::NoModifier)
        return SlotKeyAction::None;
    switch (key) {
    // Return is the main Enter key, Key_Enter the keypad's.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return SlotKeyAction::Launch;
    case Qt::Key_Menu:
        return SlotKeyAction::Properties;
    case Qt::Key_Up:
        return SlotKeyAction::Previous;
    case Qt::Key_Down:
        return SlotKeyAction::Next;
    default:
        return SlotKeyAction::None;
    }
}

} // namespace quorv
