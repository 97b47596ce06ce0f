// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bar/barstate.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorv {

inline constexpr auto IconDirWarning
    = u"You have changed the Icon Directory. It is strongly recommended that you immediately "
      u"copy the Quorvell icons (qicon*.ico) from the old directory to the new";

// What the bar window must do after the options were applied to its state, in
// this order.
struct ControlEffect
{
    enum class Kind {
        MoveToSide, // on: to the left edge; the bar keeps its height
        KeepOnTop, // on: stay on top; off: a normal window
        HintDisplay, // on: hints shown (always part of the effects)
        IconDirWarning, // show IconDirWarning
    };
    Kind kind;
    bool on = false;
    friend bool operator==(const ControlEffect &, const ControlEffect &) = default;
};

// Applies the options the Control panel answered to state: side, keep on top,
// hints, icon directory (IconDir is the typed text). Only a change sets
// SettingsChanged; nothing clears it.
std::vector<ControlEffect> applyControlOptions(BarState &state, const BarOptions &options);

// A typed icon directory as it is stored: "/" appended when it does not end
// with one (an empty text becomes "/"), then cut to 80 characters.
QString storedIconDir(const QString &typed);

// What the Run button hands to the launcher.
struct RunRequest
{
    QString program; // file-name part of the text before the first blank
    QString parameters; // the text after that blank
    QString directory; // directory part of the text before the first blank
    QString displayName; // the program file name
    friend bool operator==(const RunRequest &, const RunRequest &) = default;
};

// The launch the Run box's text asks for; none for an empty text.
std::optional<RunRequest> runRequestFor(const QString &commandLine);

} // namespace quorv
