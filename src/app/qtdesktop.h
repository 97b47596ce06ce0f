// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/help/helpbook.h"
#include "gui/kit/desktop.h"

#include <optional>

namespace quorv {

// The real desktop: Qt's message boxes, input box, file, print and page setup
// dialogs, modal showing and the program's help window.
class QtDesktop : public Desktop
{
public:
    std::optional<QString> inputBox(QWidget *parent, const QString &caption, const QString &prompt,
                                    const QString &initial) override;
    FileDialogAnswer fileDialog(QWidget *parent, const FileDialogRequest &request) override;
    bool printDialog(QWidget *parent, QPrinter *printer) override;
    bool pageSetupDialog(QWidget *parent, QPrinter *printer) override;
    int execModal(QDialog *dialog) override;
    void showHelp(QWidget *parent, const HelpRequest &request) override;

protected:
    MessageButton showMessageBox(QWidget *parent, const MessageRequest &request) override;

private:
    std::optional<HelpBook> m_helpBook;
};

} // namespace quorv
