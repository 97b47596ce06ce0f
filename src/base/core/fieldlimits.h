// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quorv {

// The longest text of each field, in characters: one constant per limit, used
// by every cut and every typing limit of that field.

// A launch item's stored texts.
inline constexpr int CommandMax = 79;
inline constexpr int IconFileMax = 79;
inline constexpr int WorkDirMax = 40;
inline constexpr int NameMax = 25;
// The Properties dialog's command and icon file edits take one character more
// than the item stores.
inline constexpr int CommandEditMax = 80;
inline constexpr int IconFileEditMax = 80;
// The icon directory (IconDir), stored and typed.
inline constexpr int IconDirMax = 80;
// The Run box's text, typed or taken from the run history, and each run-history
// entry stored.
inline constexpr int RunTextMax = 80;
// Each text handed to the shell: program file, parameters, working directory.
inline constexpr int ShellTextMax = 80;
// The file name a file dialog starts with.
inline constexpr int DialogFileNameMax = 79;

} // namespace quorv
