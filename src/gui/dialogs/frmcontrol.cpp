// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/frmcontrol.h"
#include "gui/kit/reporting.h"

#include "base/core/fieldlimits.h"
#include "base/launch/launcher.h"
#include "base/profile/baroptions.h"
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

// The panel's lines, top to bottom. Each starts its gap below the line above
// it; the client area ends below the last one.
enum CheckLine { KeepOnTopLine, HintsLine };
// The check boxes in pnlBarOnTop.
constexpr LineColumn CheckLines({ { 8, 17 }, { 3, 17 } }, 7);
enum PanelLine {
    OptionsLine,
    IconDirLabelLine,
    IconDirLine,
    AboutLine,
    DividerLine,
    RunLine,
    RunButtonsLine
};
// The side, with pnlBarOnTop 6 pixels lower beside it; the icon directory;
// the about line with the space below it; the divider; the Run box and its
// buttons.
constexpr LineColumn Lines({ { 8, 6 + CheckLines.height() },
                             { 6, 16 },
                             { 0, 22 },
                             { 10, 72 },
                             { 0, 17 },
                             { 7, 23 },
                             { 9, 25 } },
                           14);
enum ButtonLine { OkLine, CancelLine, HelpLine };
// OK, Cancel and Help at the right, beside the options.
constexpr LineColumn Buttons({ { 16, 27 }, { 5, 27 }, { 5, 27 } }, 0);
constexpr QSize ClientSize(368, Lines.height());

} // namespace

std::span<const FormRow<TfrmControl>> TfrmControl::components()
{
    using F = TfrmControl;
    // Positions are client coordinates.
    static constexpr FormRow<F> Rows[] = {
        { &F::rdoBarPos,
          u"rdoBarPos",
          { 8, Lines[OptionsLine], 121, 57 },
          u"Bar on &left\nBar on &right" },
        { .member = &F::pnlBarOnTop,
          .name = u"pnlBarOnTop",
          .place = { 144, Lines[OptionsLine] + 6, 121, CheckLines.height() } },
        { .member = &F::chkBarOnTop,
          .name = u"chkBarOnTop",
          .place = { 8, CheckLines[KeepOnTopLine], 105, 17 },
          .caption = u"Keep on &top",
          .parent = &F::pnlBarOnTop },
        { .member = &F::chkHints,
          .name = u"chkHints",
          .place = { 8, CheckLines[HintsLine], 105, 17 },
          .caption = u"Show &hints",
          .parent = &F::pnlBarOnTop },
        { .member = &F::lblIconDir,
          .name = u"lblIconDir",
          .place = { 8, Lines[IconDirLabelLine], 0, 0 },
          .caption = u"Icon Directory",
          .buddy = &F::edtIconDir },
        { &F::edtIconDir, u"edtIconDir", { 8, Lines[IconDirLine], 257, 22 } },
        { &F::lblName, u"lblName", { 8, Lines[AboutLine], 0, 0 }, u"Quorvell v1.0" },
        { &F::PaintBox1, u"PaintBox1", { 0, Lines[DividerLine], 361, 17 } },
        { &F::cboRunFile, u"cboRunFile", { 8, Lines[RunLine], 353, 23 } },
        { &F::btnRunFile, u"btnRunFile", { 8, Lines[RunButtonsLine], 89, 25 }, u"Run" },
        { &F::btnBrowse, u"btnBrowse", { 136, Lines[RunButtonsLine], 89, 25 }, u"Browse" },
        { &F::btnEditFile, u"btnEditFile", { 264, Lines[RunButtonsLine], 89, 25 }, u"View/Edit" },
        { .member = &F::btnOK,
          .name = u"btnOK",
          .place = { 280, Buttons[OkLine], 81, 27 },
          .caption = u"OK",
          .glyph = StandardGlyph::Ok },
        { .member = &F::btnCancel,
          .name = u"btnCancel",
          .place = { 280, Buttons[CancelLine], 81, 27 },
          .caption = u"Cancel",
          .glyph = StandardGlyph::Cancel },
        { .member = &F::btnHelp,
          .name = u"btnHelp",
          .place = { 280, Buttons[HelpLine], 81, 27 },
          .caption = u"Help",
          .glyph = StandardGlyph::Help },
    };
    static_assert(wellFormed(Rows));
    return Rows;
}

namespace {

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

TfrmControl::TfrmControl(Desktop &desktop, QStringListModel &runHistory, StartupFeedback &feedback,
                         QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                  | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_runHistory(runHistory)
    , m_feedback(feedback)
    , m_desktop(desktop)
{
    setObjectName(QStringLiteral("frmControl"));
    setWindowTitle(QStringLiteral("Quorvell Control"));
    setFont(formFont(FontFace::Sans, 12));
    setEnabledColour(this, { QPalette::WindowText }, Qt::black);
    setFixedSize(ClientSize);

    buildForm(this, components());
    pnlBarOnTop->setOuterBevel(Panel::Bevel::Lowered);
    pnlBarOnTop->setInnerBevel(Panel::Bevel::Raised);
    lblIconDir->adjustSize();
    limitTyping(edtIconDir, IconDirMax);
    QFont nameFont = formFont(FontFace::Serif, 19);
    nameFont.setItalic(true);
    lblName->setFont(nameFont);
    setEnabledColour(lblName, { QPalette::WindowText }, QColor(0, 0, 128));
    lblName->adjustSize();
    PaintBox1->installEventFilter(this);
    cboRunFile->setModel(&m_runHistory);
    limitTyping(cboRunFile, RunTextMax);
    cboRunFile->setItemDelegate(new RunListDelegate(cboRunFile));
    cboRunFile->setAccessibleName(QStringLiteral("Command line to run"));
    RunCompleter *completer = RunCompleter::attach(cboRunFile, RunTextMax);
    // The Run box's lists: its completions and its drop-down.
    m_lists = { completer->popup(), cboRunFile->view()->window() };
    for (QObject *list : std::as_const(m_lists))
        list->installEventFilter(this);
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

// Each option has its field: an option added to BarOptions does not compile
// until the panel fills and reads its field too.
static_assert(detail::memberCount<BarOptions>() == 4,
              "every option of BarOptions needs its field in the Control panel");

BarOptions TfrmControl::options() const
{
    return BarOptions {
        // rdoBarPos: 0 "Bar on &left", 1 "Bar on &right"; the panel always has one.
        .BarOnLeft = rdoBarPos->itemIndex() == 0,
        .KeepOnTop = chkBarOnTop->isChecked(),
        .ShowHints = chkHints->isChecked(),
        .IconDir = edtIconDir->text(),
    };
}

std::optional<BarOptions> TfrmControl::ask(const BarOptions &current, QPoint place)
{
    chkBarOnTop->setChecked(current.KeepOnTop);
    chkHints->setChecked(current.ShowHints);
    move(place);
    rdoBarPos->setItemIndex(current.BarOnLeft ? 0 : 1);
    edtIconDir->setText(current.IconDir);

    if (m_desktop.execModal(this) != QDialog::Accepted)
        return std::nullopt;
    return options();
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
        LaunchProgram(m_desktop, m_feedback, run->program, run->parameters, run->directory,
                      run->displayName);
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
    const FileDialogAnswer answer = m_desktop.fileDialog(this, request);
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
    m_desktop.showHelp(this, HelpRequest::forContext(HelpContext));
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
