// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/profile/launchitem.h"

class QWidget;

namespace quorv {

// Shows item itemNumber's texts on a slot: its hint (the tool tip, the item's
// Name) and the accessible name and description that screen readers read.
void setSlotTexts(QWidget *slot, const LaunchItem &item, qint32 itemNumber);

} // namespace quorv
