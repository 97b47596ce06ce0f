#include "base/xdg/desktopentry.h"
#include "base/launch/shellexecute.h"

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
        const quint32 code = quorv::shellExecute(program, QStringLiteral("a 'b c'"), QString());
        if (code != quorv::ShellCode::Started) {
            state.SkipWithError("launch failed");
            break;
        }
    }
}
BENCHMARK(BM_ShellExecuteTrue)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
