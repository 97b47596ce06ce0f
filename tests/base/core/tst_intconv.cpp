// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/checked.h"
#include "base/core/errors.h"
#include "base/core/intconv.h"

#include <QTest>

using namespace quorv;

// Feeds texts to the two string-to-integer conversions and numbers to the range-checked cast and
// addition, and compares answers and error messages. Qt Test calls convert() once for each row of
// convert_data(), and each text goes through both tryStrToInt and strToInt, so the two forms
// cannot drift apart. The remaining slots fix the error texts and check that orThrow() raises the
// specific error class.
class TestIntConv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void convert_data();
    void convert();
    void errorMessage();
    void checkedHelpers();
};

void TestIntConv::convert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint32>("value");

    QTest::newRow("zero") << u"0"_qs << true << 0;
    QTest::newRow("leading-blanks") << u"   -7"_qs << true << -7;
    QTest::newRow("plus-sign") << u"+12"_qs << true << 12;
    QTest::newRow("hex-upper") << u"$1F"_qs << true << 31;
    QTest::newRow("hex-lower") << u"$ff"_qs << true << 255;
    // The sign stands before the dollar: $10 is 16, negated to -16.
    QTest::newRow("signed-hex") << u"-$10"_qs << true << -16;
    QTest::newRow("int32-max") << u"2147483647"_qs << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the minimum has no
    // direct int literal.
    QTest::newRow("int32-min") << u"-2147483648"_qs << true << qint32(-2147483647 - 1);
    // One more than the maximum is refused, not wrapped. Where ok is false the value column is
    // only a filler: convert() does not compare it.
    QTest::newRow("beyond-32-bits") << u"2147483648"_qs << false << 0;
    QTest::newRow("far-beyond-32-bits") << u"99999999999999999999999"_qs << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("only-blanks") << u"   "_qs << false << 0;
    QTest::newRow("only-sign") << u"-"_qs << false << 0;
    QTest::newRow("only-dollar") << u"$"_qs << false << 0;
    // Blanks are skipped in front of the number only; one behind it makes the whole text invalid.
    QTest::newRow("blank-after-digits") << u"7 "_qs << false << 0;
    QTest::newRow("word") << u"yes"_qs << false << 0;
    QTest::newRow("hex-digit-in-decimal") << u"1F"_qs << false << 0;
    QTest::newRow("c-hex-prefix") << u"0x10"_qs << false << 0;
    QTest::newRow("tab-is-no-blank") << u"\t5"_qs << false << 0;
    // U+0663 counts as a digit in Unicode, so a parser built on a Unicode digit test would wrongly
    // take it.
    QTest::newRow("arabic-digit") << u"\u0663"_qs << false << 0;
}

void TestIntConv::convert()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint32, value);
    const auto result = tryStrToInt(text);
    QCOMPARE(result.has_value(), ok);
    if (ok)
        QCOMPARE(*result, value);
    // The strict form answers the same, or the error naming the text.
    const Result<qint32> strict = strToInt(text);
    QCOMPARE(strict.ok(), ok);
    if (ok)
        QCOMPARE(strict.value(), value);
    else
        QCOMPARE(strict.error().message(), u"'%1' is not a valid integer value"_qs.arg(text));
}

void TestIntConv::errorMessage()
{
    const Result<qint32> converted = strToInt(u"x"_qs);
    QVERIFY(!converted);
    QCOMPARE(converted.error().message(), u"'x' is not a valid integer value"_qs);
    // Raised for a guard, it is still a ConvertError.
    QVERIFY_THROWS_EXCEPTION(ConvertError, (void)strToInt(u"x"_qs).orThrow());
}

// Tries both ends of each range and one step beyond. The sums 2147483647 + 1 and -2147483648 - 1
// must be refused before they are made in 32 bits, since signed overflow is undefined.
void TestIntConv::checkedHelpers()
{
    QCOMPARE(castInRange<qint16>(32767).value(), qint16(32767));
    QCOMPARE(castInRange<qint16>(40000).error().message(), u"Range check error"_qs);
    QCOMPARE(addInRange<qint32>(2147483647, 1).error().message(), u"Range check error"_qs);
    QCOMPARE(addInRange<qint32>(-1, 1).value(), 0);
    QCOMPARE(castInRange<qint16>(-32768).value(), qint16(-32768));
    // A plain cast would turn -1 into 65535; the check must look at the value before it is
    // converted.
    QCOMPARE(castInRange<quint16>(-1).error().message(), u"Range check error"_qs);
    QCOMPARE(addInRange<qint32>(-2147483647 - 1, -1).error().message(), u"Range check error"_qs);
    QCOMPARE(addInRange<qint32>(2147483646, 1).value(), 2147483647);
    // Raised for a guard, it is still a RangeError.
    QVERIFY_THROWS_EXCEPTION(RangeError, (void)castInRange<qint16>(-32769).orThrow());
}

// No application object is made, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestIntConv)
#include "tst_intconv.moc"
