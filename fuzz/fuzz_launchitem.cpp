// SPDX-License-Identifier: GPL-3.0-or-later
// ParseLaunchItem on arbitrary UTF-8: it either gives an item or raises one of
// the program's errors, and every item it gives survives its own encoding.
#include "base/core/errors.h"
#include "base/profile/launchitem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    quorv::LaunchItem item;
    try {
        item = quorv::ParseLaunchItem(value);
    } catch (const quorv::Error &) {
        return 0;
    }
    // Parsed text fields hold no comma, so the encoding reads back as the same item.
    const QString encoded = quorv::FormatLaunchItem(item);
    if (encoded.size() > 2 * 235 || quorv::ParseLaunchItem(encoded) != item)
        std::abort();
    return 0;
}
