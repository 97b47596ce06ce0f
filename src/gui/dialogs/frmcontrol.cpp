// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/frmcontrol.h"
#include "gui/kit/reporting.h"

#include "base/core/fieldlimits.h"
#include "base/launch/launcher.h"
#include "gui/kit/components.h"
#include "gui/kit/formtable.h"
#include "gui/kit/guard.h"
#include "gui/kit/runcompleter.h"
#include "gui/kit/typinglimit.h"
#include "gui/kit/widgetsupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QStringListModel>
#include <QStyledItemDelegate>

namespace quorv {

namespace {

constexpr int HelpContext = 30;
constexpr int ListItemHeight = 15;
// How long after a list of the Run box closed the window system may still
// report the focus its grab took away.
constexpr qint64 ListGrabSettleMs = 2000;

// The panel's declared components. Positions are client coordinates.
constexpr ComponentRow ControlComponents[] = {
    { ComponentKind::RadioGroup, u"rdoBarPos", u"", 8, 8, 121, 57, u"Bar on &left\nBar on &right" },
    { ComponentKind::Panel, u"pnlBarOnTop", u"", 144, 14, 121, 52 },
    { ComponentKind::CheckBox, u"chkBarOnTop", u"pnlBarOnTop", 8, 8, 105, 17, u"Keep on &top" },
    { ComponentKind::CheckBox, u"chkHints", u"pnlBarOnTop", 8, 28, 105, 17, u"Show &hints" },
    { ComponentKind::Label, u"lblIconDir", u"", 8, 72, 0, 0, u"Icon Directory", u"",
      u"edtIconDir" },
    { ComponentKind::Edit, u"edtIconDir", u"", 8, 88, 257, 22 },
    { ComponentKind::Label, u"lblName", u"", 8, 120, 0, 0, u"Quorvell v1.0" },
    { ComponentKind::PaintBox, u"PaintBox1", u"", 0, 192, 361, 17 },
    { ComponentKind::ComboBox, u"cboRunFile", u"", 8, 216, 353, 23 },
    { ComponentKind::PushButton, u"btnRunFile", u"", 8, 248, 89, 25, u"Run" },
    { ComponentKind::PushButton, u"btnBrowse", u"", 136, 248, 89, 25, u"Browse" },
    { ComponentKind::PushButton, u"btnEditFile", u"", 264, 248, 89, 25, u"View/Edit" },
    { ComponentKind::OkButton, u"btnOK", u"", 280, 16, 81, 27, u"OK" },
    { ComponentKind::CancelButton, u"btnCancel", u"", 280, 48, 81, 27, u"Cancel" },
    { ComponentKind::HelpButton, u"btnHelp", u"", 280, 80, 81, 27, u"Help" },
};

// List items of the Run box, 15 pixels high.
class RunListDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), ListItemHeight);
    }
};

} // namespace

TfrmControl::TfrmControl(QStringListModel &runHistory, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                  | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_runHistory(runHistory)
{
    setObjectName(QStringLiteral("frmControl"));
    setWindowTitle(QStringLiteral("Quorvell Control"));
    setFont(formFont(FontFace::Sans, 12));
    setEnabledColour(this, { QPalette::WindowText }, Qt::black);
    setFixedSize(368, 287);

    buildForm(this, ControlComponents);
    rdoBarPos = component<RadioGroup>(this, u"rdoBarPos"_qs);
    pnlBarOnTop = component<Panel>(this, u"pnlBarOnTop"_qs);
    pnlBarOnTop->setOuterBevel(Panel::Bevel::Lowered);
    pnlBarOnTop->setInnerBevel(Panel::Bevel::Raised);
    chkBarOnTop = component<QCheckBox>(this, u"chkBarOnTop"_qs);
    chkHints = component<QCheckBox>(this, u"chkHints"_qs);
    lblIconDir = component<QLabel>(this, u"lblIconDir"_qs);
    lblIconDir->adjustSize();
    edtIconDir = component<QLineEdit>(this, u"edtIconDir"_qs);
    limitTyping(edtIconDir, IconDirMax);
    lblName = component<QLabel>(this, u"lblName"_qs);
    QFont nameFont = formFont(FontFace::Serif, 19);
    nameFont.setItalic(true);
    lblName->setFont(nameFont);
    setEnabledColour(lblName, { QPalette::WindowText }, QColor(0, 0, 128));
    lblName->adjustSize();
    PaintBox1 = component<QWidget>(this, u"PaintBox1"_qs);
    PaintBox1->installEventFilter(this);
    cboRunFile = component<QComboBox>(this, u"cboRunFile"_qs);
    cboRunFile->setModel(&m_runHistory);
    limitTyping(cboRunFile, RunTextMax);
    cboRunFile->setItemDelegate(new RunListDelegate(cboRunFile));
    cboRunFile->setAccessibleName(QStringLiteral("Command line to run"));
    RunCompleter *completer = RunCompleter::attach(cboRunFile, RunTextMax);
    // The Run box's lists: its completions and its drop-down.
    m_lists = { completer->popup(), cboRunFile->view()->window() };
    for (QObject *list : std::as_const(m_lists))
        list->installEventFilter(this);
    btnRunFile = component<QPushButton>(this, u"btnRunFile"_qs);
    btnBrowse = component<QPushButton>(this, u"btnBrowse"_qs);
    btnEditFile = component<QPushButton>(this, u"btnEditFile"_qs);
    btnOK = component<QPushButton>(this, u"btnOK"_qs);
    btnCancel = component<QPushButton>(this, u"btnCancel"_qs);
    btnHelp = component<QPushButton>(this, u"btnHelp"_qs);
    btnOK->setDefault(true);
    m_defaultButton = btnOK;

    const QList<QWidget *> tabOrder = {
        rdoBarPos->item(0), rdoBarPos->item(1),
        chkBarOnTop,        chkHints,
        edtIconDir,         btnOK,
        btnCancel,          btnHelp,
        cboRunFile,         btnRunFile,
        btnBrowse,          btnEditFile,
    };
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    guardedConnect(btnHelp, &QPushButton::clicked, this, &TfrmControl::btnHelpClick);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    guardedConnect(help, &QShortcut::activated, this, &TfrmControl::btnHelpClick);
    connectModalButton(btnRunFile, &TfrmControl::btnRunFileClick);
    connectModalButton(btnEditFile, &TfrmControl::btnEditFileClick);
    guardedConnect(btnBrowse, &QPushButton::clicked, this, &TfrmControl::btnBrowseClick);
    guardedConnect(cboRunFile, &QComboBox::editTextChanged, this, [this] {
        if (!m_loadingHistory)
            cboRunFileChange();
    });
}

void TfrmControl::connectModalButton(QPushButton *button, void (TfrmControl::*handler)())
{
    connect(button, &QPushButton::clicked, this, [this, handler] {
        setResult(QDialog::Accepted);
        guarded([this, handler] { (this->*handler)(); });
        done(QDialog::Accepted);
    });
}

void TfrmControl::FormCreate(const QStringList &history)
{
    m_loadingHistory = true;
    const auto loaded = qScopeGuard([this] { m_loadingHistory = false; });
    m_runHistory.setStringList(history);
    cboRunFile->setCurrentIndex(-1);
    cboRunFile->setEditText(QString());
}

BarOptions TfrmControl::options(const BarOptions &asked) const
{
    BarOptions options = asked;
    // rdoBarPos: 0 "Bar on &left", 1 "Bar on &right"; the panel always has one.
    options.BarOnLeft = rdoBarPos->itemIndex() == 0;
    options.KeepOnTop = chkBarOnTop->isChecked();
    options.ShowHints = chkHints->isChecked();
    options.IconDir = edtIconDir->text();
    return options;
}

std::optional<BarOptions> TfrmControl::ask(const BarOptions &current, QPoint place)
{
    chkBarOnTop->setChecked(current.KeepOnTop);
    chkHints->setChecked(current.ShowHints);
    move(place);
    rdoBarPos->setItemIndex(current.BarOnLeft ? 0 : 1);
    edtIconDir->setText(current.IconDir);

    if (desktop().execModal(this) != QDialog::Accepted)
        return std::nullopt;
    return options(current);
}

void TfrmControl::FormActivate()
{
    rdoBarPos->setFocus(Qt::ActiveWindowFocusReason);
    restoreDefaultButton(m_defaultButton);
}

void TfrmControl::PaintBox1Paint()
{
    QPainter painter(PaintBox1);
    painter.setPen(QPen(Qt::black, 1));
    const int w = PaintBox1->width();
    const int h = PaintBox1->height();
    painter.drawLine(8, h / 2, w - 1, h / 2);
}

void TfrmControl::cboRunFileChange()
{
    m_defaultButton = btnRunFile;
    btnRunFile->setDefault(true);
}

void TfrmControl::btnRunFileClick()
{
    if (const std::optional<RunRequest> run = runRequestFor(cboRunFile->currentText()))
        LaunchProgram(run->program, run->parameters, run->directory, run->displayName);
}

void TfrmControl::btnBrowseClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = QStringLiteral("Browse for Run or Edit");
    request.filters = {
        QStringLiteral("All Programs (*)"),
        QStringLiteral("Desktop entries (*.desktop)"),
        QStringLiteral("All text files (*.txt *.sh *.ini *.conf)"),
        QStringLiteral("All Files (*)"),
    };
    request.executableFilter = 0;
    request.filterIndex = m_openDialog.filterIndex;
    request.initialName = m_openDialog.fileName;
    const FileDialogAnswer answer = desktop().fileDialog(this, request);
    returnedFromOwnWindow();
    if (answer.accepted) {
        m_openDialog = { answer.path, answer.filterIndex };
        cboRunFile->setEditText(answer.path);
    }
    btnRunFile->setFocus(Qt::OtherFocusReason);
}

void TfrmControl::btnEditFileClick()
{
    if (!m_editor.load || !m_editor.showModal)
        return;
    const QString file = cboRunFile->currentText();
    if (!file.isEmpty())
        m_editor.load(file);
    placeEditor();
    hide();
    m_editor.showModal();
}

void TfrmControl::placeEditor()
{
    QWidget *editor = m_editor.window ? m_editor.window() : nullptr;
    if (!editor || !isVisible())
        return;
    // Before its first showing the editor has no frame yet: the panel's stands
    // for it, the window manager's frames being alike.
    const QRect panelFrame = frameGeometry();
    QSize editorFrame = editor->frameGeometry().size();
    if (editorFrame == editor->size())
        editorFrame += panelFrame.size() - size();
    const QRect bar = parentWidget() ? parentWidget()->window()->frameGeometry() : QRect();
    const QRect workArea = screen()->availableGeometry();
    editor->move(editorPlace(panelFrame.topLeft(), editorFrame, workArea, bar));
}

void TfrmControl::btnHelpClick()
{
    desktop().showHelp(this, HelpRequest::forContext(HelpContext));
}

void TfrmControl::returnedFromMessageBox()
{
    returnedFromOwnWindow();
}

void TfrmControl::returnedFromOwnWindow()
{
    guarded([this] { FormActivate(); });
    // The window system's own activation for it comes later: it is not
    // handled again, so it cannot undo what the handler does next.
    if (!isActiveWindow())
        m_skipActivation = true;
}

bool TfrmControl::event(QEvent *e)
{
    if (e->type() == QEvent::WindowDeactivate) {
        // An X server reports the keyboard grab of the Run box's lists as the
        // window losing the focus, at times only after the list has closed.
        // A panel that is closing leaves its next showing nothing of this.
        m_deactivatedByList = isVisible()
            && (m_listShown
                || (m_listHidden.isValid() && m_listHidden.elapsed() < ListGrabSettleMs));
    } else if (e->type() == QEvent::WindowActivate) {
        const bool result = QDialog::event(e);
        // The return from the Run box's own list is no activation from
        // outside: the focus stays where the typing goes on.
        if (m_skipActivation || m_deactivatedByList) {
            m_skipActivation = false;
            m_deactivatedByList = false;
        } else {
            guarded([this] { FormActivate(); });
        }
        return result;
    }
    return QDialog::event(e);
}

bool TfrmControl::eventFilter(QObject *watched, QEvent *e)
{
    if (m_lists.contains(watched)) {
        if (e->type() == QEvent::Show) {
            m_listShown = true;
        } else if (e->type() == QEvent::Hide) {
            m_listShown = false;
            m_listHidden.start();
        }
        return false;
    }
    if (watched == PaintBox1 && e->type() == QEvent::Paint) {
        guarded([this] { PaintBox1Paint(); });
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmControl::hideEvent(QHideEvent *e)
{
    m_skipActivation = false;
    m_deactivatedByList = false;
    m_listHidden.invalidate();
    QDialog::hideEvent(e);
}

} // namespace quorv
