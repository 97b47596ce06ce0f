// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "base/core/text.h"
#include "base/text/standins.h"
#include "gui/editor/frmscriv.h"
#include "support/printedpdf.h"
#include "support/scripteddesktop.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace quorv;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// Characters that a text control may take for line ends, marks of its own or
// invalid bytes.
constexpr char16_t MarkLikeCharacters[]
    = { 0x2028, 0x2029, 0x0085, 0xfdd0, 0xfdd1, 0xfdef, 0xfffe, 0xffff, 0x000b, 0x000c };

QString fixture(const QString &name)
{
    return QStringLiteral(QUORV_FIXTURES "/text/") + name;
}

FileDialogAnswer chosen(const QString &path)
{
    return FileDialogAnswer { true, path, 0 };
}

// Types text at the end of the memo, as the user would.
void typeAtEnd(TfrmScriv &form, const QString &text)
{
    form.memo()->select(form.memo()->length(), form.memo()->length());
    bool latin1 = true;
    for (const QChar c : text)
        latin1 = latin1 && c.unicode() < 0x100;
    if (latin1)
        QTest::keyClicks(form.memo(), text);
    else
        form.memo()->replaceSelectedText(text);
}

// Shows the window modally and asks it to close as its close box would;
// returns whether it closed.
bool showAndClose(test::ScriptedDesktop &desktop, TfrmScriv &form)
{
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

class TestFrmScriv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
    void clipboardKeepsMarks();
    void refusesBinaryFile();
    void refusedSaveKeepsTextAndFlag_data();
    void refusedSaveKeepsTextAndFlag();
    void asksBeforeSavingInUtf8_data();
    void asksBeforeSavingInUtf8();

    void printsTheText();
    void printErrorIsShown();
    void printSetupUsesThePrinter();
    void printKeepsTheMarginsOfPrintSetup();
    void printsThePagesChosen();
    void helpCommands();

private:
    QTemporaryDir m_dir;
};

void TestFrmScriv::init()
{
    QGuiApplication::clipboard()->clear();
}

void TestFrmScriv::declaresMenuBar()
{
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    QStringList rows;
    for (QAction *menuAction : form.MainMenu1->actions()) {
        QMenu *menu = menuAction->menu();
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
    QVERIFY(!form.Memo1);
    QVERIFY(!form.findChild<TextMemo *>());
    TextMemo *memo = form.memo();
    QCOMPARE(form.findChild<TextMemo *>(u"Memo1"_qs), memo);
    QCOMPARE(form.memo(), memo);
    QCOMPARE(form.findChildren<TextMemo *>().size(), 1);
}

void TestFrmScriv::formSettings()
{
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    QCOMPARE(form.windowTitle(), u"Scrivlet/W - [Untitled]"_qs);
    QCOMPARE(form.objectName(), u"frmScriv"_qs);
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

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The client area below the menu bar.
    QCOMPARE(memo->size(), QSize(436, 241));
    QCOMPARE(memo->geometry().top(), form.MainMenu1->geometry().bottom() + 1);

    // The selection stays visible while the text control has no focus.
    memo->setText(u"selected text\nselected text\n"_qs);
    memo->select(0, memo->length());
    form.MainMenu1->setFocus();
    QTRY_VERIFY(!memo->hasFocus());
    const QRgb highlight = memo->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QImage shot = memo->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int highlighted = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            highlighted += (shot.pixel(x, y) & 0xffffff) == (highlight & 0xffffff);
    QVERIFY2(highlighted > 500, qPrintable(QString::number(highlighted)));
}

void TestFrmScriv::tabInsertsTab()
{
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    form.show();
    form.memo()->setFocus();
    QTest::keyClick(form.memo(), Qt::Key_Tab);
    QCOMPARE(form.memo()->text(), u"\t"_qs);
}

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

void TestFrmScriv::closeQuestion()
{
    QFETCH(bool, titled);
    QFETCH(MessageButton, answer);
    QFETCH(bool, saveAsAnswered);
    QFETCH(bool, closes);
    QFETCH(bool, saved);

    test::ScriptedDesktop desktop;
    TfrmScriv form;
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
    desktop.fileAnswers = { saveAsAnswered ? chosen(file) : FileDialogAnswer {} };
    QCOMPARE(showAndClose(desktop, form), closes);

    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].kind, MessageKind::Warning);
    QCOMPARE(desktop.messages[0].buttons, MessageButtons::YesNoCancel);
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

    QCOMPARE(closedSpy.size(), closes ? 1 : 0);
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

void TestFrmScriv::noQuestionWithoutChanges()
{
    QFETCH(QString, how);
    test::ScriptedDesktop desktop;
    TfrmScriv form;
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
        typeAtEnd(form, u"more"_qs);
        form.Save1->trigger();
        QCOMPARE(readAll(file), QByteArray("line\nmore\n"));
    } else if (how == u"save-as"_qs) {
        typeAtEnd(form, u"new text"_qs);
        desktop.fileAnswers = { chosen(dir.filePath(u"b.txt"_qs)) };
        form.SaveAs1->trigger();
        QCOMPARE(form.windowTitle(), u"Scrivlet/W - b.txt"_qs);
    } else if (how == u"reopen"_qs) {
        form.loadFile(file);
        QVERIFY(showAndClose(desktop, form));
    } else {
        // Closed as the bar's close does, before any use: nothing is made.
        form.done(QDialog::Rejected);
        QVERIFY(!form.Memo1);
    }
    QVERIFY(!form.isModified());
    QVERIFY(showAndClose(desktop, form));
    QVERIFY(desktop.messages.isEmpty());
    QCOMPARE(form.windowTitle(), u"Scrivlet/W - [Untitled]"_qs);
}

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
    TfrmScriv form;
    QTemporaryDir dir;
    const QString first = dir.filePath(u"a.txt"_qs);
    const QString second = dir.filePath(u"b.txt"_qs);
    QVERIFY(writeBytes(first, "old\n"));
    QVERIFY(writeBytes(second, "other\n"));
    if (titled)
        form.loadFile(first);
    typeAtEnd(form, titled ? u"changed"_qs : u"untitled text"_qs);
    const QString before = form.memo()->text();

    desktop.messageAnswers = { answer };
    if (!titled && answer == MessageButton::Yes)
        desktop.fileAnswers.push_back(FileDialogAnswer {}); // Save As cancelled
    if (open && replaced)
        desktop.fileAnswers.push_back(chosen(second));
    (open ? form.Open1 : form.New1)->trigger();

    QCOMPARE(desktop.messageTexts(),
             QStringList(
                 { u"File %1 has been modified. Save file?"_qs.arg(titled ? first : QString()) }));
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
    test::ScriptedDesktop desktop;
    TfrmScriv form;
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
    QCOMPARE(form.memo()->text(), u"first\nsecond\n"_qs);
    QCOMPARE(form.memo()->position(), 0);
    QVERIFY(!form.memo()->hasSelectedText());
    QVERIFY(!form.isModified());
    QCOMPARE(form.currentFileName(), file);
    QCOMPARE(form.windowTitle(), u"Scrivlet/W - a.txt"_qs);

    QVERIFY(desktop.messages.isEmpty());
    QCOMPARE(desktop.fileRequests.size(), 1);
    const FileDialogRequest &open = desktop.fileRequests[0];
    QCOMPARE(open.mode, FileDialogRequest::Mode::Open);
    QCOMPARE(open.filters,
             QStringList({ u"All Text Files (*.txt *.bat *.ini)"_qs, u"All Files (*)"_qs }));
    QCOMPARE(open.filterIndex, 0);
    QCOMPARE(open.initialName, QString());
}

void TestFrmScriv::saveAsProposesItsOwnLastName()
{
    test::ScriptedDesktop desktop;
    TfrmScriv form;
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
    QCOMPARE(desktop.fileRequests.size(), 2);
}

void TestFrmScriv::keepsLongFileNamesWhole()
{
    // A name cut short would make Save write some other file.
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    QTemporaryDir dir;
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
    QCOMPARE(QDir(deep).entryList(QDir::Files), QStringList { fileNamePart(file) });
}

void TestFrmScriv::editMenuEnabling()
{
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    // Until the menu first opens, everything is enabled.
    for (QAction *item : { form.Cut1, form.Copy1, form.Paste1, form.Delete1 })
        QVERIFY(item->isEnabled());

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
    QGuiApplication::clipboard()->setMimeData(image);
    Q_EMIT form.Edit1->aboutToShow();
    QVERIFY(!form.Paste1->isEnabled());
}

void TestFrmScriv::clipboardCommands()
{
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    form.memo()->setText(u"abcdef"_qs);
    const auto select = [&](int from, int to) { form.memo()->select(from, to); };
    QClipboard *clipboard = QGuiApplication::clipboard();

    select(0, 2);
    form.Copy1->trigger();
    QCOMPARE(clipboard->text(), u"ab"_qs);
    QVERIFY(!form.isModified());

    select(2, 4);
    form.Cut1->trigger();
    QCOMPARE(clipboard->text(), u"cd"_qs);
    QCOMPARE(form.memo()->text(), u"abef"_qs);
    QVERIFY(form.isModified());

    select(0, 1);
    form.Delete1->trigger();
    QCOMPARE(form.memo()->text(), u"bef"_qs);
    QCOMPARE(clipboard->text(), u"cd"_qs);

    select(1, 2);
    form.Paste1->trigger();
    QCOMPARE(form.memo()->text(), u"bcdf"_qs);
}

void TestFrmScriv::roundTrips_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    for (const char *name :
         { "crlf.txt", "lf.txt", "cr.txt", "cp1252.txt", "ctrlz.txt", "bom.txt" }) {
        const QByteArray bytes = readAll(fixture(QLatin1String(name)));
        QTest::newRow(name) << bytes << bytes;
    }
    const QByteArray longLine = QByteArray(1000000, 'x') + "\r\nend\r\n";
    QTest::newRow("million-character-line") << longLine << longLine;
    QTest::newRow("no-final-line-end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty") << QByteArray() << QByteArray();

    // Characters that a text control may take as its own (line and paragraph
    // separators, next line, the marks of Qt's text documents, vertical tab,
    // form feed), at the start, middle and end of a line and of the file
    // (UTF-8: Windows-1252 has most of them not).
    for (const char16_t mark : MarkLikeCharacters) {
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
        QTest::addRow("utf8-%s-ends-the-file", hex.constData())
            << QByteArray("ab\ncd" + m) << QByteArray("ab\ncd" + m + "\n");
        QTest::addRow("utf8-%s-alone", hex.constData()) << QByteArray(m) << QByteArray(m + "\n");
    }
    // Noncharacters beyond the basic plane, at a line's start and end.
    const QByteArray beyond = u"\U0001FFFE\U0010FFFF\nx\U000FFFFF\U0010FFFE\n"_qs.toUtf8();
    QTest::newRow("utf8-noncharacters-beyond-the-basic-plane") << beyond << beyond;
    // Beside private-use characters and an object replacement character.
    const QByteArray crowded
        = u"\ue000\u2029\ue001\ufdd0\ue002\ufdd1\n\u2028\u00a0\ufffc\n"_qs.toUtf8();
    QTest::newRow("utf8-beside-private-use") << crowded << crowded;
    // Every byte but NUL, CR and LF in Windows-1252 (0xA0 a no-break space).
    QByteArray everyByte = "\x81\xA0\n";
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            everyByte += char(b);
    }
    everyByte += "\n\xA0\x9D\n";
    QTest::newRow("cp1252-every-byte") << everyByte << everyByte;
}

void TestFrmScriv::roundTrips()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"file.txt"_qs);
    QVERIFY(writeBytes(file, bytes));
    form.loadFile(file);
    form.Save1->trigger();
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
    // Each code point after an "x"; left out: LF, the surrogates and the
    // private-use characters that the memo needs free as stand-ins.
    const auto listed = [](char32_t c) {
        return c != '\n' && (c < 0xd800 || c > 0xdfff) && (c < 0xe000 || c >= 0xe000 + 34)
            && (c < 0xf0000 || c >= 0xf0000 + 32);
    };
    QString all;
    for (char32_t c = 1; c <= 0x10ffff; ++c) {
        if (listed(c)) {
            all += QLatin1Char('x');
            all += QString::fromUcs4(&c, 1);
        }
    }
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
    QCOMPARE(bare.SendScintilla(QsciScintillaBase::SCI_COUNTCODEUNITS, 0UL,
                                bare.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)),
             long(all.size() + 2 * nonCharacters));

    TextMemo memo;
    memo.setText(all);
    const QString back = memo.text();
    QCOMPARE(back.size(), all.size());
    QCOMPARE(memo.length(), all.size());
    QCOMPARE(rewritten(back), QList<char32_t> { U'\r' });
    QCOMPARE(back.count(QLatin1Char('\r')), 0);
    // One line break: the CR's.
    QCOMPARE(memo.lines(), 2);
    // With no private-use character left free, the memo refuses the text and
    // keeps what it held.
    QString full = all;
    for (char32_t c = 0xe000; c < 0xe000 + 34; ++c)
        full += QString::fromUcs4(&c, 1);
    QVERIFY_THROWS_EXCEPTION(Error, memo.setText(full));
    QCOMPARE(memo.text(), back);

    // Positions count UTF-16 units, also past characters of four bytes and
    // noncharacters; the caret passes a noncharacter in one step.
    memo.setText(u"a\U0001F600b\u2029\ufdd0c\nd\U0010FFFF"_qs);
    QCOMPARE(memo.lines(), 2);
    memo.select(3, 6);
    QCOMPARE(memo.fromControl(memo.selectedText()), u"b\u2029\ufdd0"_qs);
    QCOMPARE(memo.selectionStart(), 3);
    QCOMPARE(memo.selectionEnd(), 6);
    memo.select(memo.length(), 1);
    QCOMPARE(memo.anchor(), 11);
    QCOMPARE(memo.position(), 1);
    memo.select(5, 5);
    QTest::keyClick(&memo, Qt::Key_Right);
    QCOMPARE(memo.position(), 6);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(memo.text(), u"a\U0001F600b\u2029c\nd\U0010FFFF"_qs);
}

// Copy gives the marks back as they are; paste takes them as they come,
// with its line ends made LF, and, by changing the stand-ins first, the very
// characters that stand in for them.
void TestFrmScriv::clipboardKeepsMarks()
{
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"marks.txt"_qs);
    QVERIFY(writeBytes(file, u"a\u2029b\ufdd0c\n"_qs.toUtf8()));
    form.loadFile(file);
    form.memo()->select(0, 4);
    form.Copy1->trigger();
    QClipboard *clipboard = QGuiApplication::clipboard();
    QCOMPARE(clipboard->text(), u"a\u2029b\ufdd0"_qs);

    // The stand-in of U+FDD0 is a private-use character the text lacked.
    const QString standIn = form.memo()->toControl(u"\ufdd0"_qs);
    QVERIFY(standIn != u"\ufdd0"_qs);
    clipboard->setText(u"<\ufdd1"_qs + standIn + u"\U0010FFFE\u2028>\r\nx\ry"_qs);
    form.memo()->select(form.memo()->length(), form.memo()->length());
    form.Paste1->trigger();
    const QString expected
        = u"a\u2029b\ufdd0c\n<\ufdd1"_qs + standIn + u"\U0010FFFE\u2028>\nx\ny"_qs;
    QCOMPARE(form.memo()->text(), expected);
    form.Save1->trigger();
    QVERIFY(desktop.messages.isEmpty());
    QCOMPARE(readAll(file), (expected + u"\n"_qs).toUtf8());
}

void TestFrmScriv::refusesBinaryFile()
{
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    QTemporaryDir dir;
    const QString text = dir.filePath(u"text.txt"_qs);
    const QString binary = dir.filePath(u"binary.dat"_qs);
    const QByteArray binaryBytes("ab\0cd\n", 6);
    QVERIFY(writeBytes(text, "text\n"));
    QVERIFY(writeBytes(binary, binaryBytes));
    form.loadFile(text);
    typeAtEnd(form, u"!"_qs);

    QVERIFY_THROWS_EXCEPTION(Error, form.loadFile(binary));
    // Even with leave to drop the changes, a refused file changes nothing.
    desktop.messageAnswers = { MessageButton::No };
    desktop.fileAnswers = { chosen(binary) };
    form.Open1->trigger();
    QCOMPARE(desktop.messageTexts(),
             QStringList({ u"File %1 has been modified. Save file?"_qs.arg(text),
                           u"File %1 contains NUL bytes: it is a binary file, not a text."_qs.arg(
                               binary) }));

    QCOMPARE(form.memo()->text(), u"text\n!"_qs);
    QVERIFY(form.isModified());
    QCOMPARE(form.currentFileName(), text);
    QCOMPARE(form.windowTitle(), u"Scrivlet/W - text.txt"_qs);
    form.Save1->trigger();
    QCOMPARE(readAll(text), QByteArray("text\n!\n"));
    QCOMPARE(readAll(binary), binaryBytes);
}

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
    TfrmScriv form;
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
    TfrmScriv form;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"w.txt"_qs);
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

void TestFrmScriv::printsTheText()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"out.pdf"_qs);
    form.memo()->setText(u"first line\n\fsecond page\n"_qs);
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
    const QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput())
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0].trimmed(), u"first line"_qs);
    QCOMPARE(pages[1].trimmed(), u"second page"_qs);
}

void TestFrmScriv::printErrorIsShown()
{
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    QTemporaryDir dir;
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
    desktop.printAnswers.push_back([](QPrinter *) { return false; });
    form.Print1->trigger();
    QVERIFY(desktop.messages.isEmpty());
}

void TestFrmScriv::printSetupUsesThePrinter()
{
    test::ScriptedDesktop desktop;
    TfrmScriv form;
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
    TfrmScriv form;
    QTemporaryDir dir;
    form.memo()->setText(u"first line\nsecond line\n"_qs);

    // Before Print Setup: no margins, the text starts at the page's corner.
    desktop.printAnswers.push_back(printToPdf(dir.filePath(u"plain.pdf"_qs)));
    form.Print1->trigger();
    const QList<test::PrintedPage> plain = test::readPdf(dir.filePath(u"plain.pdf"_qs));
    QCOMPARE(plain.size(), 1);
    QVERIFY(plain[0].words[0].x < 2 && plain[0].words[0].y < 4);

    const QMarginsF margins(25, 20, 25, 20);
    desktop.pageSetupAnswers.push_back([&](QPrinter *printer) {
        printer->setPageMargins(margins, QPageLayout::Millimeter);
        return true;
    });
    form.PrintSetup1->trigger();
    // Every later print uses them, and Print Setup shows them again.
    const double left = 25 / 25.4 * 72, top = 20 / 25.4 * 72; // in points
    for (const QString &name : { u"first.pdf"_qs, u"second.pdf"_qs }) {
        desktop.printAnswers.push_back(printToPdf(dir.filePath(name)));
        form.Print1->trigger();
        const QList<test::PrintedPage> pages = test::readPdf(dir.filePath(name));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].rows(), QStringList({ u"first line"_qs, u"second line"_qs }));
        const test::Word &first = pages[0].words[0];
        QVERIFY2(qAbs(first.x - left) < 2, qPrintable(QString::number(first.x)));
        QVERIFY2(first.y > top && first.y < top + 4, qPrintable(QString::number(first.y)));
    }
    QMarginsF shown;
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
    TfrmScriv form;
    QTemporaryDir dir;
    form.memo()->setText(u"one\n\ftwo\n\fthree\n"_qs);
    const QString pdf = dir.filePath(u"out.pdf"_qs);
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

void TestFrmScriv::helpCommands()
{
    test::ScriptedDesktop desktop;
    TfrmScriv form;
    form.Contents1->trigger();
    form.TopicSearch1->trigger();
    form.TextEditor1->trigger();
    QCOMPARE(desktop.helpRequests,
             QList<HelpRequest>({ HelpRequest::forTopic(u"Contents"_qs), HelpRequest::search(),
                                  HelpRequest::forTopic(u"The_Text_Editor"_qs) }));
}

QTEST_MAIN(TestFrmScriv)
#include "tst_frmscriv.moc"
