#include "base/text/standins.h"

#include <QTest>

using namespace quorv;

class TestStandIns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void carriesMarksThrough_data();
    void carriesMarksThrough();
    void avoidsCharactersOfTheText();
    void clashes();
    void refusesTextHoldingEveryCandidate();
};

void TestStandIns::carriesMarksThrough_data()
{
    QTest::addColumn<QString>("text");
    const QString marks = u"\u2029\ufdd0\ufdd1"_qs;
    for (const QChar mark : marks) {
        // The mark's code names the row, as in "2029-mid-line", since the mark itself would not
        // print readably.
        const QString hex = QString::number(mark.unicode(), 16);
        QTest::addRow("%s-starts-the-file", qPrintable(hex)) << mark + u"abc\ndef\n"_qs;
        QTest::addRow("%s-starts-a-line", qPrintable(hex)) << u"abc\n"_qs + mark + u"def\n"_qs;
        QTest::addRow("%s-mid-line", qPrintable(hex)) << u"ab"_qs + mark + u"c\ndef\n"_qs;
        QTest::addRow("%s-ends-a-line", qPrintable(hex)) << u"abc"_qs + mark + u"\ndef\n"_qs;
        QTest::addRow("%s-ends-the-file", qPrintable(hex)) << u"abc\ndef"_qs + mark;
        QTest::addRow("%s-alone", qPrintable(hex)) << QString(mark);
    }
    QTest::newRow("all-in-a-row") << marks + marks + u"\n"_qs + marks;
    QTest::newRow("next-to-private-use") << u"\ue000\u2029\ue001\ufdd0\ue002"_qs;
    QTest::newRow("none") << u"plain text\n"_qs;
    QTest::newRow("empty") << QString();
}

void TestStandIns::carriesMarksThrough()
{
    QFETCH(QString, text);
    const std::optional<StandIns> standIns = StandIns::forText(text);
    QVERIFY(standIns);
    const QString held = standIns->toControl(text);
    QCOMPARE(held.size(), text.size()); // one for one: positions agree
    for (const char16_t mark : PlainTextControlMarks)
        QVERIFY(!held.contains(QChar(mark)));
    QCOMPARE(standIns->fromControl(held), text);
    QVERIFY(!standIns->clashesWith(text));
}

void TestStandIns::avoidsCharactersOfTheText()
{
    // The first private-use characters are taken: the stand-ins skip them.
    QString text = u"\u2029"_qs;
    // Takes the sixteen characters e000 to e00f, so the lowest candidate left is e010.
    for (char16_t c = 0xe000; c < 0xe010; ++c)
        text += QChar(c);
    const std::optional<StandIns> standIns = StandIns::forText(text);
    QVERIFY(standIns);
    const QString held = standIns->toControl(text);
    QCOMPARE(held.mid(1), text.mid(1));
    QVERIFY(held[0].unicode() >= 0xe010 && held[0].unicode() <= 0xf8ff);
    QCOMPARE(standIns->fromControl(held), text);
}

void TestStandIns::clashes()
{
    const std::optional<StandIns> standIns = StandIns::forText(QString());
    QVERIFY(standIns);
    const QString held = standIns->toControl(u"\u2029"_qs);
    QVERIFY(standIns->clashesWith(QString(u"pasted "_qs + held)));
    QVERIFY(!standIns->clashesWith(u"pasted \u2029 \ufdd1"_qs));
}

void TestStandIns::refusesTextHoldingEveryCandidate()
{
    QString text;
    for (char16_t c = 0xe000; c <= 0xf8ff; ++c)
        text += QChar(c);
    // Together the loops use up e000 to f8ff and fdd2 to fdee, leaving fdef alone.
    for (char16_t c = 0xfdd2; c <= 0xfdee; ++c)
        text += QChar(c);
    // Two candidates short for three marks.
    QVERIFY(!StandIns::forText(text));
    // One left: enough for a control with one mark.
    const char16_t one[] = { 0x2029 };
    const std::optional<StandIns> single = StandIns::forText(text, one);
    QVERIFY(single);
    QCOMPARE(single->toControl(u"\u2029"_qs), u"\ufdef"_qs);
}

QTEST_APPLESS_MAIN(TestStandIns)
#include "tst_standins.moc"
