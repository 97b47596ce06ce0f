// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quorv {

// The settings directory: $XDG_CONFIG_HOME/quorvell/, or ~/.config/quorvell/
// when XDG_CONFIG_HOME is unset, empty or not absolute; the home directory is
// HOME, or the user database's when HOME is unset or empty. Ends with "/".
//
// Paths are bytes on Linux, while the program's paths are texts, which name
// files in UTF-8. A base directory whose name is no valid UTF-8 is reached
// through /proc/self/fd/<n>, a descriptor of that directory kept open for the
// run, so that every path in it names the same folder on disk.
QString settingsDirectory();

// The home directory as bytes: HOME, else the user database's, without a
// trailing "/"; empty when it is "/" or unknown.
QByteArray homeDirectory();

// Whether dir is such a name, valid for this run only: nothing stores it.
bool isRunLocalPath(const QString &dir);

// Creates the settings directory when it is missing. Returns false when it
// cannot be created (the program goes on; writes report their own errors).
bool ensureSettingsDirectory();

} // namespace quorv
