// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/dialogs/propslogic.h"
#include "gui/kit/desktop.h"
#include "gui/kit/formtable.h"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <span>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorv {

class ImageBox;

// The Properties dialog: edits one launch item.
class TfrmProps : public QDialog, public MessageBoxReturnListener
{
    Q_OBJECT
public:
    // The dialog asks the user through desktop, which outlives it.
    explicit TfrmProps(Desktop &desktop, QWidget *parent = nullptr);
    ~TfrmProps() override;

    // Fills the fields with item and the preview with icon, shows the dialog
    // modally at place (its frame's top left) and answers, after OK, the
    // edited item and the preview's icon; none when it was cancelled. Raises
    // RangeError, after OK, for an icon index outside 16 bits.
    std::optional<props::Edited> ask(const LaunchItem &item, const Icon &icon, QPoint place);

    // The icon index, kept as the tag of edtIconFile.
    qint32 iconIndex() const { return m_iconIndex; }
    void setIconIndex(qint32 index) { m_iconIndex = index; }

    // What Browse looks for (the tag of btnBrowse): props::BrowseTarget.
    qint32 browseTarget() const { return m_browseTarget; }
    // 1 after a failed OK, until the next close request or activation.
    qint16 keepOpen() const { return m_keepOpen; }
    // Where previews come from; the system's by default (tests put in their own).
    void setIconSource(props::IconSource source) { m_source = std::move(source); }

    // Every way of ending the dialog (OK, Cancel, Esc, the close box) comes
    // here; FormCloseQuery may refuse.
    void done(int result) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Desktop &m_desktop;

    // The dialog's components, made by its table.
    static std::span<const FormRow<TfrmProps>> components();

    QLabel *lblName = nullptr;
    QLineEdit *edtName = nullptr;
    QLabel *lblCommand = nullptr;
    QLineEdit *edtCommand = nullptr;
    QLabel *lblWrkDir = nullptr;
    QLineEdit *edtWrkDir = nullptr;
    QLabel *lblIconFile = nullptr;
    QLineEdit *edtIconFile = nullptr;
    ImageBox *imgIcon = nullptr;
    QPushButton *btnBrowse = nullptr;
    QPushButton *btnChIcon = nullptr;
    QPushButton *btnClear = nullptr;
    QCheckBox *chkParams = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnOK = nullptr;

    // Handlers, run by the dialog's events.
    void FormActivate();
    void FormCloseQuery(bool &canClose);
    void edtNameEnter();
    void edtCommandEnter();
    void edtWrkDirEnter();
    void edtIconFileEnter();
    void edtCommandExit(QWidget *receiver);
    void edtIconFileExit(QWidget *receiver);
    void btnBrowseClick();
    void btnChIconClick();
    void btnClearClick();
    void btnOKClick();
    // Whether the preview shows an icon for the Icon File field and the index.
    bool PreviewIcon();

    void returnedFromMessageBox() override;

    void focusChanged(QWidget *old, QWidget *now);
    // FormActivate as the return from one of the dialog's own modal windows:
    // at once, and the window system's next activation is not handled again.
    void returnedFromModal();
    void activate();
    void showInvalidIconFilename();
    QLineEdit *edit(props::TextField field) const;
    // A path that Browse chose for field and that cannot be stored: says so.
    bool refuseBrowsed(props::TextField field, const QString &path);
    props::Preview preview() const;
    void setPreview(const props::Preview &preview);

    qint32 m_iconIndex = 0;
    qint32 m_browseTarget = props::BrowseNothing;
    qint16 m_keepOpen = 0;
    // Where a refused close puts the focus; the Icon File field when none.
    QLineEdit *m_keepOpenFocus = nullptr;
    // The file-open dialog's last file name and filter choice.
    QString m_lastFileName;
    int m_lastFilter = 0;
    props::IconSource m_source = props::IconSource::system();

    // Focus moves of activation never run a field's exit check.
    int m_activating = 0;
    bool m_ignoreNextActivate = false;
    int m_modalReturns = 0; // returns from the dialog's own modal windows
    // A control whose focus an exit check took back: the mouse press that
    // gave it the focus is not delivered (a click on OK is not carried out).
    QPointer<QWidget> m_refusedPress;
    QMetaObject::Connection m_focusConnection;
};

} // namespace quorv
