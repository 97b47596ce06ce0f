// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/errors.h"

#include <QObject>

#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quorv {

// The application's standard error report: the error's message followed by a
// full stop, in an error box titled "Quorvell". The program goes on.
void reportError(const std::exception &error);
void reportUnknownError();

// Runs one handler body. An escaping exception ends the body and is reported;
// a dismissal (errors.h) ends it silently.
template<typename F> void guarded(F &&body) noexcept
{
    try {
        std::forward<F>(body)();
    } catch (const Dismissed &) {
    } catch (const std::exception &error) {
        reportError(error);
    } catch (...) {
        reportUnknownError();
    }
}

namespace detail {

template<typename F, typename Tuple, std::size_t... I>
constexpr bool invocableWithPrefix(std::index_sequence<I...>)
{
    return std::is_invocable_v<F &, std::tuple_element_t<I, Tuple>...>;
}

// Calls f with the longest prefix of the signal's arguments that it accepts,
// as Qt does for a slot that takes fewer arguments than its signal.
template<std::size_t N, typename F, typename Tuple> void callWithPrefix(F &f, Tuple &args)
{
    if constexpr (invocableWithPrefix<F, Tuple>(std::make_index_sequence<N> {})) {
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            std::invoke(f, std::get<I>(args)...);
        }
        (std::make_index_sequence<N> {});
    } else {
        static_assert(N > 0, "the slot cannot be called with the signal's arguments");
        if constexpr (N > 0)
            callWithPrefix<N - 1>(f, args);
    }
}

} // namespace detail

// Connects a signal to a functor whose body runs guarded.
template<typename Sender, typename Signal, typename F>
QMetaObject::Connection guardedConnect(const Sender *sender, Signal signal, const QObject *context,
                                       F functor, Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, context,
        [f = std::move(functor)](auto &&...args) mutable {
            auto tuple = std::forward_as_tuple(args...);
            guarded([&] { detail::callWithPrefix<sizeof...(args)>(f, tuple); });
        },
        type);
}

// Connects a signal to a member function of receiver whose body runs guarded.
template<typename Sender, typename Signal, typename Receiver, typename R, typename... A>
QMetaObject::Connection guardedConnect(const Sender *sender, Signal signal, Receiver *receiver,
                                       R (Receiver::*slot)(A...),
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    return guardedConnect(sender, signal, receiver, std::bind_front(slot, receiver), type);
}

} // namespace quorv
