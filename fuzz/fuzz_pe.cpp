// SPDX-License-Identifier: GPL-3.0-or-later
// The PE resource parser on arbitrary bytes.
#include "fuzzexe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzExecutable(data, size, quorv::winres::ExeFormat::PE);
    return 0;
}
