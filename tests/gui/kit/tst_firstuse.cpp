// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "gui/kit/firstuse.h"
#include "gui/kit/guard.h"
#include "support/scripteddesktop.h"

#include <QDialog>
#include <QPointer>
#include <QTest>

using namespace quorv;

class TestFirstUse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void madeOnFirstAskOnly();
    void failedMakingKeepsNothing();
    void windowGoesWithItsHolder();
};

void TestFirstUse::madeOnFirstAskOnly()
{
    int makings = 0;
    FirstUse<QString> text([&] {
        ++makings;
        return std::make_unique<QString>(u"made"_qs);
    });
    QVERIFY(!text.made());
    QCOMPARE(makings, 0);
    QString &first = text.get();
    QCOMPARE(first, u"made"_qs);
    first += u" and kept"_qs;
    QCOMPARE(text.get(), u"made and kept"_qs);
    QCOMPARE(&text.get(), &first);
    QCOMPARE(text.made(), &first);
    QCOMPARE(makings, 1);
}

void TestFirstUse::failedMakingKeepsNothing()
{
    // A handler that asks for the object: its guard reports a failed making,
    // and the next ask (the next click) makes the object anew.
    test::ScriptedDesktop desktop;
    int makings = 0;
    FirstUse<QDialog> dialog([&] {
        auto made = std::make_unique<QDialog>();
        made->setObjectName(u"frmMade"_qs);
        if (++makings == 1)
            throw FileOpenError(u"/x"_qs);
        return made;
    });
    bool after = false;
    const auto handler = [&] {
        after = false;
        guarded([&] {
            dialog.get().setWindowTitle(u"asked"_qs);
            after = true;
        });
    };
    handler();
    QVERIFY(!after);
    QVERIFY(!dialog.made());
    QCOMPARE(desktop.messageTexts(), QStringList({ u"Cannot open file /x."_qs }));
    handler();
    QVERIFY(after);
    QVERIFY(dialog.made());
    QCOMPARE(dialog.made()->objectName(), u"frmMade"_qs);
    QCOMPARE(dialog.made()->windowTitle(), u"asked"_qs);
    QCOMPARE(makings, 2);
    QCOMPARE(desktop.messages.size(), 1);
}

void TestFirstUse::windowGoesWithItsHolder()
{
    QPointer<QDialog> window;
    {
        FirstUse<QDialog> dialog([] { return std::make_unique<QDialog>(); });
        window = &dialog.get();
        QVERIFY(window);
    }
    QVERIFY(!window);
}

QTEST_MAIN(TestFirstUse)
#include "tst_firstuse.moc"
