// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text/noncharacters.h"

#include <QString>
#include <QTest>

using namespace quorv;

namespace {

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

class TestNonCharacters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nonCharacters();
    void everyCodePointFound();
    void positions_data();
    void positions();
    void units_data();
    void units();
};

void TestNonCharacters::nonCharacters()
{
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
    QVERIFY(!isNonCharacter(0x110000 | 0xfffe));
}

// Each code point's UTF-8 (between two ASCII letters) is taken for a
// noncharacter exactly when it is one, from its first byte and from its last.
void TestNonCharacters::everyCodePointFound()
{
    QList<char32_t> wrong;
    for (char32_t c = 1; c <= 0x10ffff; ++c) {
        if (c >= 0xd800 && c <= 0xdfff)
            continue;
        const QByteArray bytes = "a" + QChar::fromUcs4(c).operator QStringView().toUtf8() + "b";
        const qsizetype n = bytes.size() - 2;
        const qsizetype expected = isNonCharacter(c) ? n : 0;
        if (nonCharacterAt(bytes, 1) != expected || nonCharacterBefore(bytes, 1 + n) != expected
            || holdsNonCharacter(bytes) != isNonCharacter(c) || nonCharacterAt(bytes, 0) != 0
            || utf16Length(bytes) != (c > 0xffff ? 4 : 3))
            wrong << c;
    }
    QCOMPARE(wrong, QList<char32_t>());
}

// Every position inside a noncharacter's bytes is taken back to its start;
// positions between characters stay, also inside other characters of three
// and four bytes (which the text control never stops in).
void TestNonCharacters::positions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("starts"); // nonCharacterStart of bytes 0..size

    QTest::newRow("basic-plane") << u"a\ufdd0b"_qs << QList<qsizetype> { 0, 1, 1, 1, 4, 5 };
    QTest::newRow("last-of-the-basic-plane")
        << u"\uffff\ufffe"_qs << QList<qsizetype> { 0, 0, 0, 3, 3, 3, 6 };
    QTest::newRow("beyond") << u"\U0010FFFF."_qs << QList<qsizetype> { 0, 0, 0, 0, 4, 5 };
    QTest::newRow("private-use-is-no-noncharacter")
        << u"\ue000\U000FFFFD"_qs << QList<qsizetype> { 0, 1, 2, 3, 4, 5, 6, 7 };
    QTest::newRow("after-four-bytes")
        << u"\U0001F600\U0001FFFE"_qs << QList<qsizetype> { 0, 1, 2, 3, 4, 4, 4, 4, 8 };
}

void TestNonCharacters::positions()
{
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, starts);
    const QByteArray bytes = utf8(text);
    QList<qsizetype> got;
    for (qsizetype at = 0; at <= bytes.size(); ++at)
        got << nonCharacterStart(bytes, at);
    QCOMPARE(got, starts);
}

// UTF-16 lengths and the byte positions of UTF-16 positions, for texts of
// characters of every length, noncharacters among them.
void TestNonCharacters::units_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << u"plain text\n"_qs;
    QTest::newRow("mixed") << u"\u00e9\u20ac\ufdd0\U0001F600\U0010FFFF\n\ue000x"_qs;
    QTest::newRow("noncharacters-only") << u"\ufdef\ufffe\U0001FFFF"_qs;
}

void TestNonCharacters::units()
{
    QFETCH(QString, text);
    const QByteArray bytes = utf8(text);
    QCOMPARE(utf16Length(bytes), text.size());
    for (qsizetype u = 0; u <= text.size(); ++u) {
        const bool insidePair = u > 0 && u < text.size() && text[u].isLowSurrogate();
        const qsizetype expected = utf8(text.left(insidePair ? u + 1 : u)).size();
        QCOMPARE(utf8Offset(bytes, u), expected);
    }
    QCOMPARE(utf8Offset(bytes, text.size() + 5), bytes.size());
}

QTEST_APPLESS_MAIN(TestNonCharacters)
#include "tst_noncharacters.moc"
