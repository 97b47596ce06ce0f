// SPDX-License-Identifier: GPL-3.0-or-later
// Icon::fromIcoData on arbitrary bytes: an icon or InvalidIconError.
#include "base/core/errors.h"
#include "base/icons/icon.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        (void)quorv::Icon::fromIcoData(bytes);
    } catch (const quorv::InvalidIconError &) {
    }
    return 0;
}
