// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace quorv {

inline constexpr auto IconDirWarning
    = u"You have changed the Icon Directory. It is strongly recommended that you immediately "
      u"copy the Quorvell icons (qicon*.ico) from the old directory to the new";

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

// Space kept between the editor's frame and the bar's.
inline constexpr int BarGap = 8;

// Where the frame (of frameSize) of the editor that View/Edit opens goes:
// where the Control panel's frame stood (panelTopLeft), moved as little as
// needed to stand whole in the work area and clear of the bar's frame, on the
// bar's open side. Screen coordinates.
QPoint editorPlace(QPoint panelTopLeft, QSize frameSize, const QRect &workArea, const QRect &bar);

} // namespace quorv
