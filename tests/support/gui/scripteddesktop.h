// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/kit/desktop.h"

#include <QList>

#include <deque>
#include <functional>

namespace quorv::test {

// A desktop for tests: records every request and answers from queues the test
// fills beforehand. A request without a scripted answer is recorded as
// unscripted and answered with Cancel (or the closest "no"), so a test never
// blocks on a modal window. At destruction, an unscripted request or an answer
// left unused fails the running test (unless it failed already): a test that
// makes one on the stack, or resets it in cleanup(), is checked at its end.
class ScriptedDesktop : public Desktop
{
public:
    ScriptedDesktop(); // installs itself with setDesktop
    ~ScriptedDesktop() override; // verifies, and uninstalls

    // Answers, consumed in order.
    std::deque<MessageButton> messageAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<FileDialogAnswer> fileAnswers;
    // Print and page setup: return true to confirm; may set the printer up (for
    // example to print to a PDF file).
    std::deque<std::function<bool(QPrinter *)>> printAnswers;
    std::deque<std::function<bool(QPrinter *)>> pageSetupAnswers;
    // Modal showing: the handler gets the dialog, shown window-modal and not
    // blocking, and returns the result code.
    std::deque<std::function<int(QDialog *)>> modalHandlers;
    // Called while a message box is "open", before it returns (for example to
    // look at the focus or the window state at that moment).
    std::function<void(const MessageRequest &)> onMessage;

    // What was asked.
    struct InputRequest
    {
        QString caption, prompt, initial;
    };
    QList<MessageRequest> messages;
    QList<InputRequest> inputs;
    QList<FileDialogRequest> fileRequests;
    QList<HelpRequest> helpRequests;
    QList<QDialog *> modalDialogs;
    int printRequests = 0;
    int pageSetupRequests = 0;
    QStringList unscripted;

    // The texts of the recorded messages.
    QStringList messageTexts() const;
    // The unscripted requests and the answers left unused; empty when the
    // script was played exactly.
    QStringList leftOver() const;
    void clear();

    std::optional<QString> inputBox(QWidget *parent, const QString &caption, const QString &prompt,
                                    const QString &initial) override;
    FileDialogAnswer fileDialog(QWidget *parent, const FileDialogRequest &request) override;
    bool printDialog(QWidget *parent, QPrinter *printer) override;
    bool pageSetupDialog(QWidget *parent, QPrinter *printer) override;
    int execModal(QDialog *dialog) override;
    void showHelp(QWidget *parent, const HelpRequest &request) override;

protected:
    MessageButton showMessageBox(QWidget *parent, const MessageRequest &request) override;
};

} // namespace quorv::test
