// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace quorv {

// The splash window shown while the program starts.
class TfrmBanner : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmBanner(QWidget *parent = nullptr);
    // Shows the splash centred on the screen and paints it at once.
    void showNow();
};

} // namespace quorv
