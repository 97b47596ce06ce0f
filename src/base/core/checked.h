// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/errors.h"

#include <concepts>
#include <limits>
#include <utility>

namespace quorv {

// Range-checked conversions and arithmetic: a result outside the target's
// range raises RangeError instead of wrapping.

template<std::integral To, std::integral From> To checkedCast(From value)
{
    if (!std::in_range<To>(value))
        throw RangeError();
    return static_cast<To>(value);
}

template<std::integral T> T checkedAdd(T a, T b)
{
    T result;
    if (__builtin_add_overflow(a, b, &result))
        throw RangeError();
    return result;
}

} // namespace quorv
