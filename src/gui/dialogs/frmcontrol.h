#pragma once

#include "base/dialogs/controllogic.h"
#include "gui/kit/desktop.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorv {

class Panel;
class RadioGroup;
class TfrmLaunch;
class TfrmScriv;

// The Control panel: the bar's options and the Run box with its history.
// Created once, hidden, and reused for every opening.
class TfrmControl : public QDialog, public MessageBoxReturnListener
{
    Q_OBJECT
public:
    explicit TfrmControl(QWidget *parent = nullptr);

    // Loads the run history into the Run box's list.
    void FormCreate();
    // Fills the panel from the bar, places and shows it modally, and applies
    // the options after OK (the bar's Control button).
    void open(TfrmLaunch &bar);
    using QDialog::open;
    // The Run box's list, in list order.
    QStringList runHistory() const;
    // The editor window that View/Edit opens.
    void setEditor(TfrmScriv *editor) { m_editor = editor; }

    // The options as the fields hold them.
    ControlOptions options() const;

    // Handlers.
    void FormActivate();
    void PaintBox1Paint();
    void cboRunFileChange();
    void btnRunFileClick();
    void btnBrowseClick();
    void btnEditFileClick();
    void btnHelpClick();

    void returnedFromMessageBox() override;

    // Components.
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

    // What the file-open dialog keeps between its runs.
    struct OpenDialogState
    {
        QString fileName;
        int filterIndex = 0;
    };
    const OpenDialogState &OpenDialog1() const { return m_openDialog; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // A button with a modal result: the result is set, the handler runs, and
    // the dialog closes through done() even when the handler failed.
    void connectModalButton(QPushButton *button, void (TfrmControl::*handler)());
    // One of the panel's own windows (a message box, the file dialog) has
    // closed: that counts as its reactivation.
    void returnedFromOwnWindow();

    TfrmScriv *m_editor = nullptr;
    // The button Enter presses: OK, and Run from the first change of the Run box.
    QPushButton *m_defaultButton = nullptr;
    OpenDialogState m_openDialog;
    bool m_skipActivation = false;
    bool m_loadingHistory = false;
};

} // namespace quorv
