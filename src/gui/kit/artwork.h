// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>

namespace quorv::artwork {

// The splash picture: 120 x 110 pixels, 16 colours.
QImage splashPicture();
// The bar window's icon: 32 x 32 pixels, 16 colours.
QImage windowIcon();
// The scroll buttons' glyph: a 16 x 16 black triangle with a grey twin shown
// while the button is disabled.
QIcon scrollGlyph(bool up);
// The Help buttons' glyph: a white question mark in a blue disc, drawn for
// 16 to 48 pixels, grey while the button is disabled.
QIcon helpGlyph();

} // namespace quorv::artwork
