// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/fieldlimits.h"
#include "base/core/result.h"

#include <QString>

namespace quorv {

// One launch item: what a slot of the bar shows and starts.
struct LaunchItem
{
    QString Command;
    QString IconFile;
    QString WorkDir;
    qint16 IconIndex = 0;
    QString Name;
    bool AskParams = false;
    // Run-time press state of the slot; never stored.
    bool Pressed = false;
    bool PointerInside = false;

    friend bool operator==(const LaunchItem &, const LaunchItem &) = default;
};

// The value that stands for a missing ProgClick key.
inline QString emptyLaunchItemValue()
{
    return QStringLiteral(",,0,,");
}

// Decodes a settings value: the item, or a ConvertError when the icon-index
// field is no integer and a RangeError when it lies outside the 16-bit signed
// range.
Result<LaunchItem> ParseLaunchItem(const QString &value);

// Encodes an item as Command,IconFile,IconIndex,WorkDir,Name,flag. Never fails.
QString FormatLaunchItem(const LaunchItem &item);

} // namespace quorv
