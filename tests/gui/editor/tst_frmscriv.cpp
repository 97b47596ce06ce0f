// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "base/core/text.h"
#include "base/text/noncharacters.h"
#include "support/iconfixtures.h"
#include "support/printedpdf.h"
#include "support/scripteddesktop.h"
#include "support/testfiles.h"
#include "testeditor.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorv;
using quorv::test::readAll;
using quorv::test::writeBytes;

namespace {

// Characters that a text control may take for line ends, marks of its own or
// invalid bytes.
constexpr char16_t MarkLikeCharacters[]
    = { 0x2028, 0x2029, 0x0085, 0xfdd0, 0xfdd1, 0xfdef, 0xfffe, 0xffff, 0x000b, 0x000c };

// The private-use characters from first to last, each followed by after.
QString everyPrivateUse(char32_t first, char32_t last, const QString &after)
{
    // Both ends are included, and fromUcs4() turns a code point beyond 0xffff into a surrogate
    // pair. everyPrivateUse(0xe000, 0xf8ff, "\n") gives 0x1900 = 6400 lines of one character,
    // while 0xf0000 and up yield two UTF-16 units each.
    QString text;
    for (char32_t c = first; c <= last; ++c)
        text += QString::fromUcs4(&c, 1) + after;
    return text;
}

// The 66 noncharacters, each followed by after, then a line end.
QString everyNonCharacter(const QString &after)
{
    // The whole code space is walked and isNonCharacter() picks the characters, so this helper
    // follows the same definition as the code under test. controlTakesNoncharactersForBytes()
    // checks that it finds 66. The result ends with a line end even if after is empty.
    QString text;
    for (char32_t c = 0; c <= 0x10ffff; ++c)
        if (isNonCharacter(c))
            text += QString::fromUcs4(&c, 1) + after;
    return text + u"\n"_qs;
}

// QUORV_FIXTURES must be defined by the build as a string literal, because it is joined to
// "/text/" by literal concatenation.
QString fixture(const QString &name)
{
    return QStringLiteral(QUORV_FIXTURES "/text/") + name;
}

// An accepted file dialog that returns path. The tests use a default-constructed FileDialogAnswer
// {} for a cancelled one.
FileDialogAnswer chosen(const QString &path)
{
    return FileDialogAnswer { true, path, 0 };
}

// Types each character of text as a key of its own (a key's event may carry a
// character of two UTF-16 units).
void typeCharacters(QWidget *widget, const QString &text)
{
    // toUcs4() joins surrogate pairs first, so U+10FFFF arrives as one key event whose text has
    // two units. Going over the QChars instead would send two events, each with half a character.
    for (const char32_t c : text.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                        QString::fromUcs4(&c, 1));
        QCoreApplication::sendEvent(widget, &press);
    }
}

// Types text at the end of the memo, as the user would.
void typeAtEnd(test::TestEditor &form, const QString &text)
{
    // An empty selection at the end only places the caret, so nothing is replaced, and typing goes
    // on right after the last character. After "old\n" that is the start of a new line: typing
    // "typed" gives "old\ntyped".
    form.memo()->select(form.memo()->text().size(), form.memo()->text().size());
    bool latin1 = true;
    for (const QChar c : text)
        latin1 = latin1 && c.unicode() < 0x100;
    // QTest::keyClicks() finds its keys through Latin-1, so a single character from U+0100 up,
    // such as the omega of asksBeforeSavingInUtf8(), sends the whole text through
    // replaceSelectedText() instead. Both ways are edits at the caret.
    if (latin1)
        QTest::keyClicks(form.memo(), text);
    else
        form.memo()->replaceSelectedText(text);
}

// Shows the window modally and asks it to close as its close box would;
// returns whether it closed.
bool showAndClose(test::ScriptedDesktop &desktop, TfrmScriv &form)
{
    // The handler runs while showModal() shows the window and writes to this local by reference,
    // so it has to run before this function returns. A close that is refused, for example by
    // Cancel in the close question, leaves the dialog visible, and closed stays false. Answers to
    // questions must be scripted before the call.
    bool closed = false;
    desktop.modalHandlers.push_back([&closed](QDialog *dialog) {
        dialog->close();
        closed = !dialog->isVisible();
        return dialog->result();
    });
    form.showModal();
    return closed;
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared here. A slot whose name ends in
// _data is not a test: it fills the table from which the slot of the same name is run once for
// each row. Each test builds its own desktop and form, so no editor state passes from one to the
// next.
class TestFrmScriv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this by its name before every test function, and before every row of one that
    // has data.
    void init();
    void declaresMenuBar();
    void formSettings();
    void tabInsertsTab();

    void closeQuestion_data();
    void closeQuestion();
    void noQuestionWithoutChanges_data();
    void noQuestionWithoutChanges();
    void newAndOpenAskFirst_data();
    void newAndOpenAskFirst();
    void newAndOpen();
    void saveAsProposesItsOwnLastName();
    void keepsLongFileNamesWhole();

    void editMenuEnabling();
    void clipboardCommands();

    void roundTrips_data();
    void roundTrips();
    void controlTakesNoncharactersForBytes();
    void noncharactersAreWholeCharacters();
    void clickAndDropBesideNonCharacters_data();
    void clickAndDropBesideNonCharacters();
    void downGoesFromTheCaretsColumn();
    void caretBlinksWithoutTheEngine();
    void editKeepsTheRest_data();
    void editKeepsTheRest();
    void clipboardKeepsMarks();
    void refusesBinaryFile();
    void refusedSaveKeepsTextAndFlag_data();
    void refusedSaveKeepsTextAndFlag();
    void asksBeforeSavingInUtf8_data();
    void asksBeforeSavingInUtf8();
    void asksBeforeOverwritingAChangedFile_data();
    void asksBeforeOverwritingAChangedFile();
    void namesAnInterruptedSavesCopy_data();
    void namesAnInterruptedSavesCopy();

    void printsTheText();
    void printErrorIsShown();
    void printSetupUsesThePrinter();
    void printKeepsTheMarginsOfPrintSetup();
    void printsThePagesChosen();
    void helpCommands();

private:
    QTemporaryDir m_dir;
};

// The clipboard belongs to the application and not to a form, so what editMenuEnabling() or the
// clipboard tests leave there would otherwise be seen by the next test.
void TestFrmScriv::init()
{
    QGuiApplication::clipboard()->clear();
}

// The menu bar is flattened to one line of text for each menu and item, so that a single
// comparison covers names, captions, shortcuts, separators and their order. An item becomes two
// spaces, object name, caption and shortcut in brackets, as in "  Cut1 Cu&t [Ctrl+X]"; a separator
// has "-" for its caption.
void TestFrmScriv::declaresMenuBar()
{
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QStringList rows;
    for (QAction *menuAction : form.MainMenu1->actions()) {
        QMenu *menu = menuAction->menu();
        // QVERIFY returns from the test on failure, so an entry of the bar without a menu ends the
        // test here instead of being dereferenced below.
        QVERIFY(menu);
        rows << menu->objectName() + u" "_qs + menuAction->text();
        for (QAction *item : menu->actions()) {
            QVERIFY(item->isEnabled());
            rows << u"  "_qs + item->objectName()
                    + (item->isSeparator() ? u" -"_qs : u" "_qs + item->text())
                    + (item->shortcut().isEmpty()
                           ? QString()
                           : u" ["_qs + item->shortcut().toString() + u"]"_qs);
        }
    }
    // Any item that is added, moved, renamed or given another shortcut must be changed here as
    // well. The ampersands are part of the comparison, so the access keys are fixed too.
    const QStringList expected = {
        u"File1 &File"_qs,
        u"  New1 &New"_qs,
        u"  Open1 &Open ..."_qs,
        u"  Save1 &Save"_qs,
        u"  SaveAs1 Save &As ..."_qs,
        u"  N1 -"_qs,
        u"  Print1 &Print"_qs,
        u"  PrintSetup1 P&rint Setup ..."_qs,
        u"  N2 -"_qs,
        u"  Exit1 E&xit"_qs,
        u"Edit1 &Edit"_qs,
        u"  Cut1 Cu&t [Ctrl+X]"_qs,
        u"  Copy1 &Copy [Ctrl+C]"_qs,
        u"  Paste1 &Paste [Ctrl+V]"_qs,
        u"  Delete1 &Delete [Ctrl+Del]"_qs,
        u"Search1 &Search"_qs,
        u"  Find1 &Find ..."_qs,
        u"  FindNext1 Find &Next [F3]"_qs,
        u"  Replace1 &Replace ..."_qs,
        u"Help1 &Help"_qs,
        u"  Contents1 &Contents"_qs,
        u"  TopicSearch1 &Topic Search"_qs,
        u"  TextEditor1 Text &Editor"_qs,
    };
    QCOMPARE(rows, expected);
    QCOMPARE(form.findChild<QAction *>(u"Find1"_qs), form.Find1);
    QCOMPARE(form.findChild<QAction *>(u"FindNext1"_qs), form.FindNext1);
    QCOMPARE(form.findChild<QAction *>(u"Replace1"_qs), form.Replace1);
    // The text control is made on first use, once.
    QVERIFY(!form.findChild<TextMemo *>());
    // The first call to memo() makes the control. The check above must therefore come before it,
    // and nothing earlier in this test may ask for the memo. The checks that follow show that a
    // second call returns the same object and adds no other.
    TextMemo *memo = form.memo();
    QCOMPARE(form.findChild<TextMemo *>(u"Memo1"_qs), memo);
    QCOMPARE(form.memo(), memo);
    QCOMPARE(form.findChildren<TextMemo *>().size(), 1);
}

void TestFrmScriv::formSettings()
{
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QCOMPARE(form.windowTitle(), u"Scrivlet/W - [Untitled]"_qs);
    QCOMPARE(form.objectName(), u"frmScriv"_qs);
    // QFontInfo reports the family that the system really matched, not the one that was asked for.
    // The check therefore also fails on a machine where the Liberation fonts are not installed.
    QCOMPARE(QFontInfo(form.font()).family(), u"Liberation Sans"_qs);
    QCOMPARE(form.font().pixelSize(), 13);

    TextMemo *memo = form.memo();
    QCOMPARE(QFontInfo(memo->font()).family(), u"Liberation Mono"_qs);
    QCOMPARE(memo->font().pixelSize(), 13);
    // The text itself is drawn in that font, 13 pixels high.
    const QByteArray face(256, '\0');
    memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, 0UL, face.data());
    QCOMPARE(QFontInfo(QFont(QString::fromLatin1(face.constData()))).family(),
             u"Liberation Mono"_qs);
    // The engine gives the size in hundredths of a point, and a point is 1/72 inch. At 96 dots per
    // inch 13 pixels are 9.75 points, reported as 975: 9.75 * 96 / 72 = 13. The rounding takes up
    // what is lost in hundredths at other resolutions.
    const double points
        = memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, 0UL) / 100.0;
    QCOMPARE(qRound(points * memo->logicalDpiY() / 72.0), 13);
    QCOMPARE(memo->color(), QColor(Qt::black));
    QCOMPARE(memo->paper(), QColor(Qt::white));
    // A plain memo: no wrap, margins, folding, lexer, auto-indent or brace
    // matching; LF line ends, and no Unicode line ends.
    QCOMPARE(memo->wrapMode(), QsciScintilla::WrapNone);
    QCOMPARE(memo->margins(), 0);
    for (int margin = 0; margin < 5; ++margin)
        QCOMPARE(memo->marginWidth(margin), 0);
    QCOMPARE(memo->folding(), QsciScintilla::NoFoldStyle);
    QVERIFY(!memo->lexer());
    QVERIFY(!memo->autoIndent());
    QCOMPARE(memo->braceMatching(), QsciScintilla::NoBraceMatch);
    QCOMPARE(memo->eolMode(), QsciScintilla::EolUnix);
    QCOMPARE(memo->SendScintilla(QsciScintillaBase::SCI_GETLINEENDTYPESACTIVE),
             long(QsciScintillaBase::SC_LINE_END_TYPE_DEFAULT));
    QCOMPARE(memo->tabWidth(), 8);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->frameShape(), QFrame::NoFrame);
    QCOMPARE(memo->viewport()->cursor().shape(), Qt::IBeamCursor);

    // The layout settles the memo's size when the window is shown, so the geometry can be compared
    // only after the window is exposed.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The client area below the menu bar.
    QCOMPARE(memo->size(), QSize(436, 241));
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height. The
    // memo therefore starts at bottom() + 1 if there is neither gap nor overlap.
    QCOMPARE(memo->geometry().top(), form.MainMenu1->geometry().bottom() + 1);

    // The selection stays visible while the text control has no focus.
    memo->setText(u"selected text\nselected text\n"_qs);
    memo->select(0, memo->text().size());
    form.MainMenu1->setFocus();
    QTRY_VERIFY(!memo->hasFocus());
    // The colour is that of the active group although the memo has lost the focus by now: a
    // selection drawn in a paler inactive colour, or not drawn, would not be counted. The focus
    // must have left before the picture is taken, hence the wait above.
    const QRgb highlight = memo->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QImage shot = memo->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int highlighted = 0;
    // Each comparison adds 0 or 1. The mask drops the top byte, which in this image format carries
    // no colour. The limit of 500 pixels is well above what a few stray pixels of the same colour
    // could reach.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            highlighted += (shot.pixel(x, y) & 0xffffff) == (highlight & 0xffffff);
    QVERIFY2(highlighted > 500, qPrintable(QString::number(highlighted)));
}

// In most Qt widgets Tab moves the focus on. Here it has to reach the text, and text() has to
// return just the tab, with no line end added to an unfinished line.
void TestFrmScriv::tabInsertsTab()
{
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    form.show();
    form.memo()->setFocus();
    QTest::keyClick(form.memo(), Qt::Key_Tab);
    QCOMPARE(form.memo()->text(), u"\t"_qs);
}

// saveAsAnswered matters just for an untitled text answered with Yes, the one case that leads to a
// Save As dialog. The values of a row must follow the order and types of the columns.
void TestFrmScriv::closeQuestion_data()
{
    QTest::addColumn<bool>("titled");
    QTest::addColumn<MessageButton>("answer");
    QTest::addColumn<bool>("saveAsAnswered");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");

    QTest::newRow("untitled-yes-save-as-cancelled-keeps-open")
        << false << MessageButton::Yes << false << false << false;
    QTest::newRow("untitled-yes-save-as-chosen")
        << false << MessageButton::Yes << true << true << true;
    QTest::newRow("untitled-no") << false << MessageButton::No << false << true << false;
    QTest::newRow("untitled-cancel") << false << MessageButton::Cancel << false << false << false;
    QTest::newRow("titled-yes-saves-in-place")
        << true << MessageButton::Yes << false << true << true;
    QTest::newRow("titled-no") << true << MessageButton::No << false << true << false;
}

// Each row makes an unsaved text, tries to close the window with a scripted answer, and then
// compares what was asked, what reached the disk and what state the form is left in. A titled text
// starts as "old\n" and becomes "old\ntyped"; saving it adds the final line end.
void TestFrmScriv::closeQuestion()
{
    QFETCH(bool, titled);
    QFETCH(MessageButton, answer);
    QFETCH(bool, saveAsAnswered);
    QFETCH(bool, closes);
    QFETCH(bool, saved);

    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QSignalSpy closedSpy(&form, &TfrmScriv::formClosed);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"notes.txt"_qs);
    if (titled) {
        QVERIFY(writeBytes(file, "old\n"));
        form.loadFile(file);
    }
    typeAtEnd(form, u"typed"_qs);
    QVERIFY(form.isModified());

    desktop.messageAnswers = { answer };
    // One file answer is queued in every row, even where no file dialog is expected. What proves
    // that none was shown is the number of fileRequests further down, not an empty queue; an
    // unused answer is dropped there.
    desktop.fileAnswers = { saveAsAnswered ? chosen(file) : FileDialogAnswer {} };
    QCOMPARE(showAndClose(desktop, form), closes);

    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].kind, MessageKind::Warning);
    QCOMPARE(desktop.messages[0].buttons, MessageButtons::YesNoCancel);
    // An untitled text has an empty name, which leaves two spaces in a row in the message.
    QCOMPARE(desktop.messages[0].text,
             titled ? u"File %1 has been modified. Save file?"_qs.arg(file)
                    : u"File  has been modified. Save file?"_qs);
    const bool asksForName = !titled && answer == MessageButton::Yes;
    QCOMPARE(desktop.fileRequests.size(), asksForName ? 1 : 0);
    desktop.fileAnswers.clear();
    if (asksForName)
        QCOMPARE(desktop.fileRequests[0].mode, FileDialogRequest::Mode::Save);
    if (saved)
        QCOMPARE(readAll(file), titled ? QByteArray("old\ntyped\n") : QByteArray("typed\n"));
    else if (!titled)
        QVERIFY(!QFile::exists(file));

    // formClosed is expected once for a window that closed and not at all for one that stayed
    // open.
    QCOMPARE(closedSpy.size(), closes ? 1 : 0);
    // A closed form is an empty, untitled one again, whether the text was saved or given up: the
    // object lives on and can be shown anew. In the other branch the text is compared with "typed"
    // alone, which holds because the rows that stay open are untitled ones. A titled row that
    // stays open would have "old\ntyped" there.
    if (closes) {
        QCOMPARE(form.memo()->text(), QString());
        QVERIFY(!form.isModified());
        QCOMPARE(form.currentFileName(), QString());
        QCOMPARE(form.windowTitle(), u"Scrivlet/W - [Untitled]"_qs);
    } else {
        QCOMPARE(form.memo()->text(), u"typed"_qs);
        QVERIFY(form.isModified());
    }
    QVERIFY(desktop.unscripted.isEmpty());
}

// The word in each row selects a branch of the test below. A word that matches no branch runs the
// last one, the case of a form that was never used.
void TestFrmScriv::noQuestionWithoutChanges_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("after-load") << u"load"_qs;
    QTest::newRow("after-open") << u"open"_qs;
    QTest::newRow("after-save") << u"save"_qs;
    QTest::newRow("after-save-as") << u"save-as"_qs;
    QTest::newRow("after-exit-then-empty-showing") << u"reopen"_qs;
    QTest::newRow("never-used") << u"none"_qs;
}

// Each branch takes another way to a text without unsaved changes, and all of them then close the
// window the same way. The messages are not cleared in between, so a question asked during the
// first steps fails the last check too.
void TestFrmScriv::noQuestionWithoutChanges()
{
    QFETCH(QString, how);
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"a.txt"_qs);
    QVERIFY(writeBytes(file, "line\n"));

    if (how == u"load"_qs) {
        form.loadFile(file);
    } else if (how == u"open"_qs) {
        desktop.fileAnswers = { chosen(file) };
        form.Open1->trigger();
    } else if (how == u"save"_qs) {
        form.loadFile(file);
        // The memo now holds "line\nmore", and Save writes "line\nmore\n": the missing final line
        // end is added in the file.
        typeAtEnd(form, u"more"_qs);
        form.Save1->trigger();
        QCOMPARE(readAll(file), QByteArray("line\nmore\n"));
    } else if (how == u"save-as"_qs) {
        typeAtEnd(form, u"new text"_qs);
        // The file does not exist yet, so this is Save As to a new name. The title shows the file
        // name without its folder.
        desktop.fileAnswers = { chosen(dir.filePath(u"b.txt"_qs)) };
        form.SaveAs1->trigger();
        QCOMPARE(form.windowTitle(), u"Scrivlet/W - b.txt"_qs);
    } else if (how == u"reopen"_qs) {
        // The first showing closes and empties the form. The common steps below then show the same
        // form a second time, which must again close without a question.
        form.loadFile(file);
        QVERIFY(showAndClose(desktop, form));
    } else {
        // Closed as the bar's close does, before any use: nothing is made.
        form.done(QDialog::Rejected);
        QVERIFY(!form.findChild<TextMemo *>(u"Memo1"_qs));
    }
    QVERIFY(!form.isModified());
    QVERIFY(showAndClose(desktop, form));
    QVERIFY(desktop.messages.isEmpty());
    QCOMPARE(form.windowTitle(), u"Scrivlet/W - [Untitled]"_qs);
}

// Four rows for each of the two commands, eight in all. The rows that save as untitled expect
// "old\n" in the first file, because that file is written in every row but not loaded in them.
void TestFrmScriv::newAndOpenAskFirst_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<MessageButton>("answer");
    QTest::addColumn<bool>("replaced"); // the text gave way to the new one
    QTest::addColumn<QByteArray>("file"); // the first file afterwards

    const QByteArray old = "old\n", saved = "old\nchanged\n";
    for (const bool open : { false, true }) {
        const char *command = open ? "open-" : "new-";
        QTest::addRow("%sno-discards", command) << open << true << MessageButton::No << true << old;
        QTest::addRow("%scancel-keeps", command)
            << open << true << MessageButton::Cancel << false << old;
        QTest::addRow("%syes-saves-first", command)
            << open << true << MessageButton::Yes << true << saved;
        QTest::addRow("%syes-untitled-save-as-cancelled-keeps", command)
            << open << false << MessageButton::Yes << false << old;
    }
}

// New and Open with unsaved changes ask the close question first; the text is
// given up only when it was saved or the user chose not to save it.
void TestFrmScriv::newAndOpenAskFirst()
{
    QFETCH(bool, open);
    QFETCH(bool, titled);
    QFETCH(MessageButton, answer);
    QFETCH(bool, replaced);
    QFETCH(QByteArray, file);

    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString first = dir.filePath(u"a.txt"_qs);
    const QString second = dir.filePath(u"b.txt"_qs);
    // Both files exist in every row, whether or not it opens them, so the first can be compared
    // afterwards in all cases.
    QVERIFY(writeBytes(first, "old\n"));
    QVERIFY(writeBytes(second, "other\n"));
    if (titled)
        form.loadFile(first);
    typeAtEnd(form, titled ? u"changed"_qs : u"untitled text"_qs);
    // Taken after typing, this is what the memo must still hold if the command is given up:
    // "old\nchanged" for a titled text, "untitled text" for the other.
    const QString before = form.memo()->text();

    desktop.messageAnswers = { answer };
    // The queue has to hold exactly the dialogs that the row leads to. A cancelled Save As keeps
    // the text, so replaced is false in that row and the answer for Open is not added: no row
    // queues both.
    if (!titled && answer == MessageButton::Yes)
        desktop.fileAnswers.push_back(FileDialogAnswer {}); // Save As cancelled
    if (open && replaced)
        desktop.fileAnswers.push_back(chosen(second));
    (open ? form.Open1 : form.New1)->trigger();

    QCOMPARE(desktop.messageTexts(),
             QStringList(
                 { u"File %1 has been modified. Save file?"_qs.arg(titled ? first : QString()) }));
    // An empty queue shows that the expected dialog really appeared and took its answer.
    QVERIFY(desktop.fileAnswers.empty());
    QCOMPARE(readAll(first), file);
    if (replaced) {
        QCOMPARE(form.memo()->text(), open ? u"other\n"_qs : QString());
        QCOMPARE(form.currentFileName(), open ? second : QString());
        QVERIFY(!form.isModified());
    } else {
        QCOMPARE(form.memo()->text(), before);
        QCOMPARE(form.currentFileName(), titled ? first : QString());
        QVERIFY(form.isModified());
    }
    QVERIFY(desktop.unscripted.isEmpty());
}

// Without changes, New and Open replace the text at once.
void TestFrmScriv::newAndOpen()
{
    // The file has CR LF line ends, the memo shows them as LF. New has to clear text, name and
    // title together, since a name left behind would make the next Save write an empty text over
    // the old file.
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"a.txt"_qs);
    QVERIFY(writeBytes(file, "first\r\nsecond\r\n"));

    form.loadFile(file);
    form.New1->trigger();
    QCOMPARE(form.memo()->text(), QString());
    QVERIFY(!form.isModified());
    QCOMPARE(form.currentFileName(), QString());
    QCOMPARE(form.windowTitle(), u"Scrivlet/W - [Untitled]"_qs);

    desktop.fileAnswers = { chosen(file) };
    form.Open1->trigger();
    // After Open the caret stands at the start and nothing is selected, so the first key typed
    // cannot replace any of the loaded text.
    QCOMPARE(form.memo()->text(), u"first\nsecond\n"_qs);
    QCOMPARE(form.memo()->position(), 0);
    QVERIFY(!form.memo()->hasSelectedText());
    QVERIFY(!form.isModified());
    QCOMPARE(form.currentFileName(), file);
    QCOMPARE(form.windowTitle(), u"Scrivlet/W - a.txt"_qs);

    QVERIFY(desktop.messages.isEmpty());
    QCOMPARE(desktop.fileRequests.size(), 1);
    // The request carries no initial name although a.txt was loaded before: Open does not propose
    // the file last used.
    const FileDialogRequest &open = desktop.fileRequests[0];
    QCOMPARE(open.mode, FileDialogRequest::Mode::Open);
    QCOMPARE(open.filters,
             QStringList({ u"All Text Files (*.txt *.bat *.ini)"_qs, u"All Files (*)"_qs }));
    QCOMPARE(open.filterIndex, 0);
    QCOMPARE(open.initialName, QString());
}

// The name proposed by Save As is kept apart from the name of the current file. The first Save As
// proposes nothing and stores saved.txt; loading other.txt changes the current name alone, so the
// second Save As still proposes saved.txt.
void TestFrmScriv::saveAsProposesItsOwnLastName()
{
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString saved = dir.filePath(u"saved.txt"_qs);
    const QString other = dir.filePath(u"other.txt"_qs);
    const QString renamed = dir.filePath(u"renamed.txt"_qs);
    QVERIFY(writeBytes(other, "other\n"));

    typeAtEnd(form, u"one"_qs);
    desktop.fileAnswers = { chosen(saved) };
    form.SaveAs1->trigger();
    QCOMPARE(form.saveAsFileName(), saved);

    form.loadFile(other);
    QCOMPARE(form.currentFileName(), other);
    desktop.fileAnswers = { chosen(renamed) };
    form.SaveAs1->trigger();

    QCOMPARE(desktop.fileRequests.size(), 2);
    for (const FileDialogRequest &request : desktop.fileRequests) {
        QCOMPARE(request.mode, FileDialogRequest::Mode::Save);
        QCOMPARE(request.defaultSuffix, u"txt"_qs);
        QCOMPARE(request.filters,
                 QStringList({ u"All Text Files (*.txt *.bat *.ini)"_qs, u"All Files (*)"_qs }));
        QCOMPARE(request.filterIndex, 0);
    }
    QCOMPARE(desktop.fileRequests[0].initialName, QString());
    QCOMPARE(desktop.fileRequests[1].initialName, saved);
    QCOMPARE(form.currentFileName(), renamed);
    QCOMPARE(form.windowTitle(), u"Scrivlet/W - renamed.txt"_qs);

    // Save now writes to the new name; the opened file stays as it was.
    typeAtEnd(form, u"two"_qs);
    form.Save1->trigger();
    QCOMPARE(readAll(renamed), QByteArray("other\ntwo\n"));
    QCOMPARE(readAll(other), QByteArray("other\n"));
    QCOMPARE(readAll(saved), QByteArray("one\n"));
    // Still two requests: Save wrote to the known name without a dialog.
    QCOMPARE(desktop.fileRequests.size(), 2);
}

void TestFrmScriv::keepsLongFileNamesWhole()
{
    // A name cut short would make Save write some other file.
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    // 60 characters of folder name, a slash and a file name of 34 make 95 even before the path of
    // the temporary folder, so the length check below holds wherever that folder is.
    const QString deep = dir.filePath(QString(60, QLatin1Char('d')));
    QVERIFY(QDir().mkpath(deep));
    const QString file = deep + u"/a-file-with-a-rather-long-name.txt"_qs;
    QVERIFY(file.size() > 79);
    QVERIFY(writeBytes(file, "x\n"));
    form.loadFile(file);
    QCOMPARE(form.currentFileName(), file);
    typeAtEnd(form, u"y"_qs);
    form.Save1->trigger();
    QCOMPARE(readAll(file), QByteArray("x\ny\n"));
    // The folder holds this one file and nothing else, neither a file under a shortened name nor a
    // copy left over from saving.
    QCOMPARE(QDir(deep).entryList(QDir::Files), QStringList { fileNamePart(file) });
}

// The items are enabled or disabled when the Edit menu is about to open, not when the selection or
// the clipboard changes. The test emits aboutToShow by hand after each change, which does the same
// work without opening a menu.
void TestFrmScriv::editMenuEnabling()
{
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    // Until the menu first opens, everything is enabled.
    for (QAction *item : { form.Cut1, form.Copy1, form.Paste1, form.Delete1 })
        QVERIFY(item->isEnabled());

    // A text that was just set has no selection, so Cut, Copy and Delete go off while Paste
    // follows the clipboard. The next step turns both conditions round, which shows that the two
    // do not depend on each other.
    form.memo()->setText(u"abc"_qs);
    QGuiApplication::clipboard()->setText(u"clip"_qs);
    Q_EMIT form.Edit1->aboutToShow();
    QVERIFY(form.Paste1->isEnabled());
    QVERIFY(!form.Cut1->isEnabled());
    QVERIFY(!form.Copy1->isEnabled());
    QVERIFY(!form.Delete1->isEnabled());

    QGuiApplication::clipboard()->clear();
    form.memo()->select(1, 2);
    Q_EMIT form.Edit1->aboutToShow();
    QVERIFY(!form.Paste1->isEnabled());
    QVERIFY(form.Cut1->isEnabled());
    QVERIFY(form.Copy1->isEnabled());
    QVERIFY(form.Delete1->isEnabled());

    // Only other than plain text on the clipboard.
    auto *image = new QMimeData;
    image->setData(u"image/png"_qs, "png");
    // The clipboard takes ownership of the object, so it is not deleted here. The bytes are no
    // real picture; what counts is that the data offers no text.
    QGuiApplication::clipboard()->setMimeData(image);
    Q_EMIT form.Edit1->aboutToShow();
    QVERIFY(!form.Paste1->isEnabled());
}

// One text goes through all four commands, and each range refers to what the step before left:
// "abcdef" loses "cd" to Cut, then "a" to Delete, which makes "bef"; Paste then puts "cd" in place
// of "e" and gives "bcdf".
void TestFrmScriv::clipboardCommands()
{
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    form.memo()->setText(u"abcdef"_qs);
    const auto select = [&](int from, int to) { form.memo()->select(from, to); };
    QClipboard *clipboard = QGuiApplication::clipboard();

    select(0, 2);
    form.Copy1->trigger();
    QCOMPARE(clipboard->text(), u"ab"_qs);
    // Copy must not mark the text as changed, while Cut below must.
    QVERIFY(!form.isModified());

    select(2, 4);
    form.Cut1->trigger();
    QCOMPARE(clipboard->text(), u"cd"_qs);
    QCOMPARE(form.memo()->text(), u"abef"_qs);
    QVERIFY(form.isModified());

    select(0, 1);
    form.Delete1->trigger();
    QCOMPARE(form.memo()->text(), u"bef"_qs);
    // Delete leaves the clipboard alone: it still holds what Cut put there, and Paste below relies
    // on that.
    QCOMPARE(clipboard->text(), u"cd"_qs);

    select(1, 2);
    form.Paste1->trigger();
    QCOMPARE(form.memo()->text(), u"bcdf"_qs);
}

// bytes is the file before loading, saved is what Save must write. The two differ only where the
// file's last line has no line end, since saving adds one.
void TestFrmScriv::roundTrips_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    for (const char *name :
         { "crlf.txt", "lf.txt", "cr.txt", "cp1252.txt", "ctrlz.txt", "bom.txt" }) {
        const QByteArray bytes = readAll(fixture(QLatin1String(name)));
        QTest::newRow(name) << bytes << bytes;
    }
    // One line of a million characters, to catch any limit on line length on the way in or out,
    // with a short line after it to show that reading goes on.
    const QByteArray longLine = QByteArray(1000000, 'x') + "\r\nend\r\n";
    QTest::newRow("million-character-line") << longLine << longLine;
    // The line end that is added is the file's own kind: this file uses CR LF and gets CR LF, not
    // LF.
    QTest::newRow("no-final-line-end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    // An empty file stays empty. It has no last line that would need a line end.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // A byte order mark after the file's own is a character of the text.
    QTest::newRow("second-bom-is-text") << QByteArray("\xef\xbb\xbf\xef\xbb\xbfx\r\n")
                                        << QByteArray("\xef\xbb\xbf\xef\xbb\xbfx\r\n");

    // Characters that a text control may take as its own (line and paragraph
    // separators, next line, the marks of Qt's text documents, vertical tab,
    // form feed), at the start, middle and end of a line and of the file
    // (UTF-8: Windows-1252 has most of them not).
    for (const char16_t mark : MarkLikeCharacters) {
        // The mark is put in as its UTF-8 bytes, U+2028 for instance as e2 80 a8, and its
        // hexadecimal value names the rows. Ten marks in six places give 60 rows.
        const QByteArray m = QString(QChar(mark)).toUtf8();
        const QByteArray hex = QByteArray::number(mark, 16);
        QTest::addRow("utf8-%s-starts-the-file", hex.constData())
            << QByteArray(m + "ab\ncd\n") << QByteArray(m + "ab\ncd\n");
        QTest::addRow("utf8-%s-starts-a-line", hex.constData())
            << QByteArray("ab\n" + m + "cd\n") << QByteArray("ab\n" + m + "cd\n");
        QTest::addRow("utf8-%s-mid-line", hex.constData())
            << QByteArray("a" + m + "b\r\n") << QByteArray("a" + m + "b\r\n");
        QTest::addRow("utf8-%s-ends-a-line", hex.constData())
            << QByteArray("ab" + m + "\ncd\n") << QByteArray("ab" + m + "\ncd\n");
        // The last line here has no line end, so one is added after the mark. If the editor took
        // the mark itself for a line end, it would not add one.
        QTest::addRow("utf8-%s-ends-the-file", hex.constData())
            << QByteArray("ab\ncd" + m) << QByteArray("ab\ncd" + m + "\n");
        // The file has no line end at all from which a kind could be taken; LF is what gets added.
        QTest::addRow("utf8-%s-alone", hex.constData()) << QByteArray(m) << QByteArray(m + "\n");
    }
    // Noncharacters beyond the basic plane, at a line's start and end.
    const QByteArray beyond = u"\U0001FFFE\U0010FFFF\nx\U000FFFFF\U0010FFFE\n"_qs.toUtf8();
    QTest::newRow("utf8-noncharacters-beyond-the-basic-plane") << beyond << beyond;
    // Beside private-use characters and an object replacement character.
    const QByteArray crowded
        = u"\ue000\u2029\ue001\ufdd0\ue002\ufdd1\n\u2028\u00a0\ufffc\n"_qs.toUtf8();
    QTest::newRow("utf8-beside-private-use") << crowded << crowded;
    // Every private-use character of the basic plane, one a line; every
    // noncharacter, each beside a private-use character.
    const QByteArray privateUse = everyPrivateUse(0xe000, 0xf8ff, u"\n"_qs).toUtf8();
    QTest::newRow("utf8-every-private-use") << privateUse << privateUse;
    const QByteArray nonCharacters = everyNonCharacter(u"\ue000"_qs).toUtf8();
    QTest::newRow("utf8-every-noncharacter") << nonCharacters << nonCharacters;
    // Every byte but NUL, CR and LF in Windows-1252 (0xA0 a no-break space).
    QByteArray everyByte = "\x81\xA0\n";
    // The bytes 1 to 255 without CR and LF, 253 in all. The text begins with 0x81, which cannot
    // start a UTF-8 character, so the file cannot pass for UTF-8. 0x81 and 0x9D have no character
    // assigned in Windows-1252 and must come back all the same.
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            everyByte += char(b);
    }
    everyByte += "\n\xA0\x9D\n";
    QTest::newRow("cp1252-every-byte") << everyByte << everyByte;
}

// Nothing is edited between loading and saving. Rows such as "no-final-line-end" expect other
// bytes than they start with, so Save has to write the file even when the text is unmodified.
void TestFrmScriv::roundTrips()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"file.txt"_qs);
    QVERIFY(writeBytes(file, bytes));
    form.loadFile(file);
    form.Save1->trigger();
    // No message at all: no error, and no question about the encoding, whatever characters the row
    // holds.
    QVERIFY(desktop.messages.isEmpty());
    QCOMPARE(readAll(file), saved);
}

// Every code point through the bare text control comes back as it went in,
// CR included, but the engine counts the noncharacters as invalid bytes, one
// position each. Through the editor's memo everything but CR (which becomes a
// line break, LF, as in the editor's text model) comes back as it went in, and
// positions count UTF-16 units. U+2028, U+2029 and U+0085 are plain
// characters, not line ends.
void TestFrmScriv::controlTakesNoncharactersForBytes()
{
    // Each code point after an "x"; left out: LF and the surrogates.
    const auto listed = [](char32_t c) { return c != '\n' && (c < 0xd800 || c > 0xdfff); };
    // An "x" before each code point keeps it from standing next to another special one, and gives
    // each a slot of known length: two units in the basic plane, three beyond it.
    QString all;
    for (char32_t c = 1; c <= 0x10ffff; ++c) {
        if (listed(c)) {
            all += QLatin1Char('x');
            all += QString::fromUcs4(&c, 1);
        }
    }
    // Walks the text that came back in step with the original and lists the code points whose
    // slots differ. This works only if both have the same size, as one unit lost or added would
    // shift every slot after it; the sizes are therefore compared before each use.
    const auto rewritten = [&](const QString &back) {
        QList<char32_t> changed;
        qsizetype i = 0;
        for (char32_t c = 1; c <= 0x10ffff; ++c) {
            if (!listed(c))
                continue;
            const qsizetype n = c > 0xffff ? 3 : 2;
            if (QStringView(back).mid(i, n) != QStringView(all).mid(i, n))
                changed << c;
            i += n;
        }
        return changed;
    };

    // The plain control, without what the editor's memo adds, shows how the engine itself behaves.
    // It has to be set to UTF-8 before the text goes in, since its other mode cannot hold most of
    // these characters.
    QsciScintilla bare;
    bare.setUtf8(true);
    bare.setText(all);
    const QString raw = bare.text();
    QCOMPARE(raw.size(), all.size());
    QCOMPARE(rewritten(raw), QList<char32_t>());
    // Positions in UTF-16 units: each noncharacter counts as many as it has
    // bytes (3 in the basic plane, 4 beyond, two more than its units).
    qsizetype nonCharacters = 0;
    for (char32_t c = 1; c <= 0x10ffff; ++c)
        nonCharacters += isNonCharacter(c);
    QCOMPARE(nonCharacters, 66);
    bare.SendScintilla(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX,
                       QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    // U+FDD0 is one unit but counts as 3, U+1FFFE is two units but counts as 4. Both are two too
    // many, so 66 noncharacters put the engine's count 132 above the size of the text.
    QCOMPARE(bare.SendScintilla(QsciScintillaBase::SCI_COUNTCODEUNITS, 0UL,
                                bare.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)),
             long(all.size() + 2 * nonCharacters));

    TextMemo memo;
    memo.setText(all);
    const QString back = memo.text();
    QCOMPARE(back.size(), all.size());
    // Ctrl+End goes to the end of the text, where the position must equal the number of units,
    // with no surplus from the noncharacters passed on the way.
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(memo.position(), all.size());
    QCOMPARE(rewritten(back), QList<char32_t> { U'\r' });
    QCOMPARE(back.count(QLatin1Char('\r')), 0);
    // One line break: the CR's.
    QCOMPARE(memo.lines(), 2);
    // Positions count UTF-16 units on both lines.
    const qsizetype cr = all.indexOf(QLatin1Char('\r'));
    // The range begins at the "x" before the CR and ends before the last character, U+10FFFF,
    // which takes two units. It crosses the line break, and its length is (size - 2) - (cr - 1) =
    // size - cr - 1, the length used for the comparison below.
    memo.select(cr - 1, all.size() - 2);
    QCOMPARE(memo.anchor(), cr - 1);
    QCOMPARE(memo.position(), all.size() - 2);
    QCOMPARE(memo.selectedText(), back.mid(cr - 1, all.size() - cr - 1));
}

// Positions count UTF-16 units past characters of four bytes and
// noncharacters, also after edits; the caret, the selection, Backspace and
// Delete take each noncharacter as one character.
void TestFrmScriv::noncharactersAreWholeCharacters()
{
    TextMemo memo;
    // The positions used below are: a 0, U+1F600 1 and 2, b 3, U+2029 4, U+FDD0 5, c 6, the line
    // end 7, d 8, U+10FFFF 9 and 10, end of text 11. There are two lines, because U+2029 does not
    // end one.
    memo.setText(u"a\U0001F600b\u2029\ufdd0c\nd\U0010FFFF"_qs);
    QCOMPARE(memo.lines(), 2);
    memo.select(3, 6);
    QCOMPARE(memo.selectedText(), u"b\u2029\ufdd0"_qs);
    QCOMPARE(memo.selectionStart(), 3);
    QCOMPARE(memo.selectionEnd(), 6);
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(memo.position(), 11);
    // The first argument is the anchor and the second the caret, so this selects backwards, and
    // both must be reported as given.
    memo.select(11, 1);
    QCOMPARE(memo.anchor(), 11);
    QCOMPARE(memo.position(), 1);

    // Right and Left pass a noncharacter in one step, with Shift too.
    memo.select(5, 5);
    QTest::keyClick(&memo, Qt::Key_Right);
    QCOMPARE(memo.position(), 6);
    QTest::keyClick(&memo, Qt::Key_Left);
    QCOMPARE(memo.position(), 5);
    QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(memo.selectedText(), u"\ufdd0"_qs);
    // End moves to position 7, before the line end. Each Shift+Left then extends by one character:
    // first "c", then the noncharacter as a whole.
    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClick(&memo, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(memo.selectedText(), u"c"_qs);
    QTest::keyClick(&memo, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(memo.selectedText(), u"\ufdd0c"_qs);
    // Backspace after one, Delete before one, with the rest unchanged.
    memo.select(6, 6);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(memo.text(), u"a\U0001F600b\u2029c\nd\U0010FFFF"_qs);
    // The Backspace before took out one unit, so U+10FFFF now begins at 8 instead of 9. Delete
    // must remove both of its units.
    memo.select(8, 8);
    QTest::keyClick(&memo, Qt::Key_Delete);
    QCOMPARE(memo.text(), u"a\U0001F600b\u2029c\nd"_qs);
    // Each of the two keys is one step to undo. After them nothing is left, which shows that
    // setText() itself cannot be undone.
    memo.undo();
    memo.undo();
    QCOMPARE(memo.text(), u"a\U0001F600b\u2029\ufdd0c\nd\U0010FFFF"_qs);
    QVERIFY(memo.isUndoAvailable() == false);

    // Ctrl+Backspace takes words whole, noncharacters with them: what is
    // left is always the start of the text.
    const QString words = u"ab \ufdd0\U0010FFFF x\ufdd1y"_qs;
    // The text has ten units, so ten keys are enough if each removes something. The limit keeps
    // the loop from running on if a key removes nothing; the check for an empty last text then
    // fails.
    memo.setText(words);
    memo.select(words.size(), words.size());
    QStringList left;
    while (!memo.text().isEmpty() && left.size() < 10) {
        QTest::keyClick(&memo, Qt::Key_Backspace, Qt::ControlModifier);
        left << memo.text();
    }
    for (const QString &text : left)
        QVERIFY2(words.startsWith(text), qPrintable(text));
    QCOMPARE(left.last(), QString());

    // Up and Down from every column stop between characters: what is typed
    // there leaves the noncharacters whole.
    const QString lines = u"\ufdd0\ufdef\U0010FFFF\ufffe\ufdd0\nabcdefghijkl\n\U0001FFFE\ufdd5"_qs;
    // The first line takes seven units with its line end, since U+10FFFF counts two. The middle
    // line therefore starts at 7, and its twelve letters give the 13 caret columns 0 to 12 that
    // are tried with Up and with Down.
    memo.setText(lines);
    memo.show();
    for (int column = 0; column <= 12; ++column) {
        for (const Qt::Key key : { Qt::Key_Up, Qt::Key_Down }) {
            memo.select(7 + column, 7 + column);
            QTest::keyClick(&memo, key);
            typeCharacters(&memo, u"|"_qs);
            QString back = memo.text();
            // A caret that stopped inside a character would split it with the typed bar, and
            // taking the bar out would not give the old text back. The undo afterwards returns to
            // the same text for the next column.
            QCOMPARE(back.remove(QLatin1Char('|')), lines);
            memo.undo();
        }
    }
    memo.hide();

    // Typed and replaced noncharacters count as they should.
    memo.setText(u"x\n"_qs);
    // The caret starts at 1. U+FDD1 brings it to 2, U+1FFFE to 4, and the two characters put in by
    // replaceSelectedText() to 6, just before the line end, so the end of the text is 7.
    memo.select(1, 1);
    typeCharacters(&memo, u"\ufdd1\U0001FFFE"_qs);
    memo.replaceSelectedText(u"\ufffe\u00e9"_qs);
    QCOMPARE(memo.text(), u"x\ufdd1\U0001FFFE\ufffe\u00e9\n"_qs);
    QCOMPARE(memo.position(), 6);
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(memo.position(), 7);
    // One unit, U+FDD1, is replaced by the two of U+10FFFF, which moves everything after it by
    // one. The end is now 8, and U+1FFFE occupies 3 and 4.
    memo.replaceRange(1, 2, u"\U0010FFFF"_qs);
    QCOMPARE(memo.text(), u"x\U0010FFFF\U0001FFFE\ufffe\u00e9\n"_qs);
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(memo.position(), 8);
    memo.select(3, 5);
    QCOMPARE(memo.selectedText(), u"\U0001FFFE"_qs);
}

// A click on a noncharacter puts the caret at its nearer edge; text dropped on
// one goes in there.
void TestFrmScriv::clickAndDropBesideNonCharacters_data()
{
    // The text is always "a", one noncharacter and "b"; the test computes byte positions from that
    // form. The X in expected marks where the caret must land and where the dropped text must go.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<double>("at"); // where in the noncharacter's box, 0 to 1
    QTest::newRow("basic-plane-near-start") << u"a\ufdd0b"_qs << u"aX\ufdd0b"_qs << 0.2;
    QTest::newRow("basic-plane-near-end") << u"a\ufdd0b"_qs << u"a\ufdd0Xb"_qs << 0.9;
    QTest::newRow("beyond-near-end") << u"a\U0010FFFFb"_qs << u"a\U0010FFFFXb"_qs << 0.9;
}

// The point is worked out from where the engine draws the noncharacter, then clicked and finally
// used as the target of a drop. The window must be exposed first, so that the places are those on
// the screen.
void TestFrmScriv::clickAndDropBesideNonCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(double, at);
    TextMemo memo;
    memo.resize(400, 100);
    memo.setText(text);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    // The engine's positions are bytes. "a" is one byte, so the noncharacter starts at 1; with
    // U+FDD0 the text has 5 bytes and "b" starts at 4, with U+10FFFF it has 6 and "b" starts at 5.
    const long end = long(text.toUtf8().size()) - 1; // before the "b"
    const auto x = [&](long byte) {
        return int(memo.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, byte));
    };
    const int y = int(memo.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 1L)) + 2;
    // A point inside the drawn box, at the given share of its width. The two pixels added to y put
    // it inside the line rather than on its upper edge.
    const QPoint point(x(1) + int(at * (x(end) - x(1))), y);
    // From a caret after it, and from one before it.
    for (const qsizetype from : { text.size(), qsizetype(0) }) {
        memo.select(from, from);
        QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        // The index of the X is the caret position that is wanted: 1 before the noncharacter, 2
        // after U+FDD0, 3 after the two units of U+10FFFF.
        QCOMPARE(memo.position(), expected.indexOf(QLatin1Char('X')));
    }
    // The three events of a drag are sent by hand in the order in which Qt delivers them. The data
    // is on the stack and outlives all three. The move has to be accepted, as a real drag would
    // otherwise not end in a drop.
    QMimeData data;
    data.setText(u"X"_qs);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memo.viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memo.viewport(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memo.viewport(), &drop);
    QCOMPARE(memo.text(), expected);
}

// Down goes from the caret's column: from the start in a new text, whatever
// the column was in the one before; from where a selection put it.
void TestFrmScriv::downGoesFromTheCaretsColumn()
{
    // End in the first text puts the caret in column 10. If that column were still remembered,
    // Down in the second text would go to the end of its second line, position 14. From column 0
    // it goes to 6, the start of that line, and from column 3 to 6 + 3 = 9.
    TextMemo memo;
    memo.resize(400, 100);
    memo.show();
    memo.setText(u"0123456789\nabcdefghij\n"_qs);
    QTest::keyClick(&memo, Qt::Key_End);
    memo.setText(u"abcde\nabcdefgh\n"_qs);
    QTest::keyClick(&memo, Qt::Key_Down);
    QCOMPARE(memo.position(), 6);
    memo.select(3, 3);
    QTest::keyClick(&memo, Qt::Key_Down);
    QCOMPARE(memo.position(), 9);
}

// The caret blinks, and once the engine has painted the caret's line with
// the caret on and off, a blink no longer has the engine paint (that costs
// in proportion to the line's length). A key that moves the caret shows it
// at its new place at once.
void TestFrmScriv::caretBlinksWithoutTheEngine()
{
    // A flash time of zero or less means that the caret is shown steadily, which leaves nothing to
    // test.
    if (QGuiApplication::styleHints()->cursorFlashTime() <= 0)
        QSKIP("the platform's caret does not blink");
    TextMemo memo;
    memo.resize(400, 100);
    memo.setText(u"a line of words\nanother line\n"_qs);
    memo.show();
    memo.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
    QTRY_VERIFY(memo.hasFocus());
    int enginePaints = 0;
    // SCN_PAINTED is sent when the engine has painted, so this counts the engine's own painting
    // and not what the memo draws by itself.
    connect(&memo, &QsciScintillaBase::SCN_PAINTED, &memo, [&] { ++enginePaints; });
    // The picture comes from the screen. Grabbing the widget would have it paint, which would
    // disturb the count and would not show what the user sees.
    const auto shown = [&] { return memo.screen()->grabWindow(memo.winId()).toImage(); };
    QTest::keyClick(&memo, Qt::Key_End);
    // The first blinks, off and on again, have the engine paint the line.
    const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    // The flash time covers caret on and off, and half of it is one phase. With 1000 ms a phase is
    // 500 ms and the wait 1125 ms: through on and off, then a quarter into the next phase, away
    // from the moment of change.
    QTest::qWait(2 * period + period / 4);
    const int painted = enginePaints;
    const QImage first = shown();
    QTRY_VERIFY_WITH_TIMEOUT(shown() != first, 4 * period);
    QTRY_VERIFY_WITH_TIMEOUT(shown() == first, 4 * period);
    // The caret has gone off and come on again in front of the same picture, and the number of
    // engine paints has not moved.
    QCOMPARE(enginePaints, painted);
    QTest::keyClick(&memo, Qt::Key_Home);
    // A moved caret needs the engine again. Taken right after that, the picture must already
    // differ from the first, and it must change once more as the caret blinks at its new place.
    QTRY_VERIFY(enginePaints > painted);
    QCoreApplication::processEvents();
    const QImage moved = shown();
    QVERIFY(moved != first);
    QTRY_VERIFY_WITH_TIMEOUT(shown() != moved, 4 * period);
}

// An edit elsewhere leaves every other byte of the file: a text of nothing
// but private-use characters, one of every noncharacter.
void TestFrmScriv::editKeepsTheRest_data()
{
    // The ranges beyond the basic plane end at fffd, because the last two code points of each
    // plane are noncharacters; those have rows of their own.
    QTest::addColumn<QString>("text");
    QTest::newRow("every-private-use-of-the-basic-plane")
        << everyPrivateUse(0xe000, 0xf8ff, QString());
    QTest::newRow("every-private-use-beyond") << everyPrivateUse(0xf0000, 0xffffd, QString())
            + u"\n"_qs + everyPrivateUse(0x100000, 0x10fffd, QString());
    QTest::newRow("every-noncharacter") << everyNonCharacter(QString());
    QTest::newRow("every-noncharacter-on-its-line") << everyNonCharacter(u"\n"_qs);
}

// The text under test lies between a first line and a last one, and all edits are made in these
// two. The whole file is then compared, so any byte changed in between shows.
void TestFrmScriv::editKeepsTheRest()
{
    QFETCH(QString, text);
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"file.txt"_qs);
    const QByteArray bytes = (u"start\n"_qs + text + u"\nend\n"_qs).toUtf8();
    QVERIFY(writeBytes(file, bytes));
    form.loadFile(file);
    TextMemo *memo = form.memo();
    // Typed at the start, the last line changed, a line end added.
    memo->select(0, 0);
    typeCharacters(memo, u"new "_qs);
    // The text ends with "end\n", so the four and one units from its end enclose "end" without its
    // line end. The size is read again here because "new " has just made the text longer.
    memo->select(memo->text().size() - 4, memo->text().size() - 1);
    QTest::keyClick(memo, Qt::Key_Delete);
    typeCharacters(memo, u"last"_qs);
    // Return after "last" adds a second line end, which gives "last\n\n". As the text already ends
    // with one, Save adds no more.
    QTest::keyClick(memo, Qt::Key_Return);
    QVERIFY(memo->isModified());
    form.Save1->trigger();
    QVERIFY(desktop.messages.isEmpty());
    QCOMPARE(readAll(file), (u"new start\n"_qs + text + u"\nlast\n\n"_qs).toUtf8());
}

// Copy gives the marks back as they are; paste takes them as they come, with
// its line ends made LF, beside private-use characters, as an edit that can be
// undone.
void TestFrmScriv::clipboardKeepsMarks()
{
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"marks.txt"_qs);
    QVERIFY(writeBytes(file, u"a\u2029b\ufdd0c\n"_qs.toUtf8()));
    form.loadFile(file);
    // Positions 0 to 4 cover a, U+2029, b and U+FDD0. The copied text must hold the two marks
    // themselves, not a line end or a replacement character.
    form.memo()->select(0, 4);
    form.Copy1->trigger();
    QClipboard *clipboard = QGuiApplication::clipboard();
    QCOMPARE(clipboard->text(), u"a\u2029b\ufdd0"_qs);

    // The clipboard text has a CR LF and a lone CR, and each becomes one LF. It ends in "y"
    // without a line end, which is why the saved file has one more than the memo.
    clipboard->setText(u"<\ufdd1\ue000\U0010FFFE\U000F0000\u2028>\r\nx\ry"_qs);
    form.memo()->select(form.memo()->text().size(), form.memo()->text().size());
    form.Paste1->trigger();
    const QString expected = u"a\u2029b\ufdd0c\n<\ufdd1\ue000\U0010FFFE\U000F0000\u2028>\nx\ny"_qs;
    QCOMPARE(form.memo()->text(), expected);
    QVERIFY(form.isModified());
    // A single undo takes back the whole paste and returns to the text as loaded, so the modified
    // flag goes off as well.
    form.memo()->undo();
    QCOMPARE(form.memo()->text(), u"a\u2029b\ufdd0c\n"_qs);
    QVERIFY(!form.isModified());
    form.memo()->redo();
    form.Save1->trigger();
    QVERIFY(desktop.messages.isEmpty());
    QCOMPARE(readAll(file), (expected + u"\n"_qs).toUtf8());
}

void TestFrmScriv::refusesBinaryFile()
{
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString text = dir.filePath(u"text.txt"_qs);
    const QString binary = dir.filePath(u"binary.dat"_qs);
    // The length is given because the constructor would otherwise stop at the NUL and leave the
    // bytes "ab".
    const QByteArray binaryBytes("ab\0cd\n", 6);
    QVERIFY(writeBytes(text, "text\n"));
    QVERIFY(writeBytes(binary, binaryBytes));
    form.loadFile(text);
    typeAtEnd(form, u"!"_qs);

    // loadFile() throws and leaves the report to its caller. The Open command, used next, has to
    // catch the same error and show its text as a message.
    QVERIFY_THROWS_EXCEPTION(Error, form.loadFile(binary));
    // Even with leave to drop the changes, a refused file changes nothing.
    desktop.messageAnswers = { MessageButton::No };
    desktop.fileAnswers = { chosen(binary) };
    form.Open1->trigger();
    QCOMPARE(desktop.messageTexts(),
             QStringList({ u"File %1 has been modified. Save file?"_qs.arg(text),
                           u"File %1 contains NUL bytes: it is a binary file, not a text."_qs.arg(
                               binary) }));

    // The user has answered No to saving, yet the old text is still there: it may be given up only
    // after the new file has been read successfully. Name and title stay too, so the Save below
    // writes text.txt and leaves the binary file as it was.
    QCOMPARE(form.memo()->text(), u"text\n!"_qs);
    QVERIFY(form.isModified());
    QCOMPARE(form.currentFileName(), text);
    QCOMPARE(form.windowTitle(), u"Scrivlet/W - text.txt"_qs);
    form.Save1->trigger();
    QCOMPARE(readAll(text), QByteArray("text\n!\n"));
    QCOMPARE(readAll(binary), binaryBytes);
}

// The same failing save is reached in two ways, by the Save command and by Yes in the close
// question, where the window must also stay open.
void TestFrmScriv::refusedSaveKeepsTextAndFlag_data()
{
    QTest::addColumn<bool>("viaCloseQuestion");
    QTest::newRow("save-command") << false;
    QTest::newRow("yes-in-the-close-question") << true;
}

void TestFrmScriv::refusedSaveKeepsTextAndFlag()
{
    QFETCH(bool, viaCloseQuestion);
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QSignalSpy closedSpy(&form, &TfrmScriv::formClosed);
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"folder"_qs);
    const QString file = folder + u"/a.txt"_qs;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeBytes(file, "old\n"));
    form.loadFile(file);
    typeAtEnd(form, u"new"_qs);

    // The folder is moved away and a regular file takes its name: no one,
    // root included, can create the file now.
    QVERIFY(QDir().rename(folder, folder + u".moved"_qs));
    QVERIFY(writeBytes(folder, "not a folder\n"));

    const QString error = u"Cannot create file %1."_qs.arg(file);
    // Yes starts a save, the save fails, and the failure counts as a refusal to close: two
    // messages in this order, the window still open and formClosed not sent. Otherwise the text
    // would be lost with nothing saved.
    if (viaCloseQuestion) {
        desktop.messageAnswers = { MessageButton::Yes };
        QVERIFY(!showAndClose(desktop, form));
        QCOMPARE(desktop.messageTexts(),
                 QStringList({ u"File %1 has been modified. Save file?"_qs.arg(file), error }));
        QCOMPARE(closedSpy.size(), 0);
    } else {
        form.Save1->trigger();
        QCOMPARE(desktop.messageTexts(), QStringList({ error }));
    }
    // Whichever way was taken, the text, its flag, the name and the title are as before, so the
    // user can save elsewhere. Neither the moved file nor the one that took the folder's name has
    // been touched.
    QCOMPARE(form.memo()->text(), u"old\nnew"_qs);
    QVERIFY(form.isModified());
    QCOMPARE(form.currentFileName(), file);
    QCOMPARE(form.windowTitle(), u"Scrivlet/W - a.txt"_qs);
    QCOMPARE(readAll(folder + u".moved/a.txt"_qs), QByteArray("old\n"));
    QCOMPARE(readAll(folder), QByteArray("not a folder\n"));
}

void TestFrmScriv::asksBeforeSavingInUtf8_data()
{
    QTest::addColumn<MessageButton>("answer");
    QTest::newRow("yes") << MessageButton::Yes;
    QTest::newRow("no") << MessageButton::No;
}

void TestFrmScriv::asksBeforeSavingInUtf8()
{
    QFETCH(MessageButton, answer);
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"w.txt"_qs);
    // The byte e9 followed by CR is no valid UTF-8, so the file is read as Windows-1252. The omega
    // typed below has no place in that encoding, and this is what raises the question on saving.
    QVERIFY(writeBytes(file, "caf\xe9\r\n"));
    form.loadFile(file);
    QCOMPARE(form.textFormat().encoding, TextEncoding::Cp1252);
    typeAtEnd(form, u"\u03a9"_qs);

    desktop.messageAnswers = { answer };
    form.Save1->trigger();
    QCOMPARE(desktop.messageTexts(),
             QStringList({ u"The text holds characters that Windows-1252 cannot encode. Save %1 "
                           u"in UTF-8?"_qs.arg(file) }));
    QCOMPARE(desktop.messages[0].kind, MessageKind::Warning);
    if (answer == MessageButton::Yes) {
        // The whole file changes its encoding, not just the new character: the e9 becomes c3 a9
        // and the omega ce a9. The CR LF line ends are kept, no byte order mark is added, and the
        // form goes on in UTF-8.
        QCOMPARE(readAll(file), QByteArray("caf\xc3\xa9\r\n\xce\xa9\r\n"));
        QVERIFY(!form.isModified());
        QCOMPARE(form.textFormat().encoding, TextEncoding::Utf8);
    } else {
        QCOMPARE(readAll(file), QByteArray("caf\xe9\r\n"));
        QVERIFY(form.isModified());
        // Declining is no cancelled Save As: the close question keeps the text.
        desktop.messageAnswers = { MessageButton::Yes, MessageButton::No };
        QVERIFY(!showAndClose(desktop, form));
        QCOMPARE(form.memo()->text(), u"caf\u00e9\n\u03a9"_qs);
    }
}

// What another program did to the file since it was opened or last saved.
enum class DiskChange { None, Appended, TimeOnly, Removed };

// The answer is the one given to the question about the other program's change. Ok marks rows in
// which that question must not appear, which include a removed file: nothing is there to be
// overwritten.
void TestFrmScriv::asksBeforeOverwritingAChangedFile_data()
{
    QTest::addColumn<DiskChange>("change");
    QTest::addColumn<bool>("afterASave"); // the change follows a save, not the open
    QTest::addColumn<bool>("viaCloseQuestion");
    QTest::addColumn<MessageButton>("answer"); // Ok: no question
    QTest::newRow("unchanged") << DiskChange::None << false << false << MessageButton::Ok;
    QTest::newRow("unchanged-after-a-save")
        << DiskChange::None << true << false << MessageButton::Ok;
    QTest::newRow("removed") << DiskChange::Removed << false << false << MessageButton::Ok;
    QTest::newRow("grown-yes") << DiskChange::Appended << false << false << MessageButton::Yes;
    QTest::newRow("grown-no") << DiskChange::Appended << false << false << MessageButton::No;
    QTest::newRow("grown-cancel") << DiskChange::Appended << false << false
                                  << MessageButton::Cancel;
    QTest::newRow("time-only-yes") << DiskChange::TimeOnly << false << false << MessageButton::Yes;
    QTest::newRow("time-only-no") << DiskChange::TimeOnly << false << false << MessageButton::No;
    QTest::newRow("grown-after-a-save-no")
        << DiskChange::Appended << true << false << MessageButton::No;
    QTest::newRow("close-question-yes-then-no")
        << DiskChange::Appended << false << true << MessageButton::No;
}

// Save does not write over a file that another program changed since it was
// opened or saved without asking; No keeps the other program's file, and the
// text with its modified flag.
void TestFrmScriv::asksBeforeOverwritingAChangedFile()
{
    QFETCH(DiskChange, change);
    QFETCH(bool, afterASave);
    QFETCH(bool, viaCloseQuestion);
    QFETCH(MessageButton, answer);
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"shared.txt"_qs);
    QVERIFY(writeBytes(file, "line\n"));
    form.loadFile(file);
    // Saving must renew what the form remembers of the file, or its own save would look like
    // another program's change. The rows with afterASave cover that.
    if (afterASave) {
        typeAtEnd(form, u"saved"_qs);
        form.Save1->trigger();
        QCOMPARE(desktop.messageTexts(), QStringList());
    }
    const QByteArray before = readAll(file);
    typeAtEnd(form, u"mine"_qs);
    const QString text = form.memo()->text();

    // What the disk must hold if the save is declined. It stays equal to before if just the time
    // is changed.
    QByteArray theirs = before;
    const QByteArray name = QFile::encodeName(file);
    switch (change) {
    case DiskChange::None:
        break;
    case DiskChange::Appended: {
        theirs += "their line\n";
        QVERIFY(writeBytes(file, theirs));
        break;
    }
    case DiskChange::TimeOnly: {
        // The access time is left alone and the modification time is set to a fixed moment in the
        // past. Size and contents are the same as before, so the time is the one sign of a change.
        const struct timespec times[2] = { { 0, UTIME_OMIT }, { 1234567890, 0 } };
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        break;
    }
    case DiskChange::Removed:
        QVERIFY(QFile::remove(file));
        break;
    }

    const QString question
        = u"%1 has been changed by another program. Save and overwrite it?"_qs.arg(file);
    QStringList expected;
    // The first answer agrees to save, the second goes to the question about overwriting. The
    // window must stay open, which is right for No; a row that answers Yes to both would need
    // another check here.
    if (viaCloseQuestion) {
        desktop.messageAnswers = { MessageButton::Yes, answer };
        QVERIFY(!showAndClose(desktop, form));
        expected << u"File %1 has been modified. Save file?"_qs.arg(file) << question;
    } else {
        if (answer != MessageButton::Ok) {
            desktop.messageAnswers = { answer };
            expected << question;
        }
        form.Save1->trigger();
    }
    QCOMPARE(desktop.messageTexts(), expected);
    if (!expected.isEmpty()) {
        const MessageRequest &asked = desktop.messages.last();
        QCOMPARE(asked.kind, MessageKind::Warning);
        QCOMPARE(asked.title, u"Quorvell"_qs);
    }
    // Ok and Yes lead to a written file, which is the memo's text with the missing final line end.
    // After No or Cancel the disk holds theirs, and the text keeps its modified flag.
    const bool written = answer == MessageButton::Ok || answer == MessageButton::Yes;
    QCOMPARE(readAll(file), written ? (text + u'\n').toUtf8() : theirs);
    QCOMPARE(form.isModified(), !written);
    QCOMPARE(form.memo()->text(), text);
    QCOMPARE(form.currentFileName(), file);
    if (written) {
        // Saved: the stamp is the file's own again, and the next save asks nothing.
        desktop.clear();
        typeAtEnd(form, u"more"_qs);
        form.Save1->trigger();
        QCOMPARE(desktop.messageTexts(), QStringList());
    }
}

// The two rows differ in whether the file has a second name on the disk. Replacing a file under
// one name would leave the other name with the old contents.
void TestFrmScriv::namesAnInterruptedSavesCopy_data()
{
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("replacing") << false;
    QTest::newRow("in-place") << true;
}

// A file that an interrupted save left with its copy: opening it and saving it
// say where the copy is and that the file may be incomplete; the copy stays.
void TestFrmScriv::namesAnInterruptedSavesCopy()
{
    QFETCH(bool, hardLinked);
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"big.txt"_qs);
    // The state after an interrupted save is made by hand: the file itself, and beside it a copy
    // under the same name with ".quorv-old" added. Finding that copy is what brings up the notice.
    QVERIFY(writeBytes(file, "new new new\nold\n"));
    if (hardLinked)
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(dir.filePath(u"other.txt"_qs)).constData()),
                 0);
    const QString copy = file + u".quorv-old"_qs;
    QVERIFY(writeBytes(copy, "old old old\nold\n"));
    const QString notice = u"A save of %1 was interrupted: the file may be incomplete. Its old "
                           u"contents are kept in %2."_qs.arg(file, copy);

    desktop.fileAnswers = { chosen(file) };
    form.Open1->trigger();
    QCOMPARE(desktop.messageTexts(), QStringList { notice });
    QCOMPARE(desktop.messages[0].kind, MessageKind::Warning);
    // The notice does not stop the opening, and the text comes from the file, not from the copy.
    QCOMPARE(form.memo()->text(), u"new new new\nold\n"_qs);

    typeAtEnd(form, u"fixed"_qs);
    form.Save1->trigger();
    // The messages were not cleared, so the second notice is the one from Save. The save goes
    // through all the same and leaves the copy alone, since that may be the only complete version
    // of the old text.
    QCOMPARE(desktop.messageTexts(), QStringList({ notice, notice }));
    QCOMPARE(readAll(file), QByteArray("new new new\nold\nfixed\n"));
    QVERIFY(!form.isModified());
    QCOMPARE(readAll(copy), QByteArray("old old old\nold\n"));

    // Once the user has removed the copy, nothing more is said.
    QVERIFY(QFile::remove(copy));
    desktop.clear();
    typeAtEnd(form, u"again"_qs);
    form.Save1->trigger();
    form.loadFile(file);
    QCOMPARE(desktop.messageTexts(), QStringList());
}

void TestFrmScriv::printsTheText()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"out.pdf"_qs);
    // The form feed at the start of the second line begins a new page.
    form.memo()->setText(u"first line\n\fsecond page\n"_qs);
    // The handler plays the print dialog: it sets the printer up as the user would and returns
    // true for Print. Writing to a PDF file lets the test read back what was printed.
    desktop.printAnswers.push_back([&](QPrinter *printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    form.Print1->trigger();
    QVERIFY(desktop.messages.isEmpty());
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_qs, { pdf, u"-"_qs });
    QVERIFY(pdftotext.waitForFinished(30000));
    // pdftotext writes to its standard output and ends each page with a form feed, so splitting
    // leaves an empty part after the last page, which is skipped. Two printed pages give two
    // parts.
    const QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput())
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0].trimmed(), u"first line"_qs);
    QCOMPARE(pages[1].trimmed(), u"second page"_qs);
}

void TestFrmScriv::printErrorIsShown()
{
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    // A regular file is used as if it were a folder, so a file below it cannot be created whatever
    // rights the user has.
    const QString plain = dir.filePath(u"plain"_qs);
    QVERIFY(writeBytes(plain, "x"));
    const QString pdf = plain + u"/out.pdf"_qs;
    form.memo()->setText(u"line\n"_qs);
    desktop.printAnswers.push_back([&](QPrinter *printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    form.Print1->trigger();
    QCOMPARE(desktop.printRequests, 1);
    QCOMPARE(desktop.messageTexts(), QStringList({ u"I/O error: cannot create %1."_qs.arg(pdf) }));
    QCOMPARE(desktop.messages[0].kind, MessageKind::Error);

    // A cancelled print dialog prints nothing and says nothing.
    desktop.messages.clear();
    // A handler that returns false is a cancelled dialog. The messages were cleared before, so the
    // error of the first print does not count here.
    desktop.printAnswers.push_back([](QPrinter *) { return false; });
    form.Print1->trigger();
    QVERIFY(desktop.messages.isEmpty());
}

// The page setup dialog must be given the form's own printer and not a temporary one, or the
// chosen orientation would be gone when the dialog closes.
void TestFrmScriv::printSetupUsesThePrinter()
{
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QPrinter *seen = nullptr;
    desktop.pageSetupAnswers.push_back([&](QPrinter *printer) {
        seen = printer;
        printer->setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    form.PrintSetup1->trigger();
    QVERIFY(seen);
    QCOMPARE(seen, form.printer());
    QCOMPARE(form.printer()->pageLayout().orientation(), QPageLayout::Landscape);
}

namespace {

// A print dialog's answer: confirmed, printing to a PDF file.
std::function<bool(QPrinter *)> printToPdf(const QString &pdf,
                                           QPrinter::PrintRange range = QPrinter::AllPages,
                                           int from = 0, int to = 0)
{
    // The arguments are captured by value because the handler is run later, when this function has
    // long returned. The range is set in every print, with 0 to 0 for all pages, so nothing is
    // left over from the print before.
    return [=](QPrinter *printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setPrintRange(range);
        printer->setFromTo(from, to);
        return true;
    };
}

} // namespace

void TestFrmScriv::printKeepsTheMarginsOfPrintSetup()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    form.memo()->setText(u"first line\nsecond line\n"_qs);

    // Before Print Setup: no margins, the text starts at the page's corner.
    desktop.printAnswers.push_back(printToPdf(dir.filePath(u"plain.pdf"_qs)));
    form.Print1->trigger();
    const QList<test::PrintedPage> plain = test::readPdf(dir.filePath(u"plain.pdf"_qs));
    QCOMPARE(plain.size(), 1);
    // Positions on a page are in points from its upper left corner. The limits allow for the space
    // between the edge and the first letter.
    QVERIFY(plain[0].words[0].x < 2 && plain[0].words[0].y < 4);

    const QMarginsF margins(25, 20, 25, 20);
    // The handler changes the margins on the printer it is given and confirms, as a user would in
    // Print Setup.
    desktop.pageSetupAnswers.push_back([&](QPrinter *printer) {
        printer->setPageMargins(margins, QPageLayout::Millimeter);
        return true;
    });
    form.PrintSetup1->trigger();
    // Every later print uses them, and Print Setup shows them again.
    const double left = 25 / 25.4 * 72, top = 20 / 25.4 * 72; // in points
    // Printing twice shows that the first print, which sets output format and file name on the
    // printer, does not lose the margins for the second.
    for (const QString &name : { u"first.pdf"_qs, u"second.pdf"_qs }) {
        desktop.printAnswers.push_back(printToPdf(dir.filePath(name)));
        form.Print1->trigger();
        const QList<test::PrintedPage> pages = test::readPdf(dir.filePath(name));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].rows(), QStringList({ u"first line"_qs, u"second line"_qs }));
        const test::Word &first = pages[0].words[0];
        // 25 mm are 25 / 25.4 * 72 = 70.9 points, and the first word must start within 2 points of
        // that. The top margin of 20 mm is 56.7 points; the word begins a little below it, at most
        // 4 points, since letters do not fill the line's full height.
        QVERIFY2(qAbs(first.x - left) < 2, qPrintable(QString::number(first.x)));
        QVERIFY2(first.y > top && first.y < top + 4, qPrintable(QString::number(first.y)));
    }
    QMarginsF shown;
    // This handler reads the margins that the dialog would show and then cancels, so it changes
    // nothing itself.
    desktop.pageSetupAnswers.push_back([&](QPrinter *printer) {
        shown = printer->pageLayout().margins(QPageLayout::Millimeter);
        return false;
    });
    form.PrintSetup1->trigger();
    QCOMPARE(shown, margins);
    QVERIFY(desktop.messages.isEmpty());
}

void TestFrmScriv::printsThePagesChosen()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    QTemporaryDir dir;
    form.memo()->setText(u"one\n\ftwo\n\fthree\n"_qs);
    const QString pdf = dir.filePath(u"out.pdf"_qs);
    // Reads the file anew on each call, since the second print writes to the same name. Each page
    // becomes one string, its rows joined by a bar, so the number of pages and their contents are
    // compared at once.
    const auto printed = [&] {
        QStringList texts;
        for (const test::PrintedPage &page : test::readPdf(pdf))
            texts << page.rows().join(u'|');
        return texts;
    };
    // "Pages from 2 to 2".
    desktop.printAnswers.push_back(printToPdf(pdf, QPrinter::PageRange, 2, 2));
    form.Print1->trigger();
    QCOMPARE(printed(), QStringList { u"two"_qs });
    // The range is that print's: "All" prints every page again.
    desktop.printAnswers.push_back(printToPdf(pdf));
    form.Print1->trigger();
    QCOMPARE(printed(), QStringList({ u"one"_qs, u"two"_qs, u"three"_qs }));
    QVERIFY(desktop.messages.isEmpty());
}

// Each of the three commands makes one request to the help system: two open a fixed topic, the one
// between them opens the search. The requests are compared in the order of the calls, so a topic's
// name must be changed here along with the menu command.
void TestFrmScriv::helpCommands()
{
    test::ScriptedDesktop desktop;
    test::TestEditor form(desktop);
    form.Contents1->trigger();
    form.TopicSearch1->trigger();
    form.TextEditor1->trigger();
    QCOMPARE(desktop.helpRequests,
             QList<HelpRequest>({ HelpRequest::forTopic(u"Contents"_qs), HelpRequest::search(),
                                  HelpRequest::forTopic(u"The_Text_Editor"_qs) }));
}

// Makes the application object and runs the slots of the class. The class is declared in a source
// file, so the code that moc generates for Q_OBJECT has to be included at the end, after the
// declaration.
QTEST_MAIN(TestFrmScriv)
#include "tst_frmscriv.moc"
