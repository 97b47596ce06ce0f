// SPDX-License-Identifier: GPL-3.0-or-later
// ParseLaunchItem on arbitrary UTF-8: it answers an item or one of the
// program's errors, and every item it gives survives its own encoding.
#include "base/profile/launchitem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const quorv::Result<quorv::LaunchItem> item = quorv::ParseLaunchItem(value);
    if (!item)
        return 0;
    // Parsed text fields hold no comma, so the encoding reads back as the same item.
    const QString encoded = quorv::FormatLaunchItem(*item);
    const quorv::Result<quorv::LaunchItem> back = quorv::ParseLaunchItem(encoded);
    if (encoded.size() > 2 * 235 || !back || *back != *item)
        std::abort();
    return 0;
}
