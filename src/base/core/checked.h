// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/errors.h"
#include "base/core/result.h"

#include <concepts>
#include <limits>
#include <utility>

namespace quorv {

// Range-checked conversions and arithmetic: a result outside the target's
// range is a RangeError instead of wrapping.

template<std::integral To, std::integral From> Result<To> castInRange(From value)
{
    if (!std::in_range<To>(value))
        return RangeError();
    return static_cast<To>(value);
}

template<std::integral T> Result<T> addInRange(T a, T b)
{
    T result;
    if (__builtin_add_overflow(a, b, &result))
        return RangeError();
    return result;
}

} // namespace quorv
