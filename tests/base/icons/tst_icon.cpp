// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/atomicfile.h"
#include "base/core/errors.h"
#include "base/icons/icon.h"
#include "support/iconfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cerrno>

using namespace quorv;
using namespace quorv::test;

namespace {

// Checks how Icon decodes ICO bytes, loads and saves files, and which error text a failure gives.
// The _data slots build ICO files in memory, some patched with poke16 and poke32, and Qt Test runs
// the slot of the same name once per row. Pixels are read through at(), which converts to ARGB32
// so that the stored format does not matter. The tests share one temporary directory and keep
// apart by file name. The test that replaces the write function must put it back itself, since no
// cleanup slot does.
QRgb at(const Icon &icon, int x, int y)
{
    return icon.image().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// Gives an empty array for a file that cannot be opened as well as for an empty one, so compare
// the result with non-empty bytes or check its size.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Has no bounds check: at + 4 must not exceed the size. data() detaches a shared array, so
// patching a copy leaves the good file unchanged.
void poke32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

void poke16(QByteArray &b, qsizetype at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}

} // namespace

class TestIcon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void decodesEveryImageKind_data();
    void decodesEveryImageKind();
    void choosesNearestSize_data();
    void choosesNearestSize();
    void rejectsDamagedData_data();
    void rejectsDamagedData();
    void loadErrors_data();
    void loadErrors();
    void saveRoundTrip_data();
    void saveRoundTrip();
    void saveWritesSingleImageIcoOfStoreSize();
    void failedSaveKeepsOldFile();
    void saveErrors_data();
    void saveErrors();
    void storeSizeWithoutGui();

private:
    // Lives as long as the test object, so files of earlier rows are still there in later ones.
    QTemporaryDir m_dir;
};

void TestIcon::decodesEveryImageKind_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("hasMask");
    const QImage red = markedImage(32, QColor(200, 20, 20));
    QTest::newRow("1bpp") << dibImage(markedImage(32, Qt::black), 1) << true;
    QTest::newRow("4bpp") << dibImage(red, 4) << true;
    QTest::newRow("8bpp") << dibImage(red, 8) << true;
    QTest::newRow("8bpp-short-palette") << dibImage(red, 8, 3) << true;
    QTest::newRow("24bpp") << dibImage(red, 24) << true;
    QTest::newRow("32bpp-alpha") << dibImage(red, 32) << true;
    QTest::newRow("png") << pngImage(red) << true;
    {
        // Alpha bytes all zero: only the mask tells transparency.
        QByteArray old = dibImage(red, 32);
        // Alpha is the fourth byte of each pixel after the 40-byte header: offsets 43, 47 and so
        // on to 4135, 1024 bytes in all.
        for (qsizetype i = 40 + 3; i < 40 + 32 * 32 * 4; i += 4)
            old[i] = 0;
        QTest::newRow("32bpp-zero-alpha-uses-mask") << old << true;
    }
    {
        QByteArray noMask = dibImage(red, 32);
        // The mask has one bit per pixel, so 32 rows of 4 bytes make up the last 128 bytes.
        noMask.chop(32 * 4);
        QTest::newRow("32bpp-without-mask") << noMask << false;
    }
    {
        // A larger header (V5) ahead of the bits.
        QByteArray v5 = dibImage(red, 24);
        // The first field holds the header size. Raising it from 40 to 124 needs 84 more bytes
        // before the bits, or header and bits would no longer agree.
        poke32(v5, 0, 124);
        v5.insert(40, QByteArray(124 - 40, '\0'));
        QTest::newRow("24bpp-v5-header") << v5 << true;
    }
}

void TestIcon::decodesEveryImageKind()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, hasMask);
    const Icon icon = Icon::fromIcoData(icoFile({ image })).orThrow();
    QCOMPARE(icon.image().size(), QSize(32, 32));
    const bool mono = QTest::currentDataTag() == QByteArray("1bpp");
    QCOMPARE(at(icon, 16, 16), mono ? qRgb(0, 0, 0) : qRgb(200, 20, 20));
    QCOMPARE(at(icon, 31, 0), qRgb(255, 255, 255)); // not flipped
    if (hasMask)
        QCOMPARE(qAlpha(at(icon, 0, 0)), 0);
}

// The wanted side is storeSize(), 32 here. In the tie, 16 and 48 are both 16 away and the larger
// wins; 64 is 32 away and beats 256, which is 224 away.
void TestIcon::choosesNearestSize_data()
{
    QTest::addColumn<QByteArrayList>("images");
    QTest::addColumn<QColor>("expected");
    const auto img
        = [](int side, QColor c, int bpp = 32) { return dibImage(markedImage(side, c), bpp); };
    const QColor a(10, 100, 10), b(100, 10, 10), c(10, 10, 100);
    QTest::newRow("32-among-16-32-48")
        << QByteArrayList { img(16, a), img(32, b), img(48, c) } << b;
    QTest::newRow("tie-16-48-takes-larger") << QByteArrayList { img(16, a), img(48, c) } << c;
    QTest::newRow("only-smaller") << QByteArrayList { img(16, a), img(24, b) } << b;
    QTest::newRow("large-png") << QByteArrayList { pngImage(markedImage(256, a)), img(64, b) } << b;
    QTest::newRow("same-size-deeper-wins") << QByteArrayList { img(32, a, 4), img(32, b, 32) } << b;
    QByteArray broken = img(32, b);
    // Leaves the 40-byte header and 20 bytes, too few for 32 rows. By size this image would win,
    // so the choice has to go on to one that decodes.
    broken.truncate(60);
    QTest::newRow("damaged-32-passed-over") << QByteArrayList { img(16, a), broken } << a;
}

void TestIcon::choosesNearestSize()
{
    QFETCH(QByteArrayList, images);
    QFETCH(QColor, expected);
    const Icon icon = Icon::fromIcoData(icoFile(images)).orThrow();
    const QImage image = icon.image();
    // The centre comes from the image's own size, and QColor(QRgb) drops alpha, so only the colour
    // is compared.
    QCOMPARE(QColor(at(icon, image.width() / 2, image.height() / 2)), expected);
}

void TestIcon::rejectsDamagedData_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = icoFile({ dibImage(markedImage(32, Qt::red), 32) });
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header-only") << good.left(6);
    // Holds the 6-byte header and 9 of the 16 bytes of the directory entry.
    QTest::newRow("truncated-directory") << good.left(15);
    QTest::newRow("truncated-bits") << good.left(good.size() / 2);
    QByteArray d = good;
    // 65535 entries would need a directory of 1048560 bytes.
    poke16(d, 4, 0xffff);
    QTest::newRow("huge-count") << d;
    d = good;
    // In 32-bit arithmetic this offset plus a size of 16 or more wraps round to a small number, so
    // a bounds check must not add the two in 32 bits.
    poke32(d, 18, 0xfffffff0u);
    QTest::newRow("offset-beyond-end") << d;
    d = good;
    poke32(d, 14, 0x7fffffffu);
    QTest::newRow("size-beyond-end") << d;
    d = good;
    poke16(d, 2, 2);
    QTest::newRow("cursor-type") << d;
    // Image data follows the 6-byte header and one 16-byte entry. Bitmap header fields count from
    // here: width at 4, height at 8, depth at 14, compression at 16, colours used at 32.
    const qsizetype bmp = 22;
    d = good;
    poke32(d, bmp + 4, 0);
    QTest::newRow("zero-width") << d;
    d = good;
    poke32(d, bmp + 4, 0x7fffffff);
    // The height in an icon's bitmap header covers colour and mask rows, so it stays even; the
    // halved value is still 1073741823.
    poke32(d, bmp + 8, 0x7ffffffe);
    QTest::newRow("huge-dimensions") << d;
    d = good;
    poke32(d, bmp + 8, quint32(-64));
    QTest::newRow("negative-height") << d;
    d = good;
    poke16(d, bmp + 14, 16);
    QTest::newRow("16bpp") << d;
    d = good;
    poke32(d, bmp + 16, 1);
    QTest::newRow("rle-compressed") << d;
    d = good;
    poke32(d, bmp, 0x7fffffff);
    QTest::newRow("huge-header-size") << d;
    const QByteArray eight = icoFile({ dibImage(markedImage(32, Qt::red), 8) });
    d = eight;
    // 8-bit pixels can name 256 colours at most, while 100000 entries would take 400000 bytes.
    poke32(d, bmp + 32, 100000);
    QTest::newRow("palette-larger-than-depth") << d;
    QByteArray png = pngImage(markedImage(32, Qt::red));
    // PNG numbers are big-endian. The width follows the 8-byte signature, the 4-byte chunk length
    // and the 4-byte chunk type, thus at 16.
    qToBigEndian<quint32>(100000, png.data() + 16);
    QTest::newRow("png-huge-width") << icoFile({ png });
    png = pngImage(markedImage(32, Qt::red));
    png.truncate(png.size() / 2);
    QTest::newRow("png-truncated") << icoFile({ png });
}

void TestIcon::rejectsDamagedData()
{
    QFETCH(QByteArray, data);
    const Result<Icon> icon = Icon::fromIcoData(data);
    QVERIFY(!icon);
    QCOMPARE(icon.error().message(), u"Icon image is not valid"_qs);
    QVERIFY_THROWS_EXCEPTION(InvalidIconError, (void)Icon::fromIcoData(data).orThrow());
}

void TestIcon::loadErrors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens"); // else "Cannot open file"
    QTest::newRow("missing") << u"missing"_qs << false;
    QTest::newRow("folder") << u"folder"_qs << false;
    QTest::newRow("text") << u"text"_qs << true;
    QTest::newRow("empty") << u"empty"_qs << true;
    // A valid icon followed by 16 MiB of zeros, so it is the size of the file that is refused, not
    // the icon at its start.
    QTest::newRow("larger-than-any-icon") << u"huge"_qs << true;
}

void TestIcon::loadErrors()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    const QString path = m_dir.filePath(kind + u".ico"_qs);
    if (kind == u"folder")
        QVERIFY(QDir(m_dir.path()).mkdir(kind + u".ico"_qs));
    else if (kind == u"text")
        QVERIFY(writeBytes(path, "not an icon at all"));
    else if (kind == u"empty")
        QVERIFY(writeBytes(path, QByteArray()));
    else if (kind == u"huge")
        QVERIFY(writeBytes(path,
                           icoFile({ dibImage(markedImage(32, Qt::red), 32) })
                               + QByteArray(16 << 20, '\0')));
    const Result<Icon> icon = Icon::load(path);
    QVERIFY(!icon);
    QCOMPARE(icon.error().message(),
             opens ? u"Icon image is not valid"_qs : u"Cannot open file "_qs + path);
}

void TestIcon::saveRoundTrip_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("32x32") << markedImage(32, QColor(30, 60, 90));
    QTest::newRow("16x16-scaled-up") << markedImage(16, QColor(30, 60, 90));
    // Scaled to 32x16 and centred, this leaves 8 clear rows above and below; row 2, read by the
    // test, lies in the upper band.
    QTest::newRow("48x24-centred")
        << QImage(markedImage(48, QColor(30, 60, 90))).copy(0, 0, 48, 24);
}

void TestIcon::saveRoundTrip()
{
    QFETCH(QImage, image);
    const QString path = m_dir.filePath(u"round.ico"_qs);
    const Icon icon(image);
    QVERIFY(icon.save(path));
    const Icon back = Icon::load(path).orThrow();
    QCOMPARE(back.image().size(), QSize(32, 32));
    QCOMPARE(QColor(at(back, 16, 16)), QColor(30, 60, 90));
    // Only an image already at the store size is saved without scaling and can be compared pixel
    // by pixel.
    if (image.size() == QSize(32, 32))
        QCOMPARE(back.image().convertToFormat(QImage::Format_ARGB32),
                 image.convertToFormat(QImage::Format_ARGB32));
    if (image.height() == 24)
        QCOMPARE(qAlpha(at(back, 16, 2)), 0); // the band above is transparent
}

void TestIcon::saveWritesSingleImageIcoOfStoreSize()
{
    const QString path = m_dir.filePath(u"single.ico"_qs);
    QVERIFY(Icon(markedImage(64, Qt::blue)).save(path));
    const QByteArray bytes = readAll(path);
    // Must come before the reads below, which would run past the end of an empty array from
    // readAll().
    QVERIFY(bytes.size() > 22);
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 2), quint16(1));
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 4), quint16(1));
    QCOMPARE(quint8(bytes[6]), quint8(32));
    QCOMPARE(quint8(bytes[7]), quint8(32));
}

void TestIcon::failedSaveKeepsOldFile()
{
    // A directory of its own, so that the listing at the end shows only what this save left.
    QVERIFY(QDir(m_dir.path()).mkdir(u"keep"_qs));
    const QString path = m_dir.filePath(u"keep/keep.ico"_qs);
    const QByteArray old = icoFile({ dibImage(markedImage(32, Qt::green), 32) });
    QVERIFY(writeBytes(path, old));
    // A disk that fills up half way.
    setAtomicWriteFunction([](int, const void *, std::size_t count) -> ssize_t {
        // Reports short writes until little is left: of 1000 bytes it takes 500, 250, 125 and 62,
        // then fails on the last 63. The writer thus has to carry on after a short write to reach
        // the error.
        if (count > 100)
            return ssize_t(count / 2);
        errno = ENOSPC;
        return -1;
    });
    const Status saved = Icon(markedImage(32, Qt::red)).save(path);
    // Comes before the checks, because a failing QVERIFY returns at once and would leave the fake
    // in place for later tests.
    setAtomicWriteFunction(nullptr);
    QVERIFY(!saved);
    QCOMPARE(saved.error().message(), u"Cannot create file "_qs + path);
    QVERIFY_THROWS_EXCEPTION(FileCreateError, saved.orThrow());
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(m_dir.filePath(u"keep"_qs)).entryList(QDir::Files),
             QStringList { u"keep.ico"_qs });
}

void TestIcon::saveErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("empty"); // the icon saved is empty
    QTest::addColumn<QString>("message"); // %1: the path
    QTest::newRow("missing-directory")
        << u"missing/qicon1.ico"_qs << false << u"Cannot create file %1"_qs;
    QTest::newRow("a-folder-there") << u"folder"_qs << false << u"Cannot create file %1"_qs;
    QTest::newRow("empty-icon") << u"qicon2.ico"_qs << true << u"Icon image is not valid"_qs;
}

void TestIcon::saveErrors()
{
    QFETCH(QString, name);
    QFETCH(bool, empty);
    QFETCH(QString, message);
    QVERIFY(QDir(m_dir.path()).mkpath(u"folder"_qs));
    const QString path = m_dir.filePath(name);
    const Icon icon = empty ? Icon() : Icon(markedImage(32, Qt::red));
    const Status saved = icon.save(path);
    QVERIFY(!saved);
    QCOMPARE(saved.error().message(), message.contains(u"%1") ? message.arg(path) : message);
    // In the folder row the path exists beforehand as a directory, so only the other rows can show
    // that no file was made.
    if (!QFileInfo(path).isDir())
        QVERIFY(!QFileInfo::exists(path));
}

void TestIcon::storeSizeWithoutGui()
{
    // The guiless main below creates no QGuiApplication, so there is no screen ratio to ask for
    // and the size must still be 32.
    QCOMPARE(Icon::storeSize(), 32);
}

QTEST_GUILESS_MAIN(TestIcon)
#include "tst_icon.moc"
