// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qtdesktop.h"

#include "gui/help/helpwindow.h"
#include "gui/kit/widgetsupport.h"

namespace quorv {

void QtDesktop::showHelp(QWidget *parent, const HelpRequest &request)
{
    HelpWindow::open(parent ? parent : defaultBoxParent(), request);
}

} // namespace quorv
