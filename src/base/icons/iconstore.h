// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"
#include "base/icons/icon.h"
#include "base/profile/launchitem.h"

#include <QString>

namespace quorv {

// A slot image as the icon store sees it: the ItemNumber it shows and its
// picture.
class SlotPicture
{
public:
    virtual ~SlotPicture() = default;
    virtual qint32 itemNumber() const = 0;
    virtual Icon picture() const = 0;
    virtual void setPicture(const Icon &icon) = 0;
};

// IconDirectory followed by "qicon<n>.ico"; no separator is inserted.
QString IconFilePath(const QString &iconDir, qint32 itemNumber);

// Fills the slot's picture from the item's icon file, or empties it when the
// item has no icon. A file that cannot be opened, or that is no valid icon,
// empties the picture and answers an error whose message is the missing-icon
// warning (the bar shows it in a warning box).
Status readSlotIcon(SlotPicture &image, const LaunchItem &item, const QString &iconDir);

// Puts the dialog's icon into the slot and writes it to the slot's icon file;
// an empty icon only empties the picture. FileCreateError when the file
// cannot be written; the slot shows the new icon all the same.
Status StoreSlotIcon(SlotPicture &image, const Icon &dialogIcon, const QString &iconDir);

} // namespace quorv
