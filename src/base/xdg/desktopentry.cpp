// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/xdg/desktopentry.h"

#include "base/core/regularfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorv {

namespace {

// Reads .desktop files into DesktopEntry values, turns their Exec into argument lists and locates
// them in the XDG data directories. readDesktopEntry limits the size (1 << 20 is 1048576 bytes)
// and hands the bytes to parseDesktopEntry, which stores Exec unescaped but not yet split.
// commandLine and program split it through splitExec at each call, so a quoting error shows up
// there and not while parsing. The file lookups walk xdgDataDirs in order, which settles
// precedence. The environment is read anew at each call, with nothing cached.
constexpr qint64 MaxEntrySize = 1 << 20;

// The general escapes of desktop-entry string values.
QString unescapeValue(QStringView value)
{
    // Exec passes through two layers of escapes: this one, then the quoting that splitExec undoes.
    // A file's "a\\$b" in quotes becomes "a\$b" here and a$b there.
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Stepping over the escaped character keeps it from starting an escape of its own: \\s
        // gives a backslash and an s, not a backslash and a blank.
        const QChar n = value.at(++i);
        switch (n.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            // Unknown escapes keep their backslash, so that \" and \$ reach splitExec intact.
            out += QLatin1Char('\\');
            out += n;
            break;
        }
    }
    return out;
}

bool isTrue(const QString &value)
{
    // The comparison is case-sensitive: "True" and "yes" count as false.
    return value.trimmed() == u"true" || value.trimmed() == u"1";
}

// Splits Exec into arguments: blanks separate, double quotes group, and inside
// quotes a backslash escapes '"', '`', '$' and '\' (before any other character
// it stands for itself). nullopt when a quote is left open.
std::optional<QStringList> splitExec(const QString &exec)
{
    QStringList args;
    QString current;
    // Tells an empty quoted argument from no argument: a "" b gives three words, while two blanks
    // in a row add none.
    bool inArg = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()
                       && QStringView(u"\"`$\\").contains(exec.at(i + 1))) {
                current += exec.at(++i);
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote switches the mode without ending the word, so a"b c"d is the single argument
            // ab cd.
            quoted = true;
            inArg = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last word has no blank after it to push it out.
    if (inArg)
        args << current;
    return args;
}

} // namespace

std::optional<DesktopEntry> parseDesktopEntry(const QByteArray &bytes, const QString &path)
{
    DesktopEntry entry;
    entry.filePath = path;
    bool inGroup = false;
    bool sawGroup = false;
    // Splitting before decoding is sound because the byte '\n' never occurs inside a multi-byte
    // UTF-8 sequence. trimmed() also takes off the '\r' of CRLF lines.
    for (const QByteArray &rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other header, such as that of an action group, switches collecting off, so its
            // Name and Exec can't overwrite those of the main group.
            inGroup = line == u"[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Covers both a line without "=" (-1) and one with an empty key (0).
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // Trimmed before unescaping, so a blank written as \s at either end of the value survives.
        const QString value = unescapeValue(QStringView(line).mid(eq + 1).trimmed());
        // A repeated key overwrites the earlier value. For Name[de], 8 characters long, mid(5, 2)
        // takes "de"; Name[] has only 6 and is ignored.
        if (key == u"Type")
            entry.type = value;
        else if (key == u"Name")
            entry.name = value;
        else if (key.startsWith(u"Name[") && key.endsWith(u']') && key.size() > 6)
            entry.localizedNames.insert(key.mid(5, key.size() - 6), value);
        else if (key == u"Exec")
            entry.exec = value;
        else if (key == u"TryExec")
            entry.tryExec = value;
        else if (key == u"Icon")
            entry.icon = value;
        else if (key == u"Path")
            entry.workPath = value;
        else if (key == u"Terminal")
            entry.terminal = isTrue(value);
        else if (key == u"StartupNotify")
            entry.startupNotify = isTrue(value);
        else if (key == u"StartupWMClass")
            entry.startupWMClass = value;
        else if (key == u"Hidden")
            entry.hidden = isTrue(value);
        else if (key == u"NoDisplay")
            entry.noDisplay = isTrue(value);
        else if (key == u"MimeType")
            entry.mimeTypes = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    // Only the group itself is required. Missing keys keep the defaults of DesktopEntry, and
    // callers judge whether Type, Name or Exec will do.
    if (!sawGroup)
        return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> readDesktopEntry(const QString &path)
{
    QFile file;
    // An oversized file is refused rather than cut, since a cut one could parse as a valid entry
    // with keys missing. The limit on read() still holds if the file grows after this test.
    if (!openRegularFile(file, path) || file.size() > MaxEntrySize)
        return std::nullopt;
    return parseDesktopEntry(file.read(MaxEntrySize), path);
}

QStringList DesktopEntry::commandLine(const QStringList &files) const
{
    // Split before the field codes are expanded, so a file name with blanks or quotes stays one
    // argument: view %f with "/tmp/a b.txt" gives two words.
    const auto words = splitExec(exec);
    if (!words || words->isEmpty())
        return {};
    QStringList out;
    for (const QString &word : *words) {
        // A lone field code stands for a list of arguments.
        if (word == u"%F" || word == u"%U") {
            // Without files this adds nothing, so the word vanishes.
            out += files;
            continue;
        }
        if (word == u"%i") {
            if (!icon.isEmpty())
                out << QStringLiteral("--icon") << icon;
            continue;
        }
        QString arg;
        // Set when %f or %u has no file to stand for. The whole word then goes: --file=%f
        // disappears instead of being passed as --file= with nothing after it.
        bool dropped = false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A "%" that ends the word has no code after it and is taken literally.
            if (word.at(i) != QLatin1Char('%') || i + 1 == word.size()) {
                arg += word.at(i);
                continue;
            }
            // Stepping over the code makes %%f come out as the text %f, since the second "%" can't
            // begin a code.
            const QChar code = word.at(++i);
            switch (code.unicode()) {
            case '%':
                arg += QLatin1Char('%');
                break;
            case 'f':
            case 'u':
                if (files.isEmpty())
                    dropped = true;
                else
                    arg += files.constFirst();
                break;
            case 'c':
                arg += name;
                break;
            case 'k':
                arg += filePath;
                break;
            default:
                break; // deprecated or unknown codes expand to nothing
            }
        }
        // A word such as %d that expands to nothing is left out, but an argument written as "" in
        // Exec doesn't start with "%" and is passed on empty.
        if (!dropped && !(arg.isEmpty() && word.startsWith(QLatin1Char('%'))))
            out << arg;
    }
    return out;
}

QString DesktopEntry::program() const
{
    // Field codes in the first word are not expanded here, unlike in commandLine.
    const auto words = splitExec(exec);
    return words && !words->isEmpty() ? words->constFirst() : QString();
}

QString DesktopEntry::nameFor(const QString &messagesLocale) const
{
    // lang_COUNTRY.ENCODING@MODIFIER; the encoding never takes part.
    QStringView locale(messagesLocale);
    QStringView modifier;
    // Cut from the back: "de_AT.UTF-8@euro" first loses "euro", then ".UTF-8", which leaves
    // "de_AT".
    if (const qsizetype at = locale.indexOf(u'@'); at >= 0) {
        modifier = locale.mid(at + 1);
        locale = locale.left(at);
    }
    if (const qsizetype dot = locale.indexOf(u'.'); dot >= 0)
        locale = locale.left(dot);
    // Without "_" indexOf gives -1, for which left() returns the whole view. lang then equals
    // locale, and the size test below avoids adding the same keys twice.
    const QStringView lang = locale.left(locale.indexOf(u'_'));
    QStringList keys;
    if (!modifier.isEmpty())
        keys << locale + u'@' + modifier;
    keys << locale.toString();
    if (lang.size() != locale.size()) {
        if (!modifier.isEmpty())
            keys << lang + u'@' + modifier;
        keys << lang.toString();
    }
    // An empty locale yields an empty key, which is passed over so that the plain Name is used.
    for (const QString &key : std::as_const(keys)) {
        if (const auto it = localizedNames.constFind(key);
            !key.isEmpty() && it != localizedNames.cend())
            return *it;
    }
    return name;
}

QString messagesLocale()
{
    for (const char *variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QStringList xdgDataDirs()
{
    QStringList dirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative path is treated as if the variable were unset.
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    // cleanPath drops a trailing "/", so callers can append "/applications/" and removeDuplicates
    // sees "/usr/share/" and "/usr/share" as one.
    dirs << QDir::cleanPath(home);
    QString rest = qEnvironmentVariable("XDG_DATA_DIRS");
    if (rest.isEmpty())
        rest = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : rest.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            dirs << QDir::cleanPath(dir);
    }
    // Keeps the first occurrence, so the precedence of the directories doesn't change.
    dirs.removeDuplicates();
    return dirs;
}

QString xdgConfigHome()
{
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(home);
}

namespace {

// The file that the rest of a desktop-file id names below dir: "-" may stand
// for a subfolder, so every split that meets an existing folder is tried.
// Bounded by the folders that exist and by the id's length.
QString findNestedDesktopFile(const QString &dir, QStringView rest, int depth)
{
    // dir must end in "/", as the name is appended directly. Each level tries the rest as a file
    // name before splitting it: a-b-c.desktop is sought as a-b-c.desktop, a/b-c.desktop,
    // a/b/c.desktop and then a-b/c.desktop.
    const QFileInfo direct(dir + rest);
    if (direct.isFile())
        return direct.filePath();
    // Tested after the direct lookup, so a file below 16 subfolders is still found.
    if (depth >= 16)
        return {};
    for (qsizetype i = rest.indexOf(QLatin1Char('-')); i >= 0;
         i = rest.indexOf(QLatin1Char('-'), i + 1)) {
        const QStringView folder = rest.left(i);
        // "." and ".." exist as folders and would lead the search back to or out of dir. A "-" at
        // the end would leave no file name.
        if (folder.isEmpty() || folder == u"." || folder == u".." || i + 1 == rest.size())
            continue;
        const QString sub = dir + folder + QLatin1Char('/');
        if (!QFileInfo(sub).isDir())
            continue;
        const QString found = findNestedDesktopFile(sub, rest.mid(i + 1), depth + 1);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

QString findDesktopFile(const QString &desktopId)
{
    // The id gets appended to a folder, so one such as "../x.desktop" would name a file outside
    // it.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')) || desktopId == u"."
        || desktopId == u"..")
        return {};
    for (const QString &dir : xdgDataDirs()) {
        const QString found
            = findNestedDesktopFile(dir + QStringLiteral("/applications/"), desktopId, 0);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QStringList applicationDesktopFiles()
{
    QStringList files;
    for (const QString &dir : xdgDataDirs()) {
        // Ids are not compared here: a file that findDesktopFile would pass over for one in an
        // earlier directory is listed too.
        QDirIterator it(dir + QStringLiteral("/applications"), { QStringLiteral("*.desktop") },
                        QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

QStringList terminalCommand(const std::function<QString(const QString &)> &findOnPath)
{
    // Each desktop's own terminal and the option that ends the terminal's own.
    static const std::pair<QStringView, std::pair<QStringView, QStringView>> desktops[] = {
        { u"GNOME", { u"gnome-terminal", u"--" } }, { u"X-Cinnamon", { u"gnome-terminal", u"--" } },
        { u"KDE", { u"konsole", u"-e" } },          { u"XFCE", { u"xfce4-terminal", u"-x" } },
        { u"MATE", { u"mate-terminal", u"-x" } },   { u"LXQt", { u"qterminal", u"-e" } },
        { u"LXDE", { u"lxterminal", u"-e" } },
    };
    // Never empty from here on, which the fallback at the end relies on.
    QList<std::pair<QString, QString>> candidates { { u"x-terminal-emulator"_qs, u"-e"_qs } };
    for (const QString &desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // With "ubuntu:GNOME" the first name matches no row and the second adds gnome-terminal.
        // Several known names add their terminals in the variable's order.
        for (const auto &[name, terminal] : desktops) {
            if (desktop.compare(name, Qt::CaseInsensitive) == 0)
                candidates.append({ terminal.first.toString(), terminal.second.toString() });
        }
    }
    candidates.append({ u"xterm"_qs, u"-e"_qs });
    for (const auto &[terminal, option] : std::as_const(candidates)) {
        if (!findOnPath(terminal).isEmpty())
            return { terminal, option };
    }
    // Returned although it was not found, so callers get two words in every case.
    return { candidates.constFirst().first, candidates.constFirst().second };
}

QStringList terminalCommand()
{
    return terminalCommand(findExecutableOnPath);
}

// With "/" only existence counts, so a directory or a file without execute permission passes;
// desktopEntryProgram tests such programs itself.
QString findExecutableOnPath(const QString &name)
{
    // Qt's lookup would refuse a file given with "/" that is not executable,
    // which then reads as missing instead of refused.
    if (name.contains(QLatin1Char('/')))
        return QFileInfo::exists(name) ? name : QString();
    return name.isEmpty() ? QString() : QStandardPaths::findExecutable(name);
}

} // namespace quorv
