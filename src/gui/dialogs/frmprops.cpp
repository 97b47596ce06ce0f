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
constexpr QSize ClientSize(397, 281);

// The dialog's declared components. Positions are client coordinates.
constexpr ComponentRow PropsComponents[] = {
    { ComponentKind::Label, u"lblName", u"", 16, 8, 120, 16, u"Name:", u"", u"edtName" },
    { ComponentKind::Edit, u"edtName", u"", 16, 24, 249, 25 },
    { ComponentKind::Label, u"lblCommand", u"", 16, 56, 120, 16, u"Command Line:", u"",
      u"edtCommand" },
    { ComponentKind::Edit, u"edtCommand", u"", 16, 72, 369, 25 },
    { ComponentKind::Label, u"lblWrkDir", u"", 16, 104, 120, 16, u"Working Directory:", u"",
      u"edtWrkDir" },
    { ComponentKind::Edit, u"edtWrkDir", u"", 16, 120, 369, 25 },
    { ComponentKind::Label, u"lblIconFile", u"", 16, 152, 120, 16, u"Icon File:", u"",
      u"edtIconFile" },
    { ComponentKind::Edit, u"edtIconFile", u"", 16, 168, 369, 25 },
    { ComponentKind::Image, u"imgIcon", u"", 136, 200, 32, 32 },
    { ComponentKind::PushButton, u"btnBrowse", u"", 304, 16, 81, 33, u"Browse" },
    { ComponentKind::PushButton, u"btnChIcon", u"", 16, 200, 105, 33, u"Change Icon" },
    { ComponentKind::PushButton, u"btnClear", u"", 16, 240, 105, 33, u"Clear All" },
    { ComponentKind::CheckBox, u"chkParams", u"", 216, 208, 169, 17, u"Ask For Parameters" },
    { ComponentKind::HelpButton, u"btnHelp", u"", 128, 240, 81, 33, u"&Help" },
    { ComponentKind::CancelButton, u"btnCancel", u"", 216, 240, 81, 33, u"Cancel" },
    { ComponentKind::OkButton, u"btnOK", u"", 304, 240, 81, 33, u"OK" },
};

// What the user may type into each field, in characters.
constexpr struct
{
    const char16_t *name;
    int maxChars;
} TypingLimits[] = {
    { u"edtName", NameMax },
    { u"edtCommand", CommandEditMax },
    { u"edtWrkDir", WorkDirMax },
    { u"edtIconFile", IconFileEditMax },
};

// The Tab key's order; btnBrowse takes the focus by the mouse only.
constexpr const char16_t *TabOrder[] = {
    u"edtName",   u"edtCommand", u"edtWrkDir", u"edtIconFile", u"btnChIcon",
    u"chkParams", u"btnClear",   u"btnHelp",   u"btnCancel",   u"btnOK",
};

} // namespace

TfrmProps::TfrmProps(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmProps"));
    setWindowTitle(QStringLiteral("Properties"));
    setFont(formFont(FontFace::Sans, 12));
    setEnabledColour(this, { QPalette::WindowText, QPalette::Text, QPalette::ButtonText },
                     Qt::black);
    setFixedSize(ClientSize);

    buildForm(this, PropsComponents);
    edtName = component<QLineEdit>(this, u"edtName"_qs);
    edtCommand = component<QLineEdit>(this, u"edtCommand"_qs);
    edtWrkDir = component<QLineEdit>(this, u"edtWrkDir"_qs);
    edtIconFile = component<QLineEdit>(this, u"edtIconFile"_qs);
    imgIcon = component<ImageBox>(this, u"imgIcon"_qs);
    chkParams = component<QCheckBox>(this, u"chkParams"_qs);
    btnBrowse = component<QPushButton>(this, u"btnBrowse"_qs);
    btnChIcon = component<QPushButton>(this, u"btnChIcon"_qs);
    btnClear = component<QPushButton>(this, u"btnClear"_qs);
    btnHelp = component<QPushButton>(this, u"btnHelp"_qs);
    btnCancel = component<QPushButton>(this, u"btnCancel"_qs);
    btnOK = component<QPushButton>(this, u"btnOK"_qs);

    for (const auto &limit : TypingLimits)
        limitTyping(component<QLineEdit>(this, QString::fromUtf16(limit.name)), limit.maxChars);
    for (std::size_t i = 1; i < std::size(TabOrder); ++i)
        setTabOrder(component<QWidget>(this, QString::fromUtf16(TabOrder[i - 1])),
                    component<QWidget>(this, QString::fromUtf16(TabOrder[i])));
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
    const auto help = [this] { desktop().showHelp(this, HelpRequest::forContext(HelpContext)); };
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

    if (desktop().execModal(this) != QDialog::Accepted)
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
    desktop().error(this, props::refusalMessage(refused));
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
        const FileDialogAnswer answer = desktop().fileDialog(this, request);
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
        const FileDialogAnswer answer = desktop().fileDialog(this, request);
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
        desktop().error(this, props::refusalMessage(refused));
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
    desktop().messageBox(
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
