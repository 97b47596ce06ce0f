// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripteddesktop.h"

#include "gui/kit/widgetsupport.h"

#include <QDialog>
#include <QTest>

namespace quorv::test {

// Records each request first, then takes the front answer of the queue for its kind; a request
// that finds its queue empty adds a line to unscripted and gets a refusal. Message boxes without a
// choice and help requests need no answer. The destructor turns whatever leftOver() reports into a
// test failure.
ScriptedDesktop::ScriptedDesktop()
{
    setDesktop(this);
}

ScriptedDesktop::~ScriptedDesktop()
{
    // Comes before the early return, so that the desktop is uninstalled on a fully played script
    // too.
    setDesktop(nullptr);
    const QStringList left = leftOver();
    if (left.isEmpty())
        return;
    const QByteArray message = "Scripted desktop: " + left.join(QStringLiteral("; ")).toUtf8();
    // Without a running test function there is no test to fail, so the process is aborted instead.
    if (!QTest::currentTestFunction())
        qFatal("%s", message.constData());
    if (!QTest::currentTestFailed())
        QTest::qFail(message.constData(), __FILE__, __LINE__);
}

QStringList ScriptedDesktop::leftOver() const
{
    // A copy, so that asking for the leftovers does not add to unscripted itself.
    QStringList left = unscripted;
    const auto unused = [&left](std::size_t count, const char *what) {
        if (count > 0)
            left << QStringLiteral("%1 unused %2 answer(s)").arg(count).arg(QLatin1String(what));
    };
    unused(messageAnswers.size(), "message");
    unused(inputAnswers.size(), "input");
    unused(fileAnswers.size(), "file dialog");
    unused(printAnswers.size(), "print dialog");
    unused(pageSetupAnswers.size(), "page setup");
    unused(modalHandlers.size(), "modal");
    return left;
}

QStringList ScriptedDesktop::messageTexts() const
{
    QStringList texts;
    for (const MessageRequest &m : messages)
        texts << m.text;
    return texts;
}

// Forgets unused answers and unscripted requests too, so the destructor checks only what happens
// afterwards. onMessage stays set.
void ScriptedDesktop::clear()
{
    messageAnswers.clear();
    inputAnswers.clear();
    fileAnswers.clear();
    printAnswers.clear();
    pageSetupAnswers.clear();
    modalHandlers.clear();
    messages.clear();
    inputs.clear();
    fileRequests.clear();
    helpRequests.clear();
    modalDialogs.clear();
    printRequests = pageSetupRequests = 0;
    unscripted.clear();
}

MessageButton ScriptedDesktop::showMessageBox(QWidget *parent, const MessageRequest &request)
{
    messages << request;
    // Runs before the queue is looked at, so the callback can still add the answer to this very
    // question.
    if (onMessage)
        onMessage(request);
    MessageButton answer = MessageButton::Ok;
    // Only Yes/No/Cancel questions use up an answer. Other boxes return Ok, and an answer queued
    // for one goes to the next question or is left over.
    if (request.buttons == MessageButtons::YesNoCancel) {
        if (messageAnswers.empty()) {
            unscripted << QStringLiteral("question: ") + request.text;
            answer = MessageButton::Cancel;
        } else {
            answer = messageAnswers.front();
            messageAnswers.pop_front();
        }
    }
    notifyReturnedFromMessageBox(parent);
    return answer;
}

std::optional<QString> ScriptedDesktop::inputBox(QWidget *, const QString &caption,
                                                 const QString &prompt, const QString &initial)
{
    inputs << InputRequest { caption, prompt, initial };
    if (inputAnswers.empty()) {
        unscripted << QStringLiteral("input: ") + prompt;
        return std::nullopt;
    }
    // A queued nullopt means Cancel, while a queued empty string is an accepted empty text. Both
    // values are read before pop_front destroys the element.
    const bool accepted = inputAnswers.front().has_value();
    const QString text = inputAnswers.front().value_or(QString());
    inputAnswers.pop_front();
    if (!accepted)
        return std::nullopt;
    return text;
}

FileDialogAnswer ScriptedDesktop::fileDialog(QWidget *, const FileDialogRequest &request)
{
    fileRequests << request;
    if (fileAnswers.empty()) {
        unscripted << QStringLiteral("file dialog: ") + request.title;
        return FileDialogAnswer { false, QString(), request.filterIndex };
    }
    FileDialogAnswer answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

bool ScriptedDesktop::printDialog(QWidget *, QPrinter *printer)
{
    ++printRequests;
    if (printAnswers.empty()) {
        unscripted << QStringLiteral("print dialog");
        return false;
    }
    // Taken out of the queue before the call, so a print dialog opened from within the handler
    // gets the next answer.
    auto answer = std::move(printAnswers.front());
    printAnswers.pop_front();
    return answer(printer);
}

bool ScriptedDesktop::pageSetupDialog(QWidget *, QPrinter *printer)
{
    ++pageSetupRequests;
    if (pageSetupAnswers.empty()) {
        unscripted << QStringLiteral("page setup dialog");
        return false;
    }
    auto answer = std::move(pageSetupAnswers.front());
    pageSetupAnswers.pop_front();
    return answer(printer);
}

int ScriptedDesktop::execModal(QDialog *dialog)
{
    // Only the pointer is kept; it is valid no longer than the dialog itself.
    modalDialogs << dialog;
    if (modalHandlers.empty()) {
        unscripted << QStringLiteral("modal: ") + dialog->objectName();
        return QDialog::Rejected;
    }
    auto handler = std::move(modalHandlers.front());
    modalHandlers.pop_front();
    // Drops the result of an earlier showing, so the handler does not see a stale code.
    dialog->setResult(0);
    dialog->show();
    // The handler's return value is the result, not dialog->result(): a handler that calls
    // accept() must still return the code.
    const int result = handler(dialog);
    dialog->hide();
    return result;
}

void ScriptedDesktop::showHelp(QWidget *, const HelpRequest &request)
{
    helpRequests << request;
}

} // namespace quorv::test
