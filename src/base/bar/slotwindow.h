// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"

#include <QtGlobal>

namespace quorv {

// The window of consecutive items that the slots show: slot k shows item
// first + k. Up moves it towards higher ItemNumbers, Down towards lower ones.
struct SlotWindow
{
    qint32 first = 0;
    int count = 0;

    qint32 itemOf(int slot) const { return first + slot; }
    bool downEnabled() const { return first > 0; }
    // The item that comes into view at the last slot with one click Up; a
    // RangeError where it would leave the 32-bit range.
    Result<qint32> itemEnteringUp() const;
    // One click: a RangeError where an ItemNumber would leave the 32-bit
    // range (Down at item 0), and the window stays where it was.
    Status up();
    Status down();
};

} // namespace quorv

#include <QString>

namespace quorv {

// The SlotIndex in a slot component's name: the digits after the seven-letter
// prefix "pnlIcon" or "imgIcon", at most two of them; a ConvertError when
// they are no number.
Result<int> slotIndexOf(const QString &componentName);

} // namespace quorv
