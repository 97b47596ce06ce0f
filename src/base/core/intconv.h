// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"

#include <QString>

#include <optional>

namespace quorv {

// The program's integer conversion: leading blanks, an optional "+" or "-",
// then decimal digits or "$" and hexadecimal digits (either letter case), and
// nothing after the digits. The value must fit 32 bits.
std::optional<qint32> tryStrToInt(QStringView text);

// As tryStrToInt; a text that does not convert is a ConvertError naming it.
Result<qint32> strToInt(const QString &text);

} // namespace quorv
