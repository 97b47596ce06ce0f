// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/frmprops.h"

#include "base/core/fieldlimits.h"
#include "base/dialogs/droplogic.h"

#include "base/xdg/desktopentry.h"
#include "gui/kit/components.h"
#include "gui/kit/formtable.h"
#include "gui/kit/guard.h"
#include "gui/kit/typinglimit.h"
#include "gui/kit/widgetsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTimer>

namespace quorv {

namespace {

constexpr int HelpContext = 20;
// The dialog's lines, top to bottom: each field is a label line with its
// edit right below it; each line starts its gap below the one above it, and
// the client area ends below the last one.
enum Line {
    NameLabelLine,
    NameLine,
    CommandLabelLine,
    CommandLine,
    WrkDirLabelLine,
    WrkDirLine,
    IconFileLabelLine,
    IconFileLine,
    IconLine,
    ButtonsLine
};
constexpr LineColumn Lines({ { 8, 16 },
                             { 0, 25 },
                             { 7, 16 },
                             { 0, 25 },
                             { 7, 16 },
                             { 0, 25 },
                             { 7, 16 },
                             { 0, 25 },
                             { 7, 33 },
                             { 7, 33 } },
                           8);
constexpr QSize ClientSize(397, Lines.height());

} // namespace

std::span<const FormRow<TfrmProps>> TfrmProps::components()
{
    using F = TfrmProps;
    // Positions are client coordinates.
    static constexpr FormRow<F> Rows[] = {
        { .member = &F::lblName,
          .name = u"lblName",
          .place = { 16, Lines[NameLabelLine], 120, 16 },
          .caption = u"Name:",
          .buddy = &F::edtName },
        { &F::edtName, u"edtName", { 16, Lines[NameLine], 249, 25 } },
        { .member = &F::lblCommand,
          .name = u"lblCommand",
          .place = { 16, Lines[CommandLabelLine], 120, 16 },
          .caption = u"Command Line:",
          .buddy = &F::edtCommand },
        { &F::edtCommand, u"edtCommand", { 16, Lines[CommandLine], 369, 25 } },
        { .member = &F::lblWrkDir,
          .name = u"lblWrkDir",
          .place = { 16, Lines[WrkDirLabelLine], 120, 16 },
          .caption = u"Working Directory:",
          .buddy = &F::edtWrkDir },
        { &F::edtWrkDir, u"edtWrkDir", { 16, Lines[WrkDirLine], 369, 25 } },
        { .member = &F::lblIconFile,
          .name = u"lblIconFile",
          .place = { 16, Lines[IconFileLabelLine], 120, 16 },
          .caption = u"Icon File:",
          .buddy = &F::edtIconFile },
        { &F::edtIconFile, u"edtIconFile", { 16, Lines[IconFileLine], 369, 25 } },
        { &F::imgIcon, u"imgIcon", { 136, Lines[IconLine], 32, 32 } },
        // Beside the Name field, from 8 below its label's top to its edit's bottom.
        { &F::btnBrowse, u"btnBrowse", { 304, Lines[NameLabelLine] + 8, 81, 33 }, u"Browse" },
        { &F::btnChIcon, u"btnChIcon", { 16, Lines[IconLine], 105, 33 }, u"Change Icon" },
        { &F::btnClear, u"btnClear", { 16, Lines[ButtonsLine], 105, 33 }, u"Clear All" },
        { &F::chkParams,
          u"chkParams",
          { 216, Lines[IconLine] + 8, 169, 17 },
          u"Ask For Parameters" },
        { .member = &F::btnHelp,
          .name = u"btnHelp",
          .place = { 128, Lines[ButtonsLine], 81, 33 },
          .caption = u"&Help",
          .glyph = StandardGlyph::Help },
        { .member = &F::btnCancel,
          .name = u"btnCancel",
          .place = { 216, Lines[ButtonsLine], 81, 33 },
          .caption = u"Cancel",
          .glyph = StandardGlyph::Cancel },
        { .member = &F::btnOK,
          .name = u"btnOK",
          .place = { 304, Lines[ButtonsLine], 81, 33 },
          .caption = u"OK",
          .glyph = StandardGlyph::Ok },
    };
    static_assert(wellFormed(Rows));
    return Rows;
}

TfrmProps::TfrmProps(Desktop &desktop, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_desktop(desktop)
{
    setObjectName(QStringLiteral("frmProps"));
    setWindowTitle(QStringLiteral("Properties"));
    setFont(formFont(FontFace::Sans, 12));
    setEnabledColour(this, { QPalette::WindowText, QPalette::Text, QPalette::ButtonText },
                     Qt::black);
    setFixedSize(ClientSize);

    buildForm(this, components());
    // What the user may type into each field, in characters.
    for (const auto &[edit, maxChars] :
         { std::pair { edtName, NameMax }, std::pair { edtCommand, CommandEditMax },
           std::pair { edtWrkDir, WorkDirMax }, std::pair { edtIconFile, IconFileEditMax } })
        limitTyping(edit, maxChars);
    // The Tab key's order; btnBrowse takes the focus by the mouse only.
    QWidget *const tabOrder[] = {
        edtName,   edtCommand, edtWrkDir, edtIconFile, btnChIcon,
        chkParams, btnClear,   btnHelp,   btnCancel,   btnOK,
    };
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    btnBrowse->setEnabled(false);
    btnBrowse->setFocusPolicy(Qt::ClickFocus);
    btnOK->setDefault(true);

    // Only the focus moves inside the dialog are the fields' enter and exit
    // events: QApplication reports every move with the control left and the
    // control receiving the focus.
    m_focusConnection
        = guardedConnect(qApp, &QApplication::focusChanged, this, &TfrmProps::focusChanged);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    guardedConnect(btnBrowse, &QPushButton::clicked, this, &TfrmProps::btnBrowseClick);
    guardedConnect(btnChIcon, &QPushButton::clicked, this, &TfrmProps::btnChIconClick);
    guardedConnect(btnClear, &QPushButton::clicked, this, &TfrmProps::btnClearClick);
    guardedConnect(btnOK, &QPushButton::clicked, this, [this] {
        // The result first: the dialog tries to close when the handler ends,
        // also when it failed.
        setResult(Accepted);
        guarded([this] { btnOKClick(); });
        done(Accepted);
    });
    guardedConnect(btnCancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    const auto help = [this] { m_desktop.showHelp(this, HelpRequest::forContext(HelpContext)); };
    guardedConnect(btnHelp, &QPushButton::clicked, this, help);
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    guardedConnect(f1, &QShortcut::activated, this, help);
}

TfrmProps::~TfrmProps()
{
    // The children are destroyed after this part of the object: no focus
    // report may reach it then.
    disconnect(m_focusConnection);
    for (QWidget *child : findChildren<QWidget *>())
        child->removeEventFilter(this);
}

std::optional<props::Edited> TfrmProps::ask(const LaunchItem &item, const Icon &icon, QPoint place)
{
    move(place);
    edtName->setText(item.Name);
    edtCommand->setText(item.Command);
    edtIconFile->setText(item.IconFile);
    edtWrkDir->setText(item.WorkDir);
    setIconIndex(item.IconIndex);
    imgIcon->setPicture(icon);
    chkParams->setChecked(item.AskParams);

    if (m_desktop.execModal(this) != QDialog::Accepted)
        return std::nullopt;

    const props::Fields fields { edtName->text(), edtCommand->text(), edtWrkDir->text(),
                                 edtIconFile->text(), m_iconIndex };
    return props::Edited { props::editedItem(item, fields, chkParams->isChecked()).orThrow(),
                           imgIcon->picture() };
}

void TfrmProps::focusChanged(QWidget *old, QWidget *now)
{
    // Leaving the dialog (for a message box, another window, or on hiding) and
    // coming back to it are no moves between its controls.
    if (!now || now->window() != this)
        return;
    if (old && old != now && old->window() == this && m_activating == 0) {
        if (old == edtCommand) {
            edtCommandExit(now);
        } else if (old == edtIconFile) {
            const int boxesBefore = m_modalReturns;
            bool failed = true;
            guarded([&] {
                edtIconFileExit(now);
                failed = false;
            });
            // The check took the focus back, failed or showed a box: the mouse
            // press that moved the focus does not reach the control.
            if (failed || m_modalReturns != boxesBefore || QApplication::focusWidget() != now) {
                m_refusedPress = now;
                QTimer::singleShot(0, this, [this] { m_refusedPress = nullptr; });
            }
        }
        if (QApplication::focusWidget() != now)
            return;
    }
    if (now == edtName)
        edtNameEnter();
    else if (now == edtCommand)
        edtCommandEnter();
    else if (now == edtWrkDir)
        edtWrkDirEnter();
    else if (now == edtIconFile)
        edtIconFileEnter();
}

bool TfrmProps::eventFilter(QObject *watched, QEvent *event)
{
    if (m_refusedPress && watched == m_refusedPress
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick)) {
        m_refusedPress = nullptr;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmProps::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool result = QDialog::event(event);
    if (type == QEvent::Show && !event->spontaneous()) {
        // Each showing starts activated, also where the window system does not
        // activate the dialog again (a platform without a window manager, focus
        // stealing prevention); its activation event then only repeats it.
        m_ignoreNextActivate = false;
        guarded([this] { activate(); });
    } else if (type == QEvent::WindowActivate) {
        if (m_ignoreNextActivate)
            m_ignoreNextActivate = false;
        else
            guarded([this] { activate(); });
    }
    return result;
}

void TfrmProps::activate()
{
    ++m_activating;
    const auto restore = qScopeGuard([this] { --m_activating; });
    FormActivate();
}

void TfrmProps::returnedFromMessageBox()
{
    returnedFromModal();
}

void TfrmProps::returnedFromModal()
{
    if (!isVisible())
        return;
    ++m_modalReturns;
    activate();
    // The window system gives the activation back later; that one has been
    // handled now. When it came already while the box closed, none follows.
    // Without a window manager nobody gives it back: ask for it.
    if (!isActiveWindow()) {
        m_ignoreNextActivate = true;
        activateWindow();
    }
}

void TfrmProps::done(int result)
{
    bool canClose = true;
    guarded([&] { FormCloseQuery(canClose); });
    if (!canClose) {
        setResult(0);
        return;
    }
    QDialog::done(result);
}

void TfrmProps::FormActivate()
{
    m_keepOpen = 0;
    edtName->setFocus(Qt::OtherFocusReason);
    restoreDefaultButton(btnOK);
    // In a window that is not active yet the focus moves when it becomes
    // active; Browse follows the Name field at once all the same.
    if (!edtName->hasFocus())
        edtNameEnter();
}

void TfrmProps::FormCloseQuery(bool &canClose)
{
    if (m_keepOpen == 1) {
        canClose = false;
        (m_keepOpenFocus ? m_keepOpenFocus : edtIconFile)->setFocus(Qt::OtherFocusReason);
    }
    m_keepOpen = 0;
    m_keepOpenFocus = nullptr;
}

QLineEdit *TfrmProps::edit(props::TextField field) const
{
    switch (field) {
    case props::TextField::Name:
        return edtName;
    case props::TextField::Command:
        return edtCommand;
    case props::TextField::WorkDir:
        return edtWrkDir;
    case props::TextField::IconFile:
    case props::TextField::None:
        break;
    }
    return edtIconFile;
}

bool TfrmProps::refuseBrowsed(props::TextField field, const QString &path)
{
    const props::Refusal refused = props::unstorableBrowsed(field, path);
    if (refused.field == props::TextField::None)
        return false;
    m_desktop.error(this, props::refusalMessage(refused));
    return true;
}

void TfrmProps::edtNameEnter()
{
    btnBrowse->setEnabled(false);
}

void TfrmProps::edtCommandEnter()
{
    btnBrowse->setEnabled(true);
}

void TfrmProps::edtWrkDirEnter()
{
    btnBrowse->setEnabled(false);
}

void TfrmProps::edtIconFileEnter()
{
    btnBrowse->setEnabled(true);
}

void TfrmProps::edtCommandExit(QWidget *receiver)
{
    if (props::commandExit(receiver ? receiver->objectName() : QString())
        == props::ExitAction::SetBrowseTarget)
        m_browseTarget = props::BrowseProgram;
}

void TfrmProps::edtIconFileExit(QWidget *receiver)
{
    switch (
        props::iconFileExit(receiver ? receiver->objectName() : QString(), edtIconFile->text())) {
    case props::ExitAction::Nothing:
        return;
    case props::ExitAction::SetBrowseTarget:
        m_browseTarget = props::BrowseIconFile;
        return;
    case props::ExitAction::CheckIcon:
        if (!PreviewIcon()) {
            showInvalidIconFilename();
            edtIconFile->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
}

void TfrmProps::btnBrowseClick()
{
    if (m_browseTarget == props::BrowseProgram) {
        const FileDialogRequest request = props::programBrowseRequest(m_lastFileName, m_lastFilter);
        const FileDialogAnswer answer = m_desktop.fileDialog(this, request);
        returnedFromModal();
        if (answer.accepted) {
            m_lastFileName = answer.path;
            m_lastFilter = answer.filterIndex;
            if (!refuseBrowsed(props::TextField::Command, answer.path))
                edtCommand->setText(answer.path);
        }
        edtCommand->setFocus(Qt::OtherFocusReason);
    } else if (m_browseTarget == props::BrowseIconFile) {
        const FileDialogRequest request
            = props::iconBrowseRequest(edtCommand->text(), m_lastFilter);
        m_lastFileName = request.initialName;
        const FileDialogAnswer answer = m_desktop.fileDialog(this, request);
        returnedFromModal();
        if (answer.accepted && !refuseBrowsed(props::TextField::IconFile, answer.path)) {
            m_lastFileName = answer.path;
            m_lastFilter = answer.filterIndex;
            edtIconFile->setText(answer.path);
            props::Preview chosen = preview();
            props::previewChosenIconFile(answer.path, chosen, m_source).orThrow();
            setPreview(chosen);
        }
        edtIconFile->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmProps::btnChIconClick()
{
    m_iconIndex = props::nextIconIndex(m_iconIndex).orThrow();
    if (!PreviewIcon())
        showInvalidIconFilename();
}

void TfrmProps::btnClearClick()
{
    edtName->clear();
    edtCommand->clear();
    edtWrkDir->clear();
    edtIconFile->clear();
    m_iconIndex = 0;
    imgIcon->setPicture(Icon());
}

void TfrmProps::btnOKClick()
{
    const props::Fields fields { edtName->text(), edtCommand->text(), edtWrkDir->text(),
                                 edtIconFile->text(), m_iconIndex };
    // A text that would not read back is not stored: the dialog stays open
    // once, with the focus in that field.
    if (const props::Refusal refused = props::unstorableField(fields);
        refused.field != props::TextField::None) {
        m_desktop.error(this, props::refusalMessage(refused));
        m_keepOpen = 1;
        m_keepOpenFocus = edit(refused.field);
        return;
    }
    const props::OkDefaults defaults = props::okDefaults(fields);
    const props::Fields &f = defaults.fields;
    for (const auto &[edit, text] :
         { std::pair { edtName, f.name }, std::pair { edtWrkDir, f.workDir },
           std::pair { edtIconFile, f.iconFile } }) {
        if (edit->text() != text)
            edit->setText(text);
    }
    m_iconIndex = f.iconIndex;
    if (defaults.clearPreview)
        imgIcon->setPicture(Icon());
    if (!defaults.checkIcon)
        return;

    // A bare program name shows the icon of the program that PATH finds.
    props::Preview shown = preview();
    const QString source = props::iconSourceOfProgram(f.iconFile, &findExecutableOnPath);
    const bool found = props::updatePreview(f.iconFile, shown, m_source, source).orThrow();
    setPreview(shown);
    if (found)
        return;
    showInvalidIconFilename();
    // After the box: its closing reactivated the dialog, which clears KeepOpen.
    m_keepOpen = 1;
}

bool TfrmProps::PreviewIcon()
{
    props::Preview shown = preview();
    const bool found = props::updatePreview(edtIconFile->text(), shown, m_source).orThrow();
    setPreview(shown);
    return found;
}

void TfrmProps::showInvalidIconFilename()
{
    m_desktop.messageBox(
        this, { MessageKind::Error, appTitle(), u"Invalid Icon filename"_qs, MessageButtons::Ok });
}

props::Preview TfrmProps::preview() const
{
    return { m_iconIndex, imgIcon->picture() };
}

void TfrmProps::setPreview(const props::Preview &shown)
{
    m_iconIndex = shown.index;
    imgIcon->setPicture(shown.icon);
}

} // namespace quorv
