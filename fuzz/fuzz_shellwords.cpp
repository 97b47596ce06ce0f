// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/text.h"
#include "base/launch/shellexecute.h"

#include <cstddef>
#include <cstdint>

// Parameters as typed: split into words; every word is a piece of the text.
// A command line split into its program and the rest: neither is longer than
// the text, and a quoted program reads back from quotedProgram.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto words = quorv::splitShellWords(text)) {
        qsizetype total = 0;
        for (const QString &word : *words)
            total += word.size();
        if (total > text.size())
            __builtin_trap();
    }
    const quorv::ProgramText program = quorv::splitProgramText(text);
    if (program.program.size() + program.rest.size() > text.size())
        __builtin_trap();
    if (quorv::programPart(quorv::quotedProgram(program.program)) != program.program)
        __builtin_trap();
    return 0;
}
