// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/launch/shellexecute.h"
#include "base/xdg/desktopentry.h"
#include "base/xdg/runcompletions.h"

#include <benchmark/benchmark.h>

// One detached start of a program that exits at once: the middle process, the
// spawn and the exec, as a click on a slot pays for them.
static void BM_ShellExecuteTrue(benchmark::State &state)
{
    const QString program = quorv::findExecutableOnPath(QStringLiteral("true"));
    if (program.isEmpty()) {
        state.SkipWithError("no true on PATH");
        return;
    }
    for (auto _ : state) {
        const quint32 code
            = quorv::shellExecuteWith(program, QStringLiteral("a 'b c'"), QString(), {});
        if (code != quorv::ShellCode::Started) {
            state.SkipWithError("launch failed");
            break;
        }
    }
}
BENCHMARK(BM_ShellExecuteTrue)->Unit(benchmark::kMicrosecond);

// Gathering the Run box's completions from this machine's PATH and installed
// applications, as the first key of each opening of the Control panel pays.
static void BM_RunCompletions(benchmark::State &state)
{
    quorv::RunCompletionSources sources;
    sources.pathDirs = quorv::pathDirectories(qEnvironmentVariable("PATH"));
    sources.dataDirs = quorv::xdgDataDirs();
    sources.locale = quorv::messagesLocale();
    sources.maxLength = 80;
    std::size_t count = 0;
    for (auto _ : state)
        count = quorv::runCompletions(sources).size();
    state.counters["candidates"] = double(count);
}
BENCHMARK(BM_RunCompletions)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
