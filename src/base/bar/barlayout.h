// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

namespace quorv {

// Slot arithmetic and the layout of the bar window, in pixels.
namespace bar {

inline constexpr int Width = 52; // outer width
inline constexpr int SlotPitch = 39; // from one slot's top to the next
inline constexpr int CaptionAllowance = 26; // outer height the layout leaves for frame and caption
inline constexpr int BorderAllowance = 2; // outer width the layout leaves for the side borders

// The index of the last slot for a bar as high as the screen: (H - 150) div 39,
// at most 29; negative when the screen is lower than 112 pixels.
int lastSlotFor(int screenHeight);

// Tops of the controls below the slots and the bar's outer height.
struct Layout
{
    int scrollTop; // sbtnDown and sbtnUp
    int controlTop; // btnControl
    int timeTop; // pnlTime
    int height; // the bar window
};
Layout layoutBelow(int lastSlot);

// The outer width that keeps the client Width - BorderAllowance wide under a
// frame whose side borders together take frameWidth pixels: a wider frame
// grows the bar instead of cutting its controls.
int widthForFrame(int frameWidth);

// The bar's outer rectangle of width and height at the left or right edge of
// the available area: one pixel from that edge and from the top.
QRect placement(bool onLeft, const QRect &available, int width, int height);

// The outer height that shows the whole layout under a frame whose top and
// bottom together take frameHeight pixels, staying within the available area.
int heightForFrame(int layoutHeight, int frameHeight, const QRect &available);

// The last slot of a bar that shows every control whole under such a frame:
// lastSlot while the bar, grown by the frame, stays within the available area
// (top 1), else as many slots fewer as it takes, down to slot 0.
int lastSlotForFrame(int lastSlot, int frameHeight, const QRect &available);

} // namespace bar

// A launch item's IconDir completed at start-up: the settings directory (whole,
// also when longer than 80 characters) when empty, and a trailing "/" (cut to
// 80 characters). changed tells whether the text was completed.
struct CompletedIconDir
{
    QString dir;
    bool changed = false;
};
CompletedIconDir completeIconDir(const QString &stored, const QString &settingsDirectory);

} // namespace quorv
