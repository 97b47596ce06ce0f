// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/icon.h"
#include "support/iconfixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quorv;
using namespace quorv::test;

// Runs with a device pixel ratio of 2: icons are stored at 64 pixels and keep
// them.
class TestIconHiDpi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storesAtDevicePixels();
};

void TestIconHiDpi::storesAtDevicePixels()
{
    // Twice the 32 pixels used without a GUI.
    QCOMPARE(Icon::storeSize(), 64);
    const QColor sharp(0, 120, 0);
    // The 64-pixel image matches the store size exactly; taking the red one would mean scaling it
    // up and losing detail.
    const Icon icon = Icon::fromIcoData(icoFile({ dibImage(markedImage(32, Qt::red), 32),
                                                  dibImage(markedImage(64, sharp), 32) }))
                          .orThrow();
    QCOMPARE(icon.image().size(), QSize(64, 64));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"qicon0.ico"_qs);
    QVERIFY(icon.save(path));
    const Icon back = Icon::load(path).orThrow();
    QCOMPARE(back.image().size(), QSize(64, 64));
    // Saving at the store size involves no scaling, so the pixels must come back unchanged.
    QCOMPARE(back.image().convertToFormat(QImage::Format_ARGB32),
             icon.image().convertToFormat(QImage::Format_ARGB32));
}

// Unlike the guiless main, this creates a GUI application, from which the pixel ratio can be read.
QTEST_MAIN(TestIconHiDpi)
#include "tst_icon_hidpi.moc"
