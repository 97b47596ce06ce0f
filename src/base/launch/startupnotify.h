// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <deque>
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

// Puts messages together from their 20-byte pieces as they arrive, from any
// number of senders at once. Any client may begin messages and never finish
// them, so what is kept is bounded: at most MaxPending unfinished messages
// (a new beginning drops the oldest), each for at most MaxAge, each at most
// MaxLength bytes.
class Assembler
{
public:
    static constexpr std::size_t MaxPending = 64;
    static constexpr qint64 MaxAge = 10000; // milliseconds
    static constexpr qsizetype MaxLength = 4096;

    // A piece from sender, first when it begins a message, at now
    // (milliseconds of a steady clock). The whole message once the piece
    // with its NUL has come; pieces of a message whose beginning was not
    // kept are ignored.
    std::optional<QByteArray> add(quint32 sender, bool first, const std::array<char, 20> &piece,
                                  qint64 now);

private:
    struct Partial
    {
        quint32 sender;
        qint64 began;
        QByteArray text;
    };
    std::deque<Partial> m_partial; // oldest first
};

} // namespace startup

} // namespace quorv
