// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quorv::artwork {

namespace {

// The 16 colours of the classic VGA palette.
QList<QRgb> vgaPalette()
{
    return { qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
             qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
             qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
             qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255) };
}

QImage toSixteenColours(const QImage &image)
{
    return image.convertToFormat(QImage::Format_Indexed8, vgaPalette(),
                                 Qt::ThresholdDither | Qt::AvoidDither);
}

// A launcher bar standing on the left with three slots, and a program taking
// off from the middle one: the motif of both pictures, drawn on a unit grid.
void drawMotif(QPainter &p, qreal unit, bool withBackground)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    if (withBackground) {
        p.fillRect(QRectF(0, 0, 120 * unit, 110 * unit), QColor(192, 192, 192));
        // Horizon and ground.
        p.fillRect(QRectF(0, 84 * unit, 120 * unit, 26 * unit), QColor(0, 128, 128));
    }
    // The bar.
    p.setPen(QPen(Qt::black, std::max<qreal>(1, unit)));
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(QRectF(10 * unit, 8 * unit, 28 * unit, 94 * unit));
    // Its slots.
    const QColor slotColours[] = { QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0) };
    for (int i = 0; i < 3; ++i) {
        const QRectF slot(14 * unit, (14 + i * 28) * unit, 20 * unit, 20 * unit);
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(slot);
        p.setBrush(slotColours[i]);
        p.drawRect(slot.adjusted(4 * unit, 4 * unit, -4 * unit, -4 * unit));
    }
    // The path of the launched program: a white arc from the middle slot.
    QPainterPath arc;
    arc.moveTo(38 * unit, 52 * unit);
    arc.cubicTo(60 * unit, 52 * unit, 78 * unit, 40 * unit, 92 * unit, 18 * unit);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3 * unit));
    p.drawPath(arc);
    // The program itself: a yellow window with a blue title bar.
    p.setPen(QPen(Qt::black, std::max<qreal>(1, unit)));
    p.setBrush(QColor(255, 255, 0));
    const QRectF window(84 * unit, 6 * unit, 28 * unit, 22 * unit);
    p.drawRect(window);
    p.setBrush(QColor(0, 0, 255));
    p.drawRect(QRectF(window.left(), window.top(), window.width(), 6 * unit));
}

QPixmap triangle(bool up, const QColor &colour, const QColor &shadow)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const auto draw = [&](int dx, int dy, const QColor &c) {
        QPolygon shape;
        if (up)
            shape << QPoint(8 + dx, 4 + dy) << QPoint(13 + dx, 11 + dy) << QPoint(3 + dx, 11 + dy);
        else
            shape << QPoint(3 + dx, 5 + dy) << QPoint(13 + dx, 5 + dy) << QPoint(8 + dx, 12 + dy);
        p.setPen(c);
        p.setBrush(c);
        p.drawPolygon(shape);
    };
    if (shadow.isValid())
        draw(1, 1, shadow);
    draw(0, 0, colour);
    return pixmap;
}

} // namespace

QImage splashPicture()
{
    QImage image(120, 110, QImage::Format_RGB32);
    QPainter p(&image);
    drawMotif(p, 1.0, true);
    p.end();
    return toSixteenColours(image);
}

QImage windowIcon()
{
    // Premultiplied: the raster engine fills the other alpha formats through
    // Qt's thread pool, whose threads would wake and end half a minute later,
    // when the bar is idle. Every pixel is opaque or clear, so the picture is
    // the same.
    QImage image(120, 110, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawMotif(p, 1.0, false);
    p.end();
    const QImage small = image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Keep the transparency as the 16-colour image's mask.
    QImage indexed = toSixteenColours(small);
    QImage result = indexed.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(small.pixel(x, y)) < 128)
                result.setPixel(x, y, qRgba(0, 0, 0, 0));
    return result;
}

QIcon scrollGlyph(bool up)
{
    QIcon icon;
    icon.addPixmap(triangle(up, Qt::black, QColor()), QIcon::Normal);
    icon.addPixmap(triangle(up, QColor(128, 128, 128), Qt::white), QIcon::Disabled);
    return icon;
}

namespace {

// A question mark in a filled circle, side pixels square: body for the disc,
// mark for the question mark.
QPixmap helpMark(int side, const QColor &body, const QColor &mark)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 16.0, side / 16.0);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    // The hook: an arc over to the right, down to the stem.
    QPainterPath hook;
    hook.moveTo(5.2, 6.2);
    hook.cubicTo(5.2, 3.4, 10.8, 3.4, 10.8, 6.2);
    hook.cubicTo(10.8, 8.0, 8.0, 8.2, 8.0, 10.0);
    p.setPen(QPen(mark, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawEllipse(QPointF(8.0, 12.6), 1.25, 1.25);
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace

QIcon helpGlyph()
{
    QIcon icon;
    for (const int side : { 16, 24, 32, 48 }) {
        icon.addPixmap(helpMark(side, QColor(0x1f, 0x5f, 0xbf), Qt::white), QIcon::Normal);
        icon.addPixmap(helpMark(side, QColor(160, 160, 160), QColor(240, 240, 240)),
                       QIcon::Disabled);
    }
    return icon;
}

} // namespace quorv::artwork
