// SPDX-License-Identifier: GPL-3.0-or-later
// Settings file operations on a quorv.ini with N ProgClick keys. A read scans
// the file up to the key it looks for (the whole [Quorvell] section for the
// last item, or for options that follow the items as a close appends them); a
// write loads and parses the whole file. The cost of those must grow linearly
// with N; the bar's start-up read with the options first must not grow.
#include "base/profile/launchitem.h"
#include "base/profile/profilefile.h"
#include "base/profile/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quorv;

namespace {

QByteArray settingsContent(int items, bool optionsLast = false)
{
    const QByteArray options = "BarOnLeft=1\nIconDir=/home/ana/.config/quorvell/\n"
                               "KeepOnTop=0\nShowHints=1\n";
    QByteArray bytes = "[Quorvell]\n";
    if (!optionsLast)
        bytes += options;
    for (int i = 0; i < items; ++i) {
        bytes += "ProgClick" + QByteArray::number(i) + "=/usr/bin/program" + QByteArray::number(i)
            + " --option,/usr/share/icons/program.png,0,/home/ana/,Program " + QByteArray::number(i)
            + ",0\n";
    }
    if (optionsLast)
        bytes += options;
    bytes += "[QuorvHist]\nCommandLine0=ls -l\nCommandLine1=/usr/bin/vi README\n";
    return bytes;
}

// A temporary directory holding a settings file with N items.
struct Fixture
{
    explicit Fixture(int items, bool optionsLast = false)
    {
        path = dir.filePath(QStringLiteral("quorv.ini"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(settingsContent(items, optionsLast));
    }
    QTemporaryDir dir;
    QString path;
};

void BM_ParseDocument(benchmark::State &state)
{
    const QByteArray bytes = settingsContent(int(state.range(0)));
    const QString key = QStringLiteral("ProgClick") + QString::number(state.range(0) - 1);
    for (auto _ : state) {
        const ProfileDocument doc(bytes);
        benchmark::DoNotOptimize(doc.readText(u"Quorvell", key, QString()));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadItemValueLast(benchmark::State &state)
{
    const Fixture fixture(int(state.range(0)));
    const SettingsFile settings(fixture.path);
    const auto last = qint32(state.range(0) - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.readItemValue(last));
    state.SetComplexityN(state.range(0));
}

void BM_WriteItemValueMiddle(benchmark::State &state)
{
    const Fixture fixture(int(state.range(0)));
    SettingsFile settings(fixture.path);
    const auto middle = qint32(state.range(0) / 2);
    LaunchItem item;
    item.Command = QStringLiteral("/usr/bin/gedit notes.txt");
    item.Name = QStringLiteral("Notes");
    bool ask = false;
    for (auto _ : state) {
        item.AskParams = ask = !ask;
        settings.writeItemValue(middle, FormatLaunchItem(item)).orThrow();
    }
    state.SetComplexityN(state.range(0));
}

void BM_ReadBarStartup(benchmark::State &state)
{
    const Fixture fixture(int(state.range(0)));
    SettingsFile settings(fixture.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.readBarStartup(29));
    state.SetComplexityN(state.range(0));
}

void BM_ReadBarStartupOptionsLast(benchmark::State &state)
{
    const Fixture fixture(int(state.range(0)), true);
    SettingsFile settings(fixture.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.readBarStartup(29));
    state.SetComplexityN(state.range(0));
}

void BM_ReadRunHistory(benchmark::State &state)
{
    const Fixture fixture(int(state.range(0)));
    const SettingsFile settings(fixture.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.readRunHistory());
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_ParseDocument)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(BM_ReadItemValueLast)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(BM_WriteItemValueMiddle)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ReadBarStartup)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(BM_ReadBarStartupOptionsLast)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ReadRunHistory)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
