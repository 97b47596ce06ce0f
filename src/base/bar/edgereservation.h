// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>

namespace quorv {

namespace bar {

// How many of the window manager's clients, first in its list, are looked at
// for edge reservations. Panels come early in the list; a list longer than
// this is another client's doing, and reading it all would stall the bar.
inline constexpr int MaxReservingClients = 1024;

// A window's reservation of the root window's edges, as _NET_WM_STRUT_PARTIAL
// holds it: how far each reservation reaches in from its edge of the root
// window, and the range along that edge it covers (first and last pixel).
struct Strut
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int leftStartY = 0;
    int leftEndY = 0;
    int rightStartY = 0;
    int rightEndY = 0;
    int topStartX = 0;
    int topEndX = 0;
    int bottomStartX = 0;
    int bottomEndX = 0;

    bool isEmpty() const { return left <= 0 && right <= 0 && top <= 0 && bottom <= 0; }
    // The twelve values of _NET_WM_STRUT_PARTIAL and the four of _NET_WM_STRUT.
    std::array<quint32, 12> partial() const;
    std::array<quint32, 4> full() const;
    // From a _NET_WM_STRUT_PARTIAL value (12 values) or a _NET_WM_STRUT value
    // (4 values, each reservation along its whole edge of root); nullopt for
    // any other count.
    static std::optional<Strut> fromValues(const QList<quint32> &values, const QSize &root);

    friend bool operator==(const Strut &, const Strut &) = default;
};

// The reservation of a bar whose outer rectangle is outer (root coordinates),
// standing at the left or right edge of screen: from that edge of the root
// window to the bar's far side, along the bar's height. Empty when another of
// screens lies between the bar and that edge of the root window beside the
// bar, since a reservation there would take that screen too.
Strut barStrut(bool onLeft, const QRect &outer, const QRect &screen, const QList<QRect> &screens,
               const QSize &root);

// Between Qt's logical pixels and the X screen's device pixels, on a screen
// whose top-left corner (the same in both) is origin and whose device pixel
// ratio is ratio. A logical rectangle covers the device pixels it touches
// most of; a device rectangle gives the logical pixels wholly inside it.
QRect toDevicePixels(const QRect &logical, const QPoint &origin, qreal ratio);
QRect toLogicalPixels(const QRect &device, const QPoint &origin, qreal ratio);

// The monitor of monitors that holds the middle of rect; fallback when none
// does.
QRect monitorOf(const QRect &rect, const QList<QRect> &monitors, const QRect &fallback);

// The part of screen (root coordinates) that struts leave free: each
// reservation that overlaps the screen moves the screen's edge on its side.
// The whole screen when the reservations would leave nothing.
QRect workArea(const QRect &screen, const QSize &root, const QList<Strut> &struts);

} // namespace bar

} // namespace quorv
