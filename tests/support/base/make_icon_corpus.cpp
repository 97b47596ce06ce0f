// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the icon fuzz targets into <dir>/fuzz_ico,
// <dir>/fuzz_pe and <dir>/fuzz_ne. Small images keep the seeds small.
#include "support/iconfixtures.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace quorv::test;

// Builds the seeds in memory as pairs of relative path and bytes, then writes them in one loop
// that stops at the first failure. The PE32, PE32+ and NE seeds hold the same groups, so they
// differ only in the container around the icons. The exit code is 2 for a wrong argument count, 1
// when a directory or file cannot be written, else 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon_corpus <corpus directory>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const auto image
        = [](int side, QColor c, int bpp) { return dibImage(markedImage(side, c), bpp); };
    // One named and one numbered group, to cover both kinds of entry. In the PE seeds MAIN's image
    // gets RT_ICON number 1 and group 2's images get 2 and 3.
    const QList<IconGroup> groups {
        IconGroup { u"MAIN"_qs, 0, { image(8, Qt::red, 4) } },
        IconGroup { {}, 2, { image(4, Qt::green, 1), image(8, Qt::blue, 32) } }
    };
    const QList<std::pair<QString, QByteArray>> seeds {
        { u"fuzz_ico/dib-1-4-8"_qs,
          icoFile({ image(8, Qt::red, 1), image(8, Qt::red, 4), image(8, Qt::red, 8) }) },
        { u"fuzz_ico/dib-24-32"_qs, icoFile({ image(8, Qt::red, 24), image(16, Qt::red, 32) }) },
        { u"fuzz_ico/png"_qs, icoFile({ pngImage(markedImage(8, Qt::blue)) }) },
        { u"fuzz_pe/pe32"_qs, peFile(groups) },
        { u"fuzz_pe/pe32plus"_qs, peFile(groups, true) },
        // Slow before the parser read each directory once.
        { u"fuzz_pe/self-referencing-group-folder"_qs, selfReferencingPe(16000) },
        { u"fuzz_ne/ne"_qs, neFile(groups) },
    };
    for (const auto &[name, bytes] : seeds) {
        const QString path = root.filePath(name);
        // mkpath also succeeds for a directory that exists, as it does for the second and later
        // seeds of a folder.
        if (!QDir().mkpath(QFileInfo(path).path()) || !writeBytes(path, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
