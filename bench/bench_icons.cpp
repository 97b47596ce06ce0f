// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the icons of a full bar (30 slot icons) and extracting an icon from
// a Windows library.
#include "base/icons/extracticon.h"
#include "base/icons/iconstore.h"
#include "support/iconfixtures.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorv;
using namespace quorv::test;

namespace {

// Times two icon paths against files made in temporary directories before the timed loops, so only
// the loading or extracting is measured. One benchmark has readSlotIcon go through thirty Slot
// objects, which hold the number and picture that SlotPicture asks for; the other calls
// extractIcon on a library built in memory and written to disk.
class Slot : public SlotPicture
{
public:
    explicit Slot(qint32 number)
        : m_number(number)
    {
    }
    qint32 itemNumber() const override { return m_number; }
    Icon picture() const override { return m_picture; }
    void setPicture(const Icon &icon) override { m_picture = icon; }

private:
    qint32 m_number;
    Icon m_picture;
};

void BM_LoadThirtySlotIcons(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString iconDir = dir.path() + QLatin1Char('/');
    // Hue steps of 12 keep the thirty icons distinct and within range: the last is 29 * 12 = 348,
    // below 360.
    for (int n = 0; n < 30; ++n)
        (void)Icon(markedImage(32, QColor::fromHsv(n * 12, 200, 200)))
            .save(IconFilePath(iconDir, n));
    LaunchItem item;
    item.IconFile = u"x.ico"_qs;
    std::vector<Slot> slots;
    for (int n = 0; n < 30; ++n)
        slots.emplace_back(n);
    // Slots and files are reused, so from the second pass on each slot already holds a picture.
    for (auto _ : state) {
        for (Slot &slot : slots)
            (void)readSlotIcon(slot, item, iconDir);
        benchmark::DoNotOptimize(slots.back().picture().isEmpty());
    }
    // Counts icons, not passes: 100 iterations report 3000 items.
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_LoadThirtySlotIcons)->Unit(benchmark::kMicrosecond);

void BM_ExtractIconFromPe(benchmark::State &state)
{
    QTemporaryDir dir;
    // Forty groups of three sizes each, the wanted one in the middle.
    QList<IconGroup> groups;
    for (quint16 g = 1; g <= 40; ++g) {
        const QColor c = QColor::fromHsv(g * 8, 200, 200);
        groups << IconGroup { {},
                              g,
                              { dibImage(markedImage(16, c), 8), dibImage(markedImage(32, c), 32),
                                dibImage(markedImage(48, c), 32) } };
    }
    const QString path = dir.filePath(u"lib.dll"_qs);
    writeBytes(path, peFile(groups));
    // The arguments 0 and 39 are the two ends of the forty groups, whose ids run from 1 to 40.
    const auto index = quint16(state.range(0));
    for (auto _ : state) {
        const Result<ExtractedIcon> icon = extractIcon(path, index);
        benchmark::DoNotOptimize(icon && icon->icon.isEmpty());
    }
}
BENCHMARK(BM_ExtractIconFromPe)->Arg(0)->Arg(39)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
