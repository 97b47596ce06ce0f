// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/errors.h"

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorv {

// An error as a value: a copy of the error of its own class, which raise()
// throws again as that class (a RangeError is caught as a RangeError).
class HeldError
{
public:
    HeldError(const Error &error) // NOLINT(google-explicit-constructor)
        : m_error(error.clone())
    {
    }

    const Error &error() const noexcept { return *m_error; }
    [[noreturn]] void raise() const
    {
        m_error->raise();
        throw *m_error; // not reached: raise() throws the error as its class
    }

private:
    std::shared_ptr<const Error> m_error;
};

// What a base operation answers: its value, or the error whose message the
// standard error report shows. The GUI reports the error with the same text
// and title as a thrown one; orThrow() hands it to the guard of a handler.
template<typename T> class [[nodiscard]] Result
{
public:
    Result(T value) // NOLINT(google-explicit-constructor)
        : m_value(std::move(value))
    {
    }
    // An error of any class, kept as that class; error() of another Result
    // passes its error on.
    Result(const Error &error) // NOLINT(google-explicit-constructor)
        : m_error(error)
    {
    }
    // Anything that makes a T, as a return statement would convert it: an
    // image for a Result<std::optional<QImage>>, std::nullopt, a string literal.
    template<typename U>
    requires(
        std::constructible_from<
            T,
            U &&> && !std::derived_from<std::remove_cvref_t<U>, Error> && !std::same_as<std::remove_cvref_t<U>, T> && !std::same_as<std::remove_cvref_t<U>, Result>)
        Result(U &&value) // NOLINT(google-explicit-constructor)
        : m_value(std::in_place, std::forward<U>(value))
    {
    }

    bool ok() const noexcept { return m_value.has_value(); }
    explicit operator bool() const noexcept { return ok(); }

    // Only when ok().
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }
    const T &operator*() const & { return *m_value; }

    // Only when !ok().
    const Error &error() const { return m_error->error(); }

    T valueOr(T fallback) const & { return ok() ? *m_value : std::move(fallback); }

    // The value, or the error raised for the guard.
    T orThrow() &&
    {
        if (!ok())
            m_error->raise();
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
    std::optional<HeldError> m_error;
};

template<> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    // An error of any class, kept as that class; error() of another Result
    // passes its error on.
    Result(const Error &error) // NOLINT(google-explicit-constructor)
        : m_error(error)
    {
    }

    bool ok() const noexcept { return !m_error.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    const Error &error() const { return m_error->error(); }

    void orThrow() const
    {
        if (m_error)
            m_error->raise();
    }

private:
    std::optional<HeldError> m_error;
};

// An operation that answers nothing but success or an error.
using Status = Result<void>;

} // namespace quorv
