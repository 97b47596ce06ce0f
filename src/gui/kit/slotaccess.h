// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/profile/launchitem.h"

class QWidget;

namespace quorv {

// Shows item itemNumber's texts on a slot: its hint (the tool tip, the item's
// Name) and the accessible name and description that screen readers read.
void setSlotTexts(QWidget *slot, const LaunchItem &item, qint32 itemNumber);

// Makes slot (the panel) a button for the keyboard and for assistive tools:
// a tab stop, read with the texts of its image, whose accessible actions
// Press and ShowMenu are the keys Enter and Menu, which the slot's owner
// handles as a left and a right click.
void makeSlotAccessible(QWidget *slot);

} // namespace quorv
