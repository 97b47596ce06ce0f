// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/icons/iconstore.h"

#include <QString>

// The base layer's answers shown as the boxes the user sees.
namespace quorv {

class StartupFeedback;

// Starts the program, its start told through feedback; a refusal shows one
// error box naming displayName. sourceEntry: the desktop entry the item was
// made from (LaunchOptions).
void LaunchProgram(StartupFeedback &feedback, const QString &program, const QString &parameters,
                   const QString &directory, const QString &displayName,
                   const QString &sourceEntry = {});

// Loads the slot's icon; a missing or damaged icon file shows the missing-icon
// warning.
void LoadSlotIcon(SlotPicture &image, const LaunchItem &item, const QString &iconDir);

} // namespace quorv
