/*
 * Passes help requests to HelpWindow, with defaultBoxParent() standing in for a null parent.
 */
#include "qtdesktop.h"

#include "app/helpwindow.h"
#include "widgetsupport.h"

namespace quorv {

void QtDesktop::showHelp(QWidget *parent, const HelpRequest &request)
{
    HelpWindow::open(parent ? parent : defaultBoxParent(), request);
}

} // namespace quorv
