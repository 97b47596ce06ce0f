// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/profile/launchitem.h"

#include <array>

namespace quorv {

inline constexpr int MaxSlots = 30;

// The bar window's own fields.
struct BarState
{
    bool BarOnLeft = true;
    bool KeepOnTop = false;
    bool ShowHints = true;
    bool SettingsChanged = false;
    // At most 80 characters, or the settings directory when that is longer;
    // ends with "/" after start-up.
    QString IconDir;
    qint16 LastSlot = -1;
    std::array<LaunchItem, MaxSlots> Items {};
};

} // namespace quorv
