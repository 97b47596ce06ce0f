// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/profile/launchitem.h"

#include <optional>

namespace quorv {

// A slot's press state machine over the Pressed and PointerInside flags of its
// item: idle, held inside (pressed look) and held outside (released look).
enum class SlotLook { Released, Pressed };

// A button went down on the slot: held inside.
SlotLook slotPressDown(LaunchItem &item);

// The pointer moved to (x, y) relative to the sender; the slot is width by
// height. Returns the new look when it changes. A position on the border
// changes nothing.
std::optional<SlotLook> slotPressMove(LaunchItem &item, int x, int y, int width, int height);

// The button came up. Returns true when the slot acts (it was held inside);
// look then tells that the released look must be shown.
bool slotPressUp(LaunchItem &item);

} // namespace quorv
