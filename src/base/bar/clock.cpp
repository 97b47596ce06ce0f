// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/clock.h"

#include <algorithm>

namespace quorv {

// Builds the bar's clock text from a time and a locale. The separator is cut out of the locale's
// short time format, and clockText sets it between the padded hour and minute.
QString timeSeparator(const QLocale &locale)
{
    // The characters between the hour field and the minute field, e.g. ":" or ".".
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    const auto h = std::find_if(format.cbegin(), format.cend(),
                                [](QChar c) { return c == u'h' || c == u'H'; });
    const qsizetype hour = h == format.cend() ? -1 : h - format.cbegin();
    const qsizetype minute = format.indexOf(QLatin1Char('m'));
    if (hour >= 0 && minute > hour) {
        // Steps over the hour letters, so "HH:mm" gives start 2 and minute 3, which leaves ":".
        qsizetype start = hour;
        while (start < minute
               && (format.at(start) == QLatin1Char('h') || format.at(start) == QLatin1Char('H')))
            ++start;
        const QString separator = format.mid(start, minute - start).trimmed();
        // A quote means literal text stands between the fields; that, an empty cut or minutes
        // before the hour falls back to ":".
        if (!separator.isEmpty() && !separator.contains(QLatin1Char('\'')))
            return separator;
    }
    return QStringLiteral(":");
}

QString clockText(const QDateTime &now, const QLocale &locale)
{
    const QTime time = now.time();
    return QStringLiteral("%1%2%3 %4")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(timeSeparator(locale))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(locale.toString(now.date(), QLocale::ShortFormat));
}

} // namespace quorv
