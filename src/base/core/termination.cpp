// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/termination.h"

#include <atomic>

namespace quorv {

namespace {

// Keeps one process-wide flag that a signal handler can set and waiting code can poll.
std::atomic<bool> g_terminating { false };
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

} // namespace

void setTerminating(bool terminating) noexcept
{
    // Relaxed order is enough: the flag publishes no other data.
    g_terminating.store(terminating, std::memory_order_relaxed);
}

bool terminating() noexcept
{
    return g_terminating.load(std::memory_order_relaxed);
}

} // namespace quorv
