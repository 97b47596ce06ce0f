// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"

#include <QImage>
#include <QString>

namespace quorv {

// A slot picture or preview: empty, or one image. Stored icons are single-image
// .ico files of storeSize() pixels square.
class Icon
{
public:
    Icon() = default;
    explicit Icon(QImage image);

    bool isEmpty() const { return m_image.isNull(); }
    const QImage &image() const { return m_image; }

    // Reads an .ico file; of several images the 32 x 32 one or the nearest.
    // FileOpenError when the file cannot be opened, InvalidIconError when it
    // holds no valid icon.
    static Result<Icon> load(const QString &path);
    // Decodes .ico bytes as load() does; InvalidIconError.
    static Result<Icon> fromIcoData(const QByteArray &data);
    // Writes a single-image .ico file, replacing it whole; FileCreateError (an
    // empty icon: InvalidIconError).
    Status save(const QString &path) const;

    // 32 times the primary screen's device pixel ratio.
    static int storeSize();

    friend bool operator==(const Icon &a, const Icon &b) { return a.m_image == b.m_image; }

private:
    QImage m_image;
};

} // namespace quorv
