// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/clock.h"

#include <QTest>

using namespace quorv;

// Checks that clockText formats a moment by the conventions of the locale it is given, by
// comparing exact strings row by row.
class TestClock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void text_data();
    void text();
};

void TestClock::text_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");

    const QDateTime morning(QDate(1995, 3, 7), QTime(9, 5));
    QTest::newRow("us") << u"en_US"_qs << morning << u"09:05 3/7/95"_qs;
    // An hour past noon separates 24-hour from 12-hour output, which 09:05 alone could not.
    QTest::newRow("us-afternoon-24h")
        << u"en_US"_qs << QDateTime(QDate(1995, 3, 7), QTime(21, 45)) << u"21:45 3/7/95"_qs;
    QTest::newRow("german") << u"de_DE"_qs << morning << u"09:05 07.03.95"_qs;
    // The time separator must follow the locale too, so a fixed colon would fail here.
    QTest::newRow("finnish-dot-separator") << u"fi_FI"_qs << morning << u"09.05 7.3.1995"_qs;
}

void TestClock::text()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    QCOMPARE(clockText(now, QLocale(locale)), expected);
}

QTEST_APPLESS_MAIN(TestClock)
#include "tst_clock.moc"
