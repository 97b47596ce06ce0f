// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/profile/baroptions.h"
#include "base/profile/launchitem.h"

#include <array>

namespace quorv {

inline constexpr int MaxSlots = 30;

// The bar window's own fields: its options (IconDir: at most 80 characters,
// or the settings directory when that is longer; ends with "/" after
// start-up), then the state of this run.
struct BarState : BarOptions
{
    bool SettingsChanged = false;
    qint16 LastSlot = -1;
    std::array<LaunchItem, MaxSlots> Items {};
};

} // namespace quorv
