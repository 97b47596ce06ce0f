// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/errors.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace quorv {

// What a base operation answers: its value, or the error whose message the
// standard error report shows. The GUI reports the error with the same text
// and title as a thrown one; orThrow() hands it to the guard of a handler.
template<typename T> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_value(std::move(value))
    {
    } // NOLINT(google-explicit-constructor)
    Result(Error error)
        : m_error(std::move(error))
    {
    } // NOLINT(google-explicit-constructor)

    bool ok() const noexcept { return m_value.has_value(); }
    explicit operator bool() const noexcept { return ok(); }

    // Only when ok().
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }
    const T &operator*() const & { return *m_value; }

    // Only when !ok().
    const Error &error() const { return *m_error; }

    T valueOr(T fallback) const & { return ok() ? *m_value : std::move(fallback); }

    // The value, or the error thrown for the guard.
    T orThrow() &&
    {
        if (!ok())
            throw *m_error;
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
    std::optional<Error> m_error;
};

template<> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
    {
    } // NOLINT(google-explicit-constructor)

    bool ok() const noexcept { return !m_error.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    const Error &error() const { return *m_error; }

    void orThrow() const
    {
        if (m_error)
            throw *m_error;
    }

private:
    std::optional<Error> m_error;
};

// An operation that answers nothing but success or an error.
using Status = Result<void>;

// Runs body, which may throw the program's errors, and answers what it
// returned or the error it threw: for wrapping code that still throws.
template<typename F> auto catchError(F &&body) -> Result<decltype(body())>
{
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            std::forward<F>(body)();
            return {};
        } else {
            return std::forward<F>(body)();
        }
    } catch (const Error &error) {
        return Error(error.message());
    }
}

} // namespace quorv
