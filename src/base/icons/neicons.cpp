// SPDX-License-Identifier: GPL-3.0-or-later
// Our own: Debian ships no library for these resource tables (icoutils has only tools).
// The resource table of 16-bit NE executables and libraries (.exe, .dll,
// .icl): an alignment shift, then for each resource type a record with its
// count and the location of each resource in alignment units.
#include "base/icons/winicons.h"

namespace quorv::winres {

namespace {

constexpr quint16 RtIcon = 0x8003;
constexpr quint16 RtGroupIcon = 0x800e;
constexpr quint16 IntegerIdFlag = 0x8000;
// Real files use 4 to 9; more only overflows offsets.
constexpr quint16 MaxAlignShift = 16;

} // namespace

std::optional<IconResources> readNeIconResources(const ByteSource &source)
{
    if (exeFormat(source) != ExeFormat::NE)
        return std::nullopt;
    const qint64 header = *source.u32(0x3c);
    const auto tableOffset = source.u16(header + 0x24);
    const auto namesOffset = source.u16(header + 0x26);
    IconResources result;
    if (!tableOffset || !namesOffset || *tableOffset == *namesOffset)
        return result;
    const qint64 table = header + *tableOffset;
    // The resident-name table follows the resource table and bounds it.
    const qint64 end = *namesOffset > *tableOffset ? header + *namesOffset : source.size();
    const auto shift = source.u16(table);
    if (!shift || *shift > MaxAlignShift)
        return result;

    qint64 at = table + 2;
    while (at + 8 <= end) {
        const auto type = source.u16(at);
        const auto count = source.u16(at + 2);
        if (!type || *type == 0 || !count)
            break;
        at += 8;
        const qint64 length = qint64(*count) * 12;
        if (at + length > end)
            break;
        const auto records = source.read(at, length);
        if (!records)
            break;
        at += length;
        if (*type != RtIcon && *type != RtGroupIcon)
            continue;
        const BufferSource r(*records);
        for (qint64 i = 0; i < *count; ++i) {
            const qint64 offset = qint64(*r.u16(i * 12)) << *shift;
            qint64 size = qint64(*r.u16(i * 12 + 2)) << *shift;
            const quint16 id = *r.u16(i * 12 + 6);
            // Lengths are rounded up to the alignment; the last resource may
            // end before its last unit.
            if (offset >= source.size() || size == 0)
                continue;
            size = std::min(size, source.size() - offset);
            if (*type == RtGroupIcon) {
                result.groups << Range { offset, size };
            } else if (id & IntegerIdFlag) {
                const quint16 number = id & ~IntegerIdFlag;
                if (!result.icons.contains(number))
                    result.icons.insert(number, Range { offset, size });
            }
        }
    }
    return result;
}

} // namespace quorv::winres
