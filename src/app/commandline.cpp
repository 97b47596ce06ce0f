// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"

#include <cstdio>
#include <cstring>

namespace quorv {

// Picks the start action from the arguments, and supplies the help and version texts and a notice
// about arguments without effect. The texts are returned to the caller; only the notice is written
// here, to stderr.
StartAction startAction(int argc, const char *const *argv)
{
    StartAction action = StartAction::Run;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return StartAction::PrintHelp;
        // Only noted, so that a later --help still wins: "--version --help" gives PrintHelp,
        // "--version x" PrintVersion.
        if (std::strcmp(argv[i], "--version") == 0)
            action = StartAction::PrintVersion;
    }
    return action;
}

QByteArray helpText()
{
    return QByteArrayLiteral(
        "Usage: quorvell [--help | --version]\n"
        "An application-launcher bar at the left or right edge of the screen.\n"
        "\n"
        "  --help     print this help and exit\n"
        "  --version  print the version and the licence and exit\n"
        "\n"
        "Any other argument is ignored: the bar reads no command line. Its settings\n"
        "are in $XDG_CONFIG_HOME/quorvell/quorv.ini (~/.config/quorvell/quorv.ini\n"
        "when XDG_CONFIG_HOME is not set). See quorvell(1).\n");
}

QByteArray versionText()
{
    // QUORV_VERSION must expand to a string literal, since it is joined with its neighbours at
    // compile time.
    return QByteArrayLiteral("Quorvell " QUORV_VERSION "\n"
                             "Copyright (C) 2026 the Quorvell developers\n"
                             "License GPL-3.0-or-later: GNU GPL version 3 or later "
                             "<https://www.gnu.org/licenses/gpl.html>.\n"
                             "This is free software: you are free to change and redistribute it.\n"
                             "There is NO WARRANTY, to the extent permitted by law.\n");
}

void reportIgnoredArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return;
    // The temporary byte array lives until the call ends, so its pointer stays valid for the
    // printing.
    std::fprintf(stderr, "quorvell: ignoring the arguments %s (the bar reads no command line)\n",
                 arguments.join(u' ').toLocal8Bit().constData());
}

} // namespace quorv
