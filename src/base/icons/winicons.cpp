// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/winicons.h"

#include "base/core/errors.h"
#include "base/icons/icoformat.h"

#include <QSet>

namespace quorv::winres {

namespace {

// A group's images together; icons are small, so this bounds only damage.
constexpr qint64 MaxGroupBytes = 32 << 20;

} // namespace

ExeFormat exeFormat(const ByteSource &source)
{
    const auto mz = source.u16(0);
    if (!mz || *mz != 0x5a4d) // "MZ"
        return ExeFormat::None;
    const auto header = source.u32(0x3c);
    if (!header)
        return ExeFormat::None;
    const auto signature = source.u32(*header);
    if (signature && *signature == 0x00004550) // "PE\0\0"
        return ExeFormat::PE;
    const auto ne = source.u16(*header);
    if (ne && *ne == 0x454e) // "NE"
        return ExeFormat::NE;
    return ExeFormat::None;
}

std::optional<IconResources> readIconResources(const ByteSource &source)
{
    switch (exeFormat(source)) {
    case ExeFormat::PE:
        return readPeIconResources(source);
    case ExeFormat::NE:
        return readNeIconResources(source);
    case ExeFormat::None:
        break;
    }
    return std::nullopt;
}

Result<std::optional<QImage>> groupIcon(const ByteSource &source, const IconResources &resources,
                                        qsizetype index, int wanted)
{
    if (index < 0 || index >= resources.groups.size())
        return std::nullopt;
    const Range group = resources.groups.at(index);
    // GRPICONDIR: reserved, type 1, count, then 14-byte entries whose last
    // field is the number of the RT_ICON resource.
    const auto type = source.u16(group.offset + 2);
    const auto count = source.u16(group.offset + 4);
    if (!type || *type != 1 || !count || 6 + qint64(*count) * 14 > group.size)
        return InvalidIconError();
    const auto entries = source.read(group.offset + 6, qint64(*count) * 14);
    if (!entries)
        return InvalidIconError();
    QList<QByteArray> payloads;
    QSet<quint16> seen;
    // The images of a group are stored apart, so together they never exceed the file.
    const qint64 budget = std::min(MaxGroupBytes, source.size());
    qint64 total = 0;
    for (qsizetype i = 0; i < *count; ++i) {
        const auto at = entries->constData() + i * 14;
        const quint16 id = quint8(at[12]) | quint16(quint8(at[13]) << 8);
        if (seen.contains(id))
            continue; // an image named twice is read once
        seen.insert(id);
        const auto it = resources.icons.constFind(id);
        if (it == resources.icons.cend() || it->size > ico::MaxImageBytes
            || total + it->size > budget)
            continue;
        if (auto bytes = source.read(it->offset, it->size)) {
            total += it->size;
            payloads << std::move(*bytes);
        }
    }
    QList<QByteArrayView> views(payloads.cbegin(), payloads.cend());
    QImage image = ico::decodeBest(views, wanted);
    if (image.isNull())
        return InvalidIconError();
    return image;
}

} // namespace quorv::winres
