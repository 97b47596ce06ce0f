// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconfixtures.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace quorv::test {

namespace {

// The put helpers write at a given offset and first grow the array with zeros if it is too short.
// Fields can thus be written in any order, and skipped ones read as zero.
void put8(QByteArray &b, qsizetype at, quint8 v)
{
    if (b.size() < at + 1)
        b.resize(at + 1, '\0');
    b[at] = char(v);
}

void put16(QByteArray &b, qsizetype at, quint16 v)
{
    if (b.size() < at + 2)
        b.resize(at + 2, '\0');
    qToLittleEndian<quint16>(v, b.data() + at);
}

void put32(QByteArray &b, qsizetype at, quint32 v)
{
    if (b.size() < at + 4)
        b.resize(at + 4, '\0');
    qToLittleEndian<quint32>(v, b.data() + at);
}

// Pads with zeros to the next multiple of unit: 13 bytes with unit 4 become (13 + 3) / 4 * 4 = 16.
// A size that is already a multiple stays.
void align(QByteArray &b, qsizetype unit)
{
    b.resize((b.size() + unit - 1) / unit * unit, '\0');
}

struct ImageHeader
{
    int width = 0;
    int height = 0;
    int bitCount = 0;
};

// Reads size and depth back from the finished image bytes, so the icon lists need no data beside
// them. PNG keeps its size big-endian in the first chunk, and its depth is taken as 32. Anything
// else must begin with a bitmap header as dibImage writes it.
ImageHeader headerOf(const QByteArray &image)
{
    if (image.startsWith("\x89PNG")) {
        return { int(qFromBigEndian<quint32>(image.constData() + 16)),
                 int(qFromBigEndian<quint32>(image.constData() + 20)), 32 };
    }
    // The stored height covers the colour rows and the mask rows, so a 16 pixel icon has 32 here
    // and is halved.
    return { int(qFromLittleEndian<qint32>(image.constData() + 4)),
             int(qFromLittleEndian<qint32>(image.constData() + 8)) / 2,
             int(qFromLittleEndian<quint16>(image.constData() + 14)) };
}

// The 16-byte .ico entry, or the first 12 bytes of the 14-byte group entry.
void putEntry(QByteArray &b, qsizetype at, const QByteArray &image)
{
    const ImageHeader h = headerOf(image);
    // The field is one byte wide, so 256 is written as 0.
    put8(b, at, quint8(h.width >= 256 ? 0 : h.width));
    put8(b, at + 1, quint8(h.height >= 256 ? 0 : h.height));
    // The number of colours: 2 for 1 bit, 16 for 4 bits. From 8 bits on it does not fit in the
    // byte and is 0.
    put8(b, at + 2, h.bitCount < 8 ? quint8(1 << h.bitCount) : 0);
    put8(b, at + 3, 0);
    put16(b, at + 4, 1);
    put16(b, at + 6, quint16(h.bitCount));
    // The field after the size differs between the two formats, a file offset or an icon number,
    // so the caller writes it at offset 12.
    put32(b, at + 8, quint32(image.size()));
}

// Icon numbers run on from firstId, so the images must stand in the order in which the caller
// numbered them. With firstId 3, two images get the numbers 3 and 4, at offsets 18 and 32.
QByteArray groupData(const QList<QByteArray> &images, quint16 firstId)
{
    QByteArray b;
    put16(b, 0, 0);
    put16(b, 2, 1);
    put16(b, 4, quint16(images.size()));
    for (qsizetype i = 0; i < images.size(); ++i) {
        putEntry(b, 6 + i * 14, images[i]);
        put16(b, 6 + i * 14 + 12, quint16(firstId + i));
    }
    return b;
}

QByteArray dosHeader()
{
    QByteArray b(64, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    // Points to the new header, which the PE and the NE builder both place at 0x40, right behind
    // these 64 bytes.
    put32(b, 0x3c, 0x40);
    return b;
}

} // namespace

// The marks in the two top corners, one transparent and one white, show whether a decoder flips
// the image or loses its transparency. A side of at least 2 keeps them apart.
QImage markedImage(int side, QColor color)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(side - 1, 0, qRgb(255, 255, 255));
    return image;
}

// Writes a bitmap as icons hold it: header, palette up to 8 bits, colour rows, then a 1-bit mask.
// The depth must be 1, 4, 8, 24 or 32. A paletteSize of 0 means the full table, and the image must
// not have more colours than the table holds.
QByteArray dibImage(const QImage &source, int bitCount, int paletteSize)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    QList<QRgb> palette;
    if (bitCount <= 8) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Alpha is forced to opaque, so a transparent black pixel and an opaque one share
                // an entry. The lookup further down does the same, or it would not find the
                // colour.
                const QRgb c = image.pixel(x, y) | 0xff000000u;
                if (!palette.contains(c))
                    palette << c;
            }
        }
        palette.resize(paletteSize ? paletteSize : (1 << bitCount), qRgb(0, 0, 0));
    }
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and 151 / 32 * 4 gives 16
    // bytes.
    const qsizetype colorStride = (qsizetype(w) * bitCount + 31) / 32 * 4;
    const qsizetype maskStride = (qsizetype(w) + 31) / 32 * 4;
    QByteArray b;
    put32(b, 0, 40);
    put32(b, 4, quint32(w));
    put32(b, 8, quint32(h * 2));
    put16(b, 12, 1);
    put16(b, 14, quint16(bitCount));
    put32(b, 20, quint32((colorStride + maskStride) * h));
    put32(b, 32, quint32(paletteSize));
    put32(b, 36, 0);
    for (const QRgb c : palette) {
        const qsizetype at = b.size();
        put8(b, at, quint8(qBlue(c)));
        put8(b, at + 1, quint8(qGreen(c)));
        put8(b, at + 2, quint8(qRed(c)));
        put8(b, at + 3, 0);
    }
    // Bitmap rows are stored from the bottom up, and the mask rows below follow the same order.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(colorStride, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const int index = int(palette.indexOf(c | 0xff000000u));
                const int bit = x * bitCount;
                // The leftmost pixel takes the highest bits. With 4 bits, x = 2 starts at bit 8
                // and is shifted by 4, while x = 3 fills the low half of the same byte.
                const int shift = 8 - bitCount - bit % 8;
                row[bit / 8] = char(quint8(row[bit / 8]) | (index << shift));
                break;
            }
            case 24:
                row[x * 3] = char(qBlue(c));
                row[x * 3 + 1] = char(qGreen(c));
                row[x * 3 + 2] = char(qRed(c));
                break;
            case 32:
                row[x * 4] = char(qBlue(c));
                row[x * 4 + 1] = char(qGreen(c));
                row[x * 4 + 2] = char(qRed(c));
                row[x * 4 + 3] = char(qAlpha(c));
                break;
            }
        }
        b += row;
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            // A set mask bit means transparent, which here is any alpha below 128. For x = 10 it
            // is 0x20 in byte 1.
            if (qAlpha(image.pixel(x, y)) < 128)
                row[x / 8] = char(quint8(row[x / 8]) | (0x80 >> (x % 8)));
        }
        b += row;
    }
    return b;
}

// The bytes go into an icon unchanged; headerOf knows them by the PNG signature.
QByteArray pngImage(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray icoFile(const QList<QByteArray> &images)
{
    QByteArray b;
    put16(b, 0, 0);
    put16(b, 2, 1);
    put16(b, 4, quint16(images.size()));
    // The image data starts behind the whole table: at 6 + 2 * 16 = 38 for two images, the second
    // following at 38 plus the size of the first.
    qsizetype offset = 6 + images.size() * 16;
    for (qsizetype i = 0; i < images.size(); ++i) {
        putEntry(b, 6 + i * 16, images[i]);
        put32(b, 6 + i * 16 + 12, quint32(offset));
        offset += images[i].size();
    }
    for (const QByteArray &image : images)
        b += image;
    return b;
}

// A PE image around one resource section r, placed at SectionRva in the
// file at SectionAt.
static QByteArray peContainer(QByteArray r, bool pe32Plus)
{
    // Both constants must agree with those in peFile, which builds addresses and file offsets from
    // them before the section is wrapped.
    constexpr quint32 SectionRva = 0x1000;
    constexpr qsizetype SectionAt = 0x200;
    QByteArray f = dosHeader();
    const qsizetype pe = 0x40;
    put32(f, pe, 0x00004550);
    const qsizetype coff = pe + 4;
    // Both sizes include 16 data directories of 8 bytes: 112 + 128 = 240 and 96 + 128 = 224.
    const quint16 optionalSize = pe32Plus ? 240 : 224;
    put16(f, coff, pe32Plus ? 0x8664 : 0x14c);
    put16(f, coff + 2, 1);
    put16(f, coff + 16, optionalSize);
    put16(f, coff + 18, 0x2102);
    const qsizetype opt = coff + 20;
    put16(f, opt, pe32Plus ? 0x20b : 0x10b);
    const qsizetype dirs = opt + (pe32Plus ? 112 : 96);
    put32(f, opt + 32, 0x1000); // section alignment
    put32(f, opt + 36, 0x200); // file alignment
    put32(f, opt + 56, SectionRva + quint32((r.size() + 0xfff) & ~0xfff)); // size of image
    put32(f, opt + 60, SectionAt); // size of headers
    put16(f, opt + 68, 2); // subsystem
    put32(f, dirs - 4, 16);
    // Resources are directory number 2, hence 2 * 8 = 16. The size noted here is the one before
    // padding.
    put32(f, dirs + 16, SectionRva);
    put32(f, dirs + 20, quint32(r.size()));
    const qsizetype section = opt + optionalSize;
    f.resize(section + 40, '\0');
    f.replace(section, 6, ".rsrc\0", 6);
    // The section must fill whole units of the file alignment, so it is padded before its sizes go
    // into the section header.
    align(r, 0x200);
    put32(f, section + 8, quint32(r.size()));
    put32(f, section + 12, SectionRva);
    put32(f, section + 16, quint32(r.size()));
    put32(f, section + 20, SectionAt);
    put32(f, section + 36, 0x40000040u);
    // The headers end below 0x200 in both forms, so this only adds zeros up to the place where the
    // section begins.
    f.resize(SectionAt, '\0');
    f += r;
    return f;
}

// Builds a resource tree of type, name and language with offsets from the section start, then
// wraps it in a PE file. An offset plus SectionRva gives the address in a data entry; plus
// SectionAt it gives the file position for layout, which may be null.
QByteArray peFile(const QList<IconGroup> &groups, bool pe32Plus, ExeLayout *layout)
{
    constexpr quint32 SectionRva = 0x1000;
    constexpr qsizetype SectionAt = 0x200;

    // The icons, numbered from 1, and each group's first icon number.
    QList<QByteArray> icons;
    QList<quint16> firstIds;
    for (const IconGroup &g : groups) {
        // Icons are numbered through all groups: if the first group has two images, the second
        // starts at 3.
        firstIds << quint16(icons.size() + 1);
        icons += g.images;
    }
    // Named groups first, as the table keeps them.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (!groups[i].name.isEmpty())
            order << i;
    }
    const qsizetype namedCount = order.size();
    QList<qsizetype> numbered;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups[i].name.isEmpty())
            numbered << i;
    }
    // Numbered entries follow in ascending order, as the format requires.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [&](qsizetype a, qsizetype b) { return groups[a].id < groups[b].id; });
    // order now leads from a table position to an index in groups. Group 7, a named group and
    // group 2, given in this order, yield 1, 2, 0.
    order += numbered;

    // Layout of the section: directories, language directories, data
    // entries, names, data.
    const qsizetype n = icons.size();
    const qsizetype g = groups.size();
    const qsizetype root = 0;
    // Directories take 16 bytes plus 8 per entry. With one icon and one group, iconDir is 32,
    // groupDir 56, langDirs 80, dataEntries 128 and names 160.
    const qsizetype iconDir = root + 16 + 2 * 8;
    const qsizetype groupDir = iconDir + 16 + n * 8;
    const qsizetype langDirs = groupDir + 16 + g * 8;
    const qsizetype dataEntries = langDirs + (n + g) * 24;
    qsizetype names = dataEntries + (n + g) * 16;
    QByteArray r;
    QList<qsizetype> nameAt(g, 0);
    qsizetype at = names;
    for (qsizetype k = 0; k < namedCount; ++k) {
        const QString &name = groups[order[k]].name;
        nameAt[order[k]] = at;
        // A name is its length and then its UTF-16 units, without a terminator.
        put16(r, at, quint16(name.size()));
        for (qsizetype c = 0; c < name.size(); ++c)
            put16(r, at + 2 + c * 2, name.at(c).unicode());
        at += 2 + name.size() * 2;
    }
    // Makes the zeroed room for the directories when no name has done so. It has to come before
    // the data, which is appended at the end of r.
    r.resize(at, '\0');
    align(r, 4);

    // The data, each item 4-aligned; leaves 0..n-1 icons, n.. groups.
    QList<QByteArray> leaves = icons;
    for (qsizetype i = 0; i < g; ++i)
        leaves << groupData(groups[i].images, firstIds[i]);
    QList<qsizetype> dataAt;
    for (const QByteArray &d : leaves) {
        dataAt << r.size();
        r += d;
        align(r, 4);
    }

    const auto directory = [&](qsizetype dirAt, int named, int numbered) {
        put32(r, dirAt, 0);
        put16(r, dirAt + 12, quint16(named));
        put16(r, dirAt + 14, quint16(numbered));
    };
    // The high bit tells the two meanings of each field apart: in the name a string offset instead
    // of a number, in the target a subdirectory instead of a data entry.
    const auto entry = [&](qsizetype entryAt, quint32 name, quint32 target) {
        put32(r, entryAt, name);
        put32(r, entryAt + 4, target);
    };
    directory(root, 0, 2);
    // Type 3 is icons and type 14 icon groups, in ascending order.
    entry(root + 16, 3, 0x80000000u | quint32(iconDir));
    entry(root + 24, 14, 0x80000000u | quint32(groupDir));
    directory(iconDir, 0, int(n));
    directory(groupDir, int(namedCount), int(g - namedCount));
    // leaf counts positions in the tables. For icons this is also the index of the data, but for
    // groups it has to go through order.
    for (qsizetype leaf = 0; leaf < n + g; ++leaf) {
        const qsizetype lang = langDirs + leaf * 24;
        const qsizetype data = dataEntries + leaf * 16;
        if (leaf < n) {
            entry(iconDir + 16 + leaf * 8, quint32(leaf + 1), 0x80000000u | quint32(lang));
        } else {
            const qsizetype slot = leaf - n; // position in the table
            const qsizetype group = order[slot];
            const quint32 name = groups[group].name.isEmpty()
                ? groups[group].id
                : 0x80000000u | quint32(nameAt[group]);
            entry(groupDir + 16 + slot * 8, name, 0x80000000u | quint32(lang));
        }
        directory(lang, 0, 1);
        entry(lang + 16, 0x409, quint32(data));
        // The data lies in the order of groups, not of the table. With three icons and order 1, 2,
        // 0, leaf 3 takes item 3 + 1 = 4.
        const qsizetype item = leaf < n ? leaf : n + order[leaf - n];
        put32(r, data, SectionRva + quint32(dataAt[item]));
        put32(r, data + 4, quint32(leaves[item].size()));
    }

    QByteArray f = peContainer(r, pe32Plus);
    // These are positions in the finished file, with 0 for data that does not exist. The first
    // group is the first in the table, which need not be the first in groups.
    if (layout) {
        layout->rootDirectory = SectionAt + root;
        layout->groupDirectory = SectionAt + groupDir;
        layout->firstGroupData = g ? SectionAt + dataAt[n + order[0]] : 0;
        layout->firstIconData = n ? SectionAt + dataAt[0] : 0;
        layout->firstDataEntry = SectionAt + dataEntries;
    }
    return f;
}

// A reader that follows each subdirectory never reaches a data entry here, and its paths multiply
// by entries with each level: 10 entries make 1000 paths after three levels. The count field has
// 16 bits.
QByteArray selfReferencingPe(int entries)
{
    // The root names RT_GROUP_ICON, whose directory names itself entries times.
    constexpr qsizetype Root = 0;
    constexpr qsizetype GroupDir = Root + 16 + 8;
    QByteArray r;
    put16(r, Root + 14, 1);
    put32(r, Root + 16, 14);
    put32(r, Root + 20, 0x80000000u | quint32(GroupDir));
    put16(r, GroupDir + 14, quint16(entries));
    for (int i = 0; i < entries; ++i) {
        put32(r, GroupDir + 16 + i * 8, quint32(i + 1));
        put32(r, GroupDir + 20 + i * 8, 0x80000000u | quint32(GroupDir));
    }
    return peContainer(r, false);
}

// Builds a 16-bit Windows file. Names are found by offsets from the resource table, the tables by
// offsets from the NE header, and the data by file offsets in units of 1 << Shift.
QByteArray neFile(const QList<IconGroup> &groups, ExeLayout *layout)
{
    constexpr int Shift = 4;
    QList<QByteArray> icons;
    QList<quint16> firstIds;
    for (const IconGroup &g : groups) {
        firstIds << quint16(icons.size() + 1);
        icons += g.images;
    }
    const qsizetype ne = 0x40;
    const qsizetype tableRel = 0x40;
    // Resource table: shift, group type record and its entries, icon type
    // record and its entries, terminator, names, terminator.
    QByteArray t;
    put16(t, 0, Shift);
    qsizetype at = 2;
    const qsizetype groupRecords = at + 8;
    // The high bit marks a numbered type: 14 for groups here, 3 for icons below.
    put16(t, at, 0x800e);
    put16(t, at + 2, quint16(groups.size()));
    // Only room is left for the entries. They hold file positions, which are known once the data
    // has been appended, so record() fills them in then.
    at = groupRecords + groups.size() * 12;
    const qsizetype iconRecords = at + 8;
    put16(t, at, 0x8003);
    put16(t, at + 2, quint16(icons.size()));
    at = iconRecords + icons.size() * 12;
    put16(t, at, 0);
    at += 2;
    QList<qsizetype> nameAt;
    for (const IconGroup &g : groups) {
        // A numbered group gets an offset too, though it is not used, so that nameAt keeps the
        // same indexes as groups.
        nameAt << at;
        if (g.name.isEmpty())
            continue;
        const QByteArray name = g.name.toLatin1();
        // The length is a single byte, so a name can have at most 255 characters.
        put8(t, at, quint8(name.size()));
        t.resize(at + 1);
        t += name;
        at += 1 + name.size();
    }
    put8(t, at, 0);
    at += 1;
    // Resident names: the module name and its ordinal, then the end.
    QByteArray resident;
    resident += char(7);
    resident += "FIXTURE";
    resident += QByteArray(2, '\0');
    resident += char(0);

    QByteArray f = dosHeader();
    f.resize(ne + tableRel, '\0');
    f[ne] = 'N';
    f[ne + 1] = 'E';
    put16(f, ne + 0x22, quint16(tableRel)); // segment table (empty)
    put16(f, ne + 0x24, quint16(tableRel));
    const qsizetype residentRel = tableRel + t.size();
    put16(f, ne + 0x26, quint16(residentRel));
    // This table and the next are empty, so both begin where the resident names end.
    put16(f, ne + 0x28, quint16(residentRel + resident.size()));
    put16(f, ne + 0x2a, quint16(residentRel + resident.size()));
    put8(f, ne + 0x36, 2); // Windows
    f += t;
    f += resident;
    // Data must start at a multiple of 16, because the shift in record() drops the lower four bits
    // of its position.
    align(f, 1 << Shift);

    QList<QByteArray> datas = icons;
    for (qsizetype i = 0; i < groups.size(); ++i)
        datas << groupData(groups[i].images, firstIds[i]);
    QList<qsizetype> dataAt;
    for (const QByteArray &d : datas) {
        dataAt << f.size();
        f += d;
        align(f, 1 << Shift);
    }
    const qsizetype table = ne + tableRel;
    const auto record = [&](qsizetype recAt, qsizetype item, quint16 id) {
        put16(f, recAt, quint16(dataAt[item] >> Shift));
        // The length is counted in whole units and rounded up: 20 bytes become 2 units, so the
        // entry covers the padding as well.
        put16(f, recAt + 2, quint16((datas[item].size() + (1 << Shift) - 1) >> Shift));
        put16(f, recAt + 4, 0x1c30);
        put16(f, recAt + 6, id);
    };
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // A set high bit means a number, otherwise the value is the offset of the name in the
        // table. Name offsets must therefore stay below 0x8000.
        const quint16 id
            = groups[i].name.isEmpty() ? quint16(0x8000 | groups[i].id) : quint16(nameAt[i]);
        record(table + groupRecords + i * 12, icons.size() + i, id);
    }
    for (qsizetype i = 0; i < icons.size(); ++i)
        record(table + iconRecords + i * 12, i, quint16(0x8000 | (i + 1)));
    if (layout) {
        // The table begins with the shift value, and the group type record follows two bytes
        // later. firstDataEntry is not set, as this format has no such entries.
        layout->rootDirectory = table;
        layout->groupDirectory = table + 2;
        layout->firstGroupData = groups.isEmpty() ? 0 : dataAt[icons.size()];
        layout->firstIconData = icons.isEmpty() ? 0 : dataAt[0];
    }
    return f;
}

// Success includes the flush, because write() may only fill the buffer and a full disk can show up
// later. An existing file is replaced.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace quorv::test
