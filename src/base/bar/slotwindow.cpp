// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/slotwindow.h"

#include "base/core/checked.h"

namespace quorv {

Result<qint32> SlotWindow::itemEnteringUp() const
{
    return addInRange<qint32>(first, count);
}

Status SlotWindow::up()
{
    // The item the last slot then shows must stay in range.
    if (const Result<qint32> entering = itemEnteringUp(); !entering)
        return entering.error();
    const Result<qint32> moved = addInRange<qint32>(first, 1);
    if (!moved)
        return moved.error();
    first = *moved;
    return {};
}

Status SlotWindow::down()
{
    if (first <= 0)
        return RangeError();
    first -= 1;
    return {};
}

} // namespace quorv

#include "base/core/intconv.h"

namespace quorv {

Result<int> slotIndexOf(const QString &componentName)
{
    return strToInt(componentName.mid(7, 2));
}

} // namespace quorv
