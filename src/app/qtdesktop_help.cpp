// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qtdesktop.h"

#include "gui/help/helpwindow.h"
#include "gui/kit/widgetsupport.h"

namespace quorv {

void QtDesktop::showHelp(QWidget *parent, const HelpRequest &request)
{
    // The book is read on the first request for help.
    if (!m_helpBook)
        m_helpBook = HelpBook::programBook();
    HelpWindow::open(parent ? parent : defaultBoxParent(), request, *m_helpBook);
}

} // namespace quorv
