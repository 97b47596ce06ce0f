// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/dialogs/controllogic.h"

#include "base/core/fieldlimits.h"
#include "base/core/text.h"
#include "base/launch/launcher.h"

#include <algorithm>

namespace quorv {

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

QPoint editorPlace(QPoint panelTopLeft, QSize frameSize, const QRect &workArea, const QRect &bar)
{
    // The open side: right of a bar in the left half, left of one in the right.
    const bool barOnLeft = bar.center().x() < workArea.center().x();
    int left = workArea.left();
    int right = workArea.left() + workArea.width(); // one past the last column
    if (barOnLeft)
        left = std::max(left, bar.left() + bar.width() + BarGap);
    else
        right = std::min(right, bar.left() - BarGap);
    // Too wide for the room: it keeps clear of the bar and runs off the far edge.
    const int x = barOnLeft ? std::max(std::min(panelTopLeft.x(), right - frameSize.width()), left)
                            : std::min(std::max(panelTopLeft.x(), left), right - frameSize.width());
    const int bottom = workArea.top() + workArea.height();
    const int y = std::max(std::min(panelTopLeft.y(), bottom - frameSize.height()), workArea.top());
    return QPoint(x, y);
}

} // namespace quorv
