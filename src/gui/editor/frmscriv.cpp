// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/frmscriv.h"

#include "base/core/text.h"
#include "gui/editor/finddialog.h"
#include "gui/editor/findreplace.h"
#include "gui/editor/textprinter.h"
#include "gui/kit/components.h"
#include "gui/kit/desktop.h"
#include "gui/kit/formtable.h"
#include "gui/kit/guard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QVBoxLayout>

namespace quorv {

namespace {

// Runs a small text editor as a dialog window, with a menu built from a table, a text control made
// when first needed, and file, print and help actions that go through the Desktop. Loading a file
// records its path, format and disk stamp; saving uses them to choose the encoding and to notice a
// change on disk. New, Open and closing first pass querySaveChanges, which may itself save and can
// refuse. Closing empties the window but keeps the object with its remembered filters and printer.
const QString UntitledCaption = QStringLiteral("Scrivlet/W - [Untitled]");
const QString CaptionPrefix = QStringLiteral("Scrivlet/W - ");

// Open and Save As share this list but remember their filter index separately. The indices refer
// to this order, so reordering the list changes what a remembered index selects.
QStringList textFileFilters()
{
    return { QStringLiteral("All Text Files (*.txt *.bat *.ini)"),
             QStringLiteral("All Files (*)") };
}

// Ctrl+Del, Delete's shortcut, also on the keypad.
bool isDeleteShortcut(const QKeyEvent *event)
{
    // The keypad bit is masked out before the comparison: Ctrl with the keypad's Del carries
    // Control and Keypad, which leaves Control and matches. Ctrl+Shift+Del keeps its Shift and
    // does not match.
    return event->key() == Qt::Key_Delete
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// What the editor says of a file that an interrupted save left with a copy.
QString interruptedSaveNotice(const QString &path, const QString &copy)
{
    // Both arguments go into one arg() call, so a "%2" inside the path is not taken for the second
    // placeholder.
    return QStringLiteral("A save of %1 was interrupted: the file may be incomplete. Its old "
                          "contents are kept in %2.")
        .arg(path, copy);
}

QString encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::Cp1252 ? QStringLiteral("Windows-1252")
                                            : QStringLiteral("UTF-8");
}

} // namespace

std::span<const MenuRow<TfrmScriv>> TfrmScriv::menus()
{
    using F = TfrmScriv;
    // Find1, FindNext1 and Replace1 have no handler here because their receiver, FindReplace1,
    // does not exist until buildMemo connects them. The array is static, so the returned span
    // stays valid.
    static constexpr MenuRow<F> Rows[] = {
        { &F::File1, nullptr, u"File1", u"&File", u"", nullptr },
        { nullptr, &F::New1, u"New1", u"&New", u"", &F::New1Click },
        { nullptr, &F::Open1, u"Open1", u"&Open ...", u"", &F::FileOpenClick },
        { nullptr, &F::Save1, u"Save1", u"&Save", u"", &F::Save1Click },
        { nullptr, &F::SaveAs1, u"SaveAs1", u"Save &As ...", u"", &F::SaveAs1Click },
        { nullptr, &F::N1, u"N1", u"", u"", nullptr },
        { nullptr, &F::Print1, u"Print1", u"&Print", u"", &F::Print1Click },
        { nullptr, &F::PrintSetup1, u"PrintSetup1", u"P&rint Setup ...", u"",
          &F::PrintSetup1Click },
        { nullptr, &F::N2, u"N2", u"", u"", nullptr },
        { nullptr, &F::Exit1, u"Exit1", u"E&xit", u"", &F::FileExitClick },
        { &F::Edit1, nullptr, u"Edit1", u"&Edit", u"", &F::Edit1Click },
        { nullptr, &F::Cut1, u"Cut1", u"Cu&t", u"Ctrl+X", &F::Cut1Click },
        { nullptr, &F::Copy1, u"Copy1", u"&Copy", u"Ctrl+C", &F::Copy1Click },
        { nullptr, &F::Paste1, u"Paste1", u"&Paste", u"Ctrl+V", &F::Paste1Click },
        { nullptr, &F::Delete1, u"Delete1", u"&Delete", u"Ctrl+Del", &F::Delete1Click },
        { &F::Search1, nullptr, u"Search1", u"&Search", u"", nullptr },
        { nullptr, &F::Find1, u"Find1", u"&Find ...", u"", nullptr },
        { nullptr, &F::FindNext1, u"FindNext1", u"Find &Next", u"F3", nullptr },
        { nullptr, &F::Replace1, u"Replace1", u"&Replace ...", u"", nullptr },
        { &F::Help1, nullptr, u"Help1", u"&Help", u"", nullptr },
        { nullptr, &F::Contents1, u"Contents1", u"&Contents", u"", &F::Contents1Click },
        { nullptr, &F::TopicSearch1, u"TopicSearch1", u"&Topic Search", u"",
          &F::TopicSearch1Click },
        { nullptr, &F::TextEditor1, u"TextEditor1", u"Text &Editor", u"", &F::TextEditor1Click },
    };
    return Rows;
}

// The text control is not made here but by the first call of memo(). The Desktop is kept by
// reference and must outlive the form.
TfrmScriv::TfrmScriv(Desktop &desktop, QWidget *parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_desktop(desktop)
{
    buildForm();
}

TfrmScriv::~TfrmScriv() = default;

void TfrmScriv::buildForm()
{
    setObjectName(QStringLiteral("frmScriv"));
    setFont(formFont(FontFace::Sans, 13));
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::WindowText, Qt::black);
    setPalette(windowPalette);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Sets the form's menu and action members through the table's member pointers. buildMemo and
    // Edit1Click use those members without a null check, so this has to come first.
    buildMenu(this, MainMenu1, menus());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);

    // The menu bar takes its height from the same client area, so its height is added: a bar of 22
    // pixels gives a window of 263, with 241 left for the text.
    resize(436, 241 + MainMenu1->sizeHint().height());
    setUntitled();
}

// Code that needs the control calls this; isModified and emptyWindow look at Memo1 directly, so
// that asking or clearing does not build one.
TextMemo *TfrmScriv::memo()
{
    if (!Memo1)
        buildMemo();
    return Memo1;
}

void TfrmScriv::buildMemo()
{
    Memo1 = new TextMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTextFont(formFont(FontFace::Mono, 13));
    Memo1->setColor(Qt::black);
    Memo1->setPaper(Memo1->palette().color(QPalette::Active, QPalette::Base));
    Memo1->setCaretForegroundColor(Qt::black);
    // The selection looks the same with and without the focus.
    const QPalette memoPalette = Memo1->palette();
    Memo1->setSelectionBackgroundColor(memoPalette.color(QPalette::Active, QPalette::Highlight));
    Memo1->setSelectionForegroundColor(
        memoPalette.color(QPalette::Active, QPalette::HighlightedText));
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->viewport()->setCursor(Qt::IBeamCursor);
    // Lets eventFilter see Ctrl+Del before the control handles it.
    Memo1->installEventFilter(this);
    layout()->addWidget(Memo1);

    // The Search menu works through the find and replace dialogs.
    FindReplace1 = new FindReplace(Memo1, this, m_desktop);
    // FindReplace1 is a child of the form, which deletes it. It works on Memo1, so these
    // connections can be made only once the control exists.
    guardedConnect(Find1, &QAction::triggered, FindReplace1, &FindReplace::Find1Click);
    guardedConnect(FindNext1, &QAction::triggered, FindReplace1, &FindReplace::FindNext1Click);
    guardedConnect(Replace1, &QAction::triggered, FindReplace1, &FindReplace::Replace1Click);
    guardedConnect(this, &TfrmScriv::formClosed, FindReplace1, &FindReplace::hideDialogs);
}

// A file that cannot be read throws on the first step, before the text, name, format or stamp has
// changed, so the window still matches its old file. The unsaved text is not asked about here;
// FileOpenClick does that before calling.
void TfrmScriv::loadFile(const QString &path)
{
    DecodedText decoded = loadTextFile(path).orThrow();
    replaceText(decoded.text);
    m_format = decoded.format;
    m_currentFileName = path;
    m_diskStamp = decoded.stamp;
    setTitled(path);
    if (const QString copy = interruptedSaveCopy(path); !copy.isEmpty())
        m_desktop.warning(this, interruptedSaveNotice(path, copy));
}

// Building the control first also connects the Search menu, so its actions work from the moment
// the window is shown.
int TfrmScriv::showModal()
{
    memo();
    return m_desktop.execModal(this);
}

bool TfrmScriv::isModified() const
{
    return Memo1 && Memo1->isModified();
}

// One printer serves Print Setup, the print dialog and the printing itself, so what is set in one
// holds for the others.
QPrinter *TfrmScriv::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // No margins until Print Setup sets some; they stay for the run.
        m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
    return m_printer.get();
}

void TfrmScriv::replaceText(const QString &text)
{
    memo()->setText(text);
}

void TfrmScriv::setTitled(const QString &fileName)
{
    setWindowTitle(CaptionPrefix + fileNamePart(fileName));
}

void TfrmScriv::setUntitled()
{
    setWindowTitle(UntitledCaption);
}

// With the name and stamp cleared, the next Save goes to Save As without a disk check. The filter
// indices and m_saveAsFileName are left, so Save As still proposes the last name chosen there.
void TfrmScriv::emptyWindow()
{
    if (Memo1)
        replaceText(QString());
    m_currentFileName.clear();
    m_format = TextFormat {};
    m_diskStamp.reset();
    setUntitled();
}

void TfrmScriv::New1Click()
{
    if (querySaveChanges())
        emptyWindow();
}

// The question comes before the file dialog. If the user answers No and then cancels the dialog,
// the text is still there and still counts as modified.
void TfrmScriv::FileOpenClick()
{
    if (!querySaveChanges())
        return;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = QStringLiteral("Open");
    request.filters = textFileFilters();
    request.filterIndex = m_openFilterIndex;
    request.initialName = m_currentFileName;
    request.defaultSuffix = QStringLiteral("txt");
    const FileDialogAnswer answer = m_desktop.fileDialog(this, request);
    if (!answer.accepted)
        return;
    // Stored before loading, so the choice is kept even if loadFile throws.
    m_openFilterIndex = answer.filterIndex;
    loadFile(answer.path);
}

void TfrmScriv::Save1Click()
{
    save();
}

void TfrmScriv::SaveAs1Click()
{
    saveAs();
}

TfrmScriv::SaveOutcome TfrmScriv::save()
{
    if (m_currentFileName.isEmpty())
        return saveAs();
    // Another program's change to the file is not written over unasked.
    if (m_diskStamp) {
        const FileStamp now = fileStamp(m_currentFileName);
        // A file that no longer exists raises no question, as there is nothing to overwrite.
        if (now.exists && now != *m_diskStamp) {
            const QString question
                = QStringLiteral("%1 has been changed by another program. Save and overwrite it?")
                      .arg(m_currentFileName);
            if (m_desktop.question(this, question) != MessageButton::Yes)
                return SaveOutcome::Declined;
        }
    }
    const SaveOutcome outcome = writeTo(m_currentFileName);
    // Cleared only after a completed write; a declined or failed save leaves the text modified, so
    // closing asks again.
    if (outcome == SaveOutcome::Saved)
        memo()->setModified(false);
    return outcome;
}

TfrmScriv::SaveOutcome TfrmScriv::saveAs()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = QStringLiteral("Save As");
    request.filters = textFileFilters();
    request.filterIndex = m_saveFilterIndex;
    request.initialName = m_saveAsFileName;
    request.defaultSuffix = QStringLiteral("txt");
    const FileDialogAnswer answer = m_desktop.fileDialog(this, request);
    if (!answer.accepted)
        return SaveOutcome::DialogCancelled;
    // The filter and name are remembered before the write, so a declined or failed one still
    // proposes them next time. The title and m_currentFileName change only on success, so until
    // then Save goes on using the old file.
    m_saveFilterIndex = answer.filterIndex;
    m_saveAsFileName = answer.path;
    const SaveOutcome outcome = writeTo(answer.path);
    if (outcome == SaveOutcome::Saved) {
        setTitled(answer.path);
        m_currentFileName = answer.path;
        memo()->setModified(false);
    }
    return outcome;
}

// Works on a copy of the format and touches the members only after the write, so a refusal or an
// exception leaves the recorded format and stamp as they were.
TfrmScriv::SaveOutcome TfrmScriv::writeTo(const QString &path)
{
    TextFormat format = m_format;
    // For example, a Greek letter typed into a Windows-1252 file cannot be encoded. Yes switches
    // this save to UTF-8 with the same line ends; any other answer returns before the file is
    // touched.
    if (!canEncodeText(memo()->controlBytes(), format)) {
        const QString question = QStringLiteral("The text holds characters that %1 cannot encode. "
                                                "Save %2 in UTF-8?")
                                     .arg(encodingName(format.encoding), path);
        if (m_desktop.question(this, question) != MessageButton::Yes)
            return SaveOutcome::Declined;
        format = TextFormat { TextEncoding::Utf8, false, format.lineEnd };
    }
    if (const QString copy = interruptedSaveCopy(path); !copy.isEmpty())
        m_desktop.warning(this, interruptedSaveNotice(path, copy));
    // Written from the control's own bytes, converted piece by piece where
    // the file's encoding or line ends differ from them.
    const FileStamp written = saveTextFile(path, memo()->controlBytes(), format).orThrow();
    // After a switch to UTF-8 the next save starts from UTF-8. The new stamp keeps this save from
    // being taken for another program's change.
    m_format = format;
    m_diskStamp = written;
    return SaveOutcome::Saved;
}

// Closing a visible QDialog calls reject(), which ends in done(), where the unsaved text is asked
// about.
void TfrmScriv::FileExitClick()
{
    close();
}

// True means that the caller may discard the text: it was unmodified, has been saved, or the user
// said No. Yes on an untitled text opens Save As; cancelling that gives DialogCancelled, so the
// result is false and New or Open stops.
bool TfrmScriv::querySaveChanges()
{
    if (!isModified())
        return true;
    const QString question
        = QStringLiteral("File %1 has been modified. Save file?").arg(m_currentFileName);
    switch (m_desktop.question(this, question)) {
    case MessageButton::Yes:
        // A failed save raises; the text stays as it was.
        return save() == SaveOutcome::Saved;
    case MessageButton::No:
        return true;
    default:
        return false;
    }
}

bool TfrmScriv::FormCloseQuery()
{
    return querySaveChanges();
}

void TfrmScriv::FormClose()
{
    emptyWindow();
    Q_EMIT formClosed();
}

// mayClose starts as false, so a save that fails inside the query leaves the window open with its
// text.
void TfrmScriv::done(int result)
{
    bool mayClose = false;
    guarded([&] { mayClose = FormCloseQuery(); });
    if (!mayClose)
        return;
    // Guarded apart from the query, so an error while emptying the window does not keep
    // QDialog::done from ending the dialog.
    guarded([&] { FormClose(); });
    QDialog::done(result);
}

void TfrmScriv::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject on Escape and so close the editor; here the key is swallowed.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Ctrl+Del in the text is Delete's, whatever the menu last showed: it removes
// the selection, and with nothing selected it does nothing (the text control
// would delete the next word).
bool TfrmScriv::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && isDeleteShortcut(static_cast<QKeyEvent *>(event))) {
        // Accepting the ShortcutOverride keeps Delete1's own shortcut from firing, and Qt then
        // sends the key as a KeyPress. Deleting only on the KeyPress makes it happen once.
        if (event->type() == QEvent::KeyPress && Memo1->hasSelectedText())
            guarded([&] { Delete1Click(); });
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The states are worked out only here, so they can be out of date between two openings of the
// menu. A clipboard without MIME data gives null and disables Paste.
void TfrmScriv::Edit1Click()
{
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    Paste1->setEnabled(clipboard && clipboard->hasText());
    const bool selection = memo()->hasSelectedText();
    Cut1->setEnabled(selection);
    Copy1->setEnabled(selection);
    Delete1->setEnabled(selection);
}

void TfrmScriv::Cut1Click()
{
    memo()->cut();
}

void TfrmScriv::Copy1Click()
{
    memo()->copy();
}

void TfrmScriv::Paste1Click()
{
    memo()->paste();
}

void TfrmScriv::Delete1Click()
{
    memo()->removeSelectedText();
}

void TfrmScriv::PrintSetup1Click()
{
    m_desktop.pageSetupDialog(this, printer());
}

void TfrmScriv::Print1Click()
{
    if (!m_desktop.printDialog(this, printer()))
        return;
    // Prints the whole text in the control's font, whatever is selected.
    TextPrinter(printer(), memo()->font()).print(textLines(memo()->text()));
}

void TfrmScriv::Contents1Click()
{
    m_desktop.showHelp(this, HelpRequest::forTopic(QStringLiteral("Contents")));
}

void TfrmScriv::TopicSearch1Click()
{
    m_desktop.showHelp(this, HelpRequest::search());
}

void TfrmScriv::TextEditor1Click()
{
    m_desktop.showHelp(this, HelpRequest::forTopic(QStringLiteral("The_Text_Editor")));
}

} // namespace quorv
