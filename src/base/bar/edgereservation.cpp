// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/edgereservation.h"

#include <algorithm>
#include <cmath>

namespace quorv {

namespace bar {

namespace {

// Works out how much of the root window's edges the bar reserves and what other windows'
// reservations leave of a screen. Strut is the common form: barStrut fills one, partial and full
// turn it into property values, fromValues reads such values back, and workArea applies a list of
// them. The pixel conversions and monitorOf work on plain rectangles, and nothing here keeps state
// between calls.
quint32 cardinal(int value)
{
    // A negative int would become a huge unsigned reservation, so it is written as 0.
    return quint32(std::max(value, 0));
}

// Values beyond any screen are nonsense from a broken client; clamp them so
// that the arithmetic below cannot overflow.
int clampValue(quint32 value)
{
    return int(std::min<quint32>(value, 1u << 20));
}

} // namespace

std::array<quint32, 12> Strut::partial() const
{
    // The order is the property's layout; fromValues reads the same positions, so both must change
    // together.
    return {
        cardinal(left),       cardinal(right),    cardinal(top),          cardinal(bottom),
        cardinal(leftStartY), cardinal(leftEndY), cardinal(rightStartY),  cardinal(rightEndY),
        cardinal(topStartX),  cardinal(topEndX),  cardinal(bottomStartX), cardinal(bottomEndX)
    };
}

std::array<quint32, 4> Strut::full() const
{
    return { cardinal(left), cardinal(right), cardinal(top), cardinal(bottom) };
}

std::optional<Strut> Strut::fromValues(const QList<quint32> &values, const QSize &root)
{
    if (values.size() != 12 && values.size() != 4)
        return std::nullopt;
    Strut s;
    s.left = clampValue(values[0]);
    s.right = clampValue(values[1]);
    s.top = clampValue(values[2]);
    s.bottom = clampValue(values[3]);
    if (values.size() == 12) {
        s.leftStartY = clampValue(values[4]);
        s.leftEndY = clampValue(values[5]);
        s.rightStartY = clampValue(values[6]);
        s.rightEndY = clampValue(values[7]);
        s.topStartX = clampValue(values[8]);
        s.topEndX = clampValue(values[9]);
        s.bottomStartX = clampValue(values[10]);
        s.bottomEndX = clampValue(values[11]);
    } else {
        // Four values carry no ranges: on a 1920x1080 root the side ranges end at 1079, top and
        // bottom at 1919, and the starts stay 0.
        s.leftEndY = s.rightEndY = root.height() - 1;
        s.topEndX = s.bottomEndX = root.width() - 1;
    }
    return s;
}

Strut barStrut(bool onLeft, const QRect &outer, const QRect &screen, const QList<QRect> &screens,
               const QSize &root)
{
    // Between the root window's edge and the bar, beside the bar.
    const QRect between = onLeft
        ? QRect(QPoint(0, outer.top()), QPoint(outer.left() - 1, outer.bottom()))
        : QRect(QPoint(outer.right() + 1, outer.top()), QPoint(root.width() - 1, outer.bottom()));
    // With the bar flush against the root edge, between has no width and no neighbour can block
    // the reservation.
    for (const QRect &other : screens) {
        if (other != screen && other.intersects(between))
            return {};
    }
    Strut s;
    if (onLeft) {
        // right() is the last pixel inside, so a bar over x 0 to 63 reserves 64.
        s.left = outer.right() + 1;
        s.leftStartY = outer.top();
        s.leftEndY = outer.bottom();
    } else {
        // Counted from the root's right edge, not the screen's: root width 1920 and a bar from x
        // 1856 give 64.
        s.right = root.width() - outer.left();
        s.rightStartY = outer.top();
        s.rightEndY = outer.bottom();
    }
    return s;
}

QRect toDevicePixels(const QRect &logical, const QPoint &origin, qreal ratio)
{
    const auto scaled = [ratio](int offset) { return int(std::lround(offset * ratio)); };
    // Edges are scaled, not the size, so touching rectangles still touch: at 1.5 and origin 0, x 0
    // to 1 becomes 0 to 2, and x 1 to 2 becomes 2 to 3.
    const int left = origin.x() + scaled(logical.left() - origin.x());
    const int top = origin.y() + scaled(logical.top() - origin.y());
    const int right = origin.x() + scaled(logical.left() + logical.width() - origin.x());
    const int bottom = origin.y() + scaled(logical.top() + logical.height() - origin.y());
    return QRect(left, top, right - left, bottom - top);
}

QRect toLogicalPixels(const QRect &device, const QPoint &origin, qreal ratio)
{
    if (ratio <= 0)
        return device;
    // A small tolerance: 3 device pixels at 1.5 are 2 logical ones, not 1.99.
    const auto up = [ratio](int offset) { return int(std::ceil(offset / ratio - 1e-6)); };
    const auto down = [ratio](int offset) { return int(std::floor(offset / ratio + 1e-6)); };
    // Near edges round up and far edges down: at 1.5 and origin 0, device x 1 with width 5 gives
    // logical x 1 with width 3. A very small rectangle can end up without any width.
    const int left = origin.x() + up(device.left() - origin.x());
    const int top = origin.y() + up(device.top() - origin.y());
    const int right = origin.x() + down(device.left() + device.width() - origin.x());
    const int bottom = origin.y() + down(device.top() + device.height() - origin.y());
    return QRect(left, top, right - left, bottom - top);
}

QRect monitorOf(const QRect &rect, const QList<QRect> &monitors, const QRect &fallback)
{
    for (const QRect &monitor : monitors) {
        // Where monitors overlap, the first one in the list wins.
        if (monitor.contains(rect.center()))
            return monitor;
    }
    return fallback;
}

QRect workArea(const QRect &screen, const QSize &root, const QList<Strut> &struts)
{
    int left = screen.left();
    int top = screen.top();
    int right = screen.right();
    int bottom = screen.bottom();
    // Tested against the whole screen, not the area left so far, so the order of struts does not
    // matter.
    const auto overlaps = [&](const QRect &reserved) { return reserved.intersects(screen); };
    for (const Strut &s : struts) {
        if (s.left > 0 && overlaps(QRect(QPoint(0, s.leftStartY), QPoint(s.left - 1, s.leftEndY))))
            left = std::max(left, s.left);
        // All four bounds are inclusive pixels: root width 1920 with 64 reserved leaves 1855 as
        // the last free column. The min keeps the deepest reservation instead of adding them up.
        if (s.right > 0
            && overlaps(QRect(QPoint(root.width() - s.right, s.rightStartY),
                              QPoint(root.width() - 1, s.rightEndY))))
            right = std::min(right, root.width() - s.right - 1);
        if (s.top > 0 && overlaps(QRect(QPoint(s.topStartX, 0), QPoint(s.topEndX, s.top - 1))))
            top = std::max(top, s.top);
        if (s.bottom > 0
            && overlaps(QRect(QPoint(s.bottomStartX, root.height() - s.bottom),
                              QPoint(s.bottomEndX, root.height() - 1))))
            bottom = std::min(bottom, root.height() - s.bottom - 1);
    }
    if (left > right || top > bottom)
        return screen;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace bar

} // namespace quorv
