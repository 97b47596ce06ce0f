// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quorv {

// Whether a termination (SIGTERM, SIGINT, SIGHUP) is under way: set by the
// signal handler, cleared when the program stays after all (a close that was
// refused). Waits that the program cannot cut short otherwise, such as the
// one for the settings folder's lock, end early while it is set. Both calls
// are async-signal-safe.
void setTerminating(bool terminating) noexcept;
bool terminating() noexcept;

} // namespace quorv
