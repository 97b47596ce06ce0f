// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/icon.h"

#include "base/core/atomicfile.h"
#include "base/core/errors.h"
#include "base/core/regularfile.h"
#include "base/icons/icoformat.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace quorv {

namespace {

// No icon file comes near this; a larger file is no icon.
constexpr qint64 MaxIconFileSize = 16 << 20;

} // namespace

Icon::Icon(QImage image)
    : m_image(std::move(image))
{
}

// Checks the size before reading, so a huge file is not pulled into memory.
Result<Icon> Icon::load(const QString &path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return FileOpenError(path);
    if (file.size() > MaxIconFileSize)
        return InvalidIconError();
    // Asks for one byte beyond the limit, so a file that grew after the size check is noticed and
    // not silently cut short.
    const QByteArray data = file.read(MaxIconFileSize + 1);
    if (data.size() > MaxIconFileSize)
        return InvalidIconError();
    return fromIcoData(data);
}

Result<Icon> Icon::fromIcoData(const QByteArray &data)
{
    const auto entries = ico::parseIcoDirectory(data);
    if (!entries)
        return InvalidIconError();
    // Entries whose range was bad are dropped here. If none is left, decodeBest gets an empty list
    // and its null image becomes InvalidIconError.
    QList<QByteArrayView> images;
    for (const auto &entry : *entries) {
        if (entry)
            images << *entry;
    }
    QImage image = ico::decodeBest(images, storeSize());
    if (image.isNull())
        return InvalidIconError();
    return Icon(std::move(image));
}

Status Icon::save(const QString &path) const
{
    if (isEmpty())
        return InvalidIconError();
    // Taken once, since the result follows the current primary screen and every step below must
    // agree on one size.
    const int side = storeSize();
    QImage image = m_image;
    // Scaling keeps the proportions: with a side of 32, a 64 x 16 image becomes 32 x 8 and is then
    // drawn 12 pixels from the top.
    if (image.width() != side || image.height() != side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.width() != side || image.height() != side) {
        // Not square: centred on a transparent square.
        QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        painter.drawImage((side - image.width()) / 2, (side - image.height()) / 2, image);
        // Painting must be finished before the image is moved away from under the painter.
        painter.end();
        image = std::move(square);
    }
    // Encoded in memory first, so a failing encoder leaves the file at path untouched.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "ico");
        if (!writer.write(image.convertToFormat(QImage::Format_ARGB32)))
            return FileCreateError(path);
    }
    if (!writeFileAtomically(path, onePiece(bytes)))
        return FileCreateError(path);
    return {};
}

int Icon::storeSize()
{
    constexpr int Base = 32;
    // Without a QGuiApplication there is no screen to ask, for instance in a console program, so
    // the base size is used.
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return Base;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return Base;
    const qreal ratio = screen->devicePixelRatio();
    // Ratios that are not finite must not reach lround. Otherwise 1.5 gives 48 pixels, and 10
    // would give 320 and is cut to 256.
    if (!std::isfinite(ratio) || ratio <= 1.0)
        return Base;
    // An .ico directory describes images of at most 256 pixels.
    return std::clamp(int(std::lround(Base * ratio)), Base, ico::MaxDibSide);
}

} // namespace quorv
