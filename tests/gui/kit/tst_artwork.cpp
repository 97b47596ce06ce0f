// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/artwork.h"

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

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
