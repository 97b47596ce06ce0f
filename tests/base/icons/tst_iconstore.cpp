// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "base/icons/iconstore.h"
#include "support/fakeicons.h"
#include "support/iconfixtures.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quorv;
using namespace quorv::test;

namespace {

// Checks how the icon of a launch slot is read from and stored to the file named after the item's
// number. The tests put a picture or a file in place first, call readSlotIcon or StoreSlotIcon on
// a FakeSlot, then look at the returned Status, the slot's picture and the directory. Reading goes
// by item.IconFile only to see whether there is an icon at all; the path comes from the slot's
// number. init() gives every row a fresh directory, which the listings of whole directories rely
// on.
QString warningFor(const QString &name)
{
    return u"Quorvell could not find the icon file for "_qs + name
        + u". Check that your Quorvell icons (qicon*.ico) are located in the directory pointed "
          u"to by the IconDir reference in the Control Dialog. Use the Properties Dialog to "
          u"recreate a missing icon."_qs;
}

// Not empty, so a slot given this picture beforehand shows whether the call under test cleared it.
const Icon someIcon()
{
    return Icon(markedImage(32, QColor(50, 100, 150)));
}

} // namespace

class TestIconStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void iconFilePath_data();
    void iconFilePath();
    void emptyIconFileTouchesNothing_data();
    void emptyIconFileTouchesNothing();
    void loadsTheFileOfTheItemNumber();
    void unreadableFileWarnsOnceNamingItem_data();
    void unreadableFileWarnsOnceNamingItem();
    void storeEmptyIconKeepsOldFile();
    void storeReplacesFile();
    void storeIntoMissingDirectory();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_iconDir;
};

void TestIconStore::init()
{
    // Assigning the new directory destroys the previous one together with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The separator belongs to the string, because IconFilePath joins directory and name without
    // adding one.
    m_iconDir = m_dir->path() + QLatin1Char('/');
}

void TestIconStore::iconFilePath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<qint32>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("item-0") << u"/home/u/.config/quorvell/"_qs << 0
                            << u"/home/u/.config/quorvell/qicon0.ico"_qs;
    QTest::newRow("item-12") << u"/i/"_qs << 12 << u"/i/qicon12.ico"_qs;
    QTest::newRow("item-105") << u"/i/"_qs << 105 << u"/i/qicon105.ico"_qs;
    QTest::newRow("largest") << u"/i/"_qs << 2147483647 << u"/i/qicon2147483647.ico"_qs;
    // The directory is used as it stands: "/i" and 3 give "/iqicon3.ico", so callers must pass the
    // trailing slash.
    QTest::newRow("no-separator-inserted") << u"/i"_qs << 3 << u"/iqicon3.ico"_qs;
    QTest::newRow("empty-dir") << QString() << 7 << u"qicon7.ico"_qs;
}

void TestIconStore::iconFilePath()
{
    QFETCH(QString, dir);
    QFETCH(qint32, number);
    QFETCH(QString, expected);
    QCOMPARE(IconFilePath(dir, number), expected);
}

void TestIconStore::emptyIconFileTouchesNothing_data()
{
    QTest::addColumn<QByteArray>("stale");
    QTest::newRow("stale-valid-file") << icoFile({ dibImage(markedImage(32, Qt::red), 32) });
    QTest::newRow("stale-damaged-file") << QByteArray("damaged");
}

// An item without an IconFile has its slot emptied and no warning given, even when a damaged file
// lies at the slot's path. The file itself must stay byte for byte.
void TestIconStore::emptyIconFileTouchesNothing()
{
    QFETCH(QByteArray, stale);
    const QString path = m_iconDir + u"qicon4.ico"_qs;
    QVERIFY(writeBytes(path, stale));
    FakeSlot slot(4);
    slot.setPicture(someIcon());
    LaunchItem item = itemWithIcon(u"Editor"_qs);
    item.IconFile.clear();
    QVERIFY(readSlotIcon(slot, item, m_iconDir).ok());
    QVERIFY(slot.picture().isEmpty());
    QCOMPARE(readAll(path), stale);
}

void TestIconStore::loadsTheFileOfTheItemNumber()
{
    const Icon stored(markedImage(32, QColor(0, 128, 255)));
    QVERIFY(stored.save(m_iconDir + u"qicon105.ico"_qs));
    // A decoy whose number is the start of 105; a number cut short would load the red icon.
    QVERIFY(Icon(markedImage(32, Qt::red)).save(m_iconDir + u"qicon10.ico"_qs));
    FakeSlot slot(105);
    QVERIFY(readSlotIcon(slot, itemWithIcon(u"Mail"_qs), m_iconDir).ok());
    QCOMPARE(slot.picture().image().convertToFormat(QImage::Format_ARGB32),
             stored.image().convertToFormat(QImage::Format_ARGB32));
}

void TestIconStore::unreadableFileWarnsOnceNamingItem_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<bool>("asDirectory");
    QTest::newRow("missing-file") << QByteArray() << false;
    // The length is given because the text contains zero bytes. The header announces one icon, but
    // only 6 of the 16 bytes of its directory entry follow.
    QTest::newRow("damaged-file") << QByteArray("\0\0\1\0\1\0garbage", 12) << false;
    // Empty but not null, unlike QByteArray(), so the test does write a file for this row.
    QTest::newRow("empty-file") << QByteArray("") << false;
    QTest::newRow("directory-in-its-place") << QByteArray() << true;
}

void TestIconStore::unreadableFileWarnsOnceNamingItem()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, asDirectory);
    const QString path = m_iconDir + u"qicon7.ico"_qs;
    if (asDirectory)
        QVERIFY(QDir().mkpath(path));
    else if (!content.isNull())
        QVERIFY(writeBytes(path, content));
    FakeSlot slot(7);
    slot.setPicture(someIcon());
    // One warning, shown by the bar as a warning box titled Quorvell
    // (tests/gui/bar/tst_frmlaunch.cpp).
    const Status read = readSlotIcon(slot, itemWithIcon(u"Spreadsheet Program 1234"_qs), m_iconDir);
    QVERIFY(slot.picture().isEmpty());
    // error() is asked for only after a failure; the placeholder makes an unexpected success show
    // up as a readable mismatch.
    QCOMPARE(read.ok() ? u"<no warning>"_qs : read.error().message(),
             warningFor(u"Spreadsheet Program 1234"_qs));
}

// Icon::save refuses an empty icon, but storing one in a slot succeeds: the picture goes and the
// file on disk is left alone.
void TestIconStore::storeEmptyIconKeepsOldFile()
{
    const QString path = m_iconDir + u"qicon3.ico"_qs;
    const QByteArray old = icoFile({ dibImage(markedImage(32, Qt::red), 32) });
    QVERIFY(writeBytes(path, old));
    FakeSlot slot(3);
    slot.setPicture(someIcon());
    QVERIFY(StoreSlotIcon(slot, Icon(), m_iconDir));
    QVERIFY(slot.picture().isEmpty());
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(m_iconDir).entryList(QDir::Files), QStringList { u"qicon3.ico"_qs });
}

void TestIconStore::storeReplacesFile()
{
    const QString path = m_iconDir + u"qicon105.ico"_qs;
    // These bytes are no icon, so the later read can succeed only if the store replaced them.
    QVERIFY(writeBytes(path, QByteArray(5000, 'x')));
    // What a killed store of this icon left goes; another icon's stays.
    QVERIFY(writeBytes(path + u".quorv-new-Xy12z3"_qs, "half an icon"));
    QVERIFY(writeBytes(m_iconDir + u"qicon10.ico.quorv-new-Xy12z3"_qs, "half an icon"));
    FakeSlot slot(105);
    const Icon icon = someIcon();
    QVERIFY(StoreSlotIcon(slot, icon, m_iconDir));
    QCOMPARE(slot.picture(), icon);
    // A second slot, so that the picture compared below comes from the file and not from the store
    // call.
    FakeSlot reread(105);
    QVERIFY(readSlotIcon(reread, itemWithIcon(u"Any"_qs), m_iconDir).ok());
    QCOMPARE(reread.picture().image().convertToFormat(QImage::Format_ARGB32),
             icon.image().convertToFormat(QImage::Format_ARGB32));
    // The listing is sorted by name, and "qicon10." comes before "qicon105" because a dot sorts
    // before a digit.
    QCOMPARE(QDir(m_iconDir).entryList(QDir::Files),
             QStringList({ u"qicon10.ico.quorv-new-Xy12z3"_qs, u"qicon105.ico"_qs }));
}

// The picture is set even though the save fails, and the caller learns of the failure from the
// Status. The missing directory is not created.
void TestIconStore::storeIntoMissingDirectory()
{
    const QString dir = m_iconDir + u"gone/"_qs;
    FakeSlot slot(2);
    const Icon icon = someIcon();
    const Status stored = StoreSlotIcon(slot, icon, dir);
    QVERIFY(!stored);
    QCOMPARE(stored.error().message(), u"Cannot create file "_qs + dir + u"qicon2.ico"_qs);
    QVERIFY_THROWS_EXCEPTION(FileCreateError, stored.orThrow());
    QCOMPARE(slot.picture(), icon); // the slot already shows the new icon
    QVERIFY(!QFileInfo::exists(dir));
}

QTEST_GUILESS_MAIN(TestIconStore)
#include "tst_iconstore.moc"
