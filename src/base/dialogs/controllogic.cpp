// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/dialogs/controllogic.h"

#include "base/core/fieldlimits.h"
#include "base/core/text.h"
#include "base/launch/launcher.h"

namespace quorv {

std::vector<ControlEffect> applyControlOptions(BarState &state, const BarOptions &options)
{
    using Kind = ControlEffect::Kind;
    std::vector<ControlEffect> effects;

    if (options.BarOnLeft != state.BarOnLeft) {
        state.BarOnLeft = options.BarOnLeft;
        state.SettingsChanged = true;
        effects.push_back({ Kind::MoveToSide, options.BarOnLeft });
    }

    if (options.KeepOnTop != state.KeepOnTop) {
        state.KeepOnTop = options.KeepOnTop;
        state.SettingsChanged = true;
        effects.push_back({ Kind::KeepOnTop, options.KeepOnTop });
    }

    if (options.ShowHints != state.ShowHints) {
        state.ShowHints = options.ShowHints;
        state.SettingsChanged = true;
    }
    effects.push_back({ Kind::HintDisplay, state.ShowHints });

    if (options.IconDir != state.IconDir) {
        effects.push_back({ Kind::IconDirWarning, false });
        state.IconDir = storedIconDir(options.IconDir);
        state.SettingsChanged = true;
    }
    return effects;
}

QString storedIconDir(const QString &typed)
{
    QString dir = typed;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return cutText(dir, IconDirMax);
}

std::optional<RunRequest> runRequestFor(const QString &commandLine)
{
    if (commandLine.isEmpty())
        return std::nullopt;
    const SplitCommand split = SplitCommandLine(commandLine);
    // The program's own directory: a directory taken from the whole line would
    // end inside the parameters ("/usr/bin/vi /tmp/") and could not exist.
    const QString directory = cutText(directoryPart(programPart(commandLine)), ShellTextMax);
    return RunRequest { split.program, split.parameters, directory, split.program };
}

} // namespace quorv
