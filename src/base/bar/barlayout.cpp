// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/barlayout.h"

#include "base/core/fieldlimits.h"
#include "base/core/text.h"

#include <algorithm>

namespace quorv {

namespace bar {

int lastSlotFor(int screenHeight)
{
    // div truncates toward zero, as C++ division does.
    return std::min((screenHeight - 150) / SlotPitch, 29);
}

Layout layoutBelow(int lastSlot)
{
    const int top = SlotPitch * lastSlot; // top of the last slot's panel
    const int scrollTop = top + 43;
    const int controlTop = scrollTop + 23;
    const int timeTop = controlTop + 23;
    return { scrollTop, controlTop, timeTop, timeTop + 60 };
}

int widthForFrame(int frameWidth)
{
    return Width + std::max(0, frameWidth - BorderAllowance);
}

QRect placement(bool onLeft, const QRect &available, int width, int height)
{
    const int left
        = onLeft ? available.left() + 1 : available.left() + available.width() - 1 - width;
    return QRect(left, available.top() + 1, width, height);
}

int heightForFrame(int layoutHeight, int frameHeight, const QRect &available)
{
    const int grown = layoutHeight + std::max(0, frameHeight - CaptionAllowance);
    return std::max(layoutHeight, std::min(grown, available.height() - 1));
}

int lastSlotForFrame(int lastSlot, int frameHeight, const QRect &available)
{
    const int growth = std::max(0, frameHeight - CaptionAllowance);
    // The bar stands at top 1 of the available area.
    const int room = available.height() - 1;
    int fitted = lastSlot;
    while (fitted > 0 && layoutBelow(fitted).height + growth > room)
        --fitted;
    return fitted;
}

} // namespace bar

CompletedIconDir completeIconDir(const QString &stored, const QString &settingsDirectory)
{
    CompletedIconDir result { cutText(stored, IconDirMax), false };
    if (result.dir.isEmpty()) {
        // Whole, however long: its first 80 characters would name another directory.
        result.dir = settingsDirectory;
        result.changed = true;
    }
    if (!result.dir.endsWith(QLatin1Char('/'))) {
        result.dir = cutText(result.dir + QLatin1Char('/'), IconDirMax);
        result.changed = true;
    }
    return result;
}

} // namespace quorv
