// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/dialogs/controllogic.h"
#include "base/profile/baroptions.h"
#include "gui/kit/desktop.h"
#include "gui/kit/formtable.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>

#include <functional>
#include <optional>
#include <span>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;

namespace quorv {

class Panel;
class RadioGroup;
class Desktop;
class StartupFeedback;

// How View/Edit reaches the editor window; the application hands it in.
struct EditorOpener
{
    // Loads a file into the editor; raises when it cannot be read.
    std::function<void(const QString &file)> load;
    // Shows the editor modally.
    std::function<void()> showModal;
    // The editor's window, placed beside the bar before it shows (made if need
    // be); may be unset or answer null.
    std::function<QWidget *()> window = nullptr;
};

// The Control panel: the bar's options and the Run box with its history.
// Created once, hidden, and reused for every opening.
class TfrmControl : public QDialog, public MessageBoxReturnListener
{
    Q_OBJECT
public:
    // The panel asks the user through desktop. The Run box shows runHistory and tells its starts
    // through feedback; all three outlive the panel.
    TfrmControl(Desktop &desktop, QStringListModel &runHistory, StartupFeedback &feedback,
                QWidget *parent = nullptr);

    // Fills the run history that the Run box shows (the creation loads it).
    void FormCreate(const QStringList &history);
    // Fills the fields with options, shows the panel modally at place (its
    // frame's top left) and answers the options it was confirmed with; none
    // when it was cancelled. Run and View/Edit confirm too.
    std::optional<BarOptions> ask(const BarOptions &options, QPoint place);
    // The editor window that View/Edit opens.
    void setEditor(EditorOpener editor) { m_editor = std::move(editor); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The panel's components, made by its table.
    static std::span<const FormRow<TfrmControl>> components();

    RadioGroup *rdoBarPos = nullptr;
    Panel *pnlBarOnTop = nullptr;
    QCheckBox *chkBarOnTop = nullptr;
    QCheckBox *chkHints = nullptr;
    QLabel *lblIconDir = nullptr;
    QLineEdit *edtIconDir = nullptr;
    QLabel *lblName = nullptr;
    QWidget *PaintBox1 = nullptr;
    QComboBox *cboRunFile = nullptr;
    QPushButton *btnRunFile = nullptr;
    QPushButton *btnBrowse = nullptr;
    QPushButton *btnEditFile = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

    // Handlers.
    void FormActivate();
    void PaintBox1Paint();
    void cboRunFileChange();
    void btnRunFileClick();
    void btnBrowseClick();
    void btnEditFileClick();
    void btnHelpClick();

    void returnedFromMessageBox() override;

    // The options as the fields hold them.
    BarOptions options() const;
    // A button with a modal result: the result is set, the handler runs, and
    // the dialog closes through done() even when the handler failed.
    // Places the editor's window where the panel stands, beside the bar.
    void placeEditor();
    void connectModalButton(QPushButton *button, void (TfrmControl::*handler)());
    // One of the panel's own windows (a message box, the file dialog) has
    // closed: that counts as its reactivation.
    void returnedFromOwnWindow();

    QStringListModel &m_runHistory;
    StartupFeedback &m_feedback;
    Desktop &m_desktop;
    EditorOpener m_editor;
    // The button Enter presses: OK, and Run from the first change of the Run box.
    QPushButton *m_defaultButton = nullptr;
    // What the file-open dialog keeps between its runs.
    struct OpenDialogState
    {
        QString fileName;
        int filterIndex = 0;
    };
    OpenDialogState m_openDialog;
    bool m_skipActivation = false;
    // The lists of the Run box (popup windows), whether one is shown and when
    // one was last hidden; whether the window's last deactivation was theirs.
    QList<QObject *> m_lists;
    bool m_listShown = false;
    QElapsedTimer m_listHidden;
    bool m_deactivatedByList = false;
    bool m_loadingHistory = false;
};

} // namespace quorv
