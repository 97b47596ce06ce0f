// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/icoformat.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace quorv::ico {

namespace {

// Reads the directory of .ico data, checks single DIB or PNG images, and picks and decodes the one
// nearest a wanted size. parseIcoDirectory yields views into the caller's bytes, so those bytes
// must outlive them. decodeBest ranks the images by their headers alone, then hands them one at a
// time to decodeSingle. That function has singleImageIco wrap the image in a one-entry .ico, which
// Qt's ICO reader then decodes. A DIB passes dibLayout first, and normalizedDib relies on the
// sizes checked there when it slices the payload.
constexpr int DibHeaderSize = 40;
constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";

// The little-endian readers do no bounds check, so the caller must have compared the size first.
// The offset need not be aligned.
quint16 le16(QByteArrayView d, qsizetype at)
{
    return qFromLittleEndian<quint16>(d.data() + at);
}

quint32 le32(QByteArrayView d, qsizetype at)
{
    return qFromLittleEndian<quint32>(d.data() + at);
}

qint32 le32s(QByteArrayView d, qsizetype at)
{
    return qFromLittleEndian<qint32>(d.data() + at);
}

// The length 8 is given explicitly so that the literal's closing zero byte is not compared.
bool isPng(QByteArrayView payload)
{
    return payload.startsWith(QByteArrayView(PngSignature, 8));
}

// The layout of a DIB icon image, every part checked against the payload.
struct DibLayout
{
    int width = 0;
    int height = 0; // of the colour bitmap; the stored height counts the mask too
    int bitCount = 0;
    qint64 headerSize = 0;
    qint64 paletteEntries = 0; // as stored
    qint64 colorBytes = 0;
    qint64 maskBytes = 0;
    bool hasMask = true;
};

// Works out where palette, colour bits and mask lie and accepts the image only if they fit in the
// payload. Bytes after the last part are tolerated.
std::optional<DibLayout> dibLayout(QByteArrayView p)
{
    // The fixed header fields are read below without further checks, so this test has to come
    // first.
    if (p.size() < DibHeaderSize)
        return std::nullopt;
    DibLayout l;
    // A header longer than 40 bytes is accepted; its extra bytes are skipped because the palette
    // is located by headerSize.
    l.headerSize = le32(p, 0);
    const qint32 width = le32s(p, 4);
    const qint32 storedHeight = le32s(p, 8);
    l.bitCount = le16(p, 14);
    const quint32 compression = le32(p, 16);
    const quint32 colorsUsed = le32(p, 32);
    if (l.headerSize < DibHeaderSize || l.headerSize > 124 || l.headerSize > p.size())
        return std::nullopt;
    // The stored height covers colour bitmap and mask together, so it must be even: 64 stands for
    // a 32-pixel image. Negative heights fail here too. The side limit keeps the size arithmetic
    // below small.
    if (width < 1 || width > MaxDibSide || storedHeight < 2 || storedHeight % 2 != 0
        || storedHeight / 2 > MaxDibSide)
        return std::nullopt;
    if (compression != 0)
        return std::nullopt;
    switch (l.bitCount) {
    case 1:
    case 4:
    case 8:
        if (colorsUsed > (1u << l.bitCount))
            return std::nullopt;
        // Zero means a full palette, so an 8-bit image with colorsUsed 0 has 256 entries.
        l.paletteEntries = colorsUsed ? colorsUsed : (1 << l.bitCount);
        break;
    case 24:
    case 32:
        if (colorsUsed > 256)
            return std::nullopt;
        l.paletteEntries = colorsUsed; // an optional table that nothing uses
        break;
    default:
        return std::nullopt;
    }
    l.width = width;
    l.height = storedHeight / 2;
    // Rows are padded to whole 4-byte units. For a 24-bit image 33 pixels wide, (33 * 24 + 31) /
    // 32 * 4 gives 100 bytes for 99 bytes of pixels, and its mask row takes 8 bytes.
    const qint64 colorStride = ((qint64(l.width) * l.bitCount + 31) / 32) * 4;
    const qint64 maskStride = ((qint64(l.width) + 31) / 32) * 4;
    l.colorBytes = colorStride * l.height;
    l.maskBytes = maskStride * l.height;
    const qint64 bitsAt = l.headerSize + l.paletteEntries * 4;
    if (bitsAt + l.colorBytes + l.maskBytes <= p.size())
        return l;
    // Some 32-bit images leave out the mask, which their alpha makes redundant.
    if (l.bitCount == 32 && bitsAt + l.colorBytes <= p.size()) {
        l.hasMask = false;
        return l;
    }
    return std::nullopt;
}

// Reads the size from the header without decoding. The 33 bytes required are the 8-byte signature
// plus a whole IHDR chunk: length, type, 13 data bytes and checksum. The checksum is not compared.
std::optional<ImageInfo> pngInfo(QByteArrayView p)
{
    // The signature, then the IHDR chunk: length 13, "IHDR", width, height.
    if (p.size() < 33 || qFromBigEndian<quint32>(p.data() + 8) != 13
        || QByteArrayView(p.data() + 12, 4) != "IHDR")
        return std::nullopt;
    const quint32 width = qFromBigEndian<quint32>(p.data() + 16);
    const quint32 height = qFromBigEndian<quint32>(p.data() + 20);
    // Compared while still unsigned, so a huge stored value is refused before the conversion to
    // int.
    if (width < 1 || height < 1 || width > MaxPngSide || height > MaxPngSide)
        return std::nullopt;
    // The bit count is given as 32 whatever the PNG's own colour type, which is what decodeBest
    // compares when sizes tie.
    return ImageInfo { int(width), int(height), 32, true };
}

// Like the readers, the writers expect out to be long enough already; they overwrite bytes and do
// not append.
void putLe16(QByteArray &out, qsizetype at, quint16 v)
{
    qToLittleEndian<quint16>(v, out.data() + at);
}

void putLe32(QByteArray &out, qsizetype at, quint32 v)
{
    qToLittleEndian<quint32>(v, out.data() + at);
}

QByteArray icoContainer(QByteArrayView image, int width, int height, int bitCount)
{
    // 22 bytes are the 6-byte directory header and one 16-byte entry. The image follows directly,
    // which is why its offset is written as 22.
    QByteArray out(22, '\0');
    putLe16(out, 2, 1);
    putLe16(out, 4, 1);
    // The size fields are one byte each, and 0 stands for 256. Larger PNG images also get 0, as
    // their size does not fit.
    out[6] = char(width >= 256 ? 0 : width);
    out[7] = char(height >= 256 ? 0 : height);
    putLe16(out, 10, 1);
    putLe16(out, 12, quint16(bitCount));
    putLe32(out, 14, quint32(image.size()));
    putLe32(out, 18, 22);
    out.append(image);
    return out;
}

// The DIB rewritten in its plainest form: 40-byte header, a palette of every
// possible index, colour bits, mask. Images of 24 and 32 bits become 32-bit
// images with their transparency in the alpha bytes, where Qt's reader keeps
// it: a 24-bit image takes it from its mask, and so does a 32-bit image whose
// alpha bytes are all zero (it predates alpha).
QByteArray normalizedDib(QByteArrayView p, const DibLayout &l)
{
    const bool direct = l.bitCount > 8;
    const int bitCount = direct ? 32 : l.bitCount;
    const qint64 fullPalette = direct ? 0 : (1 << l.bitCount);
    const qint64 colorStride = ((qint64(l.width) * bitCount + 31) / 32) * 4;
    const qint64 colorBytes = colorStride * l.height;
    QByteArray out(DibHeaderSize, '\0');
    putLe32(out, 0, DibHeaderSize);
    putLe32(out, 4, quint32(l.width));
    // Doubled again because the stored height includes the mask, which is written even if the
    // source had none.
    putLe32(out, 8, quint32(l.height * 2));
    putLe16(out, 12, 1);
    putLe16(out, 14, quint16(bitCount));
    putLe32(out, 20, quint32(colorBytes + l.maskBytes));
    out.reserve(DibHeaderSize + fullPalette * 4 + colorBytes + l.maskBytes);
    const qsizetype paletteAt = qsizetype(l.headerSize);
    if (fullPalette > 0) {
        out.append(p.sliced(paletteAt, qsizetype(l.paletteEntries * 4)));
        // Missing palette entries are filled with zeros, so each index a pixel can hold has an
        // entry. A 4-bit image with 10 colours gets 6 more, 24 bytes.
        out.append(QByteArray(qsizetype((fullPalette - l.paletteEntries) * 4), '\0'));
    }
    // Uses the stored palette count, so the optional table of a 24-bit or 32-bit image is stepped
    // over and not copied.
    const qsizetype bitsAt = qsizetype(l.headerSize + l.paletteEntries * 4);
    const QByteArrayView color = p.sliced(bitsAt, qsizetype(l.colorBytes));
    // A mask of zeros marks each pixel opaque, so an image without a mask loses nothing when it is
    // given this one.
    const QByteArray mask = l.hasMask
        ? p.sliced(bitsAt + qsizetype(l.colorBytes), qsizetype(l.maskBytes)).toByteArray()
        : QByteArray(qsizetype(l.maskBytes), '\0');
    if (!direct) {
        out.append(color);
        out.append(mask);
        return out;
    }
    bool alphaFromMask = l.bitCount == 24;
    if (l.bitCount == 32) {
        alphaFromMask = true;
        // At 32 bits a row needs no padding, so each fourth byte from index 3 is an alpha byte.
        // The scan ends at the first one that is not zero.
        for (qsizetype i = 3; i < color.size() && alphaFromMask; i += 4)
            alphaFromMask = color[i] == 0;
    }
    if (!alphaFromMask) {
        out.append(color);
        out.append(mask);
        return out;
    }
    // Source and target rows differ in length for 24-bit images: 33 pixels take 100 bytes in the
    // source and 132 in the result. The height is at least 1 here because dibLayout refuses a
    // stored height below 2.
    const qsizetype sourceStride = qsizetype(l.colorBytes / l.height);
    const qsizetype maskStride = qsizetype(l.maskBytes / l.height);
    const int step = l.bitCount / 8;
    QByteArray bits(qsizetype(colorBytes), '\0');
    for (int y = 0; y < l.height; ++y) {
        const char *from = color.data() + y * sourceStride;
        const char *maskRow = mask.constData() + y * maskStride;
        char *to = bits.data() + y * colorStride;
        for (int x = 0; x < l.width; ++x) {
            // The leftmost pixel is the highest bit of a mask byte. For x = 10 this tests byte 1
            // with 0x80 >> 2, that is 0x20.
            const bool transparent = quint8(maskRow[x / 8]) & (0x80 >> (x % 8));
            to[x * 4] = from[x * step];
            to[x * 4 + 1] = from[x * step + 1];
            to[x * 4 + 2] = from[x * step + 2];
            to[x * 4 + 3] = transparent ? char(0) : char(0xff);
        }
    }
    out.append(bits);
    out.append(mask);
    return out;
}

// Gives a null image on failure, which decodeBest takes as the cue to try the next candidate.
QImage decodeSingle(QByteArrayView payload)
{
    QByteArray ico = singleImageIco(payload);
    if (ico.isEmpty())
        return {};
    // The buffer reads from ico in place, so ico has to stay alive until the read is done.
    QBuffer buffer(&ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    // Only the ICO plugin: detection would load every image plugin to ask it.
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Looks at the header and the part sizes only, so an image that passes can still fail to decode.
std::optional<ImageInfo> inspectImage(QByteArrayView payload)
{
    if (payload.size() > MaxImageBytes)
        return std::nullopt;
    if (isPng(payload))
        return pngInfo(payload);
    const auto l = dibLayout(payload);
    if (!l)
        return std::nullopt;
    return ImageInfo { l->width, l->height, l->bitCount, false };
}

bool looksLikeIco(QByteArrayView data)
{
    return data.size() >= 6 && le16(data, 0) == 0 && le16(data, 2) == 1 && le16(data, 4) > 0;
}

// Damaged entries stay in the list as nullopt, so positions still match the directory's numbering.
// An entry of size zero gives an empty view, which inspectImage later refuses.
std::optional<QList<std::optional<QByteArrayView>>> parseIcoDirectory(QByteArrayView data)
{
    if (!looksLikeIco(data))
        return std::nullopt;
    const qsizetype count = le16(data, 4);
    if (6 + count * 16 > data.size())
        return std::nullopt;
    QList<std::optional<QByteArrayView>> entries;
    entries.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = 6 + i * 16;
        // Held in 64 bits, since the stored 32-bit values may exceed a signed int.
        const qint64 size = le32(data, at + 8);
        const qint64 offset = le32(data, at + 12);
        // The offset is tested before the subtraction, which therefore cannot go negative, and no
        // sum of offset and size is formed. An image may not begin inside the directory: with one
        // entry the lowest offset is 22.
        if (offset < 6 + count * 16 || offset > data.size() || size > data.size() - offset)
            entries << std::nullopt;
        else
            entries << data.sliced(qsizetype(offset), qsizetype(size));
    }
    return entries;
}

QByteArray singleImageIco(QByteArrayView payload)
{
    if (payload.size() > MaxImageBytes)
        return {};
    if (isPng(payload)) {
        // A PNG is wrapped unchanged; just its header is checked.
        const auto info = pngInfo(payload);
        return info ? icoContainer(payload, info->width, info->height, 32) : QByteArray();
    }
    const auto l = dibLayout(payload);
    if (!l)
        return {};
    return icoContainer(normalizedDib(payload, *l), l->width, l->height,
                        l->bitCount > 8 ? 32 : l->bitCount);
}

QImage decodeBest(const QList<QByteArrayView> &images, int wanted)
{
    struct Candidate
    {
        qsizetype index;
        ImageInfo info;
    };
    // Keeps the original index, because images that fail inspection are left out and positions
    // shift.
    QList<Candidate> candidates;
    for (qsizetype i = 0; i < images.size(); ++i) {
        if (const auto info = inspectImage(images[i]))
            candidates << Candidate { i, *info };
    }
    const auto side = [](const ImageInfo &info) { return std::max(info.width, info.height); };
    // With 48 wanted, images of 32 and 64 pixels are both 16 away and the 64 one goes first. The
    // stable sort leaves full ties in directory order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Candidate &a, const Candidate &b) {
                         const int da = std::abs(side(a.info) - wanted);
                         const int db = std::abs(side(b.info) - wanted);
                         if (da != db)
                             return da < db;
                         if (side(a.info) != side(b.info))
                             return side(a.info) > side(b.info);
                         return a.info.bitCount > b.info.bitCount;
                     });
    // Images that pass inspection nearly always decode; a few tries suffice.
    constexpr qsizetype MaxTries = 8;
    for (qsizetype i = 0; i < std::min(candidates.size(), MaxTries); ++i) {
        QImage image = decodeSingle(images[candidates[i].index]);
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace quorv::ico
