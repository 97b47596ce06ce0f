// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/bar/frmbanner.h"

#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTest>

using namespace quorv;

namespace {

// The font files that the process has mapped.
QSet<QByteArray> mappedFontFiles()
{
    QFile maps(u"/proc/self/maps"_qs);
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QSet<QByteArray> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QByteArray file = line.mid(line.indexOf('/'));
        const QByteArray lower = file.toLower();
        if (line.contains('/')
            && (lower.endsWith(".ttf") || lower.endsWith(".otf") || lower.endsWith(".pfb")
                || lower.endsWith(".ttc")))
            files.insert(file);
    }
    return files;
}

} // namespace

class TestFrmBanner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsNoFaceOfItsOwn();
    void captionsLookAsLabelsDrawThem();
};

void TestFrmBanner::keepsNoFaceOfItsOwn()
{
    // The splash shows its bold faces, which no other window at start shows:
    // once it has been painted and has gone, none of their files stays.
    const QSet<QByteArray> before = mappedFontFiles();
    {
        TfrmBanner banner;
        banner.showNow();
        QVERIFY(QTest::qWaitForWindowExposed(&banner));
        QVERIFY(!banner.grab().isNull());
        QCOMPARE(banner.findChild<QLabel *>(u"lblBann1"_qs)->accessibleName(), u"Quorvell"_qs);
        QCOMPARE(banner.findChild<QLabel *>(u"lblBann2"_qs)->accessibleName(), u"For Linux"_qs);
    }
    QCOMPARE(mappedFontFiles() - before, QSet<QByteArray>());
}

void TestFrmBanner::captionsLookAsLabelsDrawThem()
{
    // The captions' pictures, against the same labels drawing their texts
    // in their fonts, in blue, as the splash's design has it.
    TfrmBanner banner;
    banner.showNow();
    const QImage pictures = banner.grab().toImage();
    auto *platform = banner.findChild<QLabel *>(u"lblBann2"_qs);
    const int width = platform->width();
    for (const QString &name : { u"lblBann1"_qs, u"lblBann2"_qs }) {
        auto *label = banner.findChild<QLabel *>(name);
        QVERIFY(label);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(palette);
        label->setText(label->accessibleName());
    }
    QCOMPARE(width, std::max(87, platform->sizeHint().width()));
    QCOMPARE(banner.findChild<QLabel *>(u"lblBann1"_qs)->size(), QSize(164, 43));
    const QImage texts = banner.grab().toImage();
    QCOMPARE(pictures.size(), QSize(316, 176));
    QVERIFY(pictures == texts);
}

QTEST_MAIN(TestFrmBanner)
#include "tst_frmbanner.moc"
