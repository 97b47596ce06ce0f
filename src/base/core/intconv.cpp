// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/intconv.h"

#include "base/core/errors.h"

#include <limits>

namespace quorv {

// Parses by hand in one pass: blanks, sign, "$" for base 16, then digits gathered as a 64-bit
// magnitude whose sign is applied last. strToInt wraps it and turns nullopt into a ConvertError.
std::optional<qint32> tryStrToInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    }
    // A sign or "$" with no digit after it is refused, as is an empty text.
    if (i == text.size())
        return std::nullopt;

    // Accumulate the magnitude in 64 bits; stop as soon as it can no longer fit.
    qint64 magnitude = 0;
    // The limit is 2147483648, one above the largest qint32, because "-2147483648" is valid.
    const qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    // "2147483648" without a minus passes the limit above and is refused here.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

Result<qint32> strToInt(const QString &text)
{
    if (const auto value = tryStrToInt(text))
        return *value;
    return ConvertError(text);
}

} // namespace quorv
