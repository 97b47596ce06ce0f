// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/text.h"

#include <algorithm>

namespace quorv {

// Text helpers in three groups: counting and cutting by code point, splitting paths at the last
// "/", and reading and writing shell words. readShellWord is the one parser of quotes, and
// splitProgramText calls it only when the text before the first space holds a quote. quotedProgram
// relies on that same condition to decide when quoting is needed, so the two must change together.
QString cutText(const QString &text, int maxChars)
{
    if (maxChars <= 0)
        return QString();
    if (text.size() <= maxChars)
        return text; // a code point is at least one unit: fewer units, fewer characters
    qsizetype units = 0;
    for (int chars = 0; chars < maxChars && units < text.size(); ++chars) {
        // A surrogate without its partner counts as one character. For "a", a pair and "b" with
        // maxChars 2, units ends at 3 and the pair stays whole.
        if (text.at(units).isHighSurrogate() && units + 1 < text.size()
            && text.at(units + 1).isLowSurrogate())
            units += 2;
        else
            units += 1;
    }
    return text.left(units);
}

int charCount(const QString &text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

QString directoryPart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString fileNamePart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

namespace {

bool isShellBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

} // namespace

std::optional<QString> readShellWord(QStringView text, qsizetype &at)
{
    const qsizetype n = text.size();
    while (at < n && isShellBlank(text.at(at)))
        ++at;
    QString word;
    // Tells '' (an empty word) from no word at all; a joined line alone does not start a word.
    bool inWord = false;
    for (; at < n && !isShellBlank(text.at(at)); ++at) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('\'')) {
            const qsizetype close = text.indexOf(QLatin1Char('\''), at + 1);
            if (close < 0)
                return std::nullopt;
            word += text.mid(at + 1, close - at - 1);
            inWord = true;
            // The loop's own step then passes the closing quote, and the word goes on: a'b c'd
            // reads as "ab cd".
            at = close;
        } else if (c == QLatin1Char('"')) {
            inWord = true;
            for (++at;; ++at) {
                if (at >= n)
                    return std::nullopt;
                const QChar d = text.at(at);
                if (d == QLatin1Char('"'))
                    break;
                // Before any other character the backslash is kept as text, so "a\b" in double
                // quotes stays a\b.
                if (d == QLatin1Char('\\') && at + 1 < n
                    && QStringView(u"$`\"\\\n").contains(text.at(at + 1))) {
                    if (text.at(++at) != QLatin1Char('\n'))
                        word += text.at(at);
                } else {
                    word += d;
                }
            }
        } else if (c == QLatin1Char('\\') && at + 1 < n) {
            // A backslash before a newline joins the lines.
            if (text.at(++at) != QLatin1Char('\n')) {
                word += text.at(at);
                inWord = true;
            }
        } else {
            word += c; // a backslash at the very end stands for itself
            inWord = true;
        }
    }
    if (!inWord)
        return QString();
    if (word.isNull())
        word = QLatin1String(""); // an empty word is not null
    return word;
}

ProgramText splitProgramText(const QString &commandLine)
{
    // Only the first space is dropped at the split; further ones stay at the front of rest.
    const qsizetype blank = commandLine.indexOf(QLatin1Char(' '));
    const QString text = blank < 0 ? commandLine : commandLine.left(blank);
    // For "/opt/My App/run" -x in these quotes, the text up to the space holds a quote, so the
    // whole quoted word becomes the program and rest is -x. With a quote left open, the plain
    // split at the first space applies instead.
    if (std::any_of(text.begin(), text.end(), isQuote)) {
        qsizetype at = 0;
        if (const auto word = readShellWord(commandLine, at)) {
            // The word began at the start: a quoted program is never preceded by blanks.
            return { *word, at < commandLine.size() ? commandLine.mid(at + 1) : QString(), true };
        }
    }
    return { text, blank < 0 ? QString() : commandLine.mid(blank + 1), false };
}

QString programPart(const QString &commandLine)
{
    return splitProgramText(commandLine).program;
}

QString joinShellWords(const QStringList &words)
{
    QStringList quoted;
    for (const QString &word : words) {
        // An empty word needs quotes too, or it would vanish from the line.
        const bool plain = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
            return c.isLetterOrNumber() || QStringView(u"_-+=:,./@%").contains(c);
        });
        if (plain) {
            quoted << word;
        } else {
            QString inner = word;
            // A single quote cannot stand inside single quotes, so they are closed, an escaped one
            // is added and they are opened again: it's becomes 'it'\''s'.
            inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
            quoted << QLatin1Char('\'') + inner + QLatin1Char('\'');
        }
    }
    return quoted.join(QLatin1Char(' '));
}

QString doubleQuoted(const QString &text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        // These are the characters that readShellWord unescapes inside double quotes. A newline
        // needs no backslash, which would make it a joined line and lose it.
        if (QStringView(u"$`\"\\").contains(c))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString quotedProgram(const QString &program)
{
    // A "$" or backslash alone needs no quoting: without a quote in it, splitProgramText takes the
    // text as it stands.
    const bool plain = !program.isEmpty() && !program.contains(QLatin1Char(' '))
        && !std::any_of(program.begin(), program.end(), isQuote);
    return plain ? program : doubleQuoted(program);
}

} // namespace quorv
