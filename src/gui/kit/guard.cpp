// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/guard.h"

#include "base/core/errors.h"
#include "gui/kit/desktop.h"

namespace quorv {

namespace {

// Turns a caught exception into one error box. Whatever the box throws is swallowed in show,
// because the callers in guard.h run inside a noexcept function, where an escaping exception would
// end the program.
QString withFullStop(QString message)
{
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    return message;
}

bool g_reporting = false;

void show(const QString &message)
{
    // A failure inside the error box itself must not recurse.
    if (g_reporting)
        return;
    g_reporting = true;
    try {
        desktop().error(nullptr, withFullStop(message));
    } catch (...) {
    }
    // Reached after a throw as well; otherwise later errors would stay silent.
    g_reporting = false;
}

} // namespace

void reportError(const std::exception &error)
{
    // Tested first, to use its own message instead of what().
    if (const auto *own = dynamic_cast<const Error *>(&error))
        show(own->message());
    else if (dynamic_cast<const std::bad_alloc *>(&error))
        show(QStringLiteral("Out of memory"));
    else
        show(QString::fromLocal8Bit(error.what()));
}

void reportUnknownError()
{
    show(QStringLiteral("Unknown error"));
}

} // namespace quorv
