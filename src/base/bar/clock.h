// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quorv {

// The clock text "hh:mm ddddd": the hour of the 24-hour clock and the minutes
// in two digits each, joined by the locale's time separator, a blank, and the
// date in the locale's short date format.
QString clockText(const QDateTime &now, const QLocale &locale);

// The separator between hours and minutes in the locale's time format.
QString timeSeparator(const QLocale &locale);

} // namespace quorv
