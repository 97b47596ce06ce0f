// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/kit/editormodule.h"

namespace quorv {

// The editor module, loaded now if it is not yet, from where the build and
// the installation put it relative to the program's folder; it stays loaded.
// Raises an Error that says why when it cannot be loaded.
const EditorModule &editorModule();

} // namespace quorv
