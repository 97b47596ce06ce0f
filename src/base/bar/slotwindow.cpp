// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/slotwindow.h"

#include "base/core/checked.h"

namespace quorv {

qint32 SlotWindow::itemEnteringUp() const
{
    return checkedAdd<qint32>(first, count);
}

void SlotWindow::up()
{
    (void)itemEnteringUp(); // the last slot's tag must stay in range
    first = checkedAdd<qint32>(first, 1);
}

void SlotWindow::down()
{
    if (first <= 0)
        throw RangeError();
    first -= 1;
}

} // namespace quorv

#include "base/core/intconv.h"

namespace quorv {

int slotIndexOf(const QString &componentName)
{
    return strToInt(componentName.mid(7, 2)).orThrow();
}

} // namespace quorv
