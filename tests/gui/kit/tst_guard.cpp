// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "gui/kit/guard.h"
#include "support/scripteddesktop.h"

#include <QTest>

using namespace quorv;

// The signal carries two arguments, so the tests can connect handlers that take none, one or both
// of them.
class Emitter : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void fired(int value, const QString &text);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    // noArgs counts its calls here, while oneArg adds its argument, so a total of 5 shows that the
    // value arrived and not just that the slot ran.
    int calls = 0;
    // Counts before it throws, so the test can tell that the slot ran although it ends in an
    // exception.
    void noArgs()
    {
        ++calls;
        throw FileOpenError(u"/x"_qs);
    }
    void oneArg(int value) { calls += value; }
};

class TestGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reportsOwnErrorWithFullStop();
    void slotWithFewerArguments();
    void standardExceptions();
    void dismissalEndsSilently();
};

void TestGuard::reportsOwnErrorWithFullStop()
{
    test::ScriptedDesktop desktop;
    Emitter emitter;
    Receiver receiver;
    guardedConnect(&emitter, &Emitter::fired, &receiver, &Receiver::noArgs);
    bool after = false;
    // Connected second to the same signal: it runs after noArgs has thrown, and only if that
    // exception does not leave the emit.
    guardedConnect(&emitter, &Emitter::fired, &receiver, [&] { after = true; });
    Q_EMIT emitter.fired(1, u"a"_qs);
    QCOMPARE(receiver.calls, 1);
    QVERIFY(after); // the program goes on
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].kind, MessageKind::Error);
    QCOMPARE(desktop.messages[0].title, u"Quorvell"_qs);
    // The text holds the path given to FileOpenError and ends in a full stop.
    QCOMPARE(desktop.messages[0].text, u"Cannot open file /x."_qs);
}

void TestGuard::slotWithFewerArguments()
{
    test::ScriptedDesktop desktop;
    Emitter emitter;
    Receiver receiver;
    guardedConnect(&emitter, &Emitter::fired, &receiver, &Receiver::oneArg);
    QString seen;
    guardedConnect(&emitter, &Emitter::fired, &receiver,
                   [&](int, const QString &text) { seen = text; });
    Q_EMIT emitter.fired(5, u"t"_qs);
    QCOMPARE(receiver.calls, 5);
    QCOMPARE(seen, u"t"_qs);
    QVERIFY(desktop.messages.isEmpty());
}

void TestGuard::standardExceptions()
{
    test::ScriptedDesktop desktop;
    guarded([] { throw std::bad_alloc(); });
    // Each guarded call has to return normally, or the next throw would not run and its text would
    // be missing from the list.
    guarded([] { throw RangeError(); });
    // An int is no exception class and carries no text, so the general message is expected.
    guarded([] { throw 42; });
    QCOMPARE(desktop.messageTexts(),
             QStringList({ u"Out of memory."_qs, u"Range check error."_qs, u"Unknown error."_qs }));
}

void TestGuard::dismissalEndsSilently()
{
    // A box closed by the program's end: the handler stops there, and no
    // error box opens for it.
    test::ScriptedDesktop desktop;
    bool after = false;
    guarded([&] {
        throw Dismissed();
        after = true;
    });
    QVERIFY(!after);
    QVERIFY(desktop.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestGuard)
#include "tst_guard.moc"
