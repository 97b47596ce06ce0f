// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/xdg/mimeapps.h"

#include <cstddef>
#include <cstdint>

// Copies the input and parses it; the result is dropped, so only crashes show.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    quorv::parseMimeAppsList(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
