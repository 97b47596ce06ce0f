// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qtdesktop.h"

#include "app/editorloader.h"
#include "base/core/errors.h"
#include "gui/kit/programfilter.h"
#include "gui/kit/widgetsupport.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include <memory>

namespace quorv {

namespace {

// Qt's own file dialog, whose Save adds the default suffix by the rule of
// Open (fileDialogPath): a typed name that exists stays as it is. Qt's accept
// then asks before it replaces the file that the answer names.
class FileDialog : public QFileDialog
{
public:
    FileDialog(QWidget *parent, const QString &title, const QString &defaultSuffix)
        : QFileDialog(parent, title)
        , m_defaultSuffix(defaultSuffix)
    {
    }

    void accept() override
    {
        if (acceptMode() == AcceptSave) {
            setDefaultSuffix(QString());
            const QString typed = selectedFiles().value(0);
            const bool asTyped = typed.isEmpty()
                || fileDialogPath(typed, m_defaultSuffix, QFileInfo::exists(typed)) == typed;
            setDefaultSuffix(asTyped ? QString() : m_defaultSuffix);
        }
        QFileDialog::accept();
    }

private:
    QString m_defaultSuffix;
};

// Shows a printer dialog (print, page setup) that make makes for its parent;
// true when it was accepted. Only the editor prints: its module holds the
// printer dialogs.
template<typename Make> bool execPrinterDialog(QWidget *parent, Make make)
{
    if (programEnding())
        throw Dismissed();
    const std::unique_ptr<QDialog> dialog = make(parent ? parent : defaultBoxParent());
    const int result = dialog->exec();
    throwIfDismissed(dialog.get());
    return result == QDialog::Accepted;
}

} // namespace

MessageButton QtDesktop::showMessageBox(QWidget *parent, const MessageRequest &request)
{
    // No box opens for a program that is ending; one that a termination closed
    // has no answer.
    if (programEnding())
        throw Dismissed();
    QWidget *owner = parent ? parent : defaultBoxParent();
    QMessageBox box(owner);
    box.setWindowTitle(request.title);
    box.setText(request.text);
    switch (request.kind) {
    case MessageKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (request.buttons == MessageButtons::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int pressed = box.exec();
    throwIfDismissed(&box);
    notifyReturnedFromMessageBox(owner);
    switch (pressed) {
    case QMessageBox::Yes:
        return MessageButton::Yes;
    case QMessageBox::No:
        return MessageButton::No;
    case QMessageBox::Cancel:
        return MessageButton::Cancel;
    default:
        return request.buttons == MessageButtons::YesNoCancel ? MessageButton::Cancel
                                                              : MessageButton::Ok;
    }
}

std::optional<QString> QtDesktop::inputBox(QWidget *parent, const QString &caption,
                                           const QString &prompt, const QString &initial)
{
    if (programEnding())
        throw Dismissed();
    QInputDialog dialog(parent ? parent : defaultBoxParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(initial);
    const int result = dialog.exec();
    throwIfDismissed(&dialog);
    if (result != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

FileDialogAnswer QtDesktop::fileDialog(QWidget *parent, const FileDialogRequest &request)
{
    if (programEnding())
        throw Dismissed();
    FileDialog dialog(parent ? parent : defaultBoxParent(), request.title, request.defaultSuffix);
    // Qt's own dialog: it can list only executables and keeps the filters' names.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.mode == FileDialogRequest::Mode::Save ? QFileDialog::AcceptSave
                                                                       : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex));
    // Open adds the suffix itself, Save as its accept decides; both only to a
    // name that does not exist.
    const bool open = request.mode == FileDialogRequest::Mode::Open;
    if (!request.initialName.isEmpty()) {
        const QFileInfo initial(request.initialName);
        if (initial.isAbsolute() || request.initialName.contains(QLatin1Char('/')))
            dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }

    dialog.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    auto *programs = new ProgramFilter(&dialog);
    dialog.setProxyModel(programs);
    const auto applyExecutableFilter = [programs, &request](const QString &filter) {
        programs->setProgramsOnly(request.executableFilter >= 0
                                  && request.filters.indexOf(filter) == request.executableFilter);
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, applyExecutableFilter);
    applyExecutableFilter(dialog.selectedNameFilter());

    FileDialogAnswer answer;
    const int result = dialog.exec();
    throwIfDismissed(&dialog);
    if (result == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        answer.accepted = true;
        answer.path = dialog.selectedFiles().constFirst();
        if (open)
            answer.path = fileDialogPath(answer.path, request.defaultSuffix,
                                         QFileInfo::exists(answer.path));
    }
    answer.filterIndex
        = std::max<qsizetype>(0, request.filters.indexOf(dialog.selectedNameFilter()));
    return answer;
}

bool QtDesktop::printDialog(QWidget *parent, QPrinter *printer)
{
    return execPrinterDialog(parent, [printer](QWidget *owner) {
        return editorModule().makePrintDialog(printer, owner);
    });
}

bool QtDesktop::pageSetupDialog(QWidget *parent, QPrinter *printer)
{
    return execPrinterDialog(parent, [printer](QWidget *owner) {
        return editorModule().makePageSetupDialog(printer, owner);
    });
}

int QtDesktop::execModal(QDialog *dialog)
{
    if (programEnding())
        throw Dismissed();
    // The windows are reused: a mark of an earlier showing is gone.
    windowDismissed(dialog);
    const int result = dialog->exec();
    throwIfDismissed(dialog);
    return result;
}

} // namespace quorv
