// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/cp1252.h"

#include <QTest>

using namespace quorv;

// Checks the codec in both directions, then the Qt validity test by itself, with no state shared
// between the tests.
class TestCp1252 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyByteRoundTrips();
    void decodes_data();
    void decodes();
    void refusesWhatItCannotEncode();
    void utf8Validity_data();
    void utf8Validity();
};

void TestCp1252::everyByteRoundTrips()
{
    QByteArray all;
    // The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
    // The range takes in bytes such as 0x81 that the code page leaves unassigned; they must
    // survive too.
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // The encoder can refuse, so the result is checked before it is dereferenced.
    const auto back = encodeCp1252(decodeCp1252(all));
    QVERIFY(back);
    QCOMPARE(*back, all);
}

void TestCp1252::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // In 0x80 to 0x9F the code page differs from Latin-1, where this byte would be a control
    // character.
    QTest::newRow("euro") << QByteArray("\x80") << u"\u20ac"_qs;
    QTest::newRow("curly-quotes") << QByteArray("\x93x\x94") << u"\u201cx\u201d"_qs;
    QTest::newRow("latin1-range") << QByteArray("caf\xe9") << u"caf\u00e9"_qs;
}

void TestCp1252::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeCp1252(bytes), text);
}

void TestCp1252::refusesWhatItCannotEncode()
{
    QVERIFY(!encodeCp1252(u"\u4e2d"_qs));
    // Outside the BMP, so the QString holds two surrogate units for this one character.
    QVERIFY(!encodeCp1252(u"\U0001F600"_qs));
}

void TestCp1252::utf8Validity_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ascii") << QByteArray("abc") << true;
    QTest::newRow("two-byte") << QByteArray("caf\xc3\xa9") << true;
    QTest::newRow("four-byte") << QByteArray("\xf0\x9f\x98\x80") << true;
    QTest::newRow("lone-latin1") << QByteArray("caf\xe9") << false;
    QTest::newRow("truncated") << QByteArray("\xc3") << false;
    // These two bytes would spell "/" (0x2F), which has a one-byte form.
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false;
    // Would decode to U+D800, half of a surrogate pair.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
}

void TestCp1252::utf8Validity()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(QByteArrayView(bytes).isValidUtf8(), valid); // the decoders rely on it
}

QTEST_APPLESS_MAIN(TestCp1252)
#include "tst_cp1252.moc"
