// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/errors.h"
#include "base/icons/winicons.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Reads the icon resources of data as the given format and decodes the first
// groups and the one past them.
inline void fuzzExecutable(const uint8_t *data, size_t size, quorv::winres::ExeFormat format)
{
    using namespace quorv::winres;
    const quorv::BufferSource source(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const auto resources
        = format == ExeFormat::PE ? readPeIconResources(source) : readNeIconResources(source);
    if (!resources)
        return;
    const qsizetype count = std::min<qsizetype>(resources->groups.size(), 8);
    for (qsizetype i = 0; i <= count; ++i) {
        try {
            (void)groupIcon(source, *resources, i == count ? resources->groups.size() : i, 32);
        } catch (const quorv::InvalidIconError &) {
        }
    }
}
