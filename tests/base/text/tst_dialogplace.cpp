// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text/dialogplace.h"

#include <QTest>

using namespace quorv;

// Checks where a dialog is placed so that it leaves a found match visible. Each data row gives a
// dialog frame, a match and the expected top-left corner, and QtTest calls the test slot once per
// row. The expected positions are written in terms of the gap constant, so the rows follow its
// value.
class TestDialogPlace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void movesOffTheMatch_data();
    void movesOffTheMatch();
};

void TestDialogPlace::movesOffTheMatch_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("match");
    QTest::addColumn<QPoint>("expected");
    const int g = FoundTextGap;
    // A 300 x 130 dialog on a 1024 x 768 screen.
    QTest::newRow("clear-of-the-match-stays")
        << QRect(100, 100, 300, 130) << QRect(100, 400, 50, 15) << QPoint(100, 100);
    // The match starts g - 1 rows below the dialog's bottom edge at 230, one row short of the gap.
    // The dialog therefore moves up by a single pixel, to y = 99, whatever g is.
    QTest::newRow("gap-counts-as-covering")
        << QRect(100, 100, 300, 130) << QRect(100, 230 + g - 1, 50, 15)
        << QPoint(100, 230 + g - 1 - g - 130);
    QTest::newRow("match-in-upper-half-goes-below")
        << QRect(100, 200, 300, 130) << QRect(150, 220, 50, 15) << QPoint(100, 220 + 15 + g);
    QTest::newRow("match-in-lower-half-goes-above")
        << QRect(100, 200, 300, 130) << QRect(150, 310, 50, 15) << QPoint(100, 310 - g - 130);
    // Above the match the dialog would start at 120 - g - 130, which is negative.
    QTest::newRow("no-room-above-goes-below")
        << QRect(100, 0, 300, 130) << QRect(150, 120, 50, 15) << QPoint(100, 120 + 15 + g);
    QTest::newRow("no-room-below-goes-above")
        << QRect(100, 638, 300, 130) << QRect(150, 640, 50, 15) << QPoint(100, 640 - g - 130);
    // A match as tall as the screen leaves only the sides.
    QTest::newRow("tall-match-goes-to-the-side")
        << QRect(100, 300, 300, 130) << QRect(300, 0, 50, 768) << QPoint(300 + 50 + g, 300);
    // Sticking out of the screen, the dialog is pulled back onto it.
    QTest::newRow("kept-on-the-screen")
        << QRect(900, 200, 300, 130) << QRect(950, 220, 20, 15) << QPoint(724, 220 + 15 + g);
}

void TestDialogPlace::movesOffTheMatch()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, match);
    QFETCH(QPoint, expected);
    const QRect screen(0, 0, 1024, 768);
    const QPoint place = placeClearOf(frame, match, screen);
    QCOMPARE(place, expected);
    // Checked apart from the expected point, so a wrongly written row fails too.
    QVERIFY(!QRect(place, frame.size()).intersects(match));
    QVERIFY(screen.contains(QRect(place, frame.size())));
}

QTEST_APPLESS_MAIN(TestDialogPlace)
#include "tst_dialogplace.moc"
