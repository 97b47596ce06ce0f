// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/slotkeys.h"

#include <QTest>

using namespace quorv;

// Needed for the "action" column, which stores the enum in a QVariant-like test table.
Q_DECLARE_METATYPE(quorv::SlotKeyAction)

class TestSlotKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void action_data();
    void action();
};

void TestSlotKeys::action_data()
{
    using A = SlotKeyAction;
    // The table checks each value's type against its column, so the rows cast keys to int and wrap
    // single modifiers in Qt::KeyboardModifiers.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<SlotKeyAction>("action");
    const Qt::KeyboardModifiers none = Qt::NoModifier;

    QTest::newRow("return") << int(Qt::Key_Return) << none << A::Launch;
    // The keypad's Enter arrives with KeypadModifier set, which must not block the launch as
    // Control does for Return below.
    QTest::newRow("keypad-enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << A::Launch;
    QTest::newRow("space") << int(Qt::Key_Space) << none << A::Launch;
    QTest::newRow("menu-key") << int(Qt::Key_Menu) << none << A::Properties;
    QTest::newRow("shift-f10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                               << A::Properties;
    QTest::newRow("f10-alone") << int(Qt::Key_F10) << none << A::None;
    // Guards against testing for the Shift bit alone: Shift is down here too, but the added
    // Control must make the answer None.
    QTest::newRow("ctrl-shift-f10")
        << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
        << A::None;
    QTest::newRow("up") << int(Qt::Key_Up) << none << A::Previous;
    QTest::newRow("down") << int(Qt::Key_Down) << none << A::Next;
    QTest::newRow("ctrl-return") << int(Qt::Key_Return)
                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << A::None;
    QTest::newRow("alt-space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::AltModifier)
                               << A::None;
    QTest::newRow("letter") << int(Qt::Key_A) << none << A::None;
    // None leaves Tab without a slot action, so that it can move the focus.
    QTest::newRow("tab-is-focus-chain") << int(Qt::Key_Tab) << none << A::None;
}

void TestSlotKeys::action()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(SlotKeyAction, action);
    // The answer depends on the two arguments alone, so the rows need no set-up and can run in any
    // order.
    QCOMPARE(slotKeyAction(key, modifiers), action);
}

QTEST_APPLESS_MAIN(TestSlotKeys)
#include "tst_slotkeys.moc"
