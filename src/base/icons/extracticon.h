// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"
#include "base/icons/icon.h"

#include <QString>

namespace quorv {

// The answer of extractIcon: 1 when the file is no icon source, 0 when it has
// no icon at that index, else an icon.
struct ExtractedIcon
{
    enum class Answer { NoIcon = 0, NotASource = 1, Found = 2 };
    Answer answer = Answer::NotASource;
    Icon icon; // set when answer is Found

    static ExtractedIcon notASource() { return { Answer::NotASource, {} }; }
    static ExtractedIcon noIcon() { return { Answer::NoIcon, {} }; }
    static ExtractedIcon found(Icon icon) { return { Answer::Found, std::move(icon) }; }
};

// Icon number index of file: .ico files, Windows PE and NE executables and
// libraries, image files, Linux programs and desktop entries. A name without
// "/" is looked up on PATH first. An icon source whose icon is damaged is an
// InvalidIconError.
Result<ExtractedIcon> extractIcon(const QString &file, quint16 index);

} // namespace quorv
