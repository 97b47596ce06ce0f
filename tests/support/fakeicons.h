// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/errors.h"
#include "base/dialogs/propslogic.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QStringList>

#include <memory>

namespace quorv::test {

// A distinct 32 x 32 icon for each number.
inline Icon numberedIcon(int n)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv((n * 47) % 360, 200, 100 + n % 100));
    return Icon(image);
}

// Icon files and libraries by name, standing in for Icon::load and
// extractIcon; records what was asked.
class FakeIcons
{
public:
    // name: a library with count icons (0 = an executable without icons).
    void addLibrary(const QString &name, int count) { m_data->libraries[name] = count; }
    // name: an .ico file holding numberedIcon(n), or invalid when n < 0.
    void addIconFile(const QString &name, int n) { m_data->iconFiles[name] = n; }

    // Icon k of a library is numberedIcon(100 + k); an .ico file's, n.
    static Icon libraryIcon(int k) { return numberedIcon(100 + k); }

    QStringList asked() const { return m_data->asked; }
    void clearAsked() { m_data->asked.clear(); }

    props::IconSource source() const
    {
        return { [data = m_data](const QString &path) -> Result<Icon> {
                    data->asked << u"load "_qs + path;
                    const auto it = data->iconFiles.constFind(path);
                    if (it == data->iconFiles.cend())
                        return FileOpenError(path);
                    if (*it < 0)
                        return InvalidIconError();
                    return numberedIcon(*it);
                },
                 [data = m_data](const QString &file, quint16 index) -> Result<ExtractedIcon> {
                     data->asked << u"extract %1 %2"_qs.arg(file).arg(index);
                     const auto it = data->libraries.constFind(file);
                     if (it == data->libraries.cend())
                         return ExtractedIcon::notASource();
                     if (index >= *it)
                         return ExtractedIcon::noIcon();
                     return ExtractedIcon::found(libraryIcon(index));
                 } };
    }

private:
    struct Data
    {
        QMap<QString, int> libraries;
        QMap<QString, int> iconFiles;
        QStringList asked;
    };
    std::shared_ptr<Data> m_data = std::make_shared<Data>();
};

} // namespace quorv::test
