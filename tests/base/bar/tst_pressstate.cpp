// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/pressstate.h"

#include <QTest>

using namespace quorv;

// A press sequence: "d" button down, "m x y" move, "u" button up.
struct Step
{
    // Picks the fields that count: x and y are read only for 'm', so { 'd' } and { 'u' } leave
    // them at 0.
    char what;
    int x = 0, y = 0;
};
// Lets a whole list of steps be one column of the data table and be fetched back by QFETCH.
Q_DECLARE_METATYPE(QList<Step>)

class TestPressState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sequences_data();
    void sequences();
    void moveWhileIdleDoesNothing();
};

void TestPressState::sequences_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QString>("looks"); // the look changes, P pressed, R released
    QTest::addColumn<bool>("acts");

    QTest::newRow("click") << QList<Step> { { 'd' }, { 'u' } } << u"PR"_qs << true;
    QTest::newRow("press-leave-release")
        << QList<Step> { { 'd' }, { 'm', 50, 10 }, { 'u' } } << u"PR"_qs << false;
    // Traced: down gives P, x = -1 is outside and gives R, x = 10 is inside again and gives P, and
    // the release acts and adds the last R.
    QTest::newRow("press-leave-return-release")
        << QList<Step> { { 'd' }, { 'm', -1, 10 }, { 'm', 10, 10 }, { 'u' } } << u"PRPR"_qs << true;
    // After leaving, x = 0 is not far enough in to press again, so the release does not act. The
    // rows for y = 0 and y = 38 show the other half: on the border a pressed item stays pressed.
    QTest::newRow("left-then-border-x0-does-not-press")
        << QList<Step> { { 'd' }, { 'm', -5, 10 }, { 'm', 0, 10 }, { 'u' } } << u"PR"_qs << false;
    QTest::newRow("left-then-border-x38-does-not-press")
        << QList<Step> { { 'd' }, { 'm', 40, 10 }, { 'm', 38, 10 }, { 'u' } } << u"PR"_qs << false;
    QTest::newRow("inside-border-y0-does-not-release")
        << QList<Step> { { 'd' }, { 'm', 10, 0 }, { 'u' } } << u"PR"_qs << true;
    QTest::newRow("inside-border-y38-does-not-release")
        << QList<Step> { { 'd' }, { 'm', 10, 38 }, { 'u' } } << u"PR"_qs << true;
    QTest::newRow("below-leaves") << QList<Step> { { 'd' }, { 'm', 10, 39 }, { 'u' } } << u"PR"_qs
                                  << false;
    QTest::newRow("above-leaves") << QList<Step> { { 'd' }, { 'm', 10, -1 }, { 'u' } } << u"PR"_qs
                                  << false;
    QTest::newRow("moves-inside-change-nothing")
        << QList<Step> { { 'd' }, { 'm', 1, 1 }, { 'm', 37, 37 }, { 'u' } } << u"PR"_qs << true;
}

void TestPressState::sequences()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QString, looks);
    QFETCH(bool, acts);

    LaunchItem item;
    QString seen;
    bool acted = false;
    for (const Step &step : steps) {
        switch (step.what) {
        case 'd':
            seen += slotPressDown(item) == SlotLook::Pressed ? u'P' : u'R';
            break;
        case 'm':
            // An empty result means that the look did not change, so nothing is recorded.
            if (const auto look = slotPressMove(item, step.x, step.y, 38, 38))
                seen += *look == SlotLook::Pressed ? u'P' : u'R';
            break;
        case 'u':
            // A release that acts must add its own R. One that does not act adds R only if the
            // look was still P, so "press-leave-release" stays "PR".
            acted = slotPressUp(item);
            if (acted)
                seen += u'R';
            else if (!seen.endsWith(u'R'))
                seen += u'R';
            break;
        }
    }
    QCOMPARE(seen, looks);
    QCOMPARE(acted, acts);
    // Whatever the path, a release must leave both flags cleared for the next press.
    QVERIFY(!item.Pressed);
    QVERIFY(!item.PointerInside);
}

void TestPressState::moveWhileIdleDoesNothing()
{
    LaunchItem item;
    // Without a press before it, neither an inside nor an outside move may give a look.
    QVERIFY(!slotPressMove(item, 10, 10, 38, 38));
    QVERIFY(!slotPressMove(item, -10, 10, 38, 38));
    QVERIFY(!slotPressUp(item));
}

QTEST_APPLESS_MAIN(TestPressState)
#include "tst_pressstate.moc"
