// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/launch/startupnotify.h"

#include <algorithm>
#include <cstring>

namespace quorv {

namespace startup {

namespace {

// Works on UTF-16 units, so a character outside the basic plane becomes two underscores. A "-" is
// replaced as well, which leaves the dashes of makeId as the separators between its parts.
QString idPart(const QString &text)
{
    QString part = text;
    for (QChar &c : part) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'.' || u == u'_';
        if (!plain)
            c = QLatin1Char('_');
    }
    return part;
}

// The blank that counts is the space alone, because that is where parseMessage ends an unquoted
// value; a tab or a newline goes out unquoted.
bool needsQuotes(const QString &value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            return true;
    }
    return false;
}

} // namespace

QString makeId(const QString &launchee, qint64 pid, quint32 sequence, const QString &host,
               quint32 timestamp)
{
    // idPart has turned each "%" into "_" before the text goes in; otherwise a launchee such as
    // "%2" would be taken for a place marker by the arg calls that follow.
    return QStringLiteral("quorvell-%1-%2-%3-%4_TIME%5")
        .arg(idPart(launchee.left(32)))
        .arg(pid)
        .arg(sequence)
        .arg(idPart(host))
        .arg(timestamp);
}

QByteArray formatMessage(const QString &kind, const Fields &fields)
{
    QString text = kind + QLatin1Char(':');
    for (const auto &[key, value] : fields) {
        if (value.isEmpty())
            continue;
        text += QLatin1Char(' ') + key + QLatin1Char('=');
        if (!needsQuotes(value)) {
            text += value;
            continue;
        }
        text += QLatin1Char('"');
        for (const QChar c : value) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                text += QLatin1Char('\\');
            text += c;
        }
        text += QLatin1Char('"');
    }
    return text.toUtf8();
}

std::vector<std::array<char, 20>> chunks(const QByteArray &message)
{
    std::vector<std::array<char, 20>> pieces;
    // The NUL takes part in the count: 19 bytes fit one piece, while 20 bytes fill one and need a
    // second that holds nothing but NULs, without which add would keep waiting for the end. An
    // empty message still gives one piece.
    const qsizetype total = message.size() + 1; // with the NUL
    for (qsizetype at = 0; at < total; at += 20) {
        std::array<char, 20> piece {};
        for (qsizetype i = 0; i < 20 && at + i < message.size(); ++i)
            piece[std::size_t(i)] = message.at(at + i);
        pieces.push_back(piece);
    }
    return pieces;
}

std::optional<Message> parseMessage(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    Message message;
    message.kind = text.left(colon);
    qsizetype i = colon + 1;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= n)
            break;
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        if (equals < 0)
            return std::nullopt;
        const QString key = text.mid(i, equals - i);
        i = equals + 1;
        QString value;
        bool quoted = false;
        // A quote only switches the mode and is dropped, so a"b c"d reads as ab cd. A backslash
        // escapes the next character inside and outside quotes; as the very last character it
        // stands for itself.
        for (; i < n; ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\\') && i + 1 < n) {
                value += text.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = !quoted;
            } else if (c == QLatin1Char(' ') && !quoted) {
                break;
            } else {
                value += c;
            }
        }
        if (quoted)
            return std::nullopt;
        // insert replaces, so the last of several fields with the same key counts.
        message.fields.insert(key, value);
    }
    return message;
}

std::optional<QByteArray> Assembler::add(quint32 sender, bool first,
                                         const std::array<char, 20> &piece, qint64 now)
{
    // The oldest come first: those past their age leave from the front.
    while (!m_partial.empty() && now - m_partial.front().began > MaxAge)
        m_partial.pop_front();
    auto found = std::find_if(m_partial.begin(), m_partial.end(),
                              [sender](const Partial &p) { return p.sender == sender; });
    if (first) {
        // A new beginning replaces what the sender left unfinished.
        if (found != m_partial.end())
            m_partial.erase(found);
        if (m_partial.size() >= MaxPending)
            m_partial.pop_front();
        m_partial.push_back({ sender, now, {} });
        // Erasing and adding invalidate iterators of a deque, so found is taken anew.
        found = m_partial.end() - 1;
    } else if (found == m_partial.end()) {
        return std::nullopt; // the rest of a message whose beginning we did not keep
    }
    const void *end = memchr(piece.data(), '\0', piece.size());
    const qsizetype length
        = end ? qsizetype(static_cast<const char *>(end) - piece.data()) : qsizetype(piece.size());
    found->text.append(piece.data(), length);
    if (end) {
        QByteArray complete = std::move(found->text);
        m_partial.erase(found);
        return complete;
    }
    // Looked at after each piece without a NUL: 204 full pieces make 4080 bytes and still wait,
    // the 205th makes 4100 and ends the wait. Further pieces of that message then find no entry
    // and are ignored.
    if (found->text.size() > MaxLength)
        m_partial.erase(found); // no end in sight: not a message
    return std::nullopt;
}

} // namespace startup

} // namespace quorv
