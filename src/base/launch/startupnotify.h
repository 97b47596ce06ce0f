// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace quorv {

// The text side of the freedesktop startup-notification protocol: the
// launcher gives each start an id (DESKTOP_STARTUP_ID in the program's
// environment) and tells the X server "new:" and, when the program never
// answers, "remove:" messages of key=value fields.
namespace startup {

// A unique id: "quorvell-<launchee>-<pid>-<sequence>-<host>_TIME<timestamp>",
// every character of the parts other than letters, digits, "." and "_"
// turned into "_", the launchee cut to 32 characters. The timestamp is the X
// server time of the start, which window managers read for focus.
QString makeId(const QString &launchee, qint64 pid, quint32 sequence, const QString &host,
               quint32 timestamp);

using Fields = QList<std::pair<QString, QString>>;

// "<kind>: KEY=VALUE KEY=VALUE" in UTF-8; a value with a blank, a double
// quote or a backslash is quoted with double quotes, a double quote or
// backslash in it escaped by a backslash. Fields with an empty value are left
// out.
QByteArray formatMessage(const QString &kind, const Fields &fields);

// The message with its terminating NUL in 20-byte pieces, the data of one
// client message each, the last one padded with NULs.
std::vector<std::array<char, 20>> chunks(const QByteArray &message);

struct Message
{
    QString kind; // "new", "change", "remove"
    QMap<QString, QString> fields;
};
// Reads a message as formatMessage writes it (quoted or backslash-escaped
// values); nullopt when it has no "<kind>:" prefix or a quote is left open.
std::optional<Message> parseMessage(const QByteArray &message);

} // namespace startup

} // namespace quorv
