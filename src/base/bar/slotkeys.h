// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

namespace quorv {

// What a key pressed on a focused slot does: Enter or Space starts its
// program as a left click does, the menu key or Shift+F10 opens its
// Properties as a right click does, Up and Down move to the slot above or
// below.
enum class SlotKeyAction { None, Launch, Properties, Previous, Next };

SlotKeyAction slotKeyAction(int key, Qt::KeyboardModifiers modifiers);

} // namespace quorv
