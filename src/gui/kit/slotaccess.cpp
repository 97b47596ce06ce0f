// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/slotaccess.h"

#include "base/bar/slotdescription.h"

#include <QWidget>

namespace quorv {

void setSlotTexts(QWidget *slot, const LaunchItem &item, qint32 itemNumber)
{
    slot->setToolTip(item.Name);
    const SlotDescription text = describeSlot(item, itemNumber);
    slot->setAccessibleName(text.name);
    slot->setAccessibleDescription(text.description);
}

} // namespace quorv
