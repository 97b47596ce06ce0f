// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

namespace quorv::ico {

// Limits of what an icon image may be: DIB images as the .ico directory can
// describe them, PNG images a little larger.
inline constexpr int MaxDibSide = 256;
inline constexpr int MaxPngSide = 1024;
inline constexpr qint64 MaxImageBytes = 4 << 20;

// One image of an icon: a DIB (colour bitmap and AND mask; 1, 4, 8, 24 or 32
// bits per pixel) or a PNG.
struct ImageInfo
{
    int width = 0;
    int height = 0;
    int bitCount = 0;
    bool png = false;
};

// Checks an icon image's header against its bytes; nullopt when the image is
// damaged, truncated or of a kind that is not supported.
std::optional<ImageInfo> inspectImage(QByteArrayView payload);

// The directory of an .ico file (reserved 0, type 1, at least one entry):
// the bytes of each entry, nullopt for one whose range lies outside the data.
// nullopt when data is no .ico file.
std::optional<QList<std::optional<QByteArrayView>>> parseIcoDirectory(QByteArrayView data);

// True when data starts like an .ico file.
bool looksLikeIco(QByteArrayView data);

// Decodes the image of images that suits a square of wanted pixels best: that
// size, else the nearest (the larger one of two as near), then the most
// colours. Damaged images are passed over. Null when none decodes.
QImage decodeBest(const QList<QByteArrayView> &images, int wanted);

// A single-image .ico of one image in the plain form that Qt's reader takes:
// a DIB gets a 40-byte header, a full palette and its mask. Empty when the
// image does not pass inspectImage.
QByteArray singleImageIco(QByteArrayView payload);

} // namespace quorv::ico
