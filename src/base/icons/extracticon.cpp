// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/extracticon.h"

#include "base/core/errors.h"
#include "base/core/regularfile.h"
#include "base/core/text.h"
#include "base/icons/bytesource.h"
#include "base/icons/icoformat.h"
#include "base/icons/winicons.h"
#include "base/xdg/desktopentry.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace quorv {

namespace {

// Larger raster images are scaled down as they are read.
constexpr int MaxKeptSide = 256;
// Larger images are no icons and are not decoded at all.
constexpr int MaxImageSide = 16384;
constexpr qint64 MaxIcoFileSize = 16 << 20;

bool hasSuffix(const QString &path, QStringView suffix)
{
    return QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
}

// An image file as Qt reads it from the open file: nullopt when Qt does not
// know the file as an image; a null image when it does but cannot decode it.
std::optional<QImage> readImageFile(QFile &file, const QString &path, int wanted)
{
    if (!file.seek(0))
        return QImage();
    QByteArray format = QImageReader::imageFormat(&file);
    if (format.isEmpty() || ((format == "tga") && !hasSuffix(path, u"tga"))) {
        // Formats without a signature (SVG without its XML head) are known by
        // their suffix.
        const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
        format = QImageReader::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
    }
    if (!file.seek(0))
        return QImage();
    QImageReader reader(&file, format);
    reader.setDecideFormatFromContent(false);
    if (format.isEmpty() || format == "ico" || format == "cur")
        return std::nullopt;
    if (format == "tga" && !hasSuffix(path, u"tga"))
        return std::nullopt;

    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxImageSide || size.height() > MaxImageSide))
        return QImage();
    const bool vector = format == "svg" || format == "svgz";
    if (vector) {
        // Drawn at the size it is shown at, so it stays sharp.
        const QSize box(wanted, wanted);
        reader.setScaledSize(
            size.isValid() && !size.isEmpty() ? size.scaled(box, Qt::KeepAspectRatio) : box);
    } else if (size.isValid() && (size.width() > MaxKeptSide || size.height() > MaxKeptSide)) {
        reader.setScaledSize(size.scaled(MaxKeptSide, MaxKeptSide, Qt::KeepAspectRatio));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return QImage();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool haveGui()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// An icon of the current icon theme; null when there is none (or no GUI).
QImage themeIcon(const QString &name, int wanted)
{
    if (name.isEmpty() || !haveGui())
        return {};
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull())
        return {};
    return icon.pixmap(QSize(wanted, wanted), 1.0).toImage();
}

// The picture that an absolute icon path names: an .ico file or an image.
QImage iconFileImage(const QString &path, int wanted)
{
    QFile file;
    if (!openRegularFile(file, path))
        return {};
    if (ico::looksLikeIco(file.read(6))) {
        if (file.size() > MaxIcoFileSize || !file.seek(0))
            return {};
        return Icon::fromIcoData(file.read(MaxIcoFileSize)).valueOr(Icon()).image();
    }
    return readImageFile(file, path, wanted).value_or(QImage());
}

// The Icon key of a desktop entry: an absolute path, or a theme icon name
// (older entries add an image suffix), also found in the data directories'
// pixmaps folders.
QImage desktopIconImage(const QString &value, int wanted)
{
    if (value.isEmpty())
        return {};
    if (value.startsWith(QLatin1Char('/')))
        return iconFileImage(value, wanted);
    QString name = value;
    for (const auto suffix : { u".png", u".svg", u".xpm" }) {
        if (name.endsWith(suffix, Qt::CaseInsensitive)) {
            name.chop(QStringView(suffix).size());
            break;
        }
    }
    QImage image = themeIcon(name, wanted);
    if (!image.isNull())
        return image;
    for (const QString &dir : xdgDataDirs()) {
        for (const auto suffix : { u".png", u".svg", u".xpm" }) {
            const QString path = dir + u"/pixmaps/"_qs + name + suffix;
            if (QFileInfo(path).isFile()) {
                image = iconFileImage(path, wanted);
                if (!image.isNull())
                    return image;
            }
        }
    }
    return {};
}

// The desktop-file id of an entry found under an applications folder.
QString desktopFileId(const QString &path)
{
    constexpr QStringView marker = u"/applications/";
    const qsizetype at = path.lastIndexOf(marker);
    QString id = at < 0 ? fileNamePart(path) : path.mid(at + marker.size());
    id.replace(QLatin1Char('/'), QLatin1Char('-'));
    return id;
}

// The icon of the first desktop entry whose Exec starts program (a canonical
// path), by full path or by name on PATH. An entry of an earlier data
// directory hides one of the same id in a later one.
QImage desktopEntryIconFor(const QString &program, int wanted)
{
    QSet<QString> seenIds;
    QHash<QString, QString> onPath;
    for (const QString &file : applicationDesktopFiles()) {
        const QString id = desktopFileId(file);
        if (seenIds.contains(id))
            continue;
        seenIds.insert(id);
        const auto entry = readDesktopEntry(file);
        if (!entry || entry->hidden || entry->icon.isEmpty())
            continue;
        const QString exec = entry->program();
        if (exec.isEmpty())
            continue;
        QString resolved;
        if (exec.contains(QLatin1Char('/'))) {
            resolved = exec;
        } else {
            auto it = onPath.find(exec);
            if (it == onPath.end())
                it = onPath.insert(exec, findExecutableOnPath(exec));
            resolved = *it;
        }
        if (resolved.isEmpty() || QFileInfo(resolved).canonicalFilePath() != program)
            continue;
        const QImage image = desktopIconImage(entry->icon, wanted);
        if (!image.isNull())
            return image;
    }
    return {};
}

// Our own program icon, for systems without an icon theme: a window with a
// title bar and a prompt.
QImage builtInProgramIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 32.0, side / 32.0);
    const QRectF frame(2.5, 4.5, 27, 23);
    p.setPen(QPen(QColor(0x30, 0x30, 0x38), 1));
    p.setBrush(QColor(0xf4, 0xf4, 0xf0));
    p.drawRoundedRect(frame, 2, 2);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(2.5, 4.5, 27, 6), 2, 2);
    p.fillPath(bar, QColor(0x2a, 0x5d, 0xb0));
    p.setPen(QPen(QColor(0x30, 0x30, 0x38), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({ QPointF(7, 15), QPointF(11, 18.5), QPointF(7, 22) }));
    p.drawLine(QPointF(13.5, 22), QPointF(20, 22));
    p.end();
    return image;
}

// The icon chain of a Linux program: its desktop entry, the theme icon of its
// name, the theme's generic program icon, ours.
QImage programIcon(const QString &path, int wanted)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QImage image = desktopEntryIconFor(canonical, wanted);
    if (image.isNull())
        image = themeIcon(QFileInfo(path).fileName(), wanted);
    if (image.isNull())
        image = themeIcon(u"application-x-executable"_qs, wanted);
    if (image.isNull())
        image = builtInProgramIcon(wanted);
    return image;
}

QImage desktopFileIcon(const DesktopEntry &entry, int wanted)
{
    QImage image = desktopIconImage(entry.icon, wanted);
    if (image.isNull())
        image = themeIcon(fileNamePart(entry.program()), wanted);
    if (image.isNull())
        image = themeIcon(u"application-x-executable"_qs, wanted);
    if (image.isNull())
        image = builtInProgramIcon(wanted);
    return image;
}

ExtractedIcon only0(quint16 index, QImage image)
{
    if (index != 0)
        return ExtractedIcon::noIcon();
    return ExtractedIcon::found(Icon(std::move(image)));
}

} // namespace

Result<ExtractedIcon> extractIcon(const QString &file, quint16 index)
{
    if (file.isEmpty())
        return ExtractedIcon::notASource();
    QString path = file;
    if (!file.contains(QLatin1Char('/'))) {
        const QString found = findExecutableOnPath(file);
        if (!found.isEmpty())
            path = found;
    }
    const QFileInfo info(path);
    QFile in;
    if (!openRegularFile(in, path))
        return ExtractedIcon::notASource();
    const int wanted = Icon::storeSize();
    const QByteArray head = in.read(64);

    if (head.startsWith("MZ")) {
        const FileSource source(in);
        if (const auto resources = winres::readIconResources(source)) {
            const auto image = winres::groupIcon(source, *resources, index, wanted);
            if (!image)
                return image.error();
            return *image ? ExtractedIcon::found(Icon(**image)) : ExtractedIcon::noIcon();
        }
        // A DOS program or another system's: no icon source.
        return ExtractedIcon::notASource();
    }
    if (ico::looksLikeIco(head) || hasSuffix(path, u"ico")) {
        if (index != 0)
            return ExtractedIcon::noIcon();
        if (in.size() > MaxIcoFileSize || !in.seek(0))
            return InvalidIconError();
        Result<Icon> icon = Icon::fromIcoData(in.read(MaxIcoFileSize));
        if (!icon)
            return icon.error();
        return ExtractedIcon::found(std::move(icon).value());
    }
    if (head.startsWith("\x7f"
                        "ELF"))
        return only0(index, programIcon(path, wanted));
    if (hasSuffix(path, u"desktop")) {
        const auto entry = readDesktopEntry(path);
        if (!entry)
            return ExtractedIcon::notASource();
        return only0(index, desktopFileIcon(*entry, wanted));
    }
    if (const auto image = readImageFile(in, path, wanted)) {
        if (image->isNull())
            return InvalidIconError();
        return only0(index, *image);
    }
    if (info.isExecutable())
        return only0(index, programIcon(path, wanted));
    return ExtractedIcon::notASource();
}

} // namespace quorv
