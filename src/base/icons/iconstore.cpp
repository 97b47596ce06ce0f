// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/iconstore.h"

#include "base/core/errors.h"

namespace quorv {

namespace {

// Moves a slot's picture between the slot and its icon file, whose name is built from the slot's
// item number. Reading replaces the picture before it reports an error, so a failed read leaves
// the slot empty and not with its old picture. Storing sets the picture first and then saves it.
QString missingIconText(const QString &name)
{
    return u"Quorvell could not find the icon file for "_qs + name
        + u". Check that your Quorvell icons (qicon*.ico) are located "
          u"in the directory pointed to by the IconDir reference in the "
          u"Control Dialog. Use the Properties Dialog to recreate a "
          u"missing icon."_qs;
}

} // namespace

QString IconFilePath(const QString &iconDir, qint32 itemNumber)
{
    return iconDir + u"qicon"_qs + QString::number(itemNumber) + u".ico"_qs;
}

Status readSlotIcon(SlotPicture &image, const LaunchItem &item, const QString &iconDir)
{
    // IconFile only tells whether the item has an icon; the path read comes from the slot's item
    // number.
    if (item.IconFile.isEmpty()) {
        image.setPicture(Icon());
        return {};
    }
    const Result<Icon> icon = Icon::load(IconFilePath(iconDir, image.itemNumber()));
    // A file that is missing, unreadable or damaged: the user recreates it the
    // same way in each case.
    image.setPicture(icon.valueOr(Icon()));
    if (!icon)
        return Error(missingIconText(item.Name));
    return {};
}

Status StoreSlotIcon(SlotPicture &image, const Icon &dialogIcon, const QString &iconDir)
{
    // Returns before any file access, so an icon file already on disk stays there.
    if (dialogIcon.isEmpty()) {
        image.setPicture(Icon());
        return {};
    }
    image.setPicture(dialogIcon);
    // Saves what the slot hands back from picture(), not dialogIcon itself.
    return image.picture().save(IconFilePath(iconDir, image.itemNumber()));
}

} // namespace quorv
