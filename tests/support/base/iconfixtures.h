// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

namespace quorv::test {

// Writers of the icon containers that the program reads, from their documented
// layouts, so that tests and fuzz corpora need no downloaded file.

// A square test picture: colour everywhere, a transparent pixel at the top
// left and a white one at the top right, so that flips and lost masks show.
QImage markedImage(int side, QColor color);

// One icon image as .ico files and executables store it: a DIB (colour bits
// bottom-up, then the AND mask) of 1, 4, 8, 24 or 32 bits per pixel, or PNG.
// paletteSize 0 writes the full palette; a smaller one sets biClrUsed.
QByteArray dibImage(const QImage &image, int bitCount, int paletteSize = 0);
QByteArray pngImage(const QImage &image);

// An .ico file of the given images.
QByteArray icoFile(const QList<QByteArray> &images);

// One RT_GROUP_ICON group: named when name is set, else numbered by id.
struct IconGroup
{
    QString name;
    quint16 id = 1;
    QList<QByteArray> images;
};

// Where the writers put things, for tests that damage them.
struct ExeLayout
{
    qint64 rootDirectory = 0; // PE: the resource root; NE: the resource table
    qint64 groupDirectory = 0; // PE: the RT_GROUP_ICON directory
    qint64 firstGroupData = 0; // the first GRPICONDIR
    qint64 firstIconData = 0; // the first icon image
    qint64 firstDataEntry = 0; // PE: the first IMAGE_RESOURCE_DATA_ENTRY
};

// A PE32 (or PE32+) image with one .rsrc section that holds the groups, named
// ones first, then numbered ones by number; RT_ICON numbers run from 1 over all groups' images.
QByteArray peFile(const QList<IconGroup> &groups, bool pe32Plus = false,
                  ExeLayout *layout = nullptr);

// A PE32 image whose RT_GROUP_ICON directory holds entries numbered entries
// that each name that same directory again as their subdirectory.
QByteArray selfReferencingPe(int entries);

// A 16-bit NE file with a resource table holding the groups in the given order.
QByteArray neFile(const QList<IconGroup> &groups, ExeLayout *layout = nullptr);

// Writes bytes to path; false on failure.
bool writeBytes(const QString &path, const QByteArray &bytes);

} // namespace quorv::test
