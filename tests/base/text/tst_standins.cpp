// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text/standins.h"

#include <QTest>

using namespace quorv;

namespace {

// toUcs4 joins surrogate pairs first, so U+1FFFE, stored as the units D83F DFFE, is judged as one
// character and not as two halves.
bool holdsNonCharacter(const QString &text)
{
    for (const char32_t c : text.toUcs4())
        if (isNonCharacter(c))
            return true;
    return false;
}

} // namespace

class TestStandIns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nonCharacters();
    void carriesMarksThrough_data();
    void carriesMarksThrough();
    void avoidsCharactersOfTheText();
    void clashes();
    void refusesTextHoldingEveryCandidate();
};

void TestStandIns::nonCharacters()
{
    // The 66 are the block U+FDD0 to U+FDEF (32) and the last two code points of each of the 17
    // planes (34). The loop ascends, so index 31 ends the block and index 32 is U+FFFE.
    QList<char32_t> found;
    for (char32_t c = 0; c <= 0x10ffff; ++c)
        if (isNonCharacter(c))
            found << c;
    QCOMPARE(found.size(), 66);
    QCOMPARE(found.first(), U'\ufdd0');
    QCOMPARE(found[31], U'\ufdef');
    QCOMPARE(found[32], U'\ufffe');
    QCOMPARE(found.last(), char32_t(0x10ffff));
    QVERIFY(!isNonCharacter(0xfdcf));
    QVERIFY(!isNonCharacter(0xfffd));
    // The value is 0x11fffe: its low 16 bits look like the end of a plane, but it lies past the
    // last code point, 0x10ffff.
    QVERIFY(!isNonCharacter(0x110000 | 0xfffe));
}

void TestStandIns::carriesMarksThrough_data()
{
    QTest::addColumn<QString>("text");
    const QString marks = u"\ufdd0\ufdef\ufffe\uffff\U0001FFFE\U0010FFFF"_qs;
    for (const char32_t mark : marks.toUcs4()) {
        const QString m = QString::fromUcs4(&mark, 1);
        const QByteArray hex = QByteArray::number(uint(mark), 16);
        QTest::addRow("%s-starts-the-file", hex.constData()) << m + u"abc\ndef\n"_qs;
        QTest::addRow("%s-starts-a-line", hex.constData()) << u"abc\n"_qs + m + u"def\n"_qs;
        QTest::addRow("%s-mid-line", hex.constData()) << u"ab"_qs + m + u"c\ndef\n"_qs;
        QTest::addRow("%s-ends-a-line", hex.constData()) << u"abc"_qs + m + u"\ndef\n"_qs;
        QTest::addRow("%s-ends-the-file", hex.constData()) << u"abc\ndef"_qs + m;
        QTest::addRow("%s-alone", hex.constData()) << m;
    }
    QTest::newRow("all-in-a-row") << marks + marks + u"\n"_qs + marks;
    QTest::newRow("next-to-private-use")
        << u"\ue000\ufdd0\ue001\U0001FFFF\U000F0000\uffff\ue002"_qs;
    QTest::newRow("none") << u"plain text \u2029\U0001F600\n"_qs;
    QTest::newRow("empty") << QString();
}

void TestStandIns::carriesMarksThrough()
{
    QFETCH(QString, text);
    const std::optional<StandIns> standIns = StandIns::forText(text);
    QVERIFY(standIns);
    const QString held = standIns->toControl(text);
    // One for one, in UTF-16 and UTF-8: positions agree.
    QCOMPARE(held.size(), text.size());
    QCOMPARE(held.toUtf8().size(), text.toUtf8().size());
    QVERIFY(!holdsNonCharacter(held));
    QCOMPARE(standIns->fromControl(held), text);
    QVERIFY(!standIns->clashesWith(text));
}

void TestStandIns::avoidsCharactersOfTheText()
{
    // The first private-use characters are taken: the stand-ins skip them.
    QString text = u"\ufdd0\U0001FFFE"_qs;
    // This takes U+E000 to U+E04F, so the first free candidate is U+E050. The two characters added
    // below do the same beyond the basic plane, leaving U+F0002 as the first.
    for (char16_t c = 0xe000; c < 0xe050; ++c)
        text += QChar(c);
    text += u"\U000F0000\U000F0001"_qs;
    const std::optional<StandIns> standIns = StandIns::forText(text);
    QVERIFY(standIns);
    const QString held = standIns->toControl(text);
    // The two marks fill units 0 to 2 (one unit, then a surrogate pair). The text's own characters
    // start at index 3 and must pass unchanged.
    QCOMPARE(held.mid(3), text.mid(3));
    QVERIFY(held[0].unicode() >= 0xe050 && held[0].unicode() <= 0xf8ff);
    const char32_t beyond = QChar::surrogateToUcs4(held[1], held[2]);
    QVERIFY(beyond >= 0xf0002 && beyond <= 0x10fffd);
    QCOMPARE(standIns->fromControl(held), text);
}

void TestStandIns::clashes()
{
    const std::optional<StandIns> standIns = StandIns::forText(QString());
    QVERIFY(standIns);
    const QString held = standIns->toControl(u"\ufdd0"_qs);
    QVERIFY(held != u"\ufdd0"_qs);
    QVERIFY(standIns->clashesWith(QString(u"pasted "_qs + held)));
    QVERIFY(standIns->clashesWith(standIns->toControl(u"x\U0010FFFF"_qs)));
    QVERIFY(!standIns->clashesWith(u"pasted \ufdd0 \U0010FFFF \u2029"_qs));
}

void TestStandIns::refusesTextHoldingEveryCandidate()
{
    QString text;
    // 34 marks of the basic plane: two candidates short.
    for (char16_t c = 0xe000; c <= 0xf8ff - 32; ++c)
        text += QChar(c);
    QVERIFY(!StandIns::forText(text));
    text.chop(2);
    QVERIFY(StandIns::forText(text));
}

QTEST_APPLESS_MAIN(TestStandIns)
#include "tst_standins.moc"
