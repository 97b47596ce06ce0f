// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/profile/launchitem.h"

#include <QString>

namespace quorv {

// What assistive technology reads for a slot.
struct SlotDescription
{
    QString name; // the item's Name, else its program's file name, else "Empty slot <n>"
    QString description; // the command line
    friend bool operator==(const SlotDescription &, const SlotDescription &) = default;
};

// The description of the slot that shows item itemNumber; an empty slot is
// numbered from 1 (item 0 is "Empty slot 1"), so the number stays with the
// item while the bar scrolls.
SlotDescription describeSlot(const LaunchItem &item, qint32 itemNumber);

} // namespace quorv
