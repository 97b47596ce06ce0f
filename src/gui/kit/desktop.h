// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/desktoprequests.h"

#include <QString>

#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace quorv {

// The path an Open or Save As dialog answers for the path the user typed: as
// typed when that file exists, else with the default suffix when its name has
// no dot.
QString fileDialogPath(const QString &typed, const QString &defaultSuffix, bool typedExists);

// A window that must know when one of its own message boxes has closed: that
// moment counts as its reactivation, before the code that showed the box goes
// on (the window system's later activation event is not handled again).
class MessageBoxReturnListener
{
public:
    virtual ~MessageBoxReturnListener() = default;
    virtual void returnedFromMessageBox() = 0;
};

// Everything the forms ask of the desktop: message boxes, the input box, the
// common dialogs, modal showing and help. The real implementation uses Qt's
// dialogs; tests install a scripted one that records requests and answers as
// told, so no test blocks on a real modal window.
class Desktop
{
public:
    virtual ~Desktop() = default;

    MessageButton messageBox(QWidget *parent, const MessageRequest &request);

    // "Quorvell"-titled boxes with a single OK button.
    void error(QWidget *parent, const QString &text);
    void warning(QWidget *parent, const QString &text);
    // A "Quorvell"-titled warning box with Yes, No and Cancel.
    MessageButton question(QWidget *parent, const QString &text);
    // A box without icon and with a single OK button.
    void plain(QWidget *parent, const QString &title, const QString &text);

    // The input box; nullopt when the user cancelled.
    virtual std::optional<QString> inputBox(QWidget *parent, const QString &caption,
                                            const QString &prompt, const QString &initial)
        = 0;
    virtual FileDialogAnswer fileDialog(QWidget *parent, const FileDialogRequest &request) = 0;
    virtual bool printDialog(QWidget *parent, QPrinter *printer) = 0;
    virtual bool pageSetupDialog(QWidget *parent, QPrinter *printer) = 0;
    // Shows the dialog modally and returns its result code.
    virtual int execModal(QDialog *dialog) = 0;
    virtual void showHelp(QWidget *parent, const HelpRequest &request) = 0;

protected:
    // Implementations call notifyReturnedFromMessageBox(parent) (widgetsupport.h)
    // once the box has closed.
    virtual MessageButton showMessageBox(QWidget *parent, const MessageRequest &request) = 0;
};

// The desktop the program talks to. Set once by the main program (or a test).
Desktop &desktop();
void setDesktop(Desktop *desktop);

} // namespace quorv
