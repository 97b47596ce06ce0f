// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/barmodel.h"
#include "base/core/atomicfile.h"
#include "base/icons/iconstore.h"
#include "base/profile/settings.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorv;
using bar::BarModel;

namespace {

// A settings directory of its own, with quorv.ini and the icon files, and the
// model on it.
class Home
{
    QTemporaryDir m_dir;

public:
    Home() { QDir().mkpath(dir()); }
    QString dir() const { return m_dir.path() + u"/quorvell/"_qs; }
    QString ini() const { return dir() + u"quorv.ini"_qs; }
    // "<home>" in text stands for the settings directory.
    void write(const QString &text) const
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString(text).replace(u"<home>"_qs, dir()).toUtf8());
    }
    QByteArray read() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void icon(int n, QColor colour) const
    {
        QVERIFY(filled(colour).save(IconFilePath(dir(), n)).ok());
    }
    static Icon filled(QColor colour)
    {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(colour);
        return Icon(image);
    }

    SettingsFile settings { ini() };
    BarModel model { settings };
};

QColor colourOf(const Icon &icon)
{
    return icon.isEmpty() ? QColor() : icon.image().pixelColor(16, 16);
}

// The warning a slot's icon answered, nullopt when it read.
std::optional<QString> warningOf(const Status &icon)
{
    return icon.ok() ? std::nullopt : std::optional(icon.error().message());
}

QString missingIcon(const QString &name)
{
    return u"Quorvell could not find the icon file for "_qs + name
        + u". Check that your Quorvell icons (qicon*.ico) are located in the directory pointed "
          u"to by the IconDir reference in the Control Dialog. Use the Properties Dialog to "
          u"recreate a missing icon."_qs;
}

// The ItemNumbers the slots of a complete column show, as "first..last".
QString shown(const BarModel &model)
{
    return QString::number(model.window().itemOf(0)) + u".."_qs
        + QString::number(model.window().itemOf(model.state().LastSlot));
}

} // namespace

class TestBarModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startOptions_data();
    void startOptions();
    void startItemsAndIcons();
    void damagedItemStopsStart();
    void refusedFile();
    void startupWarning_data();
    void startupWarning();
    void scroll_data();
    void scroll();
    void exposedSlotReads_data();
    void exposedSlotReads();
    void fitColumn();
    void press();
    void launchCommand_data();
    void launchCommand();
    void store_data();
    void store();
    void close_data();
    void close();
};

// Start-up reads the options with their defaults and completes the icon
// directory; a completed one is a change that the close writes.
void TestBarModel::startOptions_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("onLeft");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<bool>("hints");
    QTest::addColumn<QString>("iconDir");
    QTest::addColumn<bool>("changed");

    const QString eighty(80, u'd');
    QTest::newRow("missing-file") << QString() << true << false << true << u"<home>"_qs << true;
    QTest::newRow("defaults-for-words")
        << u"[Quorvell]\nBarOnLeft=left\nKeepOnTop=yes\nShowHints=\nIconDir=/icons/\n"_qs << true
        << false << true << u"/icons/"_qs << false;
    QTest::newRow("stored") << u"[Quorvell]\nBarOnLeft=0\nKeepOnTop=1\nShowHints=0\n"
                               u"IconDir=/icons/\n"_qs
                            << false << true << false << u"/icons/"_qs << false;
    QTest::newRow("slash-appended")
        << u"[Quorvell]\nIconDir=/icons\n"_qs << true << false << true << u"/icons/"_qs << true;
    QTest::newRow("eighty-characters") << u"[Quorvell]\nIconDir="_qs + eighty + u"\n"_qs << true
                                       << false << true << eighty << true;
}

void TestBarModel::startOptions()
{
    QFETCH(QString, ini);
    QFETCH(bool, onLeft);
    QFETCH(bool, onTop);
    QFETCH(bool, hints);
    QFETCH(QString, iconDir);
    QFETCH(bool, changed);
    Home home;
    if (!ini.isNull())
        home.write(ini);
    iconDir.replace(u"<home>"_qs, home.dir());

    const auto startup = home.model.start(8);
    QVERIFY(startup.ok());
    QVERIFY(startup->problem.ok());
    const BarState &state = home.model.state();
    QCOMPARE(state.BarOnLeft, onLeft);
    QCOMPARE(state.KeepOnTop, onTop);
    QCOMPARE(state.ShowHints, hints);
    QCOMPARE(state.IconDir, iconDir);
    QCOMPARE(state.SettingsChanged, changed);
    QCOMPARE(state.LastSlot, 8);
    QVERIFY(home.model.complete());
}

void TestBarModel::startItemsAndIcons()
{
    Home home;
    home.write(u"[Quorvell]\nIconDir=<home>\nProgClick0=/bin/true,/bin/true,0,,True,0\n"
               u"ProgClick2=/bin/false,,0,,False,0\nProgClick3=x,x,0,,Lost,1\n"_qs);
    home.icon(0, Qt::red);
    home.icon(2, Qt::green); // a stale file: item 2 has no icon file named
    const auto startup = home.model.start(4);
    QVERIFY(startup.ok());
    QVERIFY(startup->item.ok());
    // One answer for each slot: item 3's icon file is missing.
    QCOMPARE(startup->fills.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k)
        QCOMPARE(warningOf(startup->fills[k]),
                 k == 3 ? std::optional(missingIcon(u"Lost"_qs)) : std::optional<QString>());
    QCOMPARE(home.model.state().Items[0].Name, u"True"_qs);
    QCOMPARE(colourOf(home.model.icon(0)), QColor(Qt::red));
    QCOMPARE(home.model.state().Items[2].Name, u"False"_qs);
    QVERIFY(home.model.icon(2).isEmpty());
    QVERIFY(home.model.icon(3).isEmpty());
    QVERIFY(home.model.state().Items[3].AskParams);
    QCOMPARE(home.model.state().Items[4], LaunchItem());
    QCOMPARE(shown(home.model), u"0..4"_qs);
}

// A value that does not parse stops the start-up at its slot: the slots
// before it are filled, its own stays empty, and the column neither scrolls
// nor fits a frame.
void TestBarModel::damagedItemStopsStart()
{
    Home home;
    home.write(u"[Quorvell]\nIconDir=/icons/\nProgClick0=a,,0,,A,0\nProgClick1=b,,0,,B,0\n"
               u"ProgClick2=c,,x,,C,0\n"_qs);
    const auto startup = home.model.start(8);
    QVERIFY(startup.ok());
    QCOMPARE(startup->fills.size(), 2u);
    QVERIFY(!startup->item.ok());
    QCOMPARE(startup->item.error().message(), u"'x' is not a valid integer value"_qs);
    QCOMPARE(home.model.state().Items[1].Name, u"B"_qs);
    QCOMPARE(home.model.state().Items[2], LaunchItem());
    QVERIFY(!home.model.complete());

    const auto up = home.model.scrollUp();
    QVERIFY(up.ok());
    QVERIFY(!up->moved);
    QVERIFY(home.model.fitColumn(4).empty());
    QCOMPARE(home.model.state().LastSlot, 8);
}

// quorv.ini is a folder: start-up answers the warning and the defaults; an
// item is refused with the reason, changing nothing; the close writes nothing.
void TestBarModel::refusedFile()
{
    Home home;
    QVERIFY(QDir().mkdir(home.ini()));
    const auto startup = home.model.start(2);
    QVERIFY(startup.ok());
    QVERIFY(!startup->problem.ok());
    QCOMPARE(startup->problem.error().message(),
             u"quorv.ini is not a regular file and cannot be read. The bar starts with its "
             "defaults and does not write the file."_qs);
    QVERIFY(home.model.state().SettingsChanged);

    const Status stored = home.model.storeItem(0, ParseLaunchItem(u"b,b,0,,B,0"_qs).orThrow(),
                                               Home::filled(Qt::magenta));
    QVERIFY(!stored.ok());
    QCOMPARE(stored.error().message(),
             u"The item cannot be stored: quorv.ini is not a regular file and cannot be read, "
             "and the bar does not write the file in this run"_qs);
    QCOMPARE(home.model.state().Items[0], LaunchItem());
    QVERIFY(home.model.icon(0).isEmpty());
    QVERIFY(!QFile::exists(IconFilePath(home.model.state().IconDir, 0)));

    QVERIFY(home.model.close({ u"ls"_qs }).ok());
    QVERIFY(QDir(home.ini()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// What start-up warns of, and what the store and the close answer after it:
// a file start-up could not read refuses the item with the reason and the
// close writes nothing; a copy of an interrupted write that could not be put
// back is named, and every write fails while it is there.
void TestBarModel::startupWarning_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem"); // "<copy>" stands for the copy's name
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("closed");

    const auto refused = [](const QString &reason) {
        return QStringList { reason
                                 + u". The bar starts with its defaults and does not write the "
                                   u"file."_qs,
                             u"The item cannot be stored: "_qs + reason
                                 + u", and the bar does not write the file in this run"_qs };
    };
    QTest::newRow("read") << u"read"_qs << QString() << QString() << QString();
    const QStringList fifo = refused(u"quorv.ini is not a regular file and cannot be read"_qs);
    QTest::newRow("fifo") << u"fifo"_qs << fifo[0] << fifo[1] << QString();
    const QStringList large = refused(u"quorv.ini is larger than 256 MiB and cannot be read"_qs);
    QTest::newRow("too-large") << u"too-large"_qs << large[0] << large[1] << QString();
    QTest::newRow("copy-not-put-back")
        << u"copy"_qs
        << u"A write of quorv.ini was interrupted and could not be undone. The bar reads its "
           u"old contents from <copy> and does not write the file while that copy is there."_qs
        << u"Unable to write to quorv.ini"_qs << u"Unable to write to quorv.ini"_qs;
}

void TestBarModel::startupWarning()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QFETCH(QString, stored);
    QFETCH(QString, closed);
    QTemporaryDir folders;
    test::EnvOverride state("XDG_STATE_HOME", folders.filePath(u"state"_qs));
    test::EnvOverride runtime("XDG_RUNTIME_DIR", folders.filePath(u"runtime"_qs));
    Home home;
    const QByteArray ini = QFile::encodeName(home.ini());
    const QString contents = u"[Quorvell]\nIconDir=/icons/\nProgClick0=a,,0,,A,0\n"_qs;
    QString copy;
    if (kind == u"read") {
        home.write(contents);
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(ini.constData(), 0600), 0);
    } else if (kind == u"too-large") {
        home.write(contents);
        QCOMPARE(::truncate(ini.constData(), qint64(256) * 1024 * 1024 + 1), 0);
    } else {
        // The file is gone, its copy stays.
        copy = inPlaceCopyNames(home.ini()).at(1);
        test::writeFile(copy, contents.toUtf8());
        problem.replace(u"<copy>"_qs, copy);
    }

    const auto startup = home.model.start(2);
    QVERIFY(startup.ok());
    QCOMPARE(startup->problem.ok(), problem.isEmpty());
    if (!problem.isEmpty())
        QCOMPARE(startup->problem.error().message(), problem);
    // Only a file that start-up refused gives the defaults.
    QCOMPARE(home.model.state().Items[0].Name,
             kind == u"read" || kind == u"copy" ? u"A"_qs : QString());

    const LaunchItem edited = ParseLaunchItem(u"b,,0,,B,0"_qs).orThrow();
    const Status store = home.model.storeItem(0, edited, Icon());
    QCOMPARE(store.ok(), stored.isEmpty());
    if (!stored.isEmpty())
        QCOMPARE(store.error().message(), stored);
    QCOMPARE(home.model.state().Items[0].Name,
             stored.startsWith(u"The item") ? QString() : u"B"_qs);

    const Status close = home.model.close({ u"ls"_qs });
    QCOMPARE(close.ok(), closed.isEmpty());
    if (!closed.isEmpty())
        QCOMPARE(close.error().message(), closed);
    if (kind == u"copy") {
        QVERIFY(!QFile::exists(home.ini()));
        QCOMPARE(test::readAll(copy), contents.toUtf8());
    }
}

// Clicks of the scroll buttons: U up, D down. The column shows consecutive
// items; Down stops at item 0 without reading anything.
void TestBarModel::scroll_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("moved"); // one letter per click: y moved, n did not
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("downEnabled");

    QTest::newRow("none") << QString() << QString() << u"0..8"_qs << false;
    QTest::newRow("down-at-zero") << u"D"_qs << u"n"_qs << u"0..8"_qs << false;
    QTest::newRow("up") << u"U"_qs << u"y"_qs << u"1..9"_qs << true;
    QTest::newRow("up-down") << u"UD"_qs << u"yy"_qs << u"0..8"_qs << false;
    QTest::newRow("mixed") << u"UUDUUUDDDDDUDU"_qs << u"yyyyyyyyyynyyy"_qs << u"1..9"_qs << true;
}

void TestBarModel::scroll()
{
    QFETCH(QString, clicks);
    QFETCH(QString, moved);
    QFETCH(QString, shown);
    QFETCH(bool, downEnabled);
    Home home;
    home.write(u"[Quorvell]\nIconDir=/icons/\n"_qs);
    QVERIFY(home.model.start(8).ok());
    QString answers;
    for (const QChar c : clicks) {
        const auto scroll = c == u'U' ? home.model.scrollUp() : home.model.scrollDown();
        QVERIFY(scroll.ok());
        answers += scroll->moved ? u'y' : u'n';
        if (scroll->moved)
            QCOMPARE(scroll->exposed, c == u'U' ? 8 : 0);
    }
    QCOMPARE(answers, moved);
    QCOMPARE(::shown(home.model), shown);
    QCOMPARE(home.model.window().downEnabled(), downEnabled);
}

// The slot that comes into view reads its item and icon from the files as
// they are now; the others move with theirs. A damaged value leaves the
// exposed slot empty, not showing its neighbour, and the click still moves.
void TestBarModel::exposedSlotReads_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("exposedValue");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("name");

    QTest::newRow("up-reads-item-9")
        << true << u"/bin/nine,/bin/nine,0,,Nine,1"_qs << QString() << u"Nine"_qs;
    QTest::newRow("down-reads-item-0-again")
        << false << u"zero,zero,0,,Zero,0"_qs << QString() << u"Zero"_qs;
    QTest::newRow("up-damaged") << true << u"nine,,40000,,Nine,0"_qs << u"Range check error"_qs
                                << QString();
    QTest::newRow("down-damaged") << false << u"zero,,$,,Zero,0"_qs
                                  << u"'$' is not a valid integer value"_qs << QString();
}

void TestBarModel::exposedSlotReads()
{
    QFETCH(bool, up);
    QFETCH(QString, exposedValue);
    QFETCH(QString, error);
    QFETCH(QString, name);
    Home home;
    home.write(u"[Quorvell]\nIconDir=<home>\nProgClick0=a,a,0,,Old,0\nProgClick1=one,one,0,,One,0\n"
               u"ProgClick8=eight,,0,,Eight,0\n"_qs);
    home.icon(0, Qt::red);
    home.icon(1, Qt::green);
    QVERIFY(home.model.start(8).ok());
    if (!up)
        QVERIFY(home.model.scrollUp().ok());
    const int exposed = up ? 8 : 0;
    const int item = up ? 9 : 0;
    home.write(u"[Quorvell]\nProgClick"_qs + QString::number(item) + u'=' + exposedValue + u'\n');
    home.icon(item, Qt::blue);

    const auto scroll = up ? home.model.scrollUp() : home.model.scrollDown();
    QVERIFY(scroll.ok());
    QVERIFY(scroll->moved);
    QCOMPARE(scroll->exposed, exposed);
    QCOMPARE(scroll->fill.item.ok(), error.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(scroll->fill.item.error().message(), error);
    QVERIFY(scroll->fill.icon.ok());
    const BarState &state = home.model.state();
    QCOMPARE(state.Items[std::size_t(exposed)].Name, name);
    QCOMPARE(colourOf(home.model.icon(exposed)), error.isEmpty() ? QColor(Qt::blue) : QColor());
    // The neighbour kept what it showed.
    QCOMPARE(state.Items[up ? 7 : 1].Name, up ? u"Eight"_qs : u"One"_qs);
    QCOMPARE(colourOf(home.model.icon(1)), up ? QColor() : QColor(Qt::green));
    QCOMPARE(home.model.window().itemOf(exposed), item);
}

// A frame that leaves room for fewer slots drops the last ones; when the room
// comes back, they read the items that follow in the window.
void TestBarModel::fitColumn()
{
    Home home;
    home.write(
        u"[Quorvell]\nIconDir=/nonexistent/\nProgClick1=one,,0,,One,0\n"
        u"ProgClick7=a,a,0,,Seven,0\nProgClick8=e,,0,,Eight,0\nProgClick9=n,,x,,Nine,0\n"_qs);
    BarModel &column = home.model;
    QVERIFY(column.start(8).ok());
    QVERIFY(column.complete());

    QVERIFY(column.fitColumn(8).empty());
    QVERIFY(column.fitColumn(5).empty());
    QCOMPARE(column.state().LastSlot, 5);
    QVERIFY(column.complete());
    QCOMPARE(column.state().Items[7], LaunchItem());
    QVERIFY(column.scrollUp().ok());
    QCOMPARE(shown(column), u"1..6"_qs);

    // Back to start-up's eight at most: slots 6 to 8 show items 7 to 9.
    const std::vector<bar::SlotFill> fills = column.fitColumn(12);
    QCOMPARE(fills.size(), 3u);
    QCOMPARE(warningOf(fills[0].icon), std::optional(missingIcon(u"Seven"_qs)));
    QVERIFY(fills[1].item.ok());
    QCOMPARE(fills[2].item.error().message(), u"'x' is not a valid integer value"_qs);
    QCOMPARE(column.state().Items[6].Name, u"Seven"_qs);
    QCOMPARE(column.state().Items[7].Name, u"Eight"_qs);
    QCOMPARE(column.state().Items[8], LaunchItem());
    QCOMPARE(shown(column), u"1..9"_qs);
    QCOMPARE(column.state().LastSlot, 8);
}

// The press state is the slot's item's: it moves with the item.
void TestBarModel::press()
{
    Home home;
    QVERIFY(home.model.start(3).ok());
    QCOMPARE(home.model.pressDown(1), SlotLook::Pressed);
    QCOMPARE(home.model.pressMove(1, 60, 10, 38, 38), std::optional(SlotLook::Released));
    QCOMPARE(home.model.pressMove(1, 10, 10, 38, 38), std::optional(SlotLook::Pressed));
    QVERIFY(home.model.state().Items[1].Pressed);
    QVERIFY(home.model.pressUp(1));
    QVERIFY(!home.model.state().Items[1].Pressed);
    QCOMPARE(home.model.pressDown(2), SlotLook::Pressed);
    QCOMPARE(home.model.pressMove(2, -5, 10, 38, 38), std::optional(SlotLook::Released));
    QVERIFY(!home.model.pressUp(2));
}

// The command a slot starts, with the parameters typed for an item that asks.
void TestBarModel::launchCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("parameters");

    QTest::newRow("not-asking") << u"/bin/prog arg"_qs << false << std::optional(u"x"_qs)
                                << u"prog"_qs << u"arg"_qs;
    QTest::newRow("no-parameters-typed-A")
        << u"/bin/prog"_qs << true << std::optional(u"A"_qs) << u"prog"_qs << u" A"_qs;
    QTest::newRow("with-parameters")
        << u"/bin/prog -x"_qs << true << std::optional(u"B C"_qs) << u"prog"_qs << u"-x B C"_qs;
    QTest::newRow("cancel-keeps-trailing-blank")
        << u"/bin/prog -x"_qs << true << std::optional<QString>() << u"prog"_qs << u"-x "_qs;
    QTest::newRow("cut-to-80") << u"/bin/prog"_qs << true << std::optional(QString(100, u'p'))
                               << u"prog"_qs << u" "_qs + QString(79, u'p');
}

void TestBarModel::launchCommand()
{
    QFETCH(QString, command);
    QFETCH(bool, asks);
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, program);
    QFETCH(QString, parameters);
    LaunchItem item;
    item.Command = command;
    item.AskParams = asks;
    QCOMPARE(bar::launchCommand(item, typed), (SplitCommand { program, parameters }));
}

// What the Properties dialog answered, stored for the slot's ItemNumber.
void TestBarModel::store_data()
{
    QTest::addColumn<QColor>("icon"); // invalid: an empty icon
    QTest::addColumn<bool>("iconDirWritable");
    QTest::addColumn<QString>("error");

    QTest::newRow("with-icon") << QColor(Qt::magenta) << true << QString();
    QTest::newRow("empty-icon") << QColor() << true << QString();
    QTest::newRow("icon-dir-unwritable")
        << QColor(Qt::magenta) << false << u"Cannot create file <dir>qicon8.ico"_qs;
}

void TestBarModel::store()
{
    QFETCH(QColor, icon);
    QFETCH(bool, iconDirWritable);
    QFETCH(QString, error);
    Home home;
    QTemporaryDir other;
    // An icon directory that is a regular file takes no icon file.
    const QString blocked = other.path() + u"/file/"_qs;
    QFile(blocked.chopped(1)).open(QIODevice::WriteOnly);
    const QString iconDir = iconDirWritable ? home.dir() : blocked;
    home.write(u"[Quorvell]\nIconDir="_qs + iconDir + u"\nProgClick8=old,old,0,,Old,0\n"_qs);
    home.icon(8, Qt::gray);
    QVERIFY(home.model.start(8).ok());
    for (int i = 0; i < 5; ++i)
        QVERIFY(home.model.scrollUp().ok());
    QCOMPARE(home.model.state().Items[3].Name, u"Old"_qs);

    const LaunchItem edited = ParseLaunchItem(u"/bin/new -a,/bin/new,3,,New,0"_qs).orThrow();
    const Icon picture = icon.isValid() ? Home::filled(icon) : Icon();
    const Status stored = home.model.storeItem(3, edited, picture);
    error.replace(u"<dir>"_qs, iconDir);
    QCOMPARE(stored.ok(), error.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(stored.error().message(), error);
    // The slot shows what was stored, the icon too when its file failed.
    QCOMPARE(home.model.state().Items[3], edited);
    QCOMPARE(colourOf(home.model.icon(3)), icon);
    const QByteArray ini = home.read();
    QCOMPARE(ini.contains("ProgClick8=/bin/new -a,/bin/new,3,,New,0\n"), error.isEmpty());
    QCOMPARE(ini.contains("ProgClick8=old,old,0,,Old,0\n"), !error.isEmpty());
    QVERIFY(!ini.contains("ProgClick3"));
    QVERIFY(!QFile::exists(IconFilePath(iconDir, 3)));
    if (iconDirWritable)
        // An empty icon leaves the old file as it was.
        QCOMPARE(colourOf(Icon::load(IconFilePath(iconDir, 8)).valueOr(Icon())),
                 icon.isValid() ? icon : QColor(Qt::gray));
    QVERIFY(!home.model.state().SettingsChanged);
}

// The close writes the options when they changed (at start-up or by the
// Control panel), and the run history; a failed write is an error.
void TestBarModel::close_data()
{
    QTest::addColumn<QString>("iconDir");
    QTest::addColumn<bool>("changeSide");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("written"); // lines the file holds afterwards, "|" between them
    QTest::addColumn<QString>("notWritten");

    QTest::newRow("unchanged") << u"/icons/"_qs << false << true << u"CommandLine0=ls"_qs
                               << u"BarOnLeft"_qs;
    QTest::newRow("completed-at-start")
        << u"/icons"_qs << false << true
        << u"BarOnLeft=1|IconDir=/icons/|KeepOnTop=0|ShowHints=1|CommandLine0=ls"_qs << QString();
    QTest::newRow("changed-by-control")
        << u"/icons/"_qs << true << true << u"BarOnLeft=0|CommandLine0=ls"_qs << QString();
    QTest::newRow("unwritable") << u"/icons"_qs << false << false << QString() << u"BarOnLeft"_qs;
}

void TestBarModel::close()
{
    QFETCH(QString, iconDir);
    QFETCH(bool, changeSide);
    QFETCH(bool, writable);
    QFETCH(QString, written);
    QFETCH(QString, notWritten);
    Home home;
    home.write(u"[Quorvell]\nIconDir="_qs + iconDir + u"\n"_qs);
    QVERIFY(home.model.start(2).ok());
    if (changeSide) {
        BarOptions options = home.model.state();
        options.BarOnLeft = false;
        const std::vector<ControlEffect> effects = home.model.applyOptions(options);
        QCOMPARE(effects.front(), (ControlEffect { ControlEffect::Kind::MoveToSide, false }));
    }
    QString blocker;
    if (!writable) {
        // The settings directory turns into a regular file.
        QVERIFY(QDir(home.dir()).removeRecursively());
        blocker = home.dir().chopped(1);
        QFile(blocker).open(QIODevice::WriteOnly);
    }
    const Status closed = home.model.close({ u"ls"_qs });
    QCOMPARE(closed.ok(), writable);
    if (!writable) {
        QCOMPARE(closed.error().message(), u"Unable to write to quorv.ini"_qs);
        QFile::remove(blocker);
        return;
    }
    const QByteArray ini = home.read();
    for (const QString &line : written.split(u'|', Qt::SkipEmptyParts))
        QVERIFY2(ini.contains((line + u'\n').toUtf8()), ini.constData());
    if (!notWritten.isEmpty())
        QVERIFY2(!ini.contains(notWritten.toUtf8()), ini.constData());
}

QTEST_GUILESS_MAIN(TestBarModel)

#include "tst_barmodel.moc"
