// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/finddialog.h"
#include "gui/editor/findreplace.h"
#include "gui/editor/textmemo.h"
#include "support/scripteddesktop.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace quorv;

namespace {

// An editor window with its text control and its find and replace.
struct Editor
{
    test::ScriptedDesktop desktop;
    QWidget window;
    TextMemo *memo = new TextMemo(&window);
    FindReplace *search = new FindReplace(memo, &window);

    explicit Editor(const QString &text)
    {
        memo->setObjectName(u"Memo1"_qs);
        memo->setText(text);
    }

    void select(int anchor, int position) { memo->select(anchor, position); }
    QString text() const { return memo->text(); }
    std::pair<int, int> selection() const { return { int(memo->anchor()), int(memo->position()) }; }

    // Fills a dialog's controls as the user would.
    static void fill(FindDialog *dialog, const QString &findText, FindOptions options,
                     const QString &replaceText = {})
    {
        dialog->findChild<QLineEdit *>(u"edtFindText"_qs)->setText(findText);
        if (auto *edit = dialog->findChild<QLineEdit *>(u"edtReplaceText"_qs))
            edit->setText(replaceText);
        dialog->findChild<QCheckBox *>(u"chkMatchCase"_qs)->setChecked(options & frMatchCase);
        dialog->findChild<QCheckBox *>(u"chkWholeWord"_qs)->setChecked(options & frWholeWord);
        dialog->findChild<QRadioButton *>(options & frDown ? u"rdoDown"_qs : u"rdoUp"_qs)
            ->setChecked(true);
    }
    static void press(FindDialog *dialog, const QString &button)
    {
        dialog->findChild<QPushButton *>(button)->click();
    }
};

QString notFoundText(const QString &text)
{
    return u"Cannot find \""_qs + text + u"\"."_qs;
}

} // namespace

class TestFindReplace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dialogsStartEmptyAndKeepTheirState();
    void optionsFollowTheControlsAndTheButton();
    void tabOrder_data();
    void tabOrder();
    void findNextBeforeAnySearch();
    void findSelectsMatchesInTurn();
    void findNextUsesTheFindDialog();
    void replaceSelectionDifferingInCase();
    void replaceWithNothingSelected();
    void replaceWithEmptyFindTextInsertsNothing();
    void replaceAll_data();
    void replaceAll();
    void replaceAllUndoesInOneStep();
    void lineEndsInFindText_data();
    void lineEndsInFindText();
    void positionsAfterOtherThanAscii_data();
    void positionsAfterOtherThanAscii();
};

void TestFindReplace::dialogsStartEmptyAndKeepTheirState()
{
    Editor editor(u"text"_qs);
    FindDialog *find = editor.search->findDialog();
    ReplaceDialog *replace = editor.search->replaceDialog();
    QCOMPARE(find->objectName(), u"FindDialog1"_qs);
    QCOMPARE(replace->objectName(), u"ReplaceDialog1"_qs);
    QCOMPARE(find->FindText(), QString());
    QCOMPARE(find->Options(), frDown);
    QCOMPARE(replace->FindText(), QString());
    QCOMPARE(replace->ReplaceText(), QString());
    QCOMPARE(replace->Options(), frDown);

    editor.search->Find1Click();
    QVERIFY(find->isVisible());
    QVERIFY(!find->isModal());
    Editor::fill(find, QString(300, u'x'), frMatchCase);
    QCOMPARE(find->FindText().size(), 255);

    // The editor closes: hidden, texts and options kept; Find shows them again.
    editor.search->hideDialogs();
    QVERIFY(!find->isVisible());
    editor.search->Find1Click();
    QVERIFY(find->isVisible());
    QCOMPARE(find->FindText(), QString(255, u'x'));
    QCOMPARE(find->Options(), frMatchCase);
    // The two dialogs share nothing.
    QCOMPARE(replace->Options(), frDown);
}

void TestFindReplace::optionsFollowTheControlsAndTheButton()
{
    Editor editor(u"a cat"_qs);
    ReplaceDialog *replace = editor.search->replaceDialog();
    QList<FindOptions> seen;
    connect(replace, &ReplaceDialog::find, this, [&] { seen << replace->Options(); });
    connect(replace, &ReplaceDialog::replace, this, [&] { seen << replace->Options(); });
    Editor::fill(replace, u"cat"_qs, frWholeWord | frMatchCase, u"dog"_qs);
    Editor::press(replace, u"btnReplace"_qs);
    Editor::press(replace, u"btnReplaceAll"_qs);
    Editor::press(replace, u"btnFindNext"_qs);
    QCOMPARE(seen,
             QList<FindOptions>({ frWholeWord | frMatchCase | frReplace,
                                  frWholeWord | frMatchCase | frReplaceAll,
                                  FindOptions(frWholeWord | frMatchCase) }));
}

void TestFindReplace::tabOrder_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("find") << false << QStringList { u"edtFindText"_qs,  u"chkWholeWord"_qs,
                                                    u"chkMatchCase"_qs, u"rdoUp"_qs,
                                                    u"rdoDown"_qs,      u"btnFindNext"_qs,
                                                    u"btnCancel"_qs };
    QTest::newRow("replace") << true << QStringList { u"edtFindText"_qs,   u"edtReplaceText"_qs,
                                                      u"chkWholeWord"_qs,  u"chkMatchCase"_qs,
                                                      u"rdoUp"_qs,         u"rdoDown"_qs,
                                                      u"btnFindNext"_qs,   u"btnReplace"_qs,
                                                      u"btnReplaceAll"_qs, u"btnCancel"_qs };
}

// Tab goes through the texts first (Find what, then Replace with), then the
// options, then the buttons.
void TestFindReplace::tabOrder()
{
    QFETCH(bool, replace);
    QFETCH(QStringList, order);
    Editor editor(u"text"_qs);
    FindDialog *dialog = replace ? editor.search->replaceDialog() : editor.search->findDialog();
    QStringList chain;
    QWidget *widget = dialog->findChild<QWidget *>(order.first());
    QVERIFY(widget);
    for (qsizetype i = 0; i < order.size(); ++i) {
        chain << widget->objectName();
        do
            widget = widget->nextInFocusChain();
        while (widget != dialog && !(widget->focusPolicy() & Qt::TabFocus));
    }
    QCOMPARE(chain, order);
}

void TestFindReplace::findNextBeforeAnySearch()
{
    Editor editor(u"some text"_qs);
    editor.select(2, 4);
    editor.search->FindNext1Click();
    QCOMPARE(editor.desktop.messages.size(), 1);
    const MessageRequest &message = editor.desktop.messages[0];
    QCOMPARE(message.kind, MessageKind::Plain);
    QCOMPARE(message.buttons, MessageButtons::Ok);
    QCOMPARE(message.title, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QCOMPARE(message.text, u"Cannot find \"\"."_qs);
    QCOMPARE(editor.selection(), std::make_pair(2, 4));
}

void TestFindReplace::findSelectsMatchesInTurn()
{
    // Line breaks count one position, as in the text control.
    Editor editor(u"one\r\ntwo\none two\n"_qs);
    FindDialog *find = editor.search->findDialog();
    Editor::fill(find, u"TWO"_qs, frDown);
    Editor::press(find, u"btnFindNext"_qs);
    QCOMPARE(editor.selection(), std::make_pair(4, 7));
    Editor::press(find, u"btnFindNext"_qs);
    QCOMPARE(editor.selection(), std::make_pair(12, 15));
    QVERIFY(editor.desktop.messages.isEmpty());

    Editor::press(find, u"btnFindNext"_qs);
    QCOMPARE(editor.desktop.messageTexts(), QStringList { notFoundText(u"TWO"_qs) });
    QCOMPARE(editor.selection(), std::make_pair(12, 15));

    Editor::fill(find, u"one"_qs, frWholeWord);
    Editor::press(find, u"btnFindNext"_qs);
    QCOMPARE(editor.selection(), std::make_pair(8, 11));
    QCOMPARE(editor.memo->selectedText(), u"one"_qs);
}

void TestFindReplace::findNextUsesTheFindDialog()
{
    Editor editor(u"Alpha beta alpha beta"_qs);
    Editor::fill(editor.search->findDialog(), u"alpha"_qs, frDown | frMatchCase);
    ReplaceDialog *replace = editor.search->replaceDialog();
    Editor::fill(replace, u"beta"_qs, frDown);
    Editor::press(replace, u"btnFindNext"_qs);
    QCOMPARE(editor.selection(), std::make_pair(6, 10));

    editor.search->FindNext1Click(); // the find dialog was never opened
    QCOMPARE(editor.selection(), std::make_pair(11, 16));
    editor.search->FindNext1Click();
    QCOMPARE(editor.desktop.messageTexts(), QStringList { notFoundText(u"alpha"_qs) });
}

void TestFindReplace::replaceSelectionDifferingInCase()
{
    Editor editor(u"Cat cat"_qs);
    editor.select(0, 3);
    ReplaceDialog *replace = editor.search->replaceDialog();
    Editor::fill(replace, u"cat"_qs, frDown | frMatchCase, u"dog"_qs);
    Editor::press(replace, u"btnReplace"_qs);
    QCOMPARE(editor.text(), u"dog cat"_qs);
    QCOMPARE(editor.selection(), std::make_pair(4, 7));

    // The last one: replaced, then nothing further.
    Editor::press(replace, u"btnReplace"_qs);
    QCOMPARE(editor.text(), u"dog dog"_qs);
    QCOMPARE(editor.selection(), std::make_pair(7, 7));
    QCOMPARE(editor.desktop.messageTexts(), QStringList { notFoundText(u"cat"_qs) });
}

void TestFindReplace::replaceWithNothingSelected()
{
    Editor editor(u"a cat\nb cat"_qs);
    editor.select(1, 1);
    ReplaceDialog *replace = editor.search->replaceDialog();
    Editor::fill(replace, u"cat"_qs, frDown, u"lynx"_qs);
    Editor::press(replace, u"btnReplace"_qs);
    QCOMPARE(editor.text(), u"a cat\nb cat"_qs);
    QCOMPARE(editor.selection(), std::make_pair(2, 5));
    Editor::press(replace, u"btnReplace"_qs);
    QCOMPARE(editor.text(), u"a lynx\nb cat"_qs);
    QCOMPARE(editor.selection(), std::make_pair(9, 12));
    QVERIFY(editor.desktop.messages.isEmpty());
}

void TestFindReplace::replaceWithEmptyFindTextInsertsNothing()
{
    Editor editor(u"abc"_qs);
    editor.select(1, 1);
    ReplaceDialog *replace = editor.search->replaceDialog();
    Editor::fill(replace, QString(), frDown, u"X"_qs);
    Editor::press(replace, u"btnReplace"_qs);
    Editor::press(replace, u"btnReplaceAll"_qs);
    QCOMPARE(editor.text(), u"abc"_qs);
    QCOMPARE(editor.selection(), std::make_pair(1, 1));
    QCOMPARE(editor.desktop.messageTexts(), QStringList { notFoundText(QString()) });
    QVERIFY(!editor.memo->isModified());
}

void TestFindReplace::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QString>("replaceText");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret"); // -1: the selection stays

    const int down = frDown;
    QTest::newRow("no-occurrence")
        << u"abc def"_qs << 1 << 2 << u"x"_qs << u"y"_qs << down << u"abc def"_qs << -1;
    QTest::newRow("fwd-from-caret") << u"cat cat\ncat"_qs << 1 << 1 << u"CAT"_qs << u"dog"_qs
                                    << down << u"cat dog\ndog"_qs << 11;
    QTest::newRow("fwd-selected-occurrence-first")
        << u"cat cat"_qs << 0 << 3 << u"cat"_qs << u"dog"_qs << down << u"dog dog"_qs << 7;
    // The selection is compared without regard to case, whatever Match case says.
    QTest::newRow("fwd-selection-differing-in-case-match-case")
        << u"Cat cat"_qs << 0 << 3 << u"cat"_qs << u"dog"_qs << int(frDown | frMatchCase)
        << u"dog dog"_qs << 7;
    QTest::newRow("back-selection-differing-in-case-match-case")
        << u"cat CAT"_qs << 4 << 7 << u"cat"_qs << u"dog"_qs << int(frMatchCase) << u"dog dog"_qs
        << 3;
    QTest::newRow("fwd-longer-and-shorter")
        << u"ab-ab-ab-x"_qs << 0 << 0 << u"ab"_qs << u"abc"_qs << down << u"abc-abc-abc-x"_qs << 11;
    QTest::newRow("fwd-replace-contains-find")
        << u"cat cat cat"_qs << 0 << 0 << u"cat"_qs << u"catcat"_qs << down
        << u"catcat catcat catcat"_qs << 20;
    QTest::newRow("back-replace-contains-find")
        << u"cat cat cat"_qs << 11 << 11 << u"cat"_qs << u"catcat"_qs << 0
        << u"catcat catcat catcat"_qs << 6;
    QTest::newRow("back-selected-occurrence-first")
        << u"ab ab ab"_qs << 6 << 8 << u"ab"_qs << u"x"_qs << 0 << u"x x x"_qs << 1;
    QTest::newRow("back-before-caret-only")
        << u"ab ab ab"_qs << 4 << 4 << u"ab"_qs << u""_qs << 0 << u" ab ab"_qs << 0;
    QTest::newRow("whole-words-match-case")
        << u"cat Cat cats cat"_qs << 0 << 0 << u"cat"_qs << u"dog"_qs
        << int(frDown | frWholeWord | frMatchCase) << u"cat Cat cats dog"_qs << 16;
    QTest::newRow("overlapping-occurrences")
        << u"aaaaa"_qs << 0 << 0 << u"aa"_qs << u"b"_qs << down << u"bba"_qs << 2;
    // The text is ASCII before the edit and is not after it.
    QTest::newRow("ascii-text-other-replacement")
        << u"cat Cat\ncat"_qs << 0 << 0 << u"cat"_qs << u"\u00e9\U0001f600"_qs << down
        << u"\u00e9\U0001f600 \u00e9\U0001f600\n\u00e9\U0001f600"_qs << 11;
    QTest::newRow("back-ascii-text-other-replacement")
        << u"ab ab ab"_qs << 8 << 8 << u"AB"_qs << u"\u00e9"_qs << 0 << u"\u00e9 \u00e9 \u00e9"_qs
        << 1;
    QTest::newRow("back-selected-occurrence-first-in-other-text")
        << u"\u00e9b \u00e9b \u00e9b"_qs << 6 << 8 << u"\u00c9B"_qs << u"x"_qs << 0 << u"x x x"_qs
        << 1;
    QTest::newRow("keeps-no-break-spaces") << u"a\u00a0b x\u00a0x"_qs << 0 << 0 << u"x"_qs
                                           << u"y"_qs << down << u"a\u00a0b y\u00a0y"_qs << 7;
}

void TestFindReplace::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, findText);
    QFETCH(QString, replaceText);
    QFETCH(int, options);
    QFETCH(QString, expected);
    QFETCH(int, caret);

    // An ASCII text is replaced on its bytes, any other in UTF-16: the same
    // text with a character beyond ASCII after it gives the same answer.
    for (const QString &tail : { QString(), u"\n\u00e9"_qs }) {
        Editor editor(text + tail);
        editor.select(anchor, position);
        ReplaceDialog *replace = editor.search->replaceDialog();
        Editor::fill(replace, findText, FindOptions(options), replaceText);
        Editor::press(replace, u"btnReplaceAll"_qs);
        QCOMPARE(editor.text(), expected + tail);
        QCOMPARE(editor.selection(),
                 caret < 0 ? std::make_pair(anchor, position) : std::make_pair(caret, caret));
        QVERIFY(editor.desktop.messages.isEmpty());
    }
}

void TestFindReplace::replaceAllUndoesInOneStep()
{
    const QString text = u"one cat\ntwo cat\nthree cat"_qs;
    Editor editor(text);
    ReplaceDialog *replace = editor.search->replaceDialog();
    Editor::fill(replace, u"cat"_qs, frDown, u"dog\u00e9"_qs);
    Editor::press(replace, u"btnReplaceAll"_qs);
    QCOMPARE(editor.text(), u"one dog\u00e9\ntwo dog\u00e9\nthree dog\u00e9"_qs);
    QVERIFY(editor.memo->isModified());
    editor.memo->undo();
    QCOMPARE(editor.text(), text);
    QVERIFY(!editor.memo->isUndoAvailable());
    editor.memo->redo();
    QCOMPARE(editor.text(), u"one dog\u00e9\ntwo dog\u00e9\nthree dog\u00e9"_qs);
}

void TestFindReplace::lineEndsInFindText_data()
{
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QString>("tail"); // after the text: ASCII or not
    for (const auto &[name, findText] :
         { std::pair("cr-lf", u"A\r\nb"_qs), std::pair("cr", u"A\rb"_qs),
           std::pair("lf", u"A\nb"_qs) }) {
        QTest::newRow(name) << findText << QString();
        QTest::newRow(QByteArray(name).append("-other-text").constData())
            << findText << u" \u00e9"_qs;
    }
}

// A line end in a find text (as pasted from a file with CR LF line ends)
// matches a line break of the text, as one in a replace text makes one.
void TestFindReplace::lineEndsInFindText()
{
    QFETCH(QString, findText);
    QFETCH(QString, tail);
    // Read from a file with CR LF line ends, the text holds LF.
    Editor editor(u"x a\r\nb a\r\nb a\r\nb"_qs + tail);

    FindDialog *find = editor.search->findDialog();
    Editor::fill(find, findText, frDown);
    Editor::press(find, u"btnFindNext"_qs);
    QCOMPARE(editor.selection(), std::make_pair(2, 5));
    QCOMPARE(editor.memo->selectedText(), u"a\nb"_qs);

    ReplaceDialog *replace = editor.search->replaceDialog();
    Editor::fill(replace, findText, frDown, u"y"_qs);
    Editor::press(replace, u"btnReplace"_qs);
    QCOMPARE(editor.text(), u"x y a\nb a\nb"_qs + tail);
    QCOMPARE(editor.selection(), std::make_pair(4, 7));
    Editor::press(replace, u"btnReplaceAll"_qs);
    QCOMPARE(editor.text(), u"x y y y"_qs + tail);
    QVERIFY(editor.desktop.messages.isEmpty());
}

void TestFindReplace::positionsAfterOtherThanAscii_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("firstX");
    const QString wide = u"\u00e9\U0001F600 x x"_qs; // 3 units before the blank
    QTest::newRow("typed") << u"typed"_qs << u"\u00e9\u00e8 x x"_qs << 3;
    QTest::newRow("pasted") << u"pasted"_qs << wide << 4;
    QTest::newRow("replaced") << u"replaced"_qs << wide << 4;
    QTest::newRow("undone-deletion") << u"undone"_qs << wide << 4;
}

// A text that held only ASCII characters until characters of more bytes came
// in: positions still count UTF-16 units.
void TestFindReplace::positionsAfterOtherThanAscii()
{
    QFETCH(QString, how);
    QFETCH(QString, expected);
    QFETCH(int, firstX);
    Editor editor(how == u"undone"_qs ? expected : u"ab x x"_qs);
    editor.select(0, 2);
    if (how == u"typed"_qs) {
        for (const auto &[key, text] :
             { std::pair(Qt::Key_Eacute, u"\u00e9"_qs), std::pair(Qt::Key_Egrave, u"\u00e8"_qs) }) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(editor.memo, &press);
        }
    } else if (how == u"pasted"_qs) {
        QGuiApplication::clipboard()->setText(u"\u00e9\U0001F600"_qs);
        editor.memo->paste();
    } else if (how == u"replaced"_qs) {
        ReplaceDialog *replace = editor.search->replaceDialog();
        Editor::fill(replace, u"ab"_qs, frDown, u"\u00e9\U0001F600"_qs);
        editor.select(0, 0);
        Editor::press(replace, u"btnReplaceAll"_qs);
    } else {
        editor.select(0, 3);
        editor.memo->removeSelectedText();
        QCOMPARE(editor.text(), u" x x"_qs);
        editor.memo->undo();
    }
    QCOMPARE(editor.text(), expected);
    FindDialog *find = editor.search->findDialog();
    Editor::fill(find, u"x"_qs, frDown);
    editor.select(0, 0);
    Editor::press(find, u"btnFindNext"_qs);
    QCOMPARE(editor.selection(), std::make_pair(firstX, firstX + 1));
    QCOMPARE(editor.memo->selectedText(), u"x"_qs);
    Editor::press(find, u"btnFindNext"_qs);
    QCOMPARE(editor.selection(), std::make_pair(firstX + 2, firstX + 3));
    QCOMPARE(editor.memo->selectedText(), u"x"_qs);
    QVERIFY(editor.desktop.messages.isEmpty());
}

QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
