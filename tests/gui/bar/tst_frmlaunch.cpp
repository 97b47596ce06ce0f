// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/filelock.h"
#include "base/core/termination.h"
#include "base/icons/icon.h"
#include "base/launch/launcher.h"
#include "base/profile/profilefile.h"
#include "base/profile/settings.h"
#include "gui/kit/components.h"
#include "gui/kit/startupfeedback.h"
#include "support/barhome.h"
#include "support/scripteddesktop.h"
#include "support/shellcalls.h"
#include "testbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace quorv;
using Home = quorv::test::BarHome;
using quorv::test::RecordingShell;

namespace {

// Samples the middle of a 32 by 32 icon. An empty picture gives an invalid colour, which equals
// none of the colours the tests paint, so a missing icon cannot pass for a painted one.
QColor colourOf(const ImageBox *image)
{
    return image->picture().isEmpty() ? QColor() : image->picture().image().pixelColor(16, 16);
}

// The ItemNumber of the empty item a slot shows, as a screen reader reads it
// ("Empty slot <ItemNumber + 1>"); -1 for a slot that reads otherwise.
int emptyItemShown(const ImageBox *image)
{
    const QString name = image->accessibleName();
    const QString prefix = u"Empty slot "_qs;
    bool number = false;
    // "Empty slot 3" gives 3 here and 2 as the result. When the rest is not a number, toInt()
    // clears the flag, and a shown number of 0 is refused too, so both end as -1.
    const int shown = name.startsWith(prefix) ? name.mid(prefix.size()).toInt(&number) : 0;
    return number && shown > 0 ? shown - 1 : -1;
}

} // namespace

// Drives a whole bar against a scripted desktop and a settings file in a temporary home. A test
// writes quorv.ini first, because FormCreate() reads it; then it creates and, where mouse, keys or
// window state matter, shows the bar. Message boxes, questions and help requests are collected in
// the desktop object, so a test can compare them instead of waiting for a user.
class TestFrmLaunch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void screenLayouts_data();
    void screenLayouts();
    void rightSidePlacement();
    void iconDirAtClose_data();
    void iconDirAtClose();
    void longSettingsDirectoryStaysInUse();
    void runHistoryWrittenAtClose();
    void failedCloseWriteKeepsBarOpen();
    void damagedItemAtStartStopsCreation();
    void unreadableSettingsFileWarnsAtStart();
    void slotsShowItemsAndIcons();
    void scrollingKeepsItemsConsecutive();
    void scrollUpReadsOneItemAndIcon();
    void missingIconWarnsEachTimeItEnters_data();
    void missingIconWarnsEachTimeItEnters();
    void damagedValueScrollingIn_data();
    void damagedValueScrollingIn();
    void hintsSwitchedOff();
    void hintsOfTheBarOnly_data();
    void hintsOfTheBarOnly();
    void pressSequences_data();
    void pressSequences();
    void doubleClickLaunchesTwice();
    void askParameters_data();
    void askParameters();
    void emptySlotReportsFileNotFound();
    void editSlotAfterScrolling();
    void editCancelledChangesNothing();
    void editWithEmptyIcon();
    void editWithUnwritableIconDir();
    void refusedSettingsFileStoresNothingAndCloses();
    void lockedFolderAtClose_data();
    void lockedFolderAtClose();
    void controlAskedWithOptions_data();
    void controlAskedWithOptions();
    void controlSides_data();
    void controlSides();
    void controlCancelledChangesNothing();
    void controlKeepOnTopAndHints();
    void controlIconDirectory_data();
    void controlIconDirectory();
    void helpKey();
};

// Each screen height needs its own offscreen screen: the test runs itself as a
// child with a configured screen and reads back the geometry it reports.
void TestFrmLaunch::screenLayouts_data()
{
    // The rows follow one rule: the scroll buttons sit at 39 * slots + 4, the Control button 23
    // lower, the clock another 23 lower, and the height is 39 * slots + 110. The slots are as many
    // as fit: at 480 pixels nine give 461, while ten would need 500.
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("slots");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("scrollTop");
    QTest::addColumn<int>("controlTop");
    QTest::addColumn<int>("timeTop");

    QTest::newRow("150") << 150 << 1 << 149 << 43 << 66 << 89;
    QTest::newRow("480") << 480 << 9 << 461 << 355 << 378 << 401;
    QTest::newRow("600") << 600 << 12 << 578 << 472 << 495 << 518;
    QTest::newRow("768") << 768 << 16 << 734 << 628 << 651 << 674;
    QTest::newRow("1024") << 1024 << 23 << 1007 << 901 << 924 << 947;
    QTest::newRow("1300") << 1300 << 30 << 1280 << 1174 << 1197 << 1220;
}

void TestFrmLaunch::screenLayouts()
{
    QFETCH(int, screen);
    QFETCH(int, slots);
    QFETCH(int, height);
    QFETCH(int, scrollTop);
    QFETCH(int, controlTop);
    QFETCH(int, timeTop);

    QTemporaryDir tmp;
    // The offscreen platform reads its screens from this file. Only the height varies between
    // rows; the scale is fixed at 1 and 96 dpi so that pixel positions compare exactly.
    QFile config(tmp.path() + u"/screen.json"_qs);
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":%1,)"
                                R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                     .arg(screen)
                     .toUtf8());
    // Closed before the child starts, so the buffered text is on disk when the child's platform
    // plugin reads it.
    config.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen:configfile="_qs + config.fileName());
    // The new directory holds no quorv.ini, so the child lays out a bar with default settings and
    // does not touch the user's own.
    env.insert(u"XDG_CONFIG_HOME"_qs, tmp.path());
    // Makes main() report the geometry and leave. Without it the child would run the tests, and
    // this test would start children of its own.
    env.insert(u"QUORV_BAR_GEOMETRY_CHILD"_qs, u"1"_qs);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    // The client keeps its 50 pixels whatever the side borders (the
    // offscreen platform's are 2 pixels each): the frame grows around it.
    const QString borders = out.section(u"borders="_qs, 1).section(u' ', 0, 0);
    // The border width is taken from the output and put back as %6, so the platform's frame may be
    // wider without failing the comparison. The two scroll buttons share %3 because they stand
    // side by side at the same height.
    QCOMPARE(out,
             u"slots=%1 x=1 y=1 client=50 borders=%6 height=%2 down=%3 up=%3 control=%4 time=%5 "
             u"clock=yes"_qs.arg(slots)
                 .arg(height)
                 .arg(scrollTop)
                 .arg(controlTop)
                 .arg(timeTop)
                 .arg(borders));
    // The comparison above accepts whatever borders were reported, so the lower limit is checked
    // here. A missing number converts to 0 and fails.
    QVERIFY(borders.toInt() >= 2);
}

void TestFrmLaunch::rightSidePlacement()
{
    Home home;
    home.write("[Quorvell]\nBarOnLeft=0\n");
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    bar.showBar();
    // The frame is 52 wide and ends at 587 + 52 = 639, one pixel inside a desktop 640 wide, as the
    // left bar starts one pixel in at x = 1. The height is that of nine slots on a 480-pixel
    // screen.
    QCOMPARE(bar.frameGeometry(), QRect(587, 1, 52, 461));
    QVERIFY(!bar.state().BarOnLeft);
    // At start slot 0 shows item 0 and there is no earlier item to go back to, so only the other
    // direction is open.
    QVERIFY(!bar.sbtnDown->isEnabled());
    QVERIFY(bar.sbtnUp->isEnabled());
    QVERIFY(desktop.messages.isEmpty());
}

void TestFrmLaunch::iconDirAtClose_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("optionsWritten");
    QTest::addColumn<QString>("iconDir"); // "<home>" stands for the settings directory

    const QByteArray eighty(80, 'd');
    // With no stored value the settings directory is filled in. That counts as a change, so the
    // close writes the options.
    QTest::newRow("missing") << QByteArray() << true << u"<home>"_qs;
    QTest::newRow("no-trailing-slash") << QByteArray("IconDir=/icons\n") << true << u"/icons/"_qs;
    // A complete value needs no change, so the close leaves the file's options as they were.
    QTest::newRow("trailing-slash") << QByteArray("IconDir=/icons/\n") << false << u"/icons/"_qs;
    // A value of 80 characters gets no slash appended, yet the options still count as changed and
    // are written.
    QTest::newRow("eighty-characters")
        << QByteArray("IconDir=" + eighty + "\n") << true << QString::fromLatin1(eighty);
}

void TestFrmLaunch::iconDirAtClose()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, optionsWritten);
    QFETCH(QString, iconDir);
    Home home;
    // KeepOnTop=yes serves as a probe: it is still there after a close that skips the options, and
    // gone after one that rewrites them.
    home.write("[Quorvell]\n" + stored + "KeepOnTop=yes\n");
    // The home's path is known only now, so the data row carries a placeholder for it.
    iconDir.replace(u"<home>"_qs, home.dir());

    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    QCOMPARE(bar.state().IconDir, iconDir);
    QCOMPARE(bar.state().SettingsChanged, optionsWritten);
    bar.FormClose();

    const QByteArray written = home.read();
    QCOMPARE(written.contains("BarOnLeft=1"), optionsWritten);
    QCOMPARE(written.contains("ShowHints=1"), optionsWritten);
    // A stored word reads as the default and is written back as 0 or 1.
    QCOMPARE(written.contains("KeepOnTop=0"), optionsWritten);
    QCOMPARE(written.contains("KeepOnTop=yes"), !optionsWritten);
    // Holds in each row: either the close wrote the completed directory, or the file had it in
    // that form from the start.
    QCOMPARE(written.contains((u"IconDir="_qs + iconDir).toUtf8()), true);
}

void TestFrmLaunch::longSettingsDirectoryStaysInUse()
{
    // A settings directory of more than 80 characters, the default icon directory.
    QTemporaryDir base;
    // The slash and ninety letters alone exceed 80 characters, so the directory is too long
    // wherever the temporary directory lies.
    const QString config = base.path() + u'/' + QString(90, QLatin1Char('c'));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString dir = config + u"/quorvell/"_qs;
    QVERIFY(dir.size() > 80);
    QVERIFY(QDir().mkpath(dir));
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // An icon in the long directory lets the test see that the bar really loads from there, beyond
    // what its state says.
    QVERIFY(Icon(red).save(dir + u"qicon0.ico"_qs));
    QFile ini(dir + u"quorv.ini"_qs);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Quorvell]\nProgClick0=/bin/true,/bin/true,0,,True,0\n");
    ini.close();

    test::ScriptedDesktop desktop;
    SettingsFile settings(dir + u"quorv.ini"_qs);
    QStringListModel history;
    StartupFeedback feedback(nullptr);
    // The second run starts from the file that the first one closed with. It shows that leaving
    // the directory out does not lose it, since the default leads to the same place and the same
    // red icon.
    for (int run = 0; run < 2; ++run) {
        test::TestBar bar(desktop, settings, history, { feedback, nullptr });
        bar.FormCreate();
        QCOMPARE(bar.state().IconDir, dir);
        QCOMPARE(colourOf(bar.slotImage(0)), QColor(Qt::red));
        bar.FormClose();
        // The file is opened and closed again in each run, so the same QFile object can serve for
        // the next read.
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray written = ini.readAll();
        ini.close();
        // The options are written, the directory is not: read back, it is the default again.
        QVERIFY2(written.contains("BarOnLeft=1"), written.constData());
        QVERIFY2(!written.contains("IconDir="), written.constData());
    }
    QVERIFY(desktop.messages.isEmpty());
}

void TestFrmLaunch::runHistoryWrittenAtClose()
{
    Home home;
    // The numbers jump from 3 to 9. Reading gives five entries without a gap, so list position 4
    // holds the value of CommandLine9.
    home.write("[Quorvell]\nIconDir=/icons/\n[QuorvHist]\nCommandLine0=A\nCommandLine1=B\n"
               "CommandLine2=C\nCommandLine3=D\nCommandLine9=Z\n");
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    // The application loads the history when it makes the Control panel.
    home.history.setStringList(home.settings.readRunHistory());
    QCOMPARE(home.history.stringList(),
             QStringList({ u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"Z"_qs }));
    // Three entries left in the list: only CommandLine0 to 2 are written.
    home.history.removeRows(3, 2);
    // The list is now X, B, C. The changed first entry shows that the close writes from the model
    // and not from what it read.
    home.history.setData(home.history.index(0), u"X"_qs);
    bar.FormClose();
    const QByteArray written = home.read();
    QVERIFY(written.contains("CommandLine0=X\n"));
    QVERIFY(written.contains("CommandLine1=B\n"));
    QVERIFY(written.contains("CommandLine2=C\n"));
    // Entries past the end of the list are not deleted from the file: D and Z were removed from
    // the model, but their lines stay.
    QVERIFY(written.contains("CommandLine3=D\n"));
    QVERIFY(written.contains("CommandLine9=Z\n"));
    QVERIFY(!written.contains("BarOnLeft")); // options unchanged: not written
}

void TestFrmLaunch::failedCloseWriteKeepsBarOpen()
{
    Home home;
    home.write("[Quorvell]\nIconDir=/icons\n"); // completed at start: the options are written
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    bar.showBar();
    // The settings directory turns into a regular file: every write is refused,
    // for root too.
    QVERIFY(QDir(home.dir()).removeRecursively());
    // chopped(1) drops the trailing slash of the directory, which gives the path the regular file
    // takes over.
    QFile blocker(home.dir().chopped(1));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // A close whose write fails is refused: the window stays, and one error box tells why.
    QVERIFY(!bar.close());
    QVERIFY(bar.isVisible());
    QCOMPARE(desktop.messageTexts(), QStringList(u"Unable to write to quorv.ini."_qs));
    // QCOMPARE leaves the test on a mismatch, so the comparison before it guarantees that message
    // 0 exists.
    QCOMPARE(desktop.messages[0].kind, MessageKind::Error);
    QFile::remove(blocker.fileName());
}

void TestFrmLaunch::damagedItemAtStartStopsCreation()
{
    Home home;
    // The third field of an item is its icon index, a number. The x in item 2 cannot be converted,
    // while items 0 and 1 are sound.
    home.write("[Quorvell]\nIconDir=/icons/\nProgClick0=a,,0,,A,0\nProgClick1=b,,0,,B,0\n"
               "ProgClick2=c,,x,,C,0\n");
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    bar.showBar();
    QCOMPARE(desktop.messageTexts(), QStringList(u"'x' is not a valid integer value."_qs));
    QCOMPARE(bar.slotCount(), 3); // slots 0 to 2 were made; slot 2's item failed
    QCOMPARE(bar.slotImage(1)->toolTip(), u"B"_qs);
    // Creation ended at slot 2, before the controls were placed. These are the positions they have
    // until then; a finished layout with nine slots puts the scroll buttons at 355 and gives a
    // height of 461, not 480.
    QCOMPARE(bar.sbtnDown->pos(), QPoint(5, 168));
    QCOMPARE(bar.sbtnUp->pos(), QPoint(25, 168));
    QCOMPARE(bar.btnControl->pos(), QPoint(2, 200));
    QCOMPARE(bar.pnlTime->pos(), QPoint(3, 232));
    QCOMPARE(bar.frameGeometry().height(), 480);
    // The clock was not filled either, because creation stopped earlier. A later tick still sets
    // it, so the timer handler works on a half-created bar.
    QCOMPARE(bar.lblTime->text(), QString());
    bar.Timer1Timer();
    QVERIFY(!bar.lblTime->text().isEmpty());
}

void TestFrmLaunch::unreadableSettingsFileWarnsAtStart()
{
    Home home;
    home.write("[Quorvell]\nBarOnLeft=0\nProgClick0=a,,0,,A,0\n");
    // truncate() extends the file to one byte over the limit. The added part is a hole that reads
    // as zeros, so the test does not have to write that much data.
    QCOMPARE(::truncate(QFile::encodeName(home.ini()).constData(), ProfileFile::MaxFileSize + 1),
             0);
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    // The size is checked first because the next lines index into the list.
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].kind, MessageKind::Warning);
    QVERIFY(desktop.messages[0].text.startsWith(u"quorv.ini is larger than 256 MiB"_qs));
    // The bar goes on with the defaults.
    QVERIFY(bar.state().BarOnLeft);
    QCOMPARE(bar.state().Items[0], LaunchItem());
}

void TestFrmLaunch::slotsShowItemsAndIcons()
{
    Home home;
    // A stored item has six fields: command, icon file, icon index, working directory, name, and 1
    // or 0 for asking parameters. Item 0 names an icon file and item 2 does not.
    home.write(
        (u"[Quorvell]\nIconDir="_qs + home.dir()
         + u"\nProgClick0=/bin/true,/bin/true,0,,True,0\nProgClick2=/bin/false,,0,,False,0\n"_qs)
            .toUtf8());
    home.icon(0, Qt::red);
    home.icon(2, Qt::green); // a stale file: item 2 has no icon
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    QCOMPARE(bar.slotCount(), 9);
    // Slots repeat every 39 pixels: a panel of 38 and a gap of 1. Slot 8 therefore starts at 312.
    // The picture is centred, as 3 + 32 + 3 = 38.
    for (int k = 0; k < 9; ++k) {
        QCOMPARE(bar.slotPanel(k)->objectName(), u"pnlIcon%1"_qs.arg(k));
        QCOMPARE(bar.slotImage(k)->objectName(), u"imgIcon%1"_qs.arg(k));
        QCOMPARE(bar.slotImage(k)->accessibleName(),
                 k == 0       ? u"True"_qs
                     : k == 2 ? u"False"_qs
                              : u"Empty slot %1"_qs.arg(k + 1));
        QCOMPARE(bar.slotPanel(k)->geometry(), QRect(6, 39 * k, 38, 38));
        QCOMPARE(bar.slotImage(k)->geometry(), QRect(3, 3, 32, 32));
    }
    QCOMPARE(bar.slotImage(0)->toolTip(), u"True"_qs);
    QCOMPARE(colourOf(bar.slotImage(0)), QColor(Qt::red));
    QCOMPARE(bar.slotImage(2)->toolTip(), u"False"_qs);
    // An empty icon-file field means that no icon is looked for. The green file left on disk is
    // ignored, and no warning about a missing icon appears.
    QVERIFY(bar.slotImage(2)->picture().isEmpty());
    QVERIFY(desktop.messages.isEmpty());
}

void TestFrmLaunch::scrollingKeepsItemsConsecutive()
{
    Home home;
    home.write("[Quorvell]\nIconDir=/icons/\n");
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    // The first item goes 1 2 1 2 3 4 3 2 1 0, then a D meets the disabled button and changes
    // nothing, then 1 0 1. That click at item 0 checks the lower end.
    const QString clicks = u"UUDUUUDDDDDUDU"_qs;
    for (const QChar c : clicks) {
        if (c == u'U')
            bar.sbtnUp->click();
        else
            bar.sbtnDown->click();
        // -1 would mean that slot 0 shows something other than an empty item; the loop below
        // relies on a real item number.
        const int first = emptyItemShown(bar.slotImage(0));
        QVERIFY(first >= 0);
        for (int k = 0; k < bar.slotCount(); ++k)
            QCOMPARE(emptyItemShown(bar.slotImage(k)), first + k);
        // The Down button has to follow the position after each click, because it is what keeps
        // the bar from going below item 0.
        QCOMPARE(bar.sbtnDown->isEnabled(), first > 0);
    }
    QCOMPARE(emptyItemShown(bar.slotImage(0)), 1);
    QVERIFY(desktop.messages.isEmpty());
}

void TestFrmLaunch::scrollUpReadsOneItemAndIcon()
{
    Home home;
    // Nine slots show items 0 to 8, so item 9 is the first one outside and enters with a single
    // click.
    home.write((u"[Quorvell]\nIconDir="_qs + home.dir()
                + u"\nProgClick0=a,a,0,,Zero,0\nProgClick9=/bin/nine,/bin/nine,0,,Nine,1\n"_qs)
                   .toUtf8());
    home.icon(0, Qt::red);
    home.icon(9, Qt::blue);
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    QCOMPARE(bar.slotCount(), 9);

    bar.sbtnUp->click();
    QCOMPARE(bar.slotImage(8)->toolTip(), u"Nine"_qs);
    QCOMPARE(bar.slotImage(8)->accessibleName(), u"Nine"_qs);
    QCOMPARE(colourOf(bar.slotImage(8)), QColor(Qt::blue));
    // Items is indexed by slot and not by item number: after one scroll, Items[8] holds item 9.
    QCOMPARE(bar.state().Items[8].Command, u"/bin/nine"_qs);
    QVERIFY(bar.state().Items[8].AskParams);
    QVERIFY(bar.sbtnDown->isEnabled());
    // Item 0 left the bar; slot 0 shows item 1.
    QCOMPARE(emptyItemShown(bar.slotImage(0)), 1);
    // The picture moves with its item: item 1 has none, so the red of item 0 must not remain in
    // slot 0.
    QVERIFY(bar.slotImage(0)->picture().isEmpty());

    // Back down: item 0 is read again from the file, with its icon.
    QFile::remove(home.dir() + u"qicon0.ico"_qs);
    // The file now holds another colour, so yellow in the slot can come only from a fresh read and
    // not from a remembered picture.
    home.icon(0, Qt::yellow);
    bar.sbtnDown->click();
    QCOMPARE(bar.slotImage(0)->toolTip(), u"Zero"_qs);
    QCOMPARE(colourOf(bar.slotImage(0)), QColor(Qt::yellow));
    QVERIFY(!bar.sbtnDown->isEnabled());
}

void TestFrmLaunch::missingIconWarnsEachTimeItEnters_data()
{
    QTest::addColumn<bool>("ownDir"); // false: an icon directory that does not exist
    QTest::addColumn<QByteArray>("content"); // null: no icon file
    QTest::newRow("no-icon-directory") << false << QByteArray();
    QTest::newRow("missing-file") << true << QByteArray();
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first one and hold nothing.
    QTest::newRow("damaged-file") << true << QByteArray("\0\0\1\0\1\0garbage", 12);
}

void TestFrmLaunch::missingIconWarnsEachTimeItEnters()
{
    QFETCH(bool, ownDir);
    QFETCH(QByteArray, content);
    Home home;
    const QString iconDir = ownDir ? home.dir() : u"/nonexistent/"_qs;
    // The icon-file field is filled, which makes the bar look for qicon0.ico. The long name shows
    // that the warning carries it uncut.
    home.write((u"[Quorvell]\nIconDir="_qs + iconDir
                + u"\nProgClick0=a,a,0,,Spreadsheet Program 1234,0\n"_qs)
                   .toUtf8());
    // Null and empty differ here: a null array means that no file is made at all. The row with a
    // missing directory has null content, so nothing is written there.
    if (!content.isNull())
        test::writeFile(iconDir + u"qicon0.ico"_qs, content);
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    const QString warning
        = u"Quorvell could not find the icon file for Spreadsheet Program 1234. Check that your "
          u"Quorvell icons (qicon*.ico) are located in the directory pointed to by the IconDir "
          u"reference in the Control Dialog. Use the Properties Dialog to recreate a missing "
          u"icon."_qs;
    bar.FormCreate();
    QCOMPARE(desktop.messageTexts(), QStringList { warning });
    QCOMPARE(desktop.messages[0].kind, MessageKind::Warning);
    QCOMPARE(desktop.messages[0].title, u"Quorvell"_qs);
    QVERIFY(bar.slotImage(0)->picture().isEmpty());
    // Item 0 leaves and item 9 enters. Item 9 has no entry and so no icon to miss.
    bar.sbtnUp->click();
    QCOMPARE(desktop.messages.size(), 1); // moving away reads nothing
    bar.sbtnDown->click();
    // Entering again warns again.
    QCOMPARE(desktop.messageTexts(), QStringList({ warning, warning }));
    QCOMPARE(desktop.messages[1].kind, MessageKind::Warning);
    QCOMPARE(desktop.messages[1].title, u"Quorvell"_qs);
    QVERIFY(bar.slotImage(0)->picture().isEmpty());
}

void TestFrmLaunch::damagedValueScrollingIn_data()
{
    QTest::addColumn<bool>("fromAbove");
    QTest::newRow("up-exposes-item-9") << true;
    QTest::newRow("down-exposes-item-0") << false;
}

void TestFrmLaunch::damagedValueScrollingIn()
{
    QFETCH(bool, fromAbove);
    Home home;
    // Items 0 and 9 are absent at first, so the bar starts without an error whichever of them is
    // damaged later.
    home.write(
        "[Quorvell]\nIconDir=/icons/\nProgClick1=one,,0,,One,0\nProgClick8=eight,,0,,Eight,0\n");
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    // To bring item 0 in from below, the bar must first have moved away from it.
    if (!fromAbove)
        bar.sbtnUp->click();
    // Now the value that will come into view is damaged.
    home.write(fromAbove ? "[Quorvell]\nProgClick9=nine,,40000,,Nine,0\n"
                         : "[Quorvell]\nProgClick0=zero,,$,,Zero,0\n");
    // The rewritten file no longer has items 1 and 8. The bar still shows them afterwards, because
    // a scroll reads just the entering item and shifts the others.
    if (fromAbove)
        bar.sbtnUp->click();
    else
        bar.sbtnDown->click();

    // Two kinds of damage: 40000 is a number but does not fit the 16-bit icon index, whose largest
    // value is 32767, while $ is not a number at all.
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].text,
             fromAbove ? u"Range check error."_qs : u"'$' is not a valid integer value."_qs);
    // Scrolling up exposes the last slot, 8, and scrolling down the first, 0.
    const int exposed = fromAbove ? 8 : 0;
    QCOMPARE(emptyItemShown(bar.slotImage(exposed)), fromAbove ? 9 : 0);
    // The exposed slot shows an empty item, not its neighbour's.
    QCOMPARE(bar.state().Items[std::size_t(exposed)], LaunchItem());
    QCOMPARE(bar.slotImage(exposed)->toolTip(), QString());
    // The neighbour shows that the shift took place despite the error: after Up item 8 is in slot
    // 7, after Down item 1 is in slot 1.
    QCOMPARE(bar.state().Items[fromAbove ? 7 : 1].Name, fromAbove ? u"Eight"_qs : u"One"_qs);
    // Each slot shows the item after its neighbour's.
    const int first = fromAbove ? 1 : 0;
    // One and Eight are the only named items. With first = 1, slot 0 reads One, slot 7 Eight and
    // slot 8 "Empty slot 10".
    for (int k = 0; k < bar.slotCount(); ++k) {
        const int shown = first + k;
        QCOMPARE(bar.slotImage(k)->accessibleName(),
                 shown == 1       ? u"One"_qs
                     : shown == 8 ? u"Eight"_qs
                                  : u"Empty slot %1"_qs.arg(shown + 1));
    }
    // The failed read does not undo the scroll: after Up the bar stands at item 1 and can go down,
    // after Down it is at item 0 and cannot.
    QCOMPARE(bar.sbtnDown->isEnabled(), fromAbove);
}

void TestFrmLaunch::hintsSwitchedOff()
{
    Home home;
    home.write("[Quorvell]\nIconDir=/icons/\nShowHints=0\nProgClick0=a,,0,,Named,0\n");
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    QVERIFY(!bar.state().ShowHints);
    // Built by hand and given straight to the filter, so no pointer has to rest on the widget. The
    // same event is used again once hints are on.
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), QPoint(5, 5));
    // The filter eats the event before the control sees it; the hint stays.
    QVERIFY(bar.eventFilter(bar.slotImage(0), &tip));
    // Switching hints off blocks the event and leaves the text in place, so setShowHints(true) has
    // nothing to restore.
    QCOMPARE(bar.slotImage(0)->toolTip(), u"Named"_qs);
    bar.setShowHints(true);
    QVERIFY(!bar.eventFilter(bar.slotImage(0), &tip));
}

void TestFrmLaunch::hintsOfTheBarOnly_data()
{
    QTest::addColumn<QString>("widget"); // an object name in the bar's window

    // The first and last of the nine slots stand for the rest; the window, the buttons and the
    // clock are covered by name.
    for (const char *name : { "frmLaunch", "btnControl", "sbtnUp", "sbtnDown", "pnlTime", "lblTime",
                              "pnlIcon0", "imgIcon0", "pnlIcon8", "imgIcon8" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The hints option rules the tool tips of the bar and of each of its widgets,
// and leaves another window's alone. The event takes a hovered widget's way:
// through the application, then up the widget's parents.
void TestFrmLaunch::hintsOfTheBarOnly()
{
    QFETCH(QString, widget);

    Home home;
    home.write("[Quorvell]\nIconDir=/icons/\nShowHints=0\nProgClick8=a,,0,,Ninth,0\n");
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    bar.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(bar.slotCount(), 9);
    // findChild() looks among descendants only and would not find the bar itself, so the window's
    // own name is handled apart.
    QWidget *target = widget == bar.objectName() ? &bar : bar.findChild<QWidget *>(widget);
    QVERIFY(target);
    if (target->toolTip().isEmpty()) // a hint the option would hide, if it had one
        target->setToolTip(u"Probe"_qs);

    // A window without a parent, so it lies outside the bar's tree and shows whether the option
    // reaches further than it should.
    QPushButton other(u"Other"_qs);
    other.setToolTip(u"Another window"_qs);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    const auto hover = [](QWidget *w) {
        const QPoint at = w->rect().center();
        QHelpEvent tip(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &tip);
    };
    // A tool tip may take a moment to disappear after hideText(), so the test waits; otherwise one
    // from an earlier row could be taken for a new one.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());

    QVERIFY(!bar.state().ShowHints);
    hover(target);
    QVERIFY(!QToolTip::isVisible());
    // The other window's tip appears while the bar's hints are still off. This also proves that
    // tips can show at all in this run, so the silence before it means something.
    hover(&other);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), u"Another window"_qs);

    bar.setShowHints(true);
    hover(target);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), target->toolTip());
    // Leaves no tip behind for the next row.
    QToolTip::hideText();
}

void TestFrmLaunch::pressSequences_data()
{
    QTest::addColumn<QString>("steps"); // p press, r release, m<x>,<y> move; on the image or panel
    QTest::addColumn<bool>("onImage");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("launches");

    QTest::newRow("click-panel") << u"p r"_qs << false << int(Qt::LeftButton) << 1;
    QTest::newRow("click-image") << u"p r"_qs << true << int(Qt::LeftButton) << 1;
    QTest::newRow("press-leave-release") << u"p m60,10 r"_qs << false << int(Qt::LeftButton) << 0;
    QTest::newRow("press-leave-return-release")
        << u"p m60,10 m10,10 r"_qs << false << int(Qt::LeftButton) << 1;
    // The border counts as neither inside nor outside. After leaving at -5, a move to 0 does not
    // press the slot again, so the release launches nothing.
    QTest::newRow("leave-then-border-stays-released")
        << u"p m-5,10 m0,10 r"_qs << false << int(Qt::LeftButton) << 0;
    // The same border from the other direction: 38 is just past a panel 38 wide, yet the slot
    // stays pressed and the release launches.
    QTest::newRow("border-while-inside-stays-pressed")
        << u"p m38,10 r"_qs << false << int(Qt::LeftButton) << 1;
    QTest::newRow("image-press-leave-release")
        << u"p m60,10 r"_qs << true << int(Qt::LeftButton) << 0;
    // The middle button lowers and raises the panel as the left one does, which the steps check,
    // but its release does not launch.
    QTest::newRow("middle-never-launches") << u"p r"_qs << false << int(Qt::MiddleButton) << 0;
}

void TestFrmLaunch::pressSequences()
{
    QFETCH(QString, steps);
    QFETCH(bool, onImage);
    QFETCH(int, button);
    QFETCH(int, launches);

    Home home;
    // The program sits in item 1, so slot 1 is pressed and a handler that used slot 0 would be
    // noticed. The empty icon-file field avoids a warning.
    home.write("[Quorvell]\nIconDir=/icons/\nProgClick1=/bin/prog arg,,0,/srv/data/,Prog,0\n");
    test::ScriptedDesktop desktop;
    // It is not handed to the bar. While it exists, launches are recorded in its calls and no
    // program is started.
    RecordingShell shell;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    bar.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    Panel *panel = bar.slotPanel(1);
    ImageBox *image = bar.slotImage(1);
    QWidget *target = onImage ? static_cast<QWidget *>(image) : panel;
    const auto b = Qt::MouseButton(button);
    for (const QString &step : steps.split(u' ')) {
        if (step == u"p") {
            QTest::mousePress(target, b, {}, QPoint(10, 10));
            QCOMPARE(panel->outerBevel(), Panel::Bevel::Lowered);
            // Pressing shifts the picture by one pixel, from (3,3) to (4,4), together with the
            // lowered bevel. The release must undo both.
            QCOMPARE(image->pos(), QPoint(4, 4));
        } else if (step == u"r") {
            // After the press the panel has the mouse: events come to it.
            QTest::mouseRelease(QWidget::mouseGrabber() ? QWidget::mouseGrabber() : target, b, {},
                                QPoint(10, 10));
            QCOMPARE(panel->outerBevel(), Panel::Bevel::Raised);
            QCOMPARE(image->pos(), QPoint(3, 3));
            // A grab left behind would send later mouse events to this panel, so it must end with
            // the release.
            QVERIFY(!QWidget::mouseGrabber());
        } else {
            const QStringList xy = step.mid(1).split(u',');
            // After a press on the picture the panel holds the mouse, so the coordinates in the
            // steps are the panel's in the image rows too.
            QWidget *receiver = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : target;
            // Made by hand because the position may lie outside the widget and the button must
            // still count as held: a move has no button of its own and lists the held one in the
            // second button argument.
            QMouseEvent move(QEvent::MouseMove, QPointF(xy[0].toInt(), xy[1].toInt()),
                             receiver->mapToGlobal(QPointF(xy[0].toInt(), xy[1].toInt())),
                             Qt::NoButton, b, {});
            QApplication::sendEvent(receiver, &move);
        }
    }
    QCOMPARE(shell.calls.size(), launches);
    if (launches) {
        // The command "/bin/prog arg" is split at the blank. The recorded program is the bare
        // name, without its directory, and the working directory is passed on as stored.
        QCOMPARE(shell.calls[0].program, u"prog"_qs);
        QCOMPARE(shell.calls[0].parameters, u"arg"_qs);
        QCOMPARE(shell.calls[0].directory, u"/srv/data/"_qs);
    }
    // The model's flag has to fall with the bevel, also in rows that launch nothing.
    QVERIFY(!bar.state().Items[1].Pressed);
    QVERIFY(desktop.modalDialogs.isEmpty());
}

void TestFrmLaunch::doubleClickLaunchesTwice()
{
    Home home;
    home.write("[Quorvell]\nIconDir=/icons/\nProgClick0=/bin/prog,,0,,Prog,0\n");
    test::ScriptedDesktop desktop;
    RecordingShell shell;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    bar.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTest::mouseClick(bar.slotPanel(0), Qt::LeftButton, {}, QPoint(10, 10));
    // Qt delivers a double click as press, release, double-click event, release. The double-click
    // event stands in for the second press, so the bar has to treat it as one for the second
    // release to launch.
    QTest::mouseDClick(bar.slotPanel(0), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(bar.slotPanel(0), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(shell.calls.size(), 2);
}

void TestFrmLaunch::askParameters_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("parameters");

    // A blank always joins the command's parameters and the answer. Without parameters of its own,
    // the command yields the blank and the A.
    QTest::newRow("no-parameters-answer-A")
        << u"/bin/prog"_qs << std::optional(u"A"_qs) << u" A"_qs;
    QTest::newRow("with-parameters")
        << u"/bin/prog -x"_qs << std::optional(u"B C"_qs) << u"-x B C"_qs;
    // An empty optional is a cancelled question. The program starts all the same, with its own
    // parameters and the joining blank.
    QTest::newRow("cancel-keeps-trailing-blank")
        << u"/bin/prog -x"_qs << std::optional<QString>() << u"-x "_qs;
    // The limit applies to the joined text: one blank and 79 letters make 80, and the other 21 of
    // the 100 are dropped.
    QTest::newRow("cut-to-80") << u"/bin/prog"_qs << std::optional(QString(100, u'p'))
                               << u" "_qs + QString(79, u'p');
}

void TestFrmLaunch::askParameters()
{
    QFETCH(QString, command);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, parameters);
    Home home;
    home.write(
        (u"[Quorvell]\nIconDir=/icons/\nProgClick0="_qs + command + u",,0,,Ask,1\n"_qs).toUtf8());
    test::ScriptedDesktop desktop;
    // Queued before the click, because the question is answered while the click is still being
    // handled.
    desktop.inputAnswers.push_back(answer);
    RecordingShell shell;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    bar.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTest::mouseClick(bar.slotPanel(0), Qt::LeftButton, {}, QPoint(10, 10));
    // One question and one launch are expected in each row, the cancelled one included.
    QCOMPARE(desktop.inputs.size(), 1);
    QCOMPARE(desktop.inputs[0].caption, u"Parameters"_qs);
    QCOMPARE(desktop.inputs[0].prompt, u"Enter parameters:"_qs);
    QCOMPARE(desktop.inputs[0].initial, QString());
    QCOMPARE(shell.calls.size(), 1);
    QCOMPARE(shell.calls[0].parameters, parameters);
}

void TestFrmLaunch::emptySlotReportsFileNotFound()
{
    Home home;
    // No item is stored, so the click tries to launch an empty command. The message has two blanks
    // before the colon because nothing stands between them.
    home.write("[Quorvell]\nIconDir=/icons/\n");
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    bar.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTest::mouseClick(bar.slotPanel(0), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(
        desktop.messageTexts(),
        QStringList(u"Quorvell encountered an error attempting to launch  : (file not found)."_qs));
    QCOMPARE(desktop.messages[0].kind, MessageKind::Error);
}

namespace {

// What the bar asked the Properties dialog with.
struct PropsAsked
{
    LaunchItem item;
    Icon icon;
    QPoint place;
};

// A Properties dialog that records what it was asked with and answers as told.
PropertiesAsker answerProps(QList<PropsAsked> &asked, std::optional<props::Edited> answer)
{
    // The list is held by reference and must exist for as long as the bar may ask; the answer is
    // copied, so a temporary may be passed.
    return [&asked, answer](const LaunchItem &item, const Icon &icon, QPoint place) {
        asked << PropsAsked { item, icon, place };
        return answer;
    };
}

Icon filledIcon(QColor colour)
{
    // Icon size, 32 by 32, so that the pixel at (16,16) read by the tests lies inside.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    return Icon(image);
}

LaunchItem item(QString name, QString command, QString iconFile, qint16 index)
{
    // The fields not set here keep their defaults, which is why the stored line of such an item
    // ends with an empty working directory, the name and 0.
    LaunchItem edited;
    edited.Name = name;
    edited.Command = command;
    edited.IconFile = iconFile;
    edited.IconIndex = index;
    return edited;
}

} // namespace

void TestFrmLaunch::editSlotAfterScrolling()
{
    Home home;
    home.write(
        (u"[Quorvell]\nIconDir="_qs + home.dir() + u"\nProgClick8=old,old,0,,Old,0\n"_qs).toUtf8());
    home.icon(8, Qt::gray);
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    QList<PropsAsked> asked;
    bar.setPropertiesAsker(
        answerProps(asked,
                    props::Edited { item(u"New"_qs, u"/bin/new -a"_qs, u"/bin/new"_qs, 3),
                                    filledIcon(Qt::magenta) }));
    bar.FormCreate();
    bar.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Item 8 starts in slot 8, and five steps bring it to slot 3. Slot and item number now differ,
    // so a mix-up of the two would show in the file names and keys below.
    for (int i = 0; i < 5; ++i)
        bar.sbtnUp->click();
    QCOMPARE(bar.slotImage(3)->accessibleName(), u"Old"_qs);

    QTest::mouseClick(bar.slotPanel(3), Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(asked.size(), 1);
    // The dialog was asked with the slot's item, its picture included.
    QCOMPARE(asked[0].item.Name, u"Old"_qs);
    QCOMPARE(asked[0].item.Command, u"old"_qs);
    QCOMPARE(asked[0].icon.image().pixelColor(16, 16), QColor(Qt::gray));
    // With the bar on the left the dialog opens beside it: the frame ends near x = 53 and the
    // dialog starts at 60.
    QCOMPARE(asked[0].place, QPoint(60, 100));

    const QByteArray ini = home.read();
    // The edit is stored at once, under the item's number 8. No entry or icon file may appear for
    // slot 3.
    QVERIFY(ini.contains("ProgClick8=/bin/new -a,/bin/new,3,,New,0\n"));
    QVERIFY(!ini.contains("ProgClick3"));
    QVERIFY(QFile::exists(home.dir() + u"qicon8.ico"_qs));
    QVERIFY(!QFile::exists(home.dir() + u"qicon3.ico"_qs));
    QCOMPARE(colourOf(bar.slotImage(3)), QColor(Qt::magenta));
    // A file that fails to load gives an empty icon here, and the colour comparison then fails.
    QCOMPARE(Icon::load(home.dir() + u"qicon8.ico"_qs).valueOr(Icon()).image().pixelColor(16, 16),
             QColor(Qt::magenta));
    QCOMPARE(bar.slotImage(3)->toolTip(), u"New"_qs);
    QCOMPARE(bar.state().Items[3].Command, u"/bin/new -a"_qs);
    // This flag concerns the options written at close. An item is already in the file after the
    // edit and must not cause another write.
    QVERIFY(!bar.state().SettingsChanged);
}

void TestFrmLaunch::editCancelledChangesNothing()
{
    Home home;
    home.write(
        (u"[Quorvell]\nBarOnLeft=0\nIconDir="_qs + home.dir() + u"\nProgClick0=a,a,0,,A,1\n"_qs)
            .toUtf8());
    home.icon(0, Qt::red);
    // Taken before the bar starts, so the comparison at the end covers start-up as well as the
    // cancelled dialog. The icon directory is complete, which leaves start-up nothing to fill in.
    const QByteArray before = home.read();
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    QList<PropsAsked> asked;
    bar.setPropertiesAsker(answerProps(asked, std::nullopt));
    bar.FormCreate();
    bar.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTest::mouseClick(bar.slotPanel(0), Qt::RightButton, {}, QPoint(10, 10));
    // Asked with the slot's item and picture.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].item.Name, u"A"_qs);
    QCOMPARE(asked[0].item.Command, u"a"_qs);
    QVERIFY(asked[0].item.AskParams);
    QCOMPARE(asked[0].icon.image().pixelColor(16, 16), QColor(Qt::red));
    // With the bar on the right the dialog is placed to its left, at x = 160, and at the same
    // height as for a left bar.
    QCOMPARE(asked[0].place, QPoint(640 - 480, 100));
    QCOMPARE(home.read(), before);
    QCOMPARE(bar.state().Items[0].Name, u"A"_qs);
    QCOMPARE(colourOf(bar.slotImage(0)), QColor(Qt::red));
}

void TestFrmLaunch::editWithEmptyIcon()
{
    Home home;
    home.write(
        (u"[Quorvell]\nIconDir="_qs + home.dir() + u"\nProgClick0=a,a,0,,A,0\n"_qs).toUtf8());
    home.icon(0, Qt::red);
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    QList<PropsAsked> asked;
    // An item without an icon file and without a picture, as when the user removes the icon.
    bar.setPropertiesAsker(
        answerProps(asked, props::Edited { item(u"B"_qs, u"b"_qs, QString(), 0), Icon() }));
    bar.FormCreate();
    bar.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTest::mouseClick(bar.slotPanel(0), Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(asked.size(), 1);
    QVERIFY(bar.slotImage(0)->picture().isEmpty());
    // The empty icon-file field is what keeps the icon from returning: the old file stays on disk,
    // but the next start does not look for it.
    QVERIFY(home.read().contains("ProgClick0=b,,0,,B,0\n"));
    // The old icon file stays as it was.
    QCOMPARE(Icon::load(home.dir() + u"qicon0.ico"_qs).valueOr(Icon()).image().pixelColor(16, 16),
             QColor(Qt::red));
}

void TestFrmLaunch::editWithUnwritableIconDir()
{
    Home home;
    QTemporaryDir other;
    // The icon directory is a regular file: no icon file can be created in it.
    const QString blocked = other.path() + u"/file"_qs;
    QFile f(blocked);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The item has no icon at first, so start-up does not warn and the only message expected later
    // is the one from the edit.
    home.write((u"[Quorvell]\nIconDir="_qs + blocked + u"/\nProgClick0=a,,0,,A,0\n"_qs).toUtf8());
    const QByteArray before = home.read();
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    QList<PropsAsked> asked;
    // The answer carries a picture, so storing the item requires an icon file, which cannot be
    // created.
    bar.setPropertiesAsker(answerProps(
        asked, props::Edited { item(u"B"_qs, u"b"_qs, u"b"_qs, 0), filledIcon(Qt::magenta) }));
    bar.FormCreate();
    bar.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTest::mouseClick(bar.slotPanel(0), Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(desktop.messageTexts(),
             QStringList(u"Cannot create file "_qs + blocked + u"/qicon0.ico."_qs));
    // An icon that cannot be saved keeps the whole edit from being stored, so the file does not
    // name an icon that is not there.
    QCOMPARE(home.read(), before); // the settings value was not written
}

// quorv.ini is a folder: start-up warns once; a Properties OK says once that
// the item cannot be stored, and the slot, its picture and the icon file stay
// as they were; the close writes nothing (though start-up completed the icon
// directory) and the bar closes.
void TestFrmLaunch::refusedSettingsFileStoresNothingAndCloses()
{
    Home home;
    // A folder in the file's place cannot be read as settings by any user, root included, so the
    // test does not depend on permissions.
    QVERIFY(QDir().mkdir(home.ini()));
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    QList<PropsAsked> asked;
    bar.setPropertiesAsker(answerProps(
        asked, props::Edited { item(u"B"_qs, u"b"_qs, u"b"_qs, 0), filledIcon(Qt::magenta) }));
    bar.FormCreate();
    bar.showBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(desktop.messageTexts(),
             QStringList(u"quorv.ini is not a regular file and cannot be read. The bar starts "
                         "with its defaults and does not write the file."_qs));
    // There is something to write at close: the icon directory was filled in. The history entry
    // set next adds a second reason, so a silent close shows that both writes are skipped.
    QVERIFY(bar.state().SettingsChanged);
    home.history.setStringList({ u"ls"_qs });

    QTest::mouseClick(bar.slotPanel(0), Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(asked.size(), 1);
    // One warning from start-up and one error from the edit. The count is compared again after the
    // close to show that it adds none.
    QCOMPARE(desktop.messages.size(), 2);
    QCOMPARE(desktop.messages[1].kind, MessageKind::Error);
    QCOMPARE(desktop.messages[1].text,
             u"The item cannot be stored: quorv.ini is not a regular file and cannot be read, "
             "and the bar does not write the file in this run."_qs);
    QCOMPARE(bar.state().Items[0], LaunchItem());
    QVERIFY(bar.slotImage(0)->picture().isEmpty());
    QCOMPARE(bar.slotImage(0)->toolTip(), QString());

    QVERIFY(bar.close());
    QCOMPARE(desktop.messages.size(), 2);
    QVERIFY(QFileInfo(home.ini()).isDir());
    // Hidden and system entries are listed too, so a leftover temporary or lock file would also be
    // found.
    QVERIFY(QDir(home.ini())
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QCOMPARE(QDir(home.dir())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList(u"quorv.ini"_qs));
}

// Another program keeps the settings folder locked: the close box fails after
// the lock's limit and the bar stays; with a termination under way the close
// ends at once, without the close writes and without a box.
void TestFrmLaunch::lockedFolderAtClose_data()
{
    QTest::addColumn<bool>("terminating");
    QTest::newRow("close-box") << false;
    QTest::newRow("termination") << true;
}

void TestFrmLaunch::lockedFolderAtClose()
{
    using namespace std::chrono_literals;
    QFETCH(bool, terminating);
    Home home;
    home.write("[Quorvell]\nIconDir=/icons\n"); // completed at start: the options are written
    const QByteArray before = home.read();
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    bar.showBar();
    // Each setter returns the previous value, which is put back below. The 60 s limit in the
    // termination row is far longer than the close may take, so an early end must come from the
    // termination and not from the limit.
    const auto wait = DirectoryLock::setWaitLimit(terminating ? 60s : 200ms);
    const auto terminationWait = DirectoryLock::setTerminationWait(100ms);
    // flock() locks belong to the open file description. This separate descriptor therefore
    // conflicts with the bar's own lock although both are in one process, and it can play the
    // other program.
    const int holder
        = ::open(QFile::encodeName(home.dir()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(holder >= 0);
    // LOCK_NB makes the call fail at once if the folder is already locked, where it would
    // otherwise block the test.
    QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    setTerminating(terminating);
    const bool closed = bar.close();
    // The flag is reset and the lock released before the checks, because a failed QCOMPARE leaves
    // the function and would carry them into later tests.
    setTerminating(false);
    ::close(holder);
    DirectoryLock::setWaitLimit(wait);
    DirectoryLock::setTerminationWait(terminationWait);

    // Only the close under termination succeeds; the other is refused like a failed write, with
    // the bar still visible and one box.
    QCOMPARE(closed, terminating);
    QCOMPARE(bar.isVisible(), !terminating);
    QCOMPARE(desktop.messageTexts(),
             terminating ? QStringList() : QStringList(u"Unable to write to quorv.ini."_qs));
    QCOMPARE(home.read(), before);
}

namespace {

// A Control panel that records what it was asked with and answers what the
// test's function makes of the options it got.
struct ControlAnswers
{
    using Answer = std::function<std::optional<BarOptions>(BarOptions)>;
    explicit ControlAnswers(Answer answer = {})
        : answer(std::move(answer))
    {
    }

    // Read at the time of each request, so a test may replace it between two clicks. It has to be
    // set before the first one, because calling an empty std::function throws.
    Answer answer;
    QList<BarOptions> asked;
    QList<QPoint> places;

    ControlAsker asker()
    {
        // Captures this, so the object must stay in place and outlive the bar. The tests declare
        // it before the bar, which is then destroyed first.
        return [this](const BarOptions &options, QPoint place) {
            asked << options;
            places << place;
            return answer(options);
        };
    }
};

// A shown bar with a complete icon directory: it starts without a change of
// its own.
std::unique_ptr<test::TestBar> shownBar(Desktop &desktop, Home &home, ControlAnswers &panel)
{
    // The stored directory already ends in a slash, so start-up completes nothing and
    // SettingsChanged later reflects only what the Control panel did.
    home.write("[Quorvell]\nIconDir=" + home.dir().toUtf8() + "\n");
    auto bar
        = std::make_unique<test::TestBar>(desktop, home.settings, home.history, home.services());
    bar->setControlAsker(panel.asker());
    bar->FormCreate();
    bar->showBar();
    // Returns null when the window does not appear or the start already changed a setting. The
    // caller must check the pointer before it uses the bar.
    if (!QTest::qWaitForWindowExposed(bar.get()) || bar->state().SettingsChanged)
        return nullptr;
    return bar;
}

} // namespace

void TestFrmLaunch::controlAskedWithOptions_data()
{
    QTest::addColumn<bool>("onLeft");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<bool>("hints");
    QTest::addColumn<QPoint>("place");

    QTest::newRow("bar-left") << true << false << true << QPoint(60, 138);
    // The window stays on the left in both rows. The place follows the side in the model's
    // options, so this row gets the position for a right bar.
    QTest::newRow("bar-right") << false << true << false << QPoint(190, 138);
}

void TestFrmLaunch::controlAskedWithOptions()
{
    QFETCH(bool, onLeft);
    QFETCH(bool, onTop);
    QFETCH(bool, hints);
    QFETCH(QPoint, place);
    Home home;
    test::ScriptedDesktop desktop;
    ControlAnswers panel { [](BarOptions) { return std::nullopt; } };
    const auto bar = shownBar(desktop, home, panel);
    QVERIFY(bar);

    const BarOptions expected {
        .BarOnLeft = onLeft, .KeepOnTop = onTop, .ShowHints = hints, .IconDir = u"/home/u/Icons/"_qs
    };
    // The model has the options; the window is left as it was.
    (void)bar->model().applyOptions(expected);
    bar->btnControl->click();
    // The panel must receive the options exactly as the model holds them, the icon directory
    // included, and once per click.
    QCOMPARE(panel.asked, QList<BarOptions> { expected });
    QCOMPARE(panel.places, QList<QPoint> { place });
}

void TestFrmLaunch::controlSides_data()
{
    QTest::addColumn<bool>("startLeft");
    // 0 chooses the left side and 1 the right. The left column is the x of the frame expected
    // afterwards: 1 or 587.
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("changed");

    QTest::newRow("left-to-right") << true << 1 << 587 << true;
    QTest::newRow("right-to-left") << false << 0 << 1 << true;
    QTest::newRow("right-stays-right") << false << 1 << 587 << false;
    QTest::newRow("left-stays-left") << true << 0 << 1 << false;
}

void TestFrmLaunch::controlSides()
{
    QFETCH(bool, startLeft);
    QFETCH(int, item);
    QFETCH(int, left);
    QFETCH(bool, changed);
    Home home;
    test::ScriptedDesktop desktop;
    // Changes only the side and returns the other options as received, so a change flag afterwards
    // can come only from the side.
    ControlAnswers panel { [item](BarOptions options) {
        options.BarOnLeft = item == 0;
        return std::optional(options);
    } };
    const auto bar = shownBar(desktop, home, panel);
    QVERIFY(bar);

    // Moving the bar this way does not mark the settings as changed, as the row that stays on the
    // right relies on.
    if (!startLeft)
        bar->moveToSide(false);
    const QRect before = bar->frameGeometry();
    QCOMPARE(before.left(), startLeft ? 1 : 587);

    bar->btnControl->click();
    QCOMPARE(panel.asked.size(), 1);
    // A change of side moves the frame only horizontally; its top, width and height are kept.
    QCOMPARE(bar->frameGeometry(), QRect(left, 1, 52, before.height()));
    QCOMPARE(bar->state().BarOnLeft, item == 0);
    // Confirming the panel without a difference does not count as a change, so the close would
    // have no options to write.
    QCOMPARE(bar->state().SettingsChanged, changed);
    QVERIFY(desktop.messages.isEmpty());
}

void TestFrmLaunch::controlCancelledChangesNothing()
{
    Home home;
    test::ScriptedDesktop desktop;
    ControlAnswers panel { [](BarOptions) { return std::nullopt; } };
    const auto bar = shownBar(desktop, home, panel);
    QVERIFY(bar);
    // A copy on purpose: the state is read again after the click, and a reference could compare it
    // with itself.
    const BarState before = bar->state();
    const QRect frame = bar->frameGeometry();

    bar->btnControl->click();
    QCOMPARE(panel.asked.size(), 1);
    const BarState &after = bar->state();
    QCOMPARE(after.BarOnLeft, before.BarOnLeft);
    QCOMPARE(after.KeepOnTop, before.KeepOnTop);
    QCOMPARE(after.ShowHints, before.ShowHints);
    QCOMPARE(after.IconDir, before.IconDir);
    QCOMPARE(after.SettingsChanged, before.SettingsChanged);
    QCOMPARE(bar->frameGeometry(), frame);
    QVERIFY(!bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(desktop.messages.isEmpty());
}

void TestFrmLaunch::controlKeepOnTopAndHints()
{
    Home home;
    test::ScriptedDesktop desktop;
    ControlAnswers panel { [](BarOptions options) {
        options.KeepOnTop = true;
        options.ShowHints = false;
        return std::optional(options);
    } };
    const auto bar = shownBar(desktop, home, panel);
    QVERIFY(bar);
    QVERIFY(!bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    bar->btnControl->click();
    // Changing the flags of a shown window through setWindowFlags() hides it in Qt, so the
    // visibility check that follows makes sure the bar is shown again.
    QVERIFY(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(bar->isVisible());
    QVERIFY(bar->state().KeepOnTop);
    QVERIFY(!bar->state().ShowHints);
    QVERIFY(bar->state().SettingsChanged);

    // Turns off only KeepOnTop. ShowHints is passed back as received, so the panel must have been
    // given the value set by the first click.
    panel.answer = [](BarOptions options) {
        options.KeepOnTop = false;
        return std::optional(options);
    };
    bar->btnControl->click();
    // The second opening is filled with what the first one set.
    QCOMPARE(panel.asked.size(), 2);
    QVERIFY(panel.asked[1].KeepOnTop);
    QVERIFY(!panel.asked[1].ShowHints);
    QVERIFY(!bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(bar->isVisible());
    QVERIFY(!bar->state().KeepOnTop);
}

void TestFrmLaunch::controlIconDirectory_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("warned");

    // The stored form ends in a slash, since the tests build icon paths by appending the file name
    // directly to the directory.
    QTest::newRow("slash-appended") << u"/home/u/icons"_qs << u"/home/u/icons/"_qs << true;
    QTest::newRow("with-slash-as-typed") << u"/home/u/icons/"_qs << u"/home/u/icons/"_qs << true;
    // The slash is appended to an empty text too, which makes it the root directory.
    QTest::newRow("emptied-is-root") << QString() << u"/"_qs << true;
    // The home's path is not known when the rows are made, so the placeholder is replaced in the
    // test.
    QTest::newRow("unchanged") << u"<stored>"_qs << u"<stored>"_qs << false;
}

void TestFrmLaunch::controlIconDirectory()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, warned);
    Home home;
    test::ScriptedDesktop desktop;
    // Starts without an answer, because the answer needs the directory that only a created bar can
    // tell.
    ControlAnswers panel;
    const auto bar = shownBar(desktop, home, panel);
    QVERIFY(bar);
    const QString old = bar->state().IconDir;
    QCOMPARE(old, home.dir());
    if (typed == u"<stored>"_qs)
        typed = stored = old;
    // Captured by value after the placeholder was replaced, so the panel returns the final text.
    panel.answer = [typed](BarOptions options) {
        options.IconDir = typed;
        return std::optional(options);
    };

    bar->btnControl->click();
    QCOMPARE(panel.asked.size(), 1);
    QCOMPARE(bar->state().IconDir, stored);
    // The warning and the change flag go together: both appear when the directory differs from the
    // old one and neither when it is the same.
    QCOMPARE(bar->state().SettingsChanged, warned);
    if (warned) {
        QCOMPARE(desktop.messages.size(), 1);
        const MessageRequest &box = desktop.messages.constFirst();
        QCOMPARE(box.kind, MessageKind::Warning);
        QCOMPARE(box.title, u"Quorvell"_qs);
        QCOMPARE(box.text,
                 u"You have changed the Icon Directory. It is strongly recommended that "
                 u"you immediately copy the Quorvell icons (qicon*.ico) from the old "
                 u"directory to the new"_qs);
    } else {
        QVERIFY(desktop.messages.isEmpty());
    }
}

void TestFrmLaunch::helpKey()
{
    Home home;
    home.write("[Quorvell]\nIconDir=/icons/\n");
    test::ScriptedDesktop desktop;
    test::TestBar bar(desktop, home.settings, home.history, home.services());
    bar.FormCreate();
    bar.showBar();
    bar.activateWindow();
    // A key press goes to the active window, so the test waits for activation before sending F1.
    QVERIFY(QTest::qWaitForWindowActive(&bar));
    QTest::keyClick(&bar, Qt::Key_F1);
    // One key press makes one request, for help context 10, and it is recorded by the desktop
    // without opening a viewer.
    QCOMPARE(desktop.helpRequests, QList<HelpRequest>({ HelpRequest::forContext(10) }));
}

// The program has its own main because it plays two roles: the test runner, and the child that
// screenLayouts() starts to measure a bar on a configured screen. The platform and its screen are
// fixed when QApplication is made, so each height needs a new process.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("QUORV_BAR_GEOMETRY_CHILD")) {
        test::ScriptedDesktop desktop;
        SettingsFile settings(SettingsFile::defaultPath());
        QStringListModel history;
        StartupFeedback feedback(nullptr);
        test::TestBar bar(desktop, settings, history, { feedback, nullptr });
        bar.FormCreate();
        bar.showBar();
        // The offscreen platform frames windows too: the bar fits its frame to
        // the place once it knows it.
        if (!QTest::qWaitForWindowExposed(&bar))
            return 2;
        // Gives the bar time to fit its frame after the window is exposed; reading the geometry at
        // once could catch the size before that adjustment.
        QTest::qWait(50);
        const QRect frame = bar.frameGeometry();
        // One line, in the order and spelling that screenLayouts() compares. The temporary stream
        // is flushed when the statement ends, so the text is out before the return.
        QTextStream(stdout) << "slots=" << bar.slotCount() << " x=" << frame.x()
                            << " y=" << frame.y() << " client=" << bar.width()
                            << " borders=" << frame.width() - bar.width()
                            << " height=" << frame.height() << " down=" << bar.sbtnDown->y()
                            << " up=" << bar.sbtnUp->y() << " control=" << bar.btnControl->y()
                            << " time=" << bar.pnlTime->y()
                            << " clock=" << (bar.lblTime->text().isEmpty() ? "no" : "yes") << '\n';
        // A message box during creation means that the layout did not go normally, and turns the
        // exit status into 1.
        return desktop.messages.isEmpty() ? 0 : 1;
    }
    TestFrmLaunch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmlaunch.moc"
