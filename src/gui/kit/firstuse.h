// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace quorv {

// An object made when it is first asked for, then kept and handed out again
// until the holder goes. A making that raises keeps nothing: the error goes
// to the caller (a handler's guard reports it) and the next ask makes anew.
template<typename T> class FirstUse
{
public:
    using Maker = std::function<std::unique_ptr<T>()>;

    explicit FirstUse(Maker make)
        : m_make(std::move(make))
    {
    }
    FirstUse(const FirstUse &) = delete;
    FirstUse &operator=(const FirstUse &) = delete;

    // The object, made now if it is not there yet.
    T &get()
    {
        if (!m_object)
            m_object = m_make();
        return *m_object;
    }
    // The object if it has been made, else null.
    T *made() const { return m_object.get(); }

private:
    Maker m_make;
    std::unique_ptr<T> m_object;
};

} // namespace quorv
