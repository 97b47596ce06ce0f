// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text/dialogplace.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quorv {

namespace {

// p moved so that a frame of size fits on screen, as far as it can.
QPoint clamped(QPoint p, QSize size, const QRect &screen)
{
    p.setX(std::clamp(p.x(), screen.left(),
                      std::max(screen.left(), screen.right() + 1 - size.width())));
    p.setY(std::clamp(p.y(), screen.top(),
                      std::max(screen.top(), screen.bottom() + 1 - size.height())));
    return p;
}

} // namespace

QPoint placeClearOf(const QRect &frame, const QRect &match, const QRect &screen)
{
    const QRect kept = match.adjusted(-FoundTextGap, -FoundTextGap, FoundTextGap, FoundTextGap);
    if (!frame.intersects(kept))
        return frame.topLeft();
    const QSize size = frame.size();
    const std::array<QPoint, 4> candidates {
        QPoint(frame.x(), kept.bottom() + 1),
        QPoint(frame.x(), kept.top() - size.height()),
        QPoint(kept.right() + 1, frame.y()),
        QPoint(kept.left() - size.width(), frame.y()),
    };
    // Up or down first, as far as the screen allows; sideways only when
    // neither fits.
    std::optional<QPoint> best;
    for (qsizetype i = 0; i < qsizetype(candidates.size()); ++i) {
        if (i == 2 && best)
            break;
        // Moved along the screen edge where it sticks out, but never back
        // over the match.
        const QPoint p = clamped(candidates[std::size_t(i)], size, screen);
        if (QRect(p, size).intersects(kept))
            continue;
        if (!best
            || (p - frame.topLeft()).manhattanLength()
                < (*best - frame.topLeft()).manhattanLength())
            best = p;
    }
    return best ? *best : clamped(candidates[0], size, screen);
}

} // namespace quorv
