// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/icon.h"
#include "gui/kit/artwork.h"
#include "gui/kit/components.h"

#include <QDir>
#include <QTest>

#include <functional>

using namespace quorv;

namespace {

using Drawing = std::function<void()>;

// The threads of this process, as the system lists them.
qsizetype threadCount()
{
    return QDir(QStringLiteral("/proc/self/task"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
        .size();
}

} // namespace

Q_DECLARE_METATYPE(Drawing)

class TestArtwork : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void drawnWithoutThreads_data();
    void drawnWithoutThreads();
    void paintedWithoutThreads_data();
    void paintedWithoutThreads();
};

void TestArtwork::drawnWithoutThreads_data()
{
    QTest::addColumn<Drawing>("draw");
    QTest::newRow("window icon") << Drawing([] { artwork::windowIcon(); });
    QTest::newRow("splash picture") << Drawing([] { artwork::splashPicture(); });
    QTest::newRow("scroll glyphs") << Drawing([] {
        artwork::scrollGlyph(true);
        artwork::scrollGlyph(false);
    });
    QTest::newRow("help glyph") << Drawing([] { artwork::helpGlyph(); });
}

// The pictures are drawn at start. A drawing that hands its work to Qt's
// thread pool leaves threads behind that wake and end half a minute later,
// when the bar is idle.
void TestArtwork::drawnWithoutThreads()
{
    QFETCH(Drawing, draw);
    const qsizetype before = threadCount();
    QVERIFY(before > 0);
    draw();
    QCOMPARE(threadCount(), before);
}

void TestArtwork::paintedWithoutThreads_data()
{
    QTest::addColumn<QImage::Format>("canvas");
    QTest::newRow("on RGB32") << QImage::Format_RGB32;
    QTest::newRow("on premultiplied ARGB32") << QImage::Format_ARGB32_Premultiplied;
}

// The splash's picture in its image box: the 16-colour picture as it is,
// without a thread.
void TestArtwork::paintedWithoutThreads()
{
    QFETCH(QImage::Format, canvas);
    const QImage picture = artwork::splashPicture();
    ImageBox box;
    box.setGeometry(0, 0, picture.width(), picture.height());
    box.setPicture(Icon(picture));
    QImage painted(box.size(), canvas);
    painted.fill(Qt::white);
    const qsizetype before = threadCount();
    box.render(&painted);
    QCOMPARE(threadCount(), before);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            QCOMPARE(painted.pixel(x, y), picture.pixel(x, y));
}

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
