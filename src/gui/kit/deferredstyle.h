// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace quorv {

// The application's style, whose standard icons are made when they are first
// drawn or measured. The style's icons are image files, and reading the first
// one loads every image plugin to ask which of them reads it; the dialogs and
// the editor (their buttons' glyphs, the editor's menu bar) need none of that
// until they are shown. Everything else is the base style's.
class DeferredIconStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                       const QWidget *widget) const override;
};

} // namespace quorv
