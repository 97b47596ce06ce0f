// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/typinglimit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTest>

using namespace quorv;

// The limit is tested first as a plain function on the text before and after an edit, then on real
// widgets fed with keys and the clipboard.
class TestTypingLimit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void limitTypedText_data();
    void limitTypedText();
    void editKeepsCodeTextsWhole();
    void pasteIsCut();
    void comboBoxKeysAreCut();
};

// The limit counts characters but the cursor counts UTF-16 units, so a row with limit 3 can expect
// the cursor at 4.
void TestTypingLimit::limitTypedText_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");

    QTest::newRow("within-limit") << u"abc"_qs << u"abcd"_qs << 5 << u"abcd"_qs << 4;
    QTest::newRow("one-too-many-at-end") << u"abcde"_qs << u"abcdef"_qs << 5 << u"abcde"_qs << 5;
    // The bar is an ordinary character here. Five characters stand already, so a limit of 8 keeps
    // three of the six pasted ones and the cursor ends at 2 + 3 = 5.
    QTest::newRow("paste-in-middle-cut")
        << u"ab|cd"_qs << u"ab123456|cd"_qs << 8 << u"ab123|cd"_qs << 5;
    // Replacing XX leaves four old characters, so two of the five new ones fit.
    QTest::newRow("replace-selection-cut")
        << u"abXXcd"_qs << u"ab12345cd"_qs << 6 << u"ab12cd"_qs << 4;
    // A text already over the limit may shrink step by step. It is not cut down to 5 at once.
    QTest::newRow("over-limit-deleting-kept")
        << u"abcdefgh"_qs << u"abcdefg"_qs << 5 << u"abcdefg"_qs << 7;
    // With no room left the X is dropped, the old text stays whole and the cursor stays where the
    // X was typed.
    QTest::newRow("over-limit-typing-refused")
        << u"abcdefgh"_qs << u"abcdXefgh"_qs << 5 << u"abcdefgh"_qs << 4;
    QTest::newRow("repeated-letters") << u"aaaa"_qs << u"aaaaaa"_qs << 5 << u"aaaaa"_qs << 5;
    // A character outside the BMP counts once and is never split.
    QTest::newRow("surrogate-pair-counts-once")
        << u"ab"_qs << u"ab\U0001F600"_qs << 3 << u"ab\U0001F600"_qs << 4;
    QTest::newRow("surrogate-pair-not-split")
        << u"abc"_qs << u"abc\U0001F600"_qs << 3 << u"abc"_qs << 3;
    // Both emoji share their high surrogate, so a comparison by single units could split a pair.
    // The kept text has two characters but three units, hence cursor 3.
    QTest::newRow("surrogate-pair-same-high-half")
        << u"a\U0001F600"_qs << u"a\U0001F600\U0001F601"_qs << 2 << u"a\U0001F600"_qs << 3;
}

void TestTypingLimit::limitTypedText()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, max);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    // The qualifier is needed because the test slot of the same name hides the free function.
    const TypedText result = quorv::limitTypedText(before, after, max);
    QCOMPARE(result.text, text);
    QCOMPARE(result.cursor, cursor);
}

void TestTypingLimit::editKeepsCodeTextsWhole()
{
    QLineEdit edit;
    limitTyping(&edit, 5);
    edit.setText(u"a text longer than five"_qs);
    QCOMPARE(edit.text(), u"a text longer than five"_qs);
    edit.clear();
    QTest::keyClicks(&edit, u"abcdefgh"_qs);
    QCOMPARE(edit.text(), u"abcde"_qs);
    QVERIFY(edit.hasAcceptableInput());
    edit.setText(u"0123456789"_qs);
    QCOMPARE(edit.text(), u"0123456789"_qs);
}

void TestTypingLimit::pasteIsCut()
{
    QLineEdit edit;
    limitTyping(&edit, 6);
    QStringList changes;
    // Every change is recorded, so a passing report of the uncut "ab123456789" would show up as an
    // extra entry.
    connect(&edit, &QLineEdit::textChanged, this, [&](const QString &t) { changes << t; });
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, u"ab"_qs);
    QApplication::clipboard()->setText(u"123456789"_qs);
    QTest::keySequence(&edit, QKeySequence::Paste);
    QCOMPARE(edit.text(), u"ab1234"_qs);
    QCOMPARE(edit.cursorPosition(), 6);
    // The cut text is the only one reported.
    QCOMPARE(changes, (QStringList { u"a"_qs, u"ab"_qs, u"ab1234"_qs }));
}

// The keys of an editable combo box go to the box, and to the completion list
// while it is open; both hand them to the line edit past its filters. Texts
// set by code stay whole.
void TestTypingLimit::comboBoxKeysAreCut()
{
    QComboBox box;
    box.setEditable(true);
    QStringListModel history(QStringList { u"abc-history-entry"_qs });
    box.setModel(&history);
    limitTyping(&box, 6);
    // The entry begins with "ab", so typing these letters opens the list. The completer is set
    // after limitTyping, and the limit has to hold with it too.
    auto *completer = new QCompleter(QStringList { u"abcdefghij"_qs }, &box);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    box.lineEdit()->setCompleter(completer);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    // Setting the model selects its first entry, so the edit is emptied before typing.
    box.setEditText(QString());

    QTest::keyClicks(&box, u"ab"_qs);
    QTRY_VERIFY(completer->popup()->isVisible());
    // These keys go to the open list, not to the box. Four of the six fit after "ab".
    QTest::keyClicks(completer->popup(), u"cdefgh"_qs);
    QCOMPARE(box.currentText(), u"abcdef"_qs);

    box.setEditText(u"a text longer than six"_qs);
    QCOMPARE(box.currentText(), u"a text longer than six"_qs);
    box.setCurrentIndex(0);
    QCOMPARE(box.currentText(), u"abc-history-entry"_qs);
}

QTEST_MAIN(TestTypingLimit)
#include "tst_typinglimit.moc"
