// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/fieldlimits.h"

#include <QString>
#include <QStringView>

#include <array>
#include <variant>

namespace quorv {

// The bar's options as stored in [Quorvell]. A member's initialiser is the
// option's default, taken for a missing or empty key.
struct BarOptions
{
    bool BarOnLeft = true;
    bool KeepOnTop = false;
    bool ShowHints = true;
    QString IconDir; // at most IconDirMax characters are stored

    friend bool operator==(const BarOptions &, const BarOptions &) = default;
};

// One stored option: its key and its member. A text option keeps at most
// maxChars characters.
struct BarOptionKey
{
    QStringView key;
    std::variant<bool BarOptions::*, QString BarOptions::*> member;
    int maxChars = 0;
};

// Every option, in the order the bar's close writes them; start-up reads the
// same keys in one scan.
inline constexpr std::array BarOptionKeys {
    BarOptionKey { .key = u"BarOnLeft", .member = &BarOptions::BarOnLeft },
    BarOptionKey { .key = u"IconDir", .member = &BarOptions::IconDir, .maxChars = IconDirMax },
    BarOptionKey { .key = u"KeepOnTop", .member = &BarOptions::KeepOnTop },
    BarOptionKey { .key = u"ShowHints", .member = &BarOptions::ShowHints },
};

} // namespace quorv
