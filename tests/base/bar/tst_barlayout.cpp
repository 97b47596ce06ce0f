// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/barlayout.h"
#include "base/bar/slotwindow.h"
#include "base/core/errors.h"

#include <QTest>

using namespace quorv;

// Checks the bar's geometry, the completion of the icon directory, the scrolling window of items
// and the slot number in a control's name. Each test but slotWindow runs once for each row of its
// _data partner, so a column's name and type must match the QFETCH that reads it. The heights
// build on each other: 461, the layout for last slot 8, is the starting height in the placement
// and frame tests.
class TestBarLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void slotsByScreenHeight_data();
    void slotsByScreenHeight();
    void placement_data();
    void placement();
    void tallFrameGrowsTheBar_data();
    void tallFrameGrowsTheBar();
    void slotsFitUnderTheFrame_data();
    void slotsFitUnderTheFrame();
    void iconDirCompletion_data();
    void iconDirCompletion();
    void slotWindow();
    void slotIndexFromName_data();
    void slotIndexFromName();
};

// Each slot after the first adds 39 pixels to the height and to the three tops: last slot 8 gives
// 149 + 8 * 39 = 461 and a scrollTop of 43 + 8 * 39 = 355.
void TestBarLayout::slotsByScreenHeight_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("lastSlot");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("scrollTop");
    QTest::addColumn<int>("controlTop");
    QTest::addColumn<int>("timeTop");

    // One slot is the minimum, so a screen of 112 still gets the 149-pixel layout that does not
    // fit on it.
    QTest::newRow("112-one-slot") << 112 << 0 << 149 << 43 << 66 << 89;
    QTest::newRow("150-one-slot") << 150 << 0 << 149 << 43 << 66 << 89;
    QTest::newRow("188-one-slot") << 188 << 0 << 149 << 43 << 66 << 89;
    // The bar starts one pixel below the top, so two slots need 1 + 188 = 189 pixels; at 188 the
    // second slot is dropped.
    QTest::newRow("189-two-slots") << 189 << 1 << 188 << 82 << 105 << 128;
    QTest::newRow("480") << 480 << 8 << 461 << 355 << 378 << 401;
    QTest::newRow("600") << 600 << 11 << 578 << 472 << 495 << 518;
    QTest::newRow("768") << 768 << 15 << 734 << 628 << 651 << 674;
    QTest::newRow("1024") << 1024 << 22 << 1007 << 901 << 924 << 947;
    // Thirty slots first fit here, 1 + 1280 = 1281, and taller screens get no more than that.
    QTest::newRow("1281-thirty-slots") << 1281 << 29 << 1280 << 1174 << 1197 << 1220;
    QTest::newRow("1300-thirty-slots") << 1300 << 29 << 1280 << 1174 << 1197 << 1220;
    QTest::newRow("2160-still-thirty") << 2160 << 29 << 1280 << 1174 << 1197 << 1220;
}

void TestBarLayout::slotsByScreenHeight()
{
    QFETCH(int, screen);
    QFETCH(int, lastSlot);
    QFETCH(int, height);
    QFETCH(int, scrollTop);
    QFETCH(int, controlTop);
    QFETCH(int, timeTop);

    QCOMPARE(bar::lastSlotFor(screen), lastSlot);
    const bar::Layout layout = bar::layoutBelow(lastSlot);
    QCOMPARE(layout.height, height);
    QCOMPARE(layout.scrollTop, scrollTop);
    QCOMPARE(layout.controlTop, controlTop);
    QCOMPARE(layout.timeTop, timeTop);
    // The one-slot layout needs 1 + 149 = 150 pixels; below that the minimum of one slot wins over
    // fitting.
    if (screen >= 150)
        QVERIFY(1 + layout.height <= screen); // never below the bottom of the screen
}

void TestBarLayout::placement_data()
{
    QTest::addColumn<bool>("onLeft");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<int>("frameWidth"); // the side borders together
    QTest::addColumn<QRect>("expected");

    QTest::newRow("left") << true << QRect(0, 0, 640, 480) << 2 << QRect(1, 1, 52, 461);
    // One free pixel column stays at the right edge: 640 - 52 - 1 = 587.
    QTest::newRow("right-640") << false << QRect(0, 0, 640, 480) << 2 << QRect(587, 1, 52, 461);
    QTest::newRow("right-1024") << false << QRect(0, 0, 1024, 768) << 2 << QRect(971, 1, 52, 461);
    // Without borders the frame is still 52 wide: the width grows with wide borders but does not
    // shrink with thin ones.
    QTest::newRow("no-borders") << false << QRect(0, 0, 640, 480) << 0 << QRect(587, 1, 52, 461);
    // Wider side borders grow the frame; the client keeps its 50 pixels and
    // the frame its one-pixel gap at the screen edge.
    QTest::newRow("borders-4-left") << true << QRect(0, 0, 640, 480) << 8 << QRect(1, 1, 58, 461);
    QTest::newRow("borders-4-right")
        << false << QRect(0, 0, 640, 480) << 8 << QRect(581, 1, 58, 461);
    // A desktop panel at the top leaves a work area that starts lower.
    QTest::newRow("work-area-below-panel")
        << true << QRect(0, 30, 640, 450) << 2 << QRect(1, 31, 52, 461);
    // The position counts from the left of the available area, not from 0: 1024 + 640 - 52 - 1 =
    // 1611.
    QTest::newRow("second-screen-right")
        << false << QRect(1024, 0, 640, 480) << 2 << QRect(1611, 1, 52, 461);
}

void TestBarLayout::placement()
{
    QFETCH(bool, onLeft);
    QFETCH(QRect, available);
    QFETCH(int, frameWidth);
    QFETCH(QRect, expected);
    QCOMPARE(bar::placement(onLeft, available, bar::widthForFrame(frameWidth), 461), expected);
    // At least, not equal: without borders the client has all 52 pixels, while borders of 8 leave
    // 58 - 8 = 50.
    QCOMPARE(bar::widthForFrame(frameWidth) - frameWidth >= bar::Width - bar::BorderAllowance,
             true);
}

// The layout height already includes 26 pixels for the frame, so only the excess is added: a frame
// of 34 gives 461 + 8 = 469.
void TestBarLayout::tallFrameGrowsTheBar_data()
{
    QTest::addColumn<int>("frameHeight");
    QTest::addColumn<int>("availableHeight");
    QTest::addColumn<int>("expected");

    QTest::newRow("no-frame") << 0 << 480 << 461;
    QTest::newRow("frame-as-designed") << 26 << 480 << 461;
    QTest::newRow("taller-frame") << 34 << 480 << 469;
    // 461 + 34 would be 495; the height is capped at 479, one pixel less than the available
    // height.
    QTest::newRow("stays-on-screen") << 60 << 480 << 479;
}

void TestBarLayout::tallFrameGrowsTheBar()
{
    QFETCH(int, frameHeight);
    QFETCH(int, availableHeight);
    QFETCH(int, expected);
    QCOMPARE(bar::heightForFrame(461, frameHeight, QRect(0, 0, 640, availableHeight)), expected);
}

void TestBarLayout::slotsFitUnderTheFrame_data()
{
    QTest::addColumn<int>("screen"); // available height
    QTest::addColumn<int>("frameHeight"); // frame top and bottom together
    QTest::addColumn<int>("lastSlot");

    // Slots as the screen gives them while the frame takes at most the 26
    // pixels the layout leaves for it.
    QTest::newRow("768-no-frame") << 768 << 0 << 15;
    QTest::newRow("768-frame-26") << 768 << 26 << 15;
    QTest::newRow("768-frame-49-room-left") << 768 << 49 << 15; // 734 + 23 <= 767
    // Last slot 16 needs 149 + 16 * 39 = 773 pixels, exactly the 774 available less the one-pixel
    // gap, so one more frame pixel costs a slot.
    QTest::newRow("774-frame-26-exact") << 774 << 26 << 16; // 773
    QTest::newRow("774-frame-27-one-fewer") << 774 << 27 << 15;
    QTest::newRow("774-frame-31") << 774 << 31 << 15;
    QTest::newRow("774-frame-49") << 774 << 49 << 15; // 734 + 23 = 757
    // Dropping one slot is not enough here, so the fit has to go on: last slot 14 needs 695 + 40 =
    // 735.
    QTest::newRow("774-frame-66-two-fewer") << 774 << 66 << 14; // 734 + 40 > 773
    QTest::newRow("1050-frame-29-room-left") << 1050 << 29 << 23; // 1046 + 3 = 1049
    QTest::newRow("1050-frame-31") << 1050 << 31 << 22;
    QTest::newRow("1050-frame-49") << 1050 << 49 << 22; // 1007 + 23
    QTest::newRow("1310-thirty-stay") << 1310 << 49 << 29; // 1280 + 23 <= 1309
    // The thirty-slot maximum gives way to the frame too: 1280 + 2 = 1282 is over 1280, so the
    // last slot becomes 28.
    QTest::newRow("1281-thirty-one-fewer") << 1281 << 28 << 28;
    // Even one slot needs 149 + 23 = 172 pixels, more than the 159 there are, but the last slot
    // does not go below 0.
    QTest::newRow("one-slot-at-least") << 160 << 49 << 0;
}

void TestBarLayout::slotsFitUnderTheFrame()
{
    QFETCH(int, screen);
    QFETCH(int, frameHeight);
    QFETCH(int, lastSlot);
    const QRect available(0, 0, 1024, screen);
    const int fitted = bar::lastSlotForFrame(bar::lastSlotFor(screen), frameHeight, available);
    QCOMPARE(fitted, lastSlot);
    // The grown bar shows the whole layout and stays on the screen.
    const int layout = bar::layoutBelow(fitted).height;
    const int outer = bar::heightForFrame(layout, frameHeight, available);
    // With last slot 0 the bar may be too tall for the screen, and the capped height then cuts
    // into the layout, so neither check would hold.
    if (fitted > 0) {
        // What remains inside the frame must equal the layout less its allowance: for 774 with a
        // frame of 49, 757 - 49 = 708 = 734 - 26.
        QCOMPARE(outer - std::max(frameHeight, bar::CaptionAllowance),
                 layout - bar::CaptionAllowance);
        QVERIFY(outer <= screen - 1);
    }
}

void TestBarLayout::iconDirCompletion_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("changed");

    const QString eighty(80, QLatin1Char('d'));
    const QString home = u"/home/u/.config/quorvell/"_qs;
    QTest::newRow("missing") << QString() << home << home << true;
    QTest::newRow("no-trailing-slash") << u"/icons"_qs << home << u"/icons/"_qs << true;
    QTest::newRow("trailing-slash") << u"/icons/"_qs << home << u"/icons/"_qs << false;
    // The appended slash would be character 81 and is cut again. The directory comes back as
    // stored, yet changed is true, so the flag is not a plain comparison of the two texts.
    QTest::newRow("eighty-without-slash") << eighty << home << eighty << true;
    QTest::newRow("longer-is-cut") << eighty + u"xyz/"_qs << home << eighty << true;
    // The settings directory is taken whole: cut, it would name another directory.
    const QString longHome = u'/' + eighty + u"/.config/quorvell/"_qs;
    // This path has 99 characters, beyond the 80 at which a stored directory is cut.
    QTest::newRow("missing-long-settings-directory") << QString() << longHome << longHome << true;
}

void TestBarLayout::iconDirCompletion()
{
    QFETCH(QString, stored);
    QFETCH(QString, settings);
    QFETCH(QString, dir);
    QFETCH(bool, changed);
    const CompletedIconDir completed = completeIconDir(stored, settings);
    QCOMPARE(completed.dir, dir);
    QCOMPARE(completed.changed, changed);
}

// Nine slots starting at item 0: up() moves the window to higher items, down() back towards 0. The
// steps depend on each other, since each starts from the position the previous one left.
void TestBarLayout::slotWindow()
{
    SlotWindow window { 0, 9 };
    QVERIFY(!window.downEnabled());
    // Slots 0 to 8 show items 0 to 8, so item 9 is the next to enter.
    QCOMPARE(window.itemEnteringUp().value(), 9);
    QVERIFY(window.up().ok());
    QCOMPARE(window.first, 1);
    QVERIFY(window.downEnabled());
    QCOMPARE(window.itemOf(8), 9);
    QVERIFY(window.down().ok());
    QVERIFY(!window.downEnabled());
    // At item 0 a further down() is refused with an error instead of moving to a negative item.
    QVERIFY_THROWS_EXCEPTION(RangeError, window.down().orThrow());

    SlotWindow top { 2147483647 - 8, 9 }; // the last slot would show item 2^31
    QVERIFY_THROWS_EXCEPTION(RangeError, top.up().orThrow());
    QCOMPARE(top.first, 2147483647 - 8); // unchanged after the refused click
}

void TestBarLayout::slotIndexFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("panel-0") << u"pnlIcon0"_qs << 0;
    QTest::newRow("image-7") << u"imgIcon7"_qs << 7;
    QTest::newRow("panel-29") << u"pnlIcon29"_qs << 29;
    // At most two digits are read, which is enough for the highest slot, 29.
    QTest::newRow("third-digit-ignored") << u"imgIcon123"_qs << 12;
}

void TestBarLayout::slotIndexFromName()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(slotIndexOf(name).value(), index);
}

// No application object is created; these tests work on plain values and need neither windows nor
// an event loop.
QTEST_APPLESS_MAIN(TestBarLayout)
#include "tst_barlayout.moc"
