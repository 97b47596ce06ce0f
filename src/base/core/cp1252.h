// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorv {

// Our own: Qt has Windows-1252 only through ICU, which a Qt build may leave out.
// Windows-1252, the encoding of text files and settings brought over from
// Windows. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, undefined there, map to the
// C1 controls of the same value so that every byte reads and writes back.
QString decodeCp1252(QByteArrayView bytes);
// nullopt when text holds a character that Windows-1252 cannot encode.
std::optional<QByteArray> encodeCp1252(QStringView text);

} // namespace quorv
