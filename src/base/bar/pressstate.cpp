// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/pressstate.h"

namespace quorv {

// Tracks a held button through two flags kept in the item, so a press acts only if it is released
// with the pointer last known inside.
SlotLook slotPressDown(LaunchItem &item)
{
    item.Pressed = true;
    item.PointerInside = true;
    return SlotLook::Pressed;
}

std::optional<SlotLook> slotPressMove(LaunchItem &item, int x, int y, int width, int height)
{
    if (!item.Pressed)
        return std::nullopt;
    // Both tests are strict: at width 32, x 33 is outside and 31 inside, while 32 keeps the
    // current look.
    const bool outside = y > height || y < 0 || x > width || x < 0;
    if (item.PointerInside && outside) {
        item.PointerInside = false;
        return SlotLook::Released;
    }
    const bool inside = y > 0 && y < height && x > 0 && x < width;
    if (!item.PointerInside && inside) {
        item.PointerInside = true;
        return SlotLook::Pressed;
    }
    return std::nullopt;
}

bool slotPressUp(LaunchItem &item)
{
    item.Pressed = false;
    if (!item.PointerInside)
        return false;
    item.PointerInside = false;
    return true;
}

} // namespace quorv
