// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace quorv {

// The program's two options. The bar itself reads no command line: every
// other argument is ignored.
enum class StartAction { Run, PrintHelp, PrintVersion };

// Looks for --help and --version before Qt sees the arguments, so that both
// answer without a display. --help wins when both are given.
StartAction startAction(int argc, const char *const *argv);

QByteArray helpText();
QByteArray versionText();

// The arguments left after Qt took its own (argv[0] not included): one line
// on standard error names them, none when there are none.
void reportIgnoredArguments(const QStringList &arguments);

} // namespace quorv
