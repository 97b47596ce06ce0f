// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "base/profile/settings.h"
#include "gui/bar/frmlaunch.h"
#include "gui/dialogs/frmcontrol.h"
#include "gui/kit/components.h"
#include "gui/kit/firstuse.h"
#include "gui/kit/guard.h"
#include "gui/kit/startupfeedback.h"
#include "support/formparts.h"
#include "support/scripteddesktop.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

using namespace quorv;

// Tests FirstUse, which makes its object at the first get(), keeps it for later calls and deletes
// it when the holder itself goes. made() only looks: it gives the object, or null when there is
// none. A making that throws leaves the holder empty, so the next get() tries again. The last case
// plays this through with the launch bar and its Control panel, while a ScriptedDesktop records
// the messages and answers the modal dialog.
class TestFirstUse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void madeOnFirstAskOnly();
    void failedMakingKeepsNothing();
    void windowGoesWithItsHolder();
    void barGoesOnAfterAFailedPanel();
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
    // Changes the object through the reference, so the next get() shows whether it gives the kept
    // object or a new one.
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
        // Throws when the dialog already exists: the unique_ptr deletes it on the way out and the
        // holder never receives it. The count goes up first, so the second making succeeds.
        if (++makings == 1)
            throw FileOpenError(u"/x"_qs);
        return made;
    });
    bool after = false;
    const auto handler = [&] {
        // Reset on each run; it stays false when get() throws, because the guarded code is left
        // before the line that sets it.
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
    // Still the one message of the first run: the second reported nothing.
    QCOMPARE(desktop.messages.size(), 1);
}

void TestFirstUse::windowGoesWithItsHolder()
{
    // A QPointer turns null when its object is deleted, so the end of the window can be checked
    // without touching it.
    QPointer<QDialog> window;
    {
        FirstUse<QDialog> dialog([] { return std::make_unique<QDialog>(); });
        window = &dialog.get();
        QVERIFY(window);
    }
    QVERIFY(!window);
}

void TestFirstUse::barGoesOnAfterAFailedPanel()
{
    // The bar asks for its Control panel as the program wires it: the first
    // making fails and is reported; the bar still scrolls, and the next click
    // makes the panel, whose Run box shows the history read at start.
    QTemporaryDir home;
    const QString dir = home.path() + u"/quorvell/"_qs;
    QVERIFY(QDir().mkpath(dir));
    QFile ini(dir + u"quorv.ini"_qs);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Quorvell]\nIconDir=" + dir.toUtf8()
              + "\n[QuorvHist]\nCommandLine0=one\n"
                "CommandLine1=two\n");
    // Closing writes out what is still buffered, so it must come before the settings are read from
    // the same file.
    ini.close();
    test::ScriptedDesktop desktop;
    SettingsFile settings(ini.fileName());
    QStringListModel history;
    history.setStringList(settings.readRunHistory());
    StartupFeedback feedback(nullptr);
    TfrmLaunch bar(desktop, settings, history, { feedback, nullptr });
    bar.FormCreate();
    int makings = 0;
    // Declared after the bar and so destroyed before it, as the panel is given a pointer to the
    // bar.
    FirstUse<TfrmControl> control([&] {
        auto panel = std::make_unique<TfrmControl>(desktop, history, feedback, &bar);
        // Fails before FormCreate, so a half-made panel is thrown away and the next click starts
        // with a new one.
        if (++makings == 1)
            throw FileOpenError(u"/broken"_qs);
        panel->FormCreate(history.stringList());
        return panel;
    });
    bar.setControlAsker([&control](const BarOptions &options, QPoint place) {
        return control.get().ask(options, place);
    });

    test::part<QPushButton>(bar, u"btnControl")->click();
    QCOMPARE(desktop.messageTexts(), QStringList({ u"Cannot open file /broken."_qs }));
    QVERIFY(!control.made());
    // Scrolling up must enable the down button, which shows that the bar still answers after the
    // failure.
    test::part<QAbstractButton>(bar, u"sbtnUp")->click();
    QVERIFY(test::part<QAbstractButton>(bar, u"sbtnDown")->isEnabled());

    QStringList shown;
    // Runs in place of the dialog's own modal loop. It notes the Run box's entries first and its
    // current text last, which gives three strings for a history of two. If there is no Run box, a
    // text saying so takes their place and the comparison fails readably.
    desktop.modalHandlers.push_back([&](QDialog *dialog) {
        auto *runBox = dialog->findChild<QComboBox *>(u"cboRunFile"_qs);
        for (int i = 0; runBox && i < runBox->count(); ++i)
            shown << runBox->itemText(i);
        shown << (runBox ? runBox->currentText() : u"no Run box"_qs);
        return int(QDialog::Rejected);
    });
    test::part<QPushButton>(bar, u"btnControl")->click();
    QCOMPARE(desktop.modalDialogs.size(), 1);
    QCOMPARE(desktop.modalDialogs[0]->objectName(), u"frmControl"_qs);
    QCOMPARE(shown, QStringList({ u"one"_qs, u"two"_qs, QString() }));
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(history.stringList(), QStringList({ u"one"_qs, u"two"_qs }));
}

QTEST_MAIN(TestFirstUse)
#include "tst_firstuse.moc"
