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
    // Stands before search, whose initializer takes it. Members are destroyed in reverse order, so
    // the window, with the text control it owns, goes before the desktop.
    test::ScriptedDesktop desktop;
    QWidget window;
    TextMemo *memo = new TextMemo(&window);
    FindReplace *search = new FindReplace(memo, &window, desktop);

    explicit Editor(const QString &text)
    {
        memo->setObjectName(u"Memo1"_qs);
        memo->setText(text);
    }

    void select(int anchor, int position) { memo->select(anchor, position); }
    QString text() const { return memo->text(); }
    // Narrowed to int so that a result compares directly with std::make_pair of int literals. The
    // order is anchor, then caret: a selection made backward would have the larger number first.
    std::pair<int, int> selection() const { return { int(memo->anchor()), int(memo->position()) }; }

    // Fills a dialog's controls as the user would.
    static void fill(FindDialog *dialog, const QString &findText, FindOptions options,
                     const QString &replaceText = {})
    {
        dialog->findChild<QLineEdit *>(u"edtFindText"_qs)->setText(findText);
        // Only the replace dialog has this edit; for the find dialog replaceText is ignored.
        if (auto *edit = dialog->findChild<QLineEdit *>(u"edtReplaceText"_qs))
            edit->setText(replaceText);
        // Both boxes are set on each call, so a flag left out of options clears what an earlier
        // fill ticked.
        dialog->findChild<QCheckBox *>(u"chkMatchCase"_qs)->setChecked(options & frMatchCase);
        dialog->findChild<QCheckBox *>(u"chkWholeWord"_qs)->setChecked(options & frWholeWord);
        // There is no flag for upward: options without frDown choose rdoUp. A call with 0 or with
        // frWholeWord alone therefore asks for a backward search.
        dialog->findChild<QRadioButton *>(options & frDown ? u"rdoDown"_qs : u"rdoUp"_qs)
            ->setChecked(true);
    }
    static void press(FindDialog *dialog, const QString &button)
    {
        // click() runs the connected slots before it returns, so a test can check the result on
        // the next line. The dialog need not be shown, but a button of that name must exist in it.
        dialog->findChild<QPushButton *>(button)->click();
    }
};

// Blanks and words of `filler` up to `bytes` bytes of UTF-8, then the word
// `word` and a few more words.
QString wordAtByte(qsizetype bytes, const QString &filler, const QString &word)
{
    // The filler must not be empty, or the loop would not end. For byte 65533 and "ab " it is
    // added 21844 times, which makes 65532 bytes; one blank then fills the gap and the word starts
    // exactly at byte 65533.
    QString text;
    qsizetype size = 0;
    const qsizetype fillerBytes = filler.toUtf8().size();
    while (size + fillerBytes <= bytes) {
        text += filler;
        size += fillerBytes;
    }
    // A blank is one byte in UTF-8, so the count of missing bytes is also the count of blanks.
    text += QString(bytes - size, u' ');
    return text + word + u" ab cd"_qs;
}

QString notFoundText(const QString &text)
{
    return u"Cannot find \""_qs + text + u"\"."_qs;
}

} // namespace

// Each test that presses dialog buttons builds its own Editor, so no text, selection, dialog state
// or recorded message passes from one test or data row to the next. Messages land in the desktop's
// list, where a test can count them and read their texts.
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
    void replaceAllUndoesInOneStep_data();
    void replaceAllUndoesInOneStep();
    void lineEndsInFindText_data();
    void lineEndsInFindText();
    void positionsAfterOtherThanAscii_data();
    void positionsAfterOtherThanAscii();
    void findNext_data();
    void findNext();
    void findNextAgreesWithTheTextScan();
};

void TestFindReplace::dialogsStartEmptyAndKeepTheirState()
{
    Editor editor(u"text"_qs);
    FindDialog *find = editor.search->findDialog();
    ReplaceDialog *replace = editor.search->replaceDialog();
    QCOMPARE(find->objectName(), u"FindDialog1"_qs);
    QCOMPARE(replace->objectName(), u"ReplaceDialog1"_qs);
    QCOMPARE(find->FindText(), QString());
    // A fresh dialog searches downward, ignoring case and taking parts of words.
    QCOMPARE(find->Options(), frDown);
    QCOMPARE(replace->FindText(), QString());
    QCOMPARE(replace->ReplaceText(), QString());
    QCOMPARE(replace->Options(), frDown);

    editor.search->Find1Click();
    QVERIFY(find->isVisible());
    QVERIFY(!find->isModal());
    // 300 letters go in and 255 come back, the limit of the edit. The options lack frDown, so this
    // also switches the direction to up, which must survive the hiding below.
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
    // The options are read while the signal is being emitted, since the flag that tells the
    // buttons apart depends on the button pressed. The list must end with three entries, so a
    // press may emit only one of the two signals.
    connect(replace, &ReplaceDialog::find, this, [&] { seen << replace->Options(); });
    connect(replace, &ReplaceDialog::replace, this, [&] { seen << replace->Options(); });
    Editor::fill(replace, u"cat"_qs, frWholeWord | frMatchCase, u"dog"_qs);
    Editor::press(replace, u"btnReplace"_qs);
    Editor::press(replace, u"btnReplaceAll"_qs);
    // Pressed last on purpose: its entry must carry neither frReplace nor frReplaceAll, so the
    // flag of an earlier press may not linger.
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
    // Stops here if the first name is wrong, before the loop below uses the pointer.
    QVERIFY(widget);
    for (qsizetype i = 0; i < order.size(); ++i) {
        chain << widget->objectName();
        // The focus chain also holds widgets that Tab does not stop at, such as labels, so these
        // are stepped over. The chain is a ring; stopping at the dialog itself keeps the inner
        // loop from going round for ever, and a missing control then shows as a wrong name in the
        // list.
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
    // An empty find text is reported like any other text that is not found, with nothing between
    // the quotes, and the selection from 2 to 4 is left alone.
    QCOMPARE(message.text, u"Cannot find \"\"."_qs);
    QCOMPARE(editor.selection(), std::make_pair(2, 4));
}

void TestFindReplace::findSelectsMatchesInTurn()
{
    // Line breaks count one position, as in the text control.
    Editor editor(u"one\r\ntwo\none two\n"_qs);
    FindDialog *find = editor.search->findDialog();
    // Capitals against small letters in the text: without frMatchCase they match. The CR LF counts
    // as one position, so the first "two" starts at 4 and not at 5.
    Editor::fill(find, u"TWO"_qs, frDown);
    Editor::press(find, u"btnFindNext"_qs);
    QCOMPARE(editor.selection(), std::make_pair(4, 7));
    Editor::press(find, u"btnFindNext"_qs);
    QCOMPARE(editor.selection(), std::make_pair(12, 15));
    QVERIFY(editor.desktop.messages.isEmpty());

    // A third press finds nothing after position 15. The search does not start again from the top,
    // the message quotes the find text as typed, and the last match stays selected.
    Editor::press(find, u"btnFindNext"_qs);
    QCOMPARE(editor.desktop.messageTexts(), QStringList { notFoundText(u"TWO"_qs) });
    QCOMPARE(editor.selection(), std::make_pair(12, 15));

    // Without frDown the search goes up from the selection, so it meets the "one" at 8 before the
    // one at 0.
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
    // Find Next in the replace dialog searches for that dialog's own text, "beta", and not for the
    // "alpha" of the find dialog.
    Editor::press(replace, u"btnFindNext"_qs);
    QCOMPARE(editor.selection(), std::make_pair(6, 10));

    editor.search->FindNext1Click(); // the find dialog was never opened
    QCOMPARE(editor.selection(), std::make_pair(11, 16));
    // Nothing follows the match at 11 to 16. The "Alpha" at 0 lies behind the caret and differs in
    // case as well.
    editor.search->FindNext1Click();
    QCOMPARE(editor.desktop.messageTexts(), QStringList { notFoundText(u"alpha"_qs) });
}

void TestFindReplace::replaceSelectionDifferingInCase()
{
    Editor editor(u"Cat cat"_qs);
    editor.select(0, 3);
    ReplaceDialog *replace = editor.search->replaceDialog();
    Editor::fill(replace, u"cat"_qs, frDown | frMatchCase, u"dog"_qs);
    // One press does two things: it replaces the selection if that equals the find text, then
    // looks for the next occurrence. The selected "Cat" passes although Match case is on, because
    // that option rules only the search.
    Editor::press(replace, u"btnReplace"_qs);
    QCOMPARE(editor.text(), u"dog cat"_qs);
    QCOMPARE(editor.selection(), std::make_pair(4, 7));

    // The last one: replaced, then nothing further.
    Editor::press(replace, u"btnReplace"_qs);
    QCOMPARE(editor.text(), u"dog dog"_qs);
    // The replacement is kept although the search after it fails: the caret stands behind the new
    // "dog", with nothing selected, and one message is shown.
    QCOMPARE(editor.selection(), std::make_pair(7, 7));
    QCOMPARE(editor.desktop.messageTexts(), QStringList { notFoundText(u"cat"_qs) });
}

void TestFindReplace::replaceWithNothingSelected()
{
    Editor editor(u"a cat\nb cat"_qs);
    editor.select(1, 1);
    ReplaceDialog *replace = editor.search->replaceDialog();
    Editor::fill(replace, u"cat"_qs, frDown, u"lynx"_qs);
    // With no occurrence selected, the first press only searches and selects; the text changes
    // with the second. The next "cat" then starts at 9 and not at 8, as "lynx" is one letter
    // longer than "cat".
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
    // An empty selection equals an empty find text, so a bare comparison would take it as an
    // occurrence and insert the X at the caret.
    Editor::fill(replace, QString(), frDown, u"X"_qs);
    Editor::press(replace, u"btnReplace"_qs);
    Editor::press(replace, u"btnReplaceAll"_qs);
    QCOMPARE(editor.text(), u"abc"_qs);
    QCOMPARE(editor.selection(), std::make_pair(1, 1));
    // Two presses leave a single message: Replace reports that nothing was found, while Replace
    // All stays silent, as replaceAll() also expects where nothing matches.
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

    // The options column is an int, so flags are converted here and in the rows below. A row with
    // 0 runs backward and ignores case.
    const int down = frDown;
    QTest::newRow("no-occurrence")
        << u"abc def"_qs << 1 << 2 << u"x"_qs << u"y"_qs << down << u"abc def"_qs << -1;
    // The caret at 1 is already past the start of the first "cat", so that one stays. The caret
    // ends behind the last replacement made, at 11.
    QTest::newRow("fwd-from-caret") << u"cat cat\ncat"_qs << 1 << 1 << u"CAT"_qs << u"dog"_qs
                                    << down << u"cat dog\ndog"_qs << 11;
    // A search from the caret at 3 would miss the selected occurrence, so the selection has to be
    // compared and replaced before the search goes on.
    QTest::newRow("fwd-selected-occurrence-first")
        << u"cat cat"_qs << 0 << 3 << u"cat"_qs << u"dog"_qs << down << u"dog dog"_qs << 7;
    // The selection is compared without regard to case, whatever Match case says.
    QTest::newRow("fwd-selection-differing-in-case-match-case")
        << u"Cat cat"_qs << 0 << 3 << u"cat"_qs << u"dog"_qs << int(frDown | frMatchCase)
        << u"dog dog"_qs << 7;
    // Going backward, the last replacement made is the first one in the text, so the caret ends at
    // 3 and not at 7.
    QTest::newRow("back-selection-differing-in-case-match-case")
        << u"cat CAT"_qs << 4 << 7 << u"cat"_qs << u"dog"_qs << int(frMatchCase) << u"dog dog"_qs
        << 3;
    // Each replacement moves what follows by one: the third "ab" starts at 6 in the old text, but
    // its "abc" runs from 8 to 11 in the new one.
    QTest::newRow("fwd-longer-and-shorter")
        << u"ab-ab-ab-x"_qs << 0 << 0 << u"ab"_qs << u"abc"_qs << down << u"abc-abc-abc-x"_qs << 11;
    // Inserted text must not be searched again, or a replacement that holds the find text would
    // never come to an end.
    QTest::newRow("fwd-replace-contains-find")
        << u"cat cat cat"_qs << 0 << 0 << u"cat"_qs << u"catcat"_qs << down
        << u"catcat catcat catcat"_qs << 20;
    QTest::newRow("back-replace-contains-find")
        << u"cat cat cat"_qs << 11 << 11 << u"cat"_qs << u"catcat"_qs << 0
        << u"catcat catcat catcat"_qs << 6;
    QTest::newRow("back-selected-occurrence-first")
        << u"ab ab ab"_qs << 6 << 8 << u"ab"_qs << u"x"_qs << 0 << u"x x x"_qs << 1;
    // The caret at 4 lies inside the second "ab", which runs from 3 to 5. Only an occurrence that
    // ends at or before the caret counts, so just the first is removed and the caret ends at 0.
    QTest::newRow("back-before-caret-only")
        << u"ab ab ab"_qs << 4 << 4 << u"ab"_qs << u""_qs << 0 << u" ab ab"_qs << 0;
    // Three words stay for three reasons: a whole word that starts right at the caret is passed
    // over in a forward search, "Cat" differs in case, and "cats" is a longer word.
    QTest::newRow("whole-words-match-case")
        << u"cat Cat cats cat"_qs << 0 << 0 << u"cat"_qs << u"dog"_qs
        << int(frDown | frWholeWord | frMatchCase) << u"cat Cat cats dog"_qs << 16;
    // After a match the search goes on behind it: 0 to 2, then 2 to 4, and the single letter left
    // over is no match.
    QTest::newRow("overlapping-occurrences")
        << u"aaaaa"_qs << 0 << 0 << u"aa"_qs << u"b"_qs << down << u"bba"_qs << 2;
    // The text is ASCII before the edit and is not after it.
    QTest::newRow("ascii-text-other-replacement")
        << u"cat Cat\ncat"_qs << 0 << 0 << u"cat"_qs << u"\u00e9\U0001f600"_qs << down
        << u"\u00e9\U0001f600 \u00e9\U0001f600\n\u00e9\U0001f600"_qs << 11;
    QTest::newRow("back-ascii-text-other-replacement")
        << u"ab ab ab"_qs << 8 << 8 << u"AB"_qs << u"\u00e9"_qs << 0 << u"\u00e9 \u00e9 \u00e9"_qs
        << 1;
    // The selected occurrence has to be compared with case folding beyond ASCII too, since the
    // find text is in capitals.
    QTest::newRow("back-selected-occurrence-first-in-other-text")
        << u"\u00e9b \u00e9b \u00e9b"_qs << 6 << 8 << u"\u00c9B"_qs << u"x"_qs << 0 << u"x x x"_qs
        << 1;
    // A find text matches only itself: private-use characters and
    // noncharacters are told apart.
    QTest::newRow("private-use-not-in-the-text")
        << u"x\ufdd0y"_qs << 0 << 0 << u"\ue000"_qs << u"Q"_qs << down << u"x\ufdd0y"_qs << -1;
    QTest::newRow("noncharacter-not-in-the-text")
        << u"x\ue000y\U000F0000"_qs << 0 << 0 << u"\ufdd0"_qs << u"Q"_qs << down
        << u"x\ue000y\U000F0000"_qs << -1;
    // U+10FFFF is a noncharacter as well and must survive beside the replaced U+FDD0.
    QTest::newRow("noncharacters-beside-private-use")
        << u"a\ufdd0b\ue000c\ufdd0\U0010FFFF"_qs << 0 << 0 << u"\ufdd0"_qs << u"Q"_qs << down
        << u"aQb\ue000cQ\U0010FFFF"_qs << 6;
    // The caret at 5 is the end of the text, as U+10FFFF takes two positions. The last replacement
    // made is at 0 and three units long, hence the caret at 3.
    QTest::newRow("private-use-beside-noncharacters")
        << u"\ue000\ufdd0\ue000\U0010FFFF"_qs << 5 << 5 << u"\ue000"_qs << u"P\ue001Q"_qs << 0
        << u"P\ue001Q\ufdd0P\ue001Q\U0010FFFF"_qs << 3;
    // The expected text holds the no-break spaces themselves, so a way through the editor that
    // turned them into plain blanks would fail here.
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
        // The tail starts with a line break, so a word at the end of the text keeps its word
        // boundary. It lies behind all the positions of the row, which is why the expected caret
        // is the same in both rounds.
        Editor editor(text + tail);
        editor.select(anchor, position);
        ReplaceDialog *replace = editor.search->replaceDialog();
        Editor::fill(replace, findText, FindOptions(options), replaceText);
        Editor::press(replace, u"btnReplaceAll"_qs);
        QCOMPARE(editor.text(), expected + tail);
        // A caret of -1 asks for the selection exactly as it was set; any other value asks for an
        // empty selection at that place.
        QCOMPARE(editor.selection(),
                 caret < 0 ? std::make_pair(anchor, position) : std::make_pair(caret, caret));
        QVERIFY(editor.desktop.messages.isEmpty());
    }
}

void TestFindReplace::replaceAllUndoesInOneStep_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::newRow("latin") << u"dog\u00e9"_qs;
    QTest::newRow("private-use") << u"P\ue000Q"_qs;
    QTest::newRow("noncharacters") << u"\ufdd0\U0010FFFE"_qs;
}

// Replace All is one step after the typing before it, which stays in the undo
// history; each step sets the modified flag, undoing them all clears it.
void TestFindReplace::replaceAllUndoesInOneStep()
{
    QFETCH(QString, replacement);
    const QString text = u"one cat\ntwo cat\nthree cat"_qs;
    Editor editor(text);
    // Typed at the start of the text, so "one" becomes "Zone". This gives the history a step that
    // Replace All must neither swallow nor drop.
    QTest::keyClicks(editor.memo, u"Z"_qs);
    QVERIFY(editor.memo->isModified());
    ReplaceDialog *replace = editor.search->replaceDialog();
    Editor::fill(replace, u"cat"_qs, frDown, replacement);
    Editor::press(replace, u"btnReplaceAll"_qs);
    const QString replaced
        = u"Zone "_qs + replacement + u"\ntwo "_qs + replacement + u"\nthree "_qs + replacement;
    QCOMPARE(editor.text(), replaced);
    QVERIFY(editor.memo->isModified());
    // One undo takes back all three replacements but not the Z, so the text still counts as
    // modified.
    editor.memo->undo();
    QCOMPARE(editor.text(), u"Z"_qs + text);
    QVERIFY(editor.memo->isModified());
    editor.memo->undo();
    QCOMPARE(editor.text(), text);
    // After the second undo nothing is left to undo, so setting the text in the Editor constructor
    // has added no step of its own.
    QVERIFY(!editor.memo->isUndoAvailable());
    QVERIFY(!editor.memo->isModified());
    // Two redos, one for the typing and one for the whole of Replace All, bring back the final
    // text.
    editor.memo->redo();
    editor.memo->redo();
    QCOMPARE(editor.text(), replaced);
}

void TestFindReplace::lineEndsInFindText_data()
{
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QString>("tail"); // after the text: ASCII or not
    // The capital A in each find text also checks that case is still ignored when the text
    // contains a line end.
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
    // The match is three positions long, from 2 to 5, even for "A\r\nb", which has four units. The
    // length selected therefore has to come from the match and not from the find text as typed.
    QCOMPARE(editor.selection(), std::make_pair(2, 5));
    QCOMPARE(editor.memo->selectedText(), u"a\nb"_qs);

    ReplaceDialog *replace = editor.search->replaceDialog();
    Editor::fill(replace, findText, frDown, u"y"_qs);
    // The selected "a\nb" must be recognised as the find text whichever line end that holds;
    // otherwise this press would only move on to the next match.
    Editor::press(replace, u"btnReplace"_qs);
    QCOMPARE(editor.text(), u"x y a\nb a\nb"_qs + tail);
    QCOMPARE(editor.selection(), std::make_pair(4, 7));
    // The occurrence from 4 to 7 is still selected from the press before, so it is replaced first
    // and the last one after it.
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
    // Two letters of one unit each, then the blank at 2, so the first x is at 3. In the other rows
    // the emoji takes two units and moves it to 4.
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
    // Three of the ways start from plain ASCII. The undone row starts with the wide text, since
    // its way to ASCII and back is a deletion and an undo.
    Editor editor(how == u"undone"_qs ? expected : u"ab x x"_qs);
    // Selects "ab", so that the typed or pasted characters take its place instead of going in
    // front of it.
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
        // Drops the selection made above, so the occurrence is found by the search from the caret
        // and not taken as the selected one.
        editor.select(0, 0);
        Editor::press(replace, u"btnReplaceAll"_qs);
    } else {
        // The three units are the accented letter and the two halves of the emoji. Without them
        // only ASCII is left, and the undo brings the longer characters back.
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
    // The two x are separated by one blank, so the second match starts two positions after the
    // first.
    QCOMPARE(editor.selection(), std::make_pair(firstX + 2, firstX + 3));
    QCOMPARE(editor.memo->selectedText(), u"x"_qs);
    QVERIFY(editor.desktop.messages.isEmpty());
}

void TestFindReplace::findNext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<int>("options");
    // The start is given in UTF-16 positions even where a row places its word by bytes, so a
    // search on bytes has to convert its result.
    QTest::addColumn<int>("start"); // of the match in UTF-16 positions; -1: not found

    const int down = frDown;
    const int ww = frWholeWord;
    auto row
        = [](const char *name, const QString &text, int caret, const QString &findText, int options,
             int start) { QTest::newRow(name) << text << caret << findText << options << start; };
    row("match-at-caret", u"ab needle"_qs, 3, u"needle"_qs, down, 3);
    row("back-match-ending-at-caret", u"needle ab"_qs, 6, u"NEEDLE"_qs, 0, 0);
    // The word at the caret itself is passed over and the next one is taken, unlike in the first
    // row, where a match at the caret counts.
    row("whole-word-at-caret-passed-over", u"cat cat"_qs, 0, u"cat"_qs, down | ww, 4);

    // The control's bytes are read from the caret in windows of 64 KiB and
    // more: matches on either side of and across the first window's end.
    const qsizetype edge = 64 * 1024;
    // Its bytes and characters differ in number, so an offset left in bytes shows up as a wrong
    // position.
    const QString latin = u"\u00e9t\u00e9 "_qs; // 6 bytes, 4 characters
    // The word is 6 bytes long. At edge - 11 it ends well inside the first 64 KiB, at edge - 3 it
    // has three bytes on either side, and at edge it starts with the first byte after them.
    for (const qsizetype at : { edge - 11, edge - 10, edge - 9, edge - 3, edge, edge + 1 }) {
        for (const auto &[name, options] :
             { std::pair("fwd", down), std::pair("fwd-whole-word", down | ww) }) {
            for (const QString &filler : { u"ab "_qs, latin }) {
                const QString text = wordAtByte(at, filler, u"needle"_qs);
                const QByteArray rowName = QByteArray(name) + "-at-byte-" + QByteArray::number(at)
                    + (filler == latin ? "-latin" : "");
                // indexOf turns the place in bytes into a position. With the Latin filler, byte
                // 65536 is 10922 fillers of 4 characters and 4 blanks, so the match starts at
                // 43692; with "ab " both numbers are the same.
                QTest::newRow(rowName.constData())
                    << text << 0 << u"Needle"_qs << options << int(text.indexOf(u"needle"_qs));
            }
        }
    }
    // Backward from the end: the window's lowest candidate is 64 KiB - 4
    // bytes before the end.
    for (const qsizetype fromEnd : { edge - 5, edge - 4, edge - 3, edge }) {
        // One blank, then fromEnd - 7 ASCII characters, so that with the 6 letters of the word its
        // start is exactly fromEnd bytes before the end. For 65531 that is 21841 times "ab " and
        // one x. The leading blank closes the word for the whole-word search.
        const QString tail = u" "_qs + QString(u"ab "_qs).repeated((fromEnd - 7) / 3)
            + QString((fromEnd - 7) % 3, u'x');
        // The 20 fillers make the text other than ASCII and put the word at position 80, which is
        // byte 120.
        const QString text = latin.repeated(20) + u"needle"_qs + tail;
        const QByteArray rowName = "back-whole-word-" + QByteArray::number(fromEnd) + "-from-end";
        QTest::newRow(rowName.constData()) << text << int(text.size()) << u"needle"_qs
                                           << int(frWholeWord) << int(latin.size() * 20);
    }
    // 3 MiB of filler is 524288 repeats of 6 bytes, so the word starts at position 2097152, far
    // beyond the first window.
    const QString far = wordAtByte(3 << 20, latin, u"needle"_qs);
    row("fwd-far", far, 0, u"needle"_qs, down, int(far.indexOf(u"needle"_qs)));
    // left() cuts 14 units: the 12 of "needle ab cd" and 2 of filler. The only match is then the
    // one put in front, and with its 7 units the text is far.size() - 7 long, so the caret is at
    // the end.
    row("back-far", u"needle "_qs + far.left(far.size() - 14), int(far.size() - 7), u"needle"_qs, 0,
        0);
    // The text does hold "needle", so the search meets a near match and must still reject it.
    row("not-found-in-a-long-text", far, 0, u"needles"_qs, down, -1);

    // Case folding beyond ASCII, of characters whose folding differs in length.
    row("accented-capitals", u"une \u00e9cole"_qs, 0, u"\u00c9COLE"_qs, down, 4);
    // The Kelvin sign takes three bytes in UTF-8 and the k it folds to takes one, so the length of
    // a match in bytes cannot be taken from the find text.
    row("kelvin-sign", u"0 \u212a"_qs, 0, u"k"_qs, down, 2);
    row("back-k-for-kelvin-sign", u"k \u212a"_qs, 3, u"\u212a"_qs, 0, 2);
    // The long s folds to a plain s and takes two bytes against one.
    row("long-s", u"\u017ft"_qs, 0, u"ST"_qs, down, 0);
    // Both letters lie outside the basic plane and take two units, so the match runs from 1 to 4.
    row("supplementary-capital", u"x\U00010428y"_qs, 0, u"\U00010400Y"_qs, down, 1);
    // Noncharacters and private-use characters are told apart and counted
    // as characters.
    const QString marks = u"a\ufdd0b\ue000c\ufdd0\U0010FFFF d"_qs;
    row("private-use-beside-noncharacters", marks, 0, u"\ue000"_qs, down, 3);
    // U+10FFFF takes positions 6 and 7, which is why the "d" in the next row is at 9.
    row("plane-end-noncharacter", marks, 0, u"\U0010FFFF"_qs, down, 6);
    row("after-noncharacters", marks, 0, u"D"_qs, down, 9);
    row("back-noncharacter", marks, int(marks.size()), u"\ufdd0"_qs, 0, 5);
    row("noncharacter-not-private-use", u"x\ue000y"_qs, 0, u"\ufdd0"_qs, down, -1);
    // A text that starts with U+FEFF: counted as a character like any other.
    row("after-leading-feff", u"\ufeffab ab"_qs, 0, u"b"_qs, down, 2);
    // The caret at 6 counts the leading U+FEFF. If it were dropped or skipped, the match would be
    // reported at 3.
    row("back-after-leading-feff", u"\ufeffab ab"_qs, 6, u"A"_qs, 0, 4);
}

// Find Next from a caret: the match selected (anchor at its start, caret at
// its end) or "not found" with the caret left where it was.
void TestFindReplace::findNext()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, findText);
    QFETCH(int, options);
    QFETCH(int, start);
    Editor editor(text);
    editor.select(caret, caret);
    FindDialog *find = editor.search->findDialog();
    Editor::fill(find, findText, FindOptions(options));
    Editor::press(find, u"btnFindNext"_qs);
    if (start < 0) {
        QCOMPARE(editor.desktop.messageTexts(), QStringList { notFoundText(findText) });
        QCOMPARE(editor.selection(), std::make_pair(caret, caret));
        return;
    }
    QVERIFY(editor.desktop.messages.isEmpty());
    // The length of the find text can be used because in these rows the match has as many UTF-16
    // units as the find text, even where the bytes differ, as with k and the Kelvin sign.
    QCOMPARE(editor.selection(), std::make_pair(start, start + int(findText.size())));
}

// Texts of every kind of character, every option, several selections: Find
// Next selects what the scan of the whole text in UTF-16 finds.
void TestFindReplace::findNextAgreesWithTheTextScan()
{
    // The line breaks are plain LF, so the editor holds the text unchanged and positions in the
    // string are also positions in the control.
    const QStringList texts = {
        u"cat Cat\ncats cat"_qs,
        u"\u00e9cole \u00c9COLE \u212a k K"_qs,
        u"\U0001F600x \U00010428 \U00010400\u0301 x"_qs,
        u"a\ufdd0b\ue000c\ufdd0\U0010FFFF\U000F0000 b"_qs,
        u"ab\ufeffab ab"_qs,
    };
    // The last pattern is half of a surrogate pair, the first unit of the emoji in the third text.
    // Both searches have to agree even on that.
    const QStringList patterns
        = { u"cat"_qs, u"\u00e9"_qs,  u"k"_qs,  u"x"_qs,      u"\U00010400"_qs,      u"\ufdd0"_qs,
            u"b"_qs,   u"\ue000c"_qs, u"ab"_qs, u"\ufeff"_qs, QString(QChar(0xd83d)) };
    for (const QString &text : texts) {
        TextMemo memo;
        memo.setText(text);
        for (const QString &pattern : patterns) {
            // The three low bits run through all eight combinations of direction, case and whole
            // word.
            for (int options = 0; options < 8; ++options) {
                const FindOptions o
                    = FindOptions((options & 1 ? frDown : 0) | (options & 2 ? frMatchCase : 0)
                                  | (options & 4 ? frWholeWord : 0));
                // Includes text.size(), the caret at the very end, where a backward search has the
                // whole text before it.
                for (qsizetype from = 0; from <= text.size(); ++from) {
                    // A caret between the two halves of a surrogate pair is left out.
                    if (from < text.size() && text[from].isLowSurrogate())
                        continue;
                    memo.select(from, from);
                    // The selection is read back from the control instead of assuming from, so
                    // that the real search below starts in the same state.
                    const auto [anchor, position] = std::pair(memo.anchor(), memo.position());
                    const auto match = ScanText(memo.text(), from, 0, pattern, o);
                    // Selected as the search through the UTF-16 text selects it.
                    if (match)
                        memo.select(*match, *match + pattern.size());
                    // The expected selection also goes through the control. If it adjusts a
                    // position, as may matter for the half pair, the same adjustment applies to
                    // both sides of the comparison.
                    const auto expected = std::pair(memo.anchor(), memo.position());
                    // Undoes the selection of the scan; otherwise the search would start from the
                    // match it is supposed to find.
                    memo.select(anchor, position);
                    const bool found = FindInEditor(&memo, pattern, o);
                    const auto actual = std::pair(memo.anchor(), memo.position());
                    // The found flag is compared too, since an unchanged selection alone does not
                    // tell a failed search from a match that was already selected.
                    if (actual != expected || found != match.has_value()) {
                        // Printed first, because a failing QCOMPARE leaves the function and shows
                        // only the two values, not the text, pattern, options and caret they came
                        // from.
                        qWarning() << text << pattern << Qt::hex << o << Qt::dec << from;
                        QCOMPARE(actual, expected);
                        QCOMPARE(found, match.has_value());
                    }
                }
            }
        }
    }
}

QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
