#pragma once

#include <QString>

namespace quorv {

// The settings directory: $XDG_CONFIG_HOME/quorvell/, or ~/.config/quorvell/
// when XDG_CONFIG_HOME is unset, empty or not absolute. Ends with "/".
QString settingsDirectory();

// Creates the settings directory when it is missing. Returns false when it
// cannot be created (the program goes on; writes report their own errors).
bool ensureSettingsDirectory();

} // namespace quorv
