// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/profile/settings.h"
#include "gui/dialogs/frmcontrol.h"
#include "gui/dialogs/frmprops.h"
#include "gui/kit/components.h"
#include "support/barhome.h"
#include "support/scripteddesktop.h"
#include "testbar.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

using namespace quorv;

namespace {

// What a screen reader reads for a widget.
QString accessibleText(QWidget *widget, QAccessible::Text text)
{
    // A widget without an interface yields a text that no test expects, so the comparison fails
    // with a readable value instead of a null dereference.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(text) : u"<no interface>"_qs;
}

QString nameOf(QWidget *widget)
{
    return accessibleText(widget, QAccessible::Name);
}

QString descriptionOf(QWidget *widget)
{
    return accessibleText(widget, QAccessible::Description);
}

// The bar's home, which is also the configuration home of the dialogs.
class Home : public test::BarHome
{
public:
    // The base class is built first, so root() is usable here. The variable belongs to the whole
    // process and keeps its value after this object is gone.
    Home() { qputenv("XDG_CONFIG_HOME", root().toUtf8()); }
};

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void slotsFollowScrollingAndEdits();
    void barControls();
    void dialogFieldsAreLabelled_data();
    void dialogFieldsAreLabelled();
};

void TestAccessibility::initTestCase()
{
    // No screen reader is connected during a test run, so accessibility is switched on by hand
    // before a widget is made.
    QAccessible::setActive(true);
}

void TestAccessibility::slotsFollowScrollingAndEdits()
{
    Home home;
    // Three kinds of item: 0 has a name, 1 and 3 have only a command, and 2 and 4 are absent.
    // Without a name the slot reads the program's file name: "/usr/bin/xcalc -rpn" gives "xcalc".
    home.write((u"[Quorvell]\nIconDir="_qs + home.dir()
                + u"\nProgClick0=/usr/bin/xterm -e top,,0,,Terminal,0"
                  u"\nProgClick1=/usr/bin/xcalc -rpn,,0,,,0"
                  u"\nProgClick3=xeyes,,0,,,0\n"_qs)
                   .toUtf8());
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    int asked = 0;
    // Answers as a user who clears the name and types a new command would, so the slot has to
    // derive "viewer" from "/opt/tools/viewer --big".
    bar.setPropertiesAsker([&](const LaunchItem &item, const Icon &icon, QPoint) {
        ++asked;
        LaunchItem edited = item;
        edited.Name.clear();
        edited.Command = u"/opt/tools/viewer --big"_qs;
        return std::optional<props::Edited>(props::Edited { edited, icon });
    });
    bar.FormCreate();
    bar.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(bar.slotCount() >= 5);

    // Slot k shows item first + k; an empty slot is numbered by its item, from 1.
    const auto expectSlots = [&](const QList<QStringList> &expected) {
        for (int k = 0; k < expected.size(); ++k) {
            QCOMPARE(nameOf(bar.slotImage(k)), expected.at(k).at(0));
            QCOMPARE(descriptionOf(bar.slotImage(k)), expected.at(k).at(1));
        }
    };
    expectSlots({
        { u"Terminal"_qs, u"/usr/bin/xterm -e top"_qs },
        { u"xcalc"_qs, u"/usr/bin/xcalc -rpn"_qs },
        { u"Empty slot 3"_qs, QString() },
        { u"xeyes"_qs, u"xeyes"_qs },
        { u"Empty slot 5"_qs, QString() },
    });
    // The hint stays the item's Name.
    QCOMPARE(bar.slotImage(0)->toolTip(), u"Terminal"_qs);
    QCOMPARE(bar.slotImage(1)->toolTip(), QString());

    // Scrolling up by one puts item 1 in slot 0. The empty item is still called "Empty slot 3",
    // now in slot 1, because its number follows the item and not the slot.
    bar.sbtnUp->click();
    expectSlots({
        { u"xcalc"_qs, u"/usr/bin/xcalc -rpn"_qs },
        { u"Empty slot 3"_qs, QString() },
        { u"xeyes"_qs, u"xeyes"_qs },
    });
    bar.sbtnDown->click();
    expectSlots({ { u"Terminal"_qs, u"/usr/bin/xterm -e top"_qs } });

    // A Properties edit: the slot reads its new item at once.
    QTest::mouseClick(bar.slotPanel(2), Qt::RightButton, {}, QPoint(10, 10));
    // The bar is back at item 0, so the right click on slot 2 reached the empty item 2, and it
    // opened Properties once.
    QCOMPARE(asked, 1);
    expectSlots({
        { u"Terminal"_qs, u"/usr/bin/xterm -e top"_qs },
        { u"xcalc"_qs, u"/usr/bin/xcalc -rpn"_qs },
        { u"viewer"_qs, u"/opt/tools/viewer --big"_qs },
    });
}

void TestAccessibility::barControls()
{
    Home home;
    home.write("[Quorvell]\n");
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    QCOMPARE(nameOf(bar.sbtnUp), u"Scroll up"_qs);
    QCOMPARE(nameOf(bar.sbtnDown), u"Scroll down"_qs);
    QCOMPARE(nameOf(bar.btnControl), u"Control"_qs);
    QCOMPARE(descriptionOf(bar.btnControl), u"Control panel"_qs);
    QCOMPARE(nameOf(bar.lblTime), u"Clock"_qs);
    // The clock's description is the time it shows, kept with each tick.
    QVERIFY(!bar.lblTime->text().isEmpty());
    QCOMPARE(descriptionOf(bar.lblTime), bar.lblTime->text());
    // A planted text shows that the tick itself renews the label and its description; without it,
    // an unchanged minute could hide a tick that does nothing.
    bar.lblTime->setText(u"stale"_qs);
    bar.Timer1Timer();
    QVERIFY(bar.lblTime->text() != u"stale"_qs);
    QCOMPARE(descriptionOf(bar.lblTime), bar.lblTime->text());
}

void TestAccessibility::dialogFieldsAreLabelled_data()
{
    // The form column chooses the dialog, and field and label are object names looked up in it. An
    // empty label skips the buddy check, and only the spoken name is compared.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");

    QTest::newRow("props-name") << u"props"_qs << u"edtName"_qs << u"lblName"_qs << u"Name:"_qs;
    QTest::newRow("props-command")
        << u"props"_qs << u"edtCommand"_qs << u"lblCommand"_qs << u"Command Line:"_qs;
    QTest::newRow("props-working-directory")
        << u"props"_qs << u"edtWrkDir"_qs << u"lblWrkDir"_qs << u"Working Directory:"_qs;
    QTest::newRow("props-icon-file")
        << u"props"_qs << u"edtIconFile"_qs << u"lblIconFile"_qs << u"Icon File:"_qs;
    QTest::newRow("control-icon-directory")
        << u"control"_qs << u"edtIconDir"_qs << u"lblIconDir"_qs << u"Icon Directory"_qs;
    // The Run box has no label of its own.
    QTest::newRow("control-run-box")
        << u"control"_qs << u"cboRunFile"_qs << QString() << u"Command line to run"_qs;
}

void TestAccessibility::dialogFieldsAreLabelled()
{
    QFETCH(QString, form);
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(QString, name);

    Home home;
    test::ScriptedDesktop desktop;
    QStringListModel history;
    // Declared after the desktop, the history and the home, so the dialog is destroyed before the
    // objects its constructor was given.
    std::unique_ptr<QWidget> dialog;
    if (form == u"props")
        dialog = std::make_unique<TfrmProps>(desktop);
    else
        dialog = std::make_unique<TfrmControl>(desktop, history, home.feedback);
    QWidget *widget = dialog->findChild<QWidget *>(field);
    QVERIFY(widget);
    // The buddy link ties the visible label to its field. The expected names of these fields are
    // the labels' texts, colon included where there is one.
    if (!label.isEmpty())
        QCOMPARE(dialog->findChild<QLabel *>(label)->buddy(), widget);
    QCOMPARE(nameOf(widget), name);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
