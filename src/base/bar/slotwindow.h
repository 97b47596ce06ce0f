// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
    // The item that comes into view with one click (Up: at the last slot).
    qint32 itemEnteringUp() const;
    qint32 itemEnteringDown() const { return first - 1; }
    // Raise RangeError where the ItemNumber would leave the 32-bit range.
    void up();
    void down();
};

} // namespace quorv

#include <QString>

namespace quorv {

// The SlotIndex in a slot component's name: the digits after the seven-letter
// prefix "pnlIcon" or "imgIcon", at most two of them. Raises ConvertError when
// they are no number.
int slotIndexOf(const QString &componentName);

} // namespace quorv
