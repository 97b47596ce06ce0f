// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The base layer's answers shown as the boxes the user sees.
namespace quorv {

class Desktop;
class StartupFeedback;

// Starts the program, its start told through feedback; a refusal shows one
// error box naming displayName, through desktop. sourceEntry: the desktop entry the item was
// made from (LaunchOptions).
void LaunchProgram(Desktop &desktop, StartupFeedback &feedback, const QString &program,
                   const QString &parameters, const QString &directory, const QString &displayName,
                   const QString &sourceEntry = {});

} // namespace quorv
