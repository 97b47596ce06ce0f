// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>

namespace quorv {

// Space kept between a find dialog and the text it found.
inline constexpr int FoundTextGap = 8;

// Where a find dialog's frame goes so that the found text stays visible, as
// a desktop's own find dialogs do: where it stands when it does not cover the
// match; otherwise the nearer of the places just below and above the match
// that fit on the screen, else the nearer of those right and left of it
// (below, clamped to the screen, when none fits). All rectangles in screen
// coordinates.
QPoint placeClearOf(const QRect &frame, const QRect &match, const QRect &screen);

} // namespace quorv
