// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"
#include "base/icons/bytesource.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <optional>

namespace quorv::winres {

// A range of bytes in an executable file.
struct Range
{
    qint64 offset = 0;
    qint64 size = 0;
};

// The icon resources of a Windows executable or library: its RT_GROUP_ICON
// groups in resource-table order and its RT_ICON images by number.
struct IconResources
{
    QList<Range> groups;
    QHash<quint16, Range> icons;
};

enum class ExeFormat { None, PE, NE };

// The kind of the new-style header that an "MZ" file points to.
ExeFormat exeFormat(const ByteSource &source);

// nullopt when source is no PE or NE file; damaged resource entries are left out.
std::optional<IconResources> readPeIconResources(const ByteSource &source);
std::optional<IconResources> readNeIconResources(const ByteSource &source);
std::optional<IconResources> readIconResources(const ByteSource &source);

// The image of group number index that suits a square of wanted pixels best.
// nullopt when there is no such group; a group whose images are all missing
// or damaged is an InvalidIconError.
Result<std::optional<QImage>> groupIcon(const ByteSource &source, const IconResources &resources,
                                        qsizetype index, int wanted);

} // namespace quorv::winres
