// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/xdg/desktopentry.h"

#include <cstddef>
#include <cstdint>

// Desktop entry bytes: parse, then expand Exec with and without files.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto entry = quorv::parseDesktopEntry(bytes, QStringLiteral("/f.desktop"))) {
        entry->commandLine();
        entry->commandLine({ QStringLiteral("/a b"), QStringLiteral("%f") });
        entry->program();
    }
    return 0;
}
