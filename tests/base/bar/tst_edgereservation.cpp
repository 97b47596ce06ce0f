// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/edgereservation.h"

#include <QTest>

using namespace quorv;
using bar::Strut;

// Pins down the arithmetic of screen-edge reservations: barStrut turns a bar's rectangle into a
// strut, workArea takes struts off a screen, and further helpers convert pixel units and pick a
// monitor. The tests feed literal rectangles, so they need no display. Strut widths count from the
// edges of the root area spanning the screens, not from the screen's own edges, which the
// multi-screen rows probe. The metatype declaration lets Strut serve as a test data column.
Q_DECLARE_METATYPE(Strut)

namespace {

// Start and end are inclusive pixel rows: a bar at y 1 with height 734 ends at 1 + 734 - 1 = 734.
Strut leftStrut(int width, int startY, int endY)
{
    // The edges not set here stay zero, and the comparisons on partial() rely on that.
    Strut s;
    s.left = width;
    s.leftStartY = startY;
    s.leftEndY = endY;
    return s;
}

Strut rightStrut(int width, int startY, int endY)
{
    Strut s;
    s.right = width;
    s.rightStartY = startY;
    s.rightEndY = endY;
    return s;
}

Strut topStrut(int height, int startX, int endX)
{
    Strut s;
    s.top = height;
    s.topStartX = startX;
    s.topEndX = endX;
    return s;
}

} // namespace

class TestEdgeReservation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls the _data slot first, then runs its partner once per row; a slot without such
    // a partner runs once.
    void barStrut_data();
    void barStrut();
    void workArea_data();
    void workArea();
    void ownStrutLeavesPlacementAlone();
    void propertyValues();
    void devicePixels_data();
    void devicePixels();
    void monitorOfTheBar();
};

void TestEdgeReservation::barStrut_data()
{
    QTest::addColumn<bool>("onLeft");
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QSize>("root");
    QTest::addColumn<Strut>("strut");

    const QRect single(0, 0, 1024, 768);
    // The strut starts at the screen edge, so it includes the one-pixel gap before the bar: 1 + 52
    // = 53.
    QTest::newRow("left-edge-reaches-past-the-bar")
        << true << QRect(1, 1, 52, 734) << single << QList<QRect> { single } << QSize(1024, 768)
        << leftStrut(53, 1, 734);
    // Measured back from the root's right edge: 1024 - 971 = 53, again gap included.
    QTest::newRow("right-edge-counts-from-the-root-edge")
        << false << QRect(971, 1, 52, 734) << single << QList<QRect> { single } << QSize(1024, 768)
        << rightStrut(53, 1, 734);
    // Two screens side by side: the primary on the right of a 1280 one.
    const QRect first(0, 0, 1280, 1024);
    const QRect second(1280, 0, 1024, 768);
    // The bar's screen ends at the root's right edge, so 2304 - 2251 = 53 covers nothing of the
    // first screen.
    QTest::newRow("right-screen-at-right-edge-reserves")
        << false << QRect(2251, 1, 52, 734) << second << QList<QRect> { first, second }
        << QSize(2304, 1024) << rightStrut(53, 1, 734);
    // A left strut would have to be 1281 + 52 = 1333 wide and would swallow the 1280-pixel first
    // screen, so an empty strut is expected.
    QTest::newRow("left-of-right-screen-would-take-the-other-screen")
        << true << QRect(1281, 1, 52, 734) << second << QList<QRect> { first, second }
        << QSize(2304, 1024) << Strut {};
    QTest::newRow("right-of-left-screen-would-take-the-other-screen")
        << false << QRect(1227, 1, 52, 1000) << first << QList<QRect> { first, second }
        << QSize(2304, 1024) << Strut {};
    // The other screen ends above the bar: nothing of it lies beside the bar.
    const QRect low(1280, 0, 1024, 300);
    const QRect primary(0, 300, 1280, 1024);
    // The strut is 2304 - 1227 = 1077 wide, crossing the empty space under the other screen. That
    // screen covers rows 0 to 299 and the strut rows 301 to 1300, so they never meet.
    QTest::newRow("other-screen-not-beside-the-bar")
        << false << QRect(1227, 301, 52, 1000) << primary << QList<QRect> { primary, low }
        << QSize(2304, 1324) << rightStrut(1077, 301, 1300);
}

void TestEdgeReservation::barStrut()
{
    QFETCH(bool, onLeft);
    QFETCH(QRect, outer);
    QFETCH(QRect, screen);
    QFETCH(QList<QRect>, screens);
    QFETCH(QSize, root);
    QFETCH(Strut, strut);

    const Strut got = bar::barStrut(onLeft, outer, screen, screens, root);
    QCOMPARE(got.partial(), strut.partial());
}

void TestEdgeReservation::workArea_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("root");
    QTest::addColumn<QList<Strut>>("struts");
    QTest::addColumn<QRect>("area");

    const QRect single(0, 0, 1024, 768);
    const QSize root(1024, 768);
    QTest::newRow("none") << single << root << QList<Strut> {} << single;
    QTest::newRow("top-panel") << single << root << QList<Strut> { topStrut(40, 0, 1023) }
                               << QRect(0, 40, 1024, 728);
    // The left strut spans only rows 1 to 734, yet its columns are lost over the full height, as
    // the area must stay a rectangle: 1024 - 53 - 30 = 941.
    QTest::newRow("left-and-right")
        << single << root << QList<Strut> { leftStrut(53, 1, 734), rightStrut(30, 0, 767) }
        << QRect(53, 0, 941, 768);
    // Struts on one edge overlap rather than add up: the widest wins, giving 60 and not 80.
    QTest::newRow("wider-of-two-on-one-side")
        << single << root << QList<Strut> { leftStrut(20, 0, 767), leftStrut(60, 0, 767) }
        << QRect(60, 0, 964, 768);
    // Four values carry no start or end, so the strut applies along the whole edge: 768 - 25 =
    // 743.
    QTest::newRow("full-strut-of-an-old-panel")
        << single << root << QList<Strut> { *Strut::fromValues({ 0, 0, 0, 25 }, root) }
        << QRect(0, 0, 1024, 743);
    // Two screens: a panel at the top of the left one only.
    const QRect first(0, 0, 1280, 1024);
    const QRect second(1280, 0, 1024, 768);
    const QSize both(2304, 1024);
    // The panel's columns end at 1279 and this screen begins at 1280, so an off-by-one in the
    // range test would show here.
    QTest::newRow("panel-on-other-screen-ignored")
        << second << both << QList<Strut> { topStrut(30, 0, 1279) } << second;
    QTest::newRow("panel-on-this-screen")
        << first << both << QList<Strut> { topStrut(30, 0, 1279) } << QRect(0, 30, 1280, 994);
    // A bottom panel under the shorter screen lies in no screen's area.
    QTest::newRow("bottom-panel-below-shorter-screen")
        << second << both
        << QList<Strut> { *Strut::fromValues({ 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 1280, 2303 }, both) }
        << second;
    // The two struts total 1200 of 1024 pixels and leave nothing, so the result falls back to the
    // whole screen instead of a negative width.
    QTest::newRow("everything-reserved-keeps-the-screen")
        << single << root << QList<Strut> { leftStrut(600, 0, 767), rightStrut(600, 0, 767) }
        << single;
    QTest::newRow("absurd-values-are-clamped")
        << single << root << QList<Strut> { *Strut::fromValues({ 0xffffffffu, 0, 0, 0 }, root) }
        << single;
}

void TestEdgeReservation::workArea()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, root);
    QFETCH(QList<Strut>, struts);
    QFETCH(QRect, area);

    QCOMPARE(bar::workArea(screen, root, struts), area);
}

// The bar places itself in the work area left by the other panels; its own
// reservation, once set, must not move it inward.
void TestEdgeReservation::ownStrutLeavesPlacementAlone()
{
    const QRect screen(0, 0, 1024, 768);
    const QSize root(1024, 768);
    const QList<Strut> others { topStrut(40, 0, 1023) };
    for (const bool onLeft : { true, false }) {
        const QRect area = bar::workArea(screen, root, others);
        // QRect::right() is the last column inside, so the right-hand bar starts at 1023 - 52 =
        // 971 and ends at 1022, one pixel short of the edge.
        const QRect outer(onLeft ? area.left() + 1 : area.right() - 52, area.top() + 1, 52, 700);
        const Strut own = bar::barStrut(onLeft, outer, screen, { screen }, root);
        QVERIFY(!own.isEmpty());
        // What a window manager gives maximised windows: the bar's column is
        // reserved, and nothing beyond it.
        const QRect withOwn = bar::workArea(screen, root, others + QList<Strut> { own });
        QCOMPARE(withOwn.top(), 40);
        // On the right the strut is 1024 - 971 = 53 wide, which leaves 970 as the last free
        // column.
        QCOMPARE(onLeft ? withOwn.left() : withOwn.right(), onLeft ? 53 : 1023 - 53);
    }
}

void TestEdgeReservation::propertyValues()
{
    const Strut s = leftStrut(53, 1, 734);
    // The order is left, right, top, bottom, then a start and end pair for each edge in that same
    // order.
    QCOMPARE(s.partial(), (std::array<quint32, 12> { 53, 0, 0, 0, 1, 734, 0, 0, 0, 0, 0, 0 }));
    QCOMPARE(s.full(), (std::array<quint32, 4> { 53, 0, 0, 0 }));
    // Three values fit neither the four-value nor the twelve-value form, so no strut comes back.
    QVERIFY(!Strut::fromValues({ 1, 2, 3 }, QSize(10, 10)));
    const std::array<quint32, 12> values = s.partial();
    const auto back
        = Strut::fromValues(QList<quint32>(values.begin(), values.end()), QSize(1024, 768));
    // QVERIFY leaves the function on failure, so the dereference below is reached only with a
    // value.
    QVERIFY(back);
    QCOMPARE(*back, s);
}

void TestEdgeReservation::devicePixels_data()
{
    // The origin is the same in both units; only the offset from it is scaled. For the second
    // screen, 2048 + (2049 - 2048) * 2 = 2050.
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("logical");
    QTest::addColumn<QRect>("device");

    QTest::newRow("scale-1") << QPoint(0, 0) << 1.0 << QRect(971, 1, 52, 734)
                             << QRect(971, 1, 52, 734);
    // The bar on the right of a 2048-pixel screen at 192 dpi.
    QTest::newRow("scale-2") << QPoint(0, 0) << 2.0 << QRect(971, 1, 52, 734)
                             << QRect(1942, 2, 104, 1468);
    // Even numbers keep the products whole at 1.5, as in 52 * 1.5 = 78, so the way back is exact
    // too.
    QTest::newRow("scale-1.5") << QPoint(0, 0) << 1.5 << QRect(2, 2, 52, 100)
                               << QRect(3, 3, 78, 150);
    // A second screen keeps its origin in device pixels.
    QTest::newRow("second-screen-2")
        << QPoint(2048, 0) << 2.0 << QRect(2049, 1, 52, 734) << QRect(2050, 2, 104, 1468);
}

void TestEdgeReservation::devicePixels()
{
    QFETCH(QPoint, origin);
    QFETCH(qreal, ratio);
    QFETCH(QRect, logical);
    QFETCH(QRect, device);
    // Each row is checked in both directions, so its values must survive the round trip without
    // rounding loss.
    QCOMPARE(bar::toDevicePixels(logical, origin, ratio), device);
    QCOMPARE(bar::toLogicalPixels(device, origin, ratio), logical);
}

void TestEdgeReservation::monitorOfTheBar()
{
    const QRect first(0, 0, 800, 600), second(800, 0, 800, 600), root(0, 0, 1600, 600);
    QCOMPARE(bar::monitorOf(QRect(747, 1, 52, 578), { first, second }, root), first);
    QCOMPARE(bar::monitorOf(QRect(801, 1, 52, 578), { first, second }, root), second);
    // With no monitors listed, the root rectangle stands in as the monitor.
    QCOMPARE(bar::monitorOf(QRect(801, 1, 52, 578), {}, root), root);
    // Xinerama heads beside each other: the bar on the right of the first
    // reserves nothing, as the reservation would take the second head.
    QVERIFY(bar::barStrut(false, QRect(747, 1, 52, 578), first, { first, second }, QSize(1600, 600))
                .isEmpty());
}

QTEST_APPLESS_MAIN(TestEdgeReservation)
#include "tst_edgereservation.moc"
