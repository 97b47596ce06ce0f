// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/profile/profilefile.h"

#include "base/core/atomicfile.h"
#include "base/core/cp1252.h"
#include "base/core/errors.h"
#include "base/core/filelock.h"
#include "base/core/intconv.h"
#include "base/core/regularfile.h"
#include "base/core/text.h"
#include "base/profile/profilesyntax.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

using namespace profile;

namespace {

// Mixes the section into a key's hash, and spreads the bits for the table.
quint32 mix(quint32 h)
{
    // Each step can be undone (a xor with the own shifted value, a product with an odd number), so
    // two different inputs keep different results; equal hashes come from equal input alone.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// The factor is odd, so the same name gets a different hash in each section. Different names may
// still meet in one hash, which is why the lookups compare section and name as well.
quint32 keyHash(qint32 section, quint32 nameHash)
{
    return mix(nameHash ^ (quint32(section) * 0x9e3779b1u));
}

// A line break inside a value would end the line, and the rest would be read as a line of its own,
// perhaps as a header or another key. Replacing after the encoding is sound because the bytes of
// multi-byte UTF-8 characters are all 0x80 or above. "a\r\nb" becomes "a", two blanks, "b".
QByteArray sanitized(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    for (char &c : bytes) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return bytes;
}

// What tells a file's version apart: an index of it stays valid while all match.
struct FileIdentity
{
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    // A program can set the modification time back after writing, but the change time then moves
    // on, so both are compared.
    timespec changed;

    bool operator==(const FileIdentity &other) const
    {
        const auto same = [](const timespec &a, const timespec &b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size
            && same(modified, other.modified) && same(changed, other.changed);
    }
};

FileIdentity identityOf(const struct stat &info)
{
    return { info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
}

// In milliseconds. File times advance in steps, so two writes close together can leave the same
// times; an index is therefore kept only for a file whose last change lies further back than this.
std::atomic<std::chrono::milliseconds::rep> g_settledAge { 2000 };

// Whether both times of the file are at least settledAge old.
bool settled(const FileIdentity &identity)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto ms = [](const timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    // The younger of the two times decides: with an age of 2000, a file modified an hour ago whose
    // mode changed 1500 ms ago is not settled. A time in the future gives a negative age.
    const qint64 newest = std::max(ms(identity.modified), ms(identity.changed));
    return ms(now) - newest >= g_settledAge.load();
}

// The one index kept between reads, of one section of one file.
class KeptIndex
{
public:
    // The values of keys from the index of path's section while the file is
    // the one indexed; nullopt where the file must be scanned. An index found
    // out of date is dropped.
    static std::optional<ProfileValues> read(const QString &path, const FileIdentity &identity,
                                             QStringView section, const QStringList &keys,
                                             const ProfileIndex::ReadAt &readAt)
    {
        const std::lock_guard lock(s_mutex);
        // An index of another file or section stays where it is, since this read says nothing
        // about whether it is still valid. Paths are compared as text, sections without regard to
        // case.
        if (!s_kept || s_kept->path != path
            || s_kept->index.section() != section.toString().toCaseFolded())
            return std::nullopt;
        ProfileValues values;
        if (!(s_kept->identity == identity)) {
            s_kept.reset();
            return std::nullopt;
        }
        // Undecided sends only this read to the scan and leaves the index for later keys; Changed
        // means the index no longer fits the file's contents, so it goes.
        switch (s_kept->index.read(keys, readAt, values)) {
        case ProfileIndex::Outcome::Answered:
            return values;
        case ProfileIndex::Outcome::Undecided:
            return std::nullopt;
        case ProfileIndex::Outcome::Changed:
            s_kept.reset();
            return std::nullopt;
        }
        return std::nullopt;
    }

    // Whether the index of path's section is kept for this version of the file.
    static bool holds(const QString &path, const FileIdentity &identity, QStringView section)
    {
        const std::lock_guard lock(s_mutex);
        return s_kept && s_kept->path == path && s_kept->identity == identity
            && s_kept->index.section() == section.toString().toCaseFolded();
    }

    static void keep(const QString &path, const FileIdentity &identity, ProfileIndex index)
    {
        const std::lock_guard lock(s_mutex);
        s_kept.reset(); // the old one goes first
        s_kept.emplace(Entry { path, identity, std::move(index) });
    }

    static void drop(const QString &path)
    {
        const std::lock_guard lock(s_mutex);
        if (s_kept && s_kept->path == path)
            s_kept.reset();
    }

    static ProfileFile::KeptIndexSize size(const QString &path)
    {
        const std::lock_guard lock(s_mutex);
        if (!s_kept || s_kept->path != path)
            return {};
        return { s_kept->index.keyLines(), s_kept->index.memory() };
    }

private:
    struct Entry
    {
        QString path;
        FileIdentity identity;
        ProfileIndex index;
    };
    // Guards s_kept. read holds it while it reads the file through readAt too, so the index cannot
    // be replaced under a lookup, and lookups from several threads wait for each other.
    static inline std::mutex s_mutex;
    static inline std::optional<Entry> s_kept;
};

// How a file that openRegularFile refused was found.
ProfileFile::State stateOfFailedOpen(int error)
{
    // The answer also decides about writing: readWhole lets a save create the file for Missing
    // alone. An errno not listed here must therefore end as Unreadable, or a file that exists
    // could be replaced by an almost empty one.
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ProfileFile::State::Missing;
    case EISDIR:
    case EINVAL:
        return ProfileFile::State::NotRegular;
    default:
        return ProfileFile::State::Unreadable;
    }
}

} // namespace

// ---------------------------------------------------------------------------

ProfileDocument::ProfileDocument(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
}

// Builds the index from m_bytes. m_lines gets the headers and key lines of the first section of
// each name; comments, other text and keys before the first header stay in the bytes but get no
// entry. Whatever changes the text clears m_parsed, because all offsets refer to m_bytes as it was
// here.
void ProfileDocument::parse() const
{
    m_lines.clear();
    m_sections.clear();
    m_sectionTable = NameTable();
    m_keyTable = NameTable();
    m_replaced.clear();
    m_addedKeys.clear();
    m_newSections.clear();
    m_parsed = true;

    const char *d = m_bytes.constData();
    const auto n = qint32(std::min(m_bytes.size(), MaxSize));
    qint32 current = -1; // section that key lines belong to; -1: none or a repeated one
    qint32 pos = 0;
    qint32 lfAt = -1; // the next LF at or after pos, or n; kept across lines of CR line ends
    while (pos < n) {
        const qint32 begin = pos;
        // Searching the next LF for each line would run to the end of the file again and again
        // where lines end in CR. In "a=1\rb=2\n" the LF at 7 is found once: the first line ends at
        // the CR at 3, and the second, from 4, still uses the 7.
        if (lfAt < pos) {
            const auto *lf
                = static_cast<const char *>(std::memchr(d + pos, '\n', std::size_t(n - pos)));
            lfAt = lf ? qint32(lf - d) : n;
        }
        const auto *cr
            = static_cast<const char *>(std::memchr(d + pos, '\r', std::size_t(lfAt - pos)));
        const qint32 contentEnd = cr ? qint32(cr - d) : lfAt;
        const bool crlf = cr && contentEnd + 1 == lfAt && lfAt < n;
        // contentEnd excludes the line end and end lies behind it. On a last line without a line
        // end both are n, and splice recognises such a line by that.
        const qint32 end = crlf || !cr ? std::min(lfAt + 1, n) : contentEnd + 1;
        pos = end;

        const LineParts parts = parseLine(d, begin, contentEnd, true);
        const auto nameBegin = qint32(parts.nameBegin);
        const auto nameEnd = qint32(parts.nameEnd);
        if (parts.kind == LineParts::Kind::Section) {
            // A header carries -1 as its value begin and as its section; entries tells headers
            // from keys by the former.
            const Line header { begin, nameBegin, nameEnd, -1, contentEnd, end, -1 };
            const quint32 hash = mix(nameHash(header));
            if (findSection(header, hash) >= 0) {
                // A repeated section: its keys are not seen, and new keys never go there.
                current = -1;
                continue;
            }
            current = qint32(m_sections.size());
            const auto index = qint32(m_lines.size());
            m_lines.push_back(header);
            // The header stands in as the last key line until a key comes, so the first key added
            // to an empty section lands right below its header.
            m_sections.push_back(Section { index, index });
            m_sectionTable.insert(hash, current);
            continue;
        }

        if (current < 0 || parts.kind != LineParts::Kind::Key)
            continue;
        const auto valueBegin = qint32(parts.valueBegin);
        const Line key { begin, nameBegin, nameEnd, valueBegin, contentEnd, end, current };
        const quint32 hash = keyHash(current, nameHash(key));
        const auto index = qint32(m_lines.size());
        // A repeated key stays in the text but out of the index: the first one counts. New
        // keys still go after it, at the end of the section's keys.
        if (findKey(key, hash) < 0)
            m_keyTable.insert(hash, index);
        // The key table may already name this index, so the line has to be stored before the next
        // lookup follows it.
        m_lines.push_back(key);
        m_sections[current].lastKeyLine = index;
    }
}

// decodePart gets the whole line's content beside the part, so the name and the value of one line
// are judged by the same bytes. maxBytes limits the work on an overlong part.
QString ProfileDocument::decode(const Line &line, qsizetype from, qsizetype to,
                                qsizetype maxBytes) const
{
    const QByteArrayView part(m_bytes.constData() + from, std::min(to - from, maxBytes));
    const QByteArrayView whole(m_bytes.constData() + line.begin, line.contentEnd - line.begin);
    return decodePart(part, whole);
}

QString ProfileDocument::foldedName(const Line &line) const
{
    return decode(line, line.nameBegin, line.nameEnd, line.nameEnd - line.nameBegin).toCaseFolded();
}

// ASCII names, the usual case, are hashed from the bytes without building a string. resolveIndexed
// hashes the folded name with hashUnits whatever it contains, so both functions must agree on an
// ASCII name in any case; otherwise a write would miss an existing key and add a second one.
quint32 ProfileDocument::nameHash(const Line &line) const
{
    const QByteArrayView name(m_bytes.constData() + line.nameBegin, line.nameEnd - line.nameBegin);
    return isAscii(name) ? hashAscii(name) : hashUnits(foldedName(line));
}

QString ProfileDocument::decodeValue(const Line &line) const
{
    // ValueMax characters take at most four bytes each; what lies beyond is cut anyway.
    return cutText(decode(line, line.valueBegin, line.contentEnd, qsizetype(ValueMax) * 4),
                   ValueMax);
}

// Gives the index in m_sections, or a negative number when there is none. An equal hash only makes
// a candidate; the folded names decide. The name looked for is folded at the first candidate, so a
// lookup without one builds no string.
qint32 ProfileDocument::findSection(const Line &header, quint32 hash) const
{
    QString folded;
    bool haveFolded = false;
    return m_sectionTable.find(hash, [&](qint32 section) {
        if (!haveFolded) {
            folded = foldedName(header);
            haveFolded = true;
        }
        return foldedName(m_lines[m_sections[section].headerLine]) == folded;
    });
}

// Like findSection, but gives the index of a line in m_lines. The section is compared first, as it
// costs nothing beside folding a name. The key itself need not be in m_lines yet; parse asks
// before storing it.
qint32 ProfileDocument::findKey(const Line &key, quint32 hash) const
{
    QString folded;
    bool haveFolded = false;
    return m_keyTable.find(hash, [&](qint32 other) {
        if (m_lines[other].section != key.section)
            return false;
        if (!haveFolded) {
            folded = foldedName(key);
            haveFolded = true;
        }
        return foldedName(m_lines[other]) == folded;
    });
}

void ProfileDocument::ensureParsed() const
{
    if (!m_parsed)
        parse();
}

QString ProfileDocument::name(const Line &line) const
{
    return decode(line, line.nameBegin, line.nameEnd, line.nameEnd - line.nameBegin);
}

// Reads by a scan of the text and not through the index. Queued writes are worked in and the
// pieces joined first, so a read sees the writes made before it and the scan gets one continuous
// text.
ProfileValues ProfileDocument::readTexts(QStringView section, const QStringList &keys) const
{
    apply();
    join();
    return ProfileScan(section, keys).scan(m_bytes);
}

QString ProfileDocument::readText(QStringView section, QStringView key,
                                  const QString &defaultValue) const
{
    return readTexts(section, { key.toString() }).front().value_or(defaultValue);
}

// Hexadecimal goes to tryStrToInt with "$" as its mark: "0x1F" becomes "$1F". The prefix counts at
// the very start only, so "-0x1F" is passed on unchanged. A missing value and one that tryStrToInt
// refuses both give the default.
qint32 ProfileDocument::integerValue(const std::optional<QString> &value, qint32 defaultValue)
{
    if (!value)
        return defaultValue;
    QString text = *value;
    if (text.startsWith(u"0x", Qt::CaseInsensitive))
        text.replace(0, 2, QLatin1Char('$'));
    return tryStrToInt(text).value_or(defaultValue);
}

// Every integer other than 0 counts as true, so "2" and "-1" do as well; a text that is no integer
// gives the default, not false.
bool ProfileDocument::boolValue(const std::optional<QString> &value, bool defaultValue)
{
    return integerValue(value, defaultValue ? 1 : 0) != 0;
}

std::vector<ProfileDocument::Entry> ProfileDocument::entries() const
{
    // The order matters: apply turns queued writes into pieces and marks the index stale, join
    // makes m_bytes the new text, and the parse after it takes its offsets from that text.
    apply();
    join();
    ensureParsed();
    // A key line is in the index when it is the first of its name in its section.
    std::vector<Entry> result;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.valueBegin < 0)
            continue;
        const quint32 hash = keyHash(line.section, nameHash(line));
        if (findKey(line, hash) != qint32(i))
            continue;
        const Line &header = m_lines[std::size_t(m_sections[std::size_t(line.section)].headerLine)];
        result.push_back(Entry { name(header), name(line), decodeValue(line) });
    }
    return result;
}

// A later write to the same key replaces the value but keeps the place and the spelling of the
// first: after "Size" with 3 and "SIZE" with 5 the line is "Size=5". The cut is made behind the
// first "=", so a "=" in the old value goes too.
void ProfileDocument::setKey(std::vector<NewKey> &keys, QStringView key, const QByteArray &value)
{
    QString folded = key.toString().toCaseFolded();
    for (NewKey &added : keys) {
        if (added.folded == folded) {
            added.line.truncate(added.line.indexOf('=') + 1);
            added.line += value;
            return;
        }
    }
    keys.push_back(NewKey { std::move(folded), key.toUtf8() + '=' + value });
}

// ProfileFile uses this as well while it has no document, so the writes in either queue have had
// their line breaks replaced.
ProfileDocument::Write ProfileDocument::makeWrite(QStringView section, QStringView key,
                                                  const QString &value)
{
    return Write { section.toString(), key.toString(), sanitized(value) };
}

// Only queues the write. The text changes in apply, which the reading functions call first, so a
// batch of writes costs one pass.
void ProfileDocument::writeText(QStringView section, QStringView key, const QString &value)
{
    m_writes.push_back(makeWrite(section, key, value));
}

// Sorts a write into one of three places: m_newSections when the section does not exist,
// m_replaced under the key's line when it does, m_addedKeys under the section otherwise. In each
// of them a later write to the same key takes the place of the earlier one.
void ProfileDocument::resolveIndexed(const Write &write) const
{
    // Against the document as parsed: earlier writes of this batch are pending beside it.
    const QString foldedSection = write.section.toCaseFolded();
    const qint32 s = m_sectionTable.find(mix(hashUnits(foldedSection)), [&](qint32 index) {
        return foldedName(m_lines[m_sections[index].headerLine]) == foldedSection;
    });
    if (s < 0) {
        addToNewSection(m_newSections, write);
        return;
    }
    const QString foldedKey = write.key.toCaseFolded();
    const qint32 k = m_keyTable.find(keyHash(s, hashUnits(foldedKey)), [&](qint32 index) {
        return m_lines[index].section == s && foldedName(m_lines[index]) == foldedKey;
    });
    if (k >= 0)
        m_replaced[k] = write.value;
    else
        setKey(m_addedKeys[s], write.key, write.value);
}

// The document's tables do not know a section that is still to be added, so two writes to it have
// to meet here; otherwise its header would be written twice. The header keeps the spelling of the
// first write.
void ProfileDocument::addToNewSection(std::vector<NewSection> &sections, const Write &write)
{
    const QString foldedSection = write.section.toCaseFolded();
    for (NewSection &added : sections) {
        if (added.folded == foldedSection) {
            setKey(added.keys, write.key, write.value);
            return;
        }
    }
    sections.push_back(NewSection { foldedSection, '[' + write.section.toUtf8() + ']', {} });
    setKey(sections.back().keys, write.key, write.value);
}

// The first line end decides for all lines that are added, even in a file with mixed ones:
// "a\r\nb\nc" gives CR LF. A text without a line end gives LF.
QByteArray ProfileDocument::lineEnd() const
{
    const char *d = m_bytes.constData();
    const qsizetype n = m_bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] == '\n')
            return QByteArrayLiteral("\n");
        if (d[i] == '\r')
            return (i + 1 < n && d[i + 1] == '\n') ? QByteArrayLiteral("\r\n")
                                                   : QByteArrayLiteral("\r");
    }
    return QByteArrayLiteral("\n");
}

ProfileLineSpan ProfileDocument::span(const Line &line) const
{
    return { line.begin, line.nameBegin, line.valueBegin, line.contentEnd, line.end };
}

void ProfileDocument::join() const
{
    if (!m_spliced)
        return;
    qsizetype size = 0;
    for (const QByteArrayView piece : m_pieces)
        size += piece.size();
    QByteArray out;
    out.reserve(size);
    for (const QByteArrayView piece : m_pieces)
        out.append(piece);
    // Not earlier: the pieces are views into the old m_bytes and into m_added, so both have to
    // last until everything is copied.
    m_bytes = std::move(out);
    m_pieces.clear();
    m_added.clear();
    m_spliced = false;
}

// Finds the place of each write in the unchanged text, so the edits do not shift each other's
// offsets. Edits are filed under the begin of their line, and one edit can carry both a new value
// for the line and keys to add below it. On false the plan is filled in part and must not be used.
bool ProfileDocument::planByScan(const std::vector<Write> &writes, const Locate &locate, Plan &plan)
{
    for (const Write &write : writes) {
        const std::optional<ProfileLocation> where = locate(write);
        if (!where)
            return false;
        if (where->key.begin >= 0) {
            Edit &edit = plan.edits[where->key.begin];
            edit.line = where->key;
            edit.value = write.value;
            edit.rewrittenName = where->rewrittenName;
        } else if (where->sectionFound) {
            Edit &edit = plan.edits[where->lastKey.begin];
            edit.line = where->lastKey;
            setKey(edit.keys, write.key, write.value);
        } else {
            addToNewSection(plan.newSections, write);
        }
    }
    return true;
}

void ProfileDocument::apply() const
{
    if (m_writes.empty())
        return;
    join(); // the writes apply to the document as it is now
    const std::vector<Write> writes = std::move(m_writes);
    m_writes.clear();

    Plan plan;
    // A scan goes through the text once per write, which suits a few writes; for more, building
    // the index once pays off. Both ways fill the same kind of plan.
    if (writes.size() > ScannedWrites) {
        ensureParsed();
        m_replaced.clear();
        m_addedKeys.clear();
        m_newSections.clear();
        for (const Write &write : writes)
            resolveIndexed(write);
        for (const auto &[index, value] : m_replaced) {
            const Line &line = m_lines[std::size_t(index)];
            Edit &edit = plan.edits[line.begin];
            edit.line = span(line);
            edit.value = value;
            const QByteArrayView name(m_bytes.constData() + line.nameBegin,
                                      line.valueBegin - line.nameBegin);
            const QByteArrayView whole(m_bytes.constData() + line.begin,
                                       line.contentEnd - line.begin);
            // Such a line is not UTF-8 and its name holds CP1252 bytes. The new value is UTF-8,
            // and beside the old name it would leave a line that is still invalid UTF-8 and would
            // be read as CP1252, value included. So the name is converted too. It reaches up to
            // the value and thus includes the "=".
            if (!isAscii(name) && !whole.isValidUtf8())
                edit.rewrittenName = decodeCp1252(name).toUtf8();
        }
        for (const auto &[section, added] : m_addedKeys) {
            const Line &line = m_lines[std::size_t(m_sections[std::size_t(section)].lastKeyLine)];
            // When the section's last key was replaced above, this is the same edit: it keeps the
            // new value and gets the added keys as well.
            Edit &edit = plan.edits[line.begin];
            edit.line = span(line);
            edit.keys = added;
        }
        plan.newSections = std::move(m_newSections);
        m_replaced.clear();
        m_addedKeys.clear();
        m_newSections.clear();
    } else {
        // Each write where a scan for its key finds it, in the document as it is.
        planByScan(
            writes,
            [this](const Write &write) {
                return std::optional(ProfileScan(write.section, { write.key }).locate(m_bytes));
            },
            plan);
    }
    const std::vector<Piece> pieces
        = splice(plan, m_bytes.size(), lineEnd(), [this](qsizetype i) { return m_bytes.at(i); });
    m_pieces.clear();
    m_added.clear();
    for (const Piece &piece : pieces) {
        // An empty text marks a stretch of the old document; splice stores no empty new text, so
        // the two cannot be confused. The views need m_bytes and m_added to stay as they are until
        // join.
        if (piece.text.isEmpty()) {
            m_pieces.emplace_back(m_bytes.constData() + piece.from, piece.to - piece.from);
        } else {
            m_added.push_back(piece.text);
            m_pieces.emplace_back(m_added.back());
        }
    }
    m_spliced = true;
    m_parsed = false; // parsed again when the index is next needed
}

// Describes the new text as stretches of the old one and new texts between them, without copying
// the old. For "[A]\nx=1\n" and the value 25 for x the pieces are bytes 0 to 6, "25" and bytes 7
// to 8. Edits must come in ascending order, since pos moves forward only. Old bytes are asked for
// through byteAt, so the old text may also be an open file.
std::vector<ProfileDocument::Piece> ProfileDocument::splice(const Plan &plan, qsizetype size,
                                                            const QByteArray &eol,
                                                            const ByteAt &byteAt)
{
    std::vector<Piece> pieces;
    qsizetype pos = 0;
    const auto copyTo = [&](qsizetype to) {
        if (to > pos)
            pieces.push_back(Piece { pos, to, {} });
        pos = to;
    };
    const auto add = [&](QByteArray text) {
        if (!text.isEmpty())
            pieces.push_back(Piece { 0, 0, std::move(text) });
    };
    for (const auto &[at, edit] : plan.edits) {
        const ProfileLineSpan &line = edit.line;
        if (edit.value) {
            // The rewritten name brings its own "=", so the old text is copied up to the name and
            // not up to the value.
            if (!edit.rewrittenName.isEmpty()) {
                copyTo(line.nameBegin);
                add(edit.rewrittenName);
            } else {
                copyTo(line.valueBegin);
            }
            add(*edit.value);
            // Skips the old value but not its line end, which the next copy takes along. An empty
            // new value adds no piece and leaves "key=".
            pos = line.contentEnd;
        }
        if (!edit.keys.empty()) {
            copyTo(line.end);
            // The added keys start on a fresh line and each ends with a line end: "[A]\nx=1" with
            // y=2 added becomes "[A]\nx=1\ny=2\n".
            QByteArray text;
            if (line.end == line.contentEnd)
                text += eol; // the file's last line had no line end
            for (const NewKey &key : edit.keys)
                text += key.line + eol;
            // In a file of CR line ends, a last new line before an LF would join it into one
            // CR LF and swallow an empty line.
            if (eol == "\r" && line.end < size && byteAt(line.end) == '\n')
                text += '\n';
            add(std::move(text));
        }
    }
    copyTo(size);
    if (!plan.newSections.empty()) {
        QByteArray text;
        // No pieces means that the old document was empty, and the first header then starts the
        // file without a line end before it. Otherwise the last byte of the new text decides,
        // which may come from an added text or from the old document.
        if (!pieces.empty()) {
            const Piece &last = pieces.back();
            const char c = last.text.isEmpty() ? byteAt(last.to - 1) : last.text.back();
            if (c != '\n' && c != '\r')
                text += eol;
        }
        for (const NewSection &section : plan.newSections) {
            text += section.header + eol;
            for (const NewKey &key : section.keys)
                text += key.line + eol;
        }
        add(std::move(text));
    }
    return pieces;
}

QByteArray ProfileDocument::bytes() const
{
    apply();
    join();
    return m_bytes;
}

// Spares save from building the whole text a second time. The views point into this object and
// hold until the next call that applies a write or joins the pieces.
std::vector<QByteArrayView> ProfileDocument::pieces() const
{
    apply();
    if (m_spliced)
        return m_pieces;
    return { QByteArrayView(m_bytes) };
}

// ---------------------------------------------------------------------------

ProfileFile::ProfileFile(QString path, Access access)
    : m_path(std::move(path))
    , m_lock(access == Access::Update ? std::make_unique<DirectoryLock>(m_path) : nullptr)
{
    // Without the lock a copy may belong to a write that another process is just doing, so a
    // reader leaves it alone and merely reads from it through openCurrent.
    if (access != Access::Update)
        return;
    // A copy left by an in-place write that was killed: that write was never
    // confirmed, and the copy's contents are put back before anything is read.
    if (!findInPlaceCopy(m_path).isEmpty() && (!m_lock->isLocked() || !restoreInPlaceCopy(m_path)))
        m_copyKept = true;
}

ProfileFile::~ProfileFile() = default;

int ProfileFile::openCurrent() const
{
    // While a copy of the old contents exists, an in-place write is under way
    // or was interrupted: the copy holds the contents last written whole.
    if (const QString copy = findInPlaceCopy(m_path); !copy.isEmpty()) {
        // The copy can be gone between the look and the open, as when the write has just finished;
        // the file itself is then taken. The caller closes the descriptor; below zero, errno tells
        // why the file could not be opened.
        const int fd = openRegularFile(copy);
        if (fd >= 0)
            return fd;
    }
    return openRegularFile(m_path);
}

// Answers from the kept index where it can, by a scan from the start otherwise, and builds an
// index when that scan had to go far. All of it uses one descriptor, so the identity and the bytes
// belong to the same file even when another one takes its name meanwhile. Every way out sets
// m_state.
std::optional<ProfileValues> ProfileFile::scanFile(QStringView section,
                                                   const QStringList &keys) const
{
    const int fd = openCurrent();
    if (fd < 0) {
        m_state = stateOfFailedOpen(errno);
        return std::nullopt;
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        m_state = State::Unreadable;
        return std::nullopt;
    }
    if (info.st_size > MaxFileSize) {
        m_state = State::TooLarge;
        return std::nullopt;
    }
    const FileIdentity identity = identityOf(info);
    // pread takes its offset with each call and leaves the file position alone, so the index, the
    // scan and the build can share the descriptor.
    const auto readAt = [fd](char *data, qsizetype size, qsizetype offset) -> qsizetype {
        for (;;) {
            const ssize_t r = ::pread(fd, data, std::size_t(size), off_t(offset));
            if (r < 0 && errno == EINTR)
                continue;
            return r < 0 ? -1 : qsizetype(r);
        }
    };
    if (std::optional<ProfileValues> indexed
        = KeptIndex::read(m_path, identity, section, keys, readAt)) {
        m_state = State::Read;
        return indexed;
    }

    qint64 total = 0;
    bool tooLarge = false;
    const auto readNext = [&](char *data, qsizetype size) -> qsizetype {
        const qint64 room = MaxFileSize + 1 - total; // past that, the file grew since fstat
        const qsizetype got = readAt(data, qsizetype(std::min<qint64>(size, room)), total);
        // One byte over the limit is enough to know. The -1 looks like a failed read to the scan
        // and stops it; tooLarge keeps the two cases apart for m_state.
        if (got > 0 && (total += got) > MaxFileSize) {
            tooLarge = true;
            return -1;
        }
        return got;
    };
    qsizetype passed = 0;
    std::optional<ProfileValues> values
        = ProfileScan(section, keys).scan(readNext, ProfileScan::BlockSize, &passed);
    m_state = values ? State::Read : tooLarge ? State::TooLarge : State::Unreadable;
    // An index that is held here has just answered Undecided, and building the same one again
    // would not help. An unsettled file is left out because a further write could go unnoticed in
    // its times.
    if (values && keys.size() == 1 && passed > IndexFrom && settled(identity)
        && !KeptIndex::holds(m_path, identity, section)) {
        // A key far into a long section: the next reads of the file use an index.
        total = 0;
        // values and m_state are fixed by now, so a build that fails changes nothing for the
        // caller.
        std::optional<ProfileIndex> index = ProfileIndex::build(section, readNext);
        struct stat after
        {
        };
        // A write into the file during the build could leave an index of half old and half new
        // contents. It is kept only when the identity is still the one from before the scan.
        if (index && ::fstat(fd, &after) == 0 && identityOf(after) == identity)
            KeptIndex::keep(m_path, identity, std::move(*index));
    }
    return values;
}

// As long as nothing is written, each call goes to the file and sees its present contents; once a
// document is loaded, later changes by others are not seen. A failed read gives one empty value
// per key, so readText can rely on front and falls back to its default.
ProfileValues ProfileFile::readTexts(QStringView section, const QStringList &keys) const
{
    if (!m_pending.empty())
        load(); // the writes are read back
    if (m_document)
        return m_document->readTexts(section, keys);
    std::optional<ProfileValues> values = scanFile(section, keys);
    return values ? std::move(*values) : ProfileValues(std::size_t(keys.size()));
}

QString ProfileFile::readText(QStringView section, QStringView key,
                              const QString &defaultValue) const
{
    return readTexts(section, { key.toString() }).front().value_or(defaultValue);
}

void ProfileFile::writeText(QStringView section, QStringView key, const QString &value)
{
    // Without a document the write waits in m_pending, which lets saveSpliced work without loading
    // the file. load hands the waiting writes to the document before new ones, so the order is
    // kept.
    if (m_document)
        m_document->writeText(section, key, value);
    else
        m_pending.push_back(ProfileDocument::makeWrite(section, key, value));
}

void ProfileFile::writeBool(QStringView section, QStringView key, bool value)
{
    writeText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void ProfileFile::load() const
{
    if (m_document)
        return;
    // Comes before the reading: when that fails, an empty document is left, and m_writable is what
    // keeps save from putting it in place of the file.
    m_document.emplace();
    readWhole();
    for (ProfileDocument::Write &write : m_pending)
        m_document->m_writes.push_back(std::move(write));
    m_pending.clear();
}

void ProfileFile::readWhole() const
{
    const int fd = openCurrent();
    if (fd < 0) {
        // Missing (or a directory on the way is missing or a file): an empty document that a
        // save creates. Anything else exists but cannot be read and is not written over.
        m_state = stateOfFailedOpen(errno);
        m_writable = m_state == State::Missing;
        return;
    }
    QByteArray bytes;
    bool complete = false;
    bool tooLarge = false;
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && info.st_size <= MaxFileSize) {
        // With a file of 100 bytes the buffer has 101: after the 100 are read there is room for
        // one more, and the read that returns 0 proves the end without enlarging the buffer.
        bytes.resize(qsizetype(info.st_size) + 1); // one more byte to see the end
        qsizetype got = 0;
        for (;;) {
            if (got == bytes.size()) {
                // The file may have grown since fstat.
                if (bytes.size() > MaxFileSize)
                    break;
                bytes.resize(std::min<qsizetype>(MaxFileSize + 1, bytes.size() + 4096));
            }
            const ssize_t r = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                break;
            if (r == 0) {
                complete = true;
                break;
            }
            got += r;
        }
        bytes.truncate(got);
        if (got > MaxFileSize) {
            complete = false;
            tooLarge = true;
        }
    } else {
        // info starts as zeros, so a failed fstat compares as size 0 and ends as Unreadable, not
        // as TooLarge.
        tooLarge = info.st_size > MaxFileSize;
    }
    ::close(fd);
    // The part that was read is dropped. Kept as a document, it would let a save cut the file down
    // to that part.
    if (!complete) {
        m_writable = false;
        m_state = tooLarge ? State::TooLarge : State::Unreadable;
        return;
    }
    m_state = State::Read;
    *m_document = ProfileDocument(std::move(bytes));
}

ProfileFile::KeptIndexSize ProfileFile::keptIndex(const QString &path)
{
    return KeptIndex::size(path);
}

std::chrono::milliseconds ProfileFile::settledAge()
{
    return std::chrono::milliseconds(g_settledAge.load());
}

// Gives back the former age, so a caller can restore it afterwards.
std::chrono::milliseconds ProfileFile::setSettledAge(std::chrono::milliseconds age)
{
    return std::chrono::milliseconds(g_settledAge.exchange(age.count()));
}

// First makes sure that the file may be written at all, then tries the way without loading, and
// only then writes from the whole document: as a new file that replaces the old one, or into the
// old file where its directory cannot be written.
Status ProfileFile::save()
{
    // Whatever it writes, an index of the file read before is not trusted after.
    const auto forgetIndex = qScopeGuard([this] { KeptIndex::drop(m_path); });
    const QString name = fileNamePart(m_path);
    if (m_lock) {
        // Another program kept the settings folder locked: the write fails, or a
        // termination that came meanwhile ends it unwritten.
        if (m_lock->state() == DirectoryLock::State::TimedOut)
            return ProfileWriteError(name);
        if (m_lock->state() == DirectoryLock::State::Abandoned)
            throw Dismissed();
    }
    // A copy of an in-place write is put back under the lock only; without
    // it, a write would be undone by that later.
    if (m_copyKept || (!m_lock && !findInPlaceCopy(m_path).isEmpty()))
        return ProfileWriteError(name);
    // Three answers: an error ends the save, true means that it is done, and false that nothing
    // was written and the whole document has to be used.
    const Result<bool> spliced = saveSpliced(name);
    if (!spliced)
        return spliced.error();
    if (*spliced)
        return {};
    load();
    if (!m_writable)
        return ProfileWriteError(name);
    // Follows links, so the rights are tested on the real file and its directory. Empty when the
    // file does not exist yet, and the tests are then skipped.
    const QString target = QFileInfo(m_path).canonicalFilePath();
    if (!target.isEmpty()) {
        // An existing file: its mode bits and its directory's decide.
        if (!mayWrite(target))
            return ProfileWriteError(name);
        // Replacing a file needs a new one beside it, which this directory does not allow; the
        // bytes go into the existing file instead. If that fails and a copy of the old contents
        // remains, the message names it.
        if (!mayWrite(QFileInfo(target).absolutePath())) {
            QString kept;
            if (writeFileInPlace(target, onePiece(m_document->bytes()), &kept))
                return {};
            if (!kept.isEmpty())
                return Error(
                    QStringLiteral("Unable to write to %1; its old contents are kept in %2")
                        .arg(name, kept));
            return ProfileWriteError(name);
        }
    }
    const std::vector<QByteArrayView> views = m_document->pieces();
    if (!writeFileAtomically(m_path, [&views](const PieceSink &put) {
            return std::all_of(views.begin(), views.end(), put);
        }))
        return ProfileWriteError(name);
    return {};
}

// Writes a few queued changes without holding the document in memory: it plans them by scans of
// the open file and copies the unchanged stretches from it. Before writing, a doubt or a failed
// read gives false with m_pending untouched, so load can still take the writes over.
Result<bool> ProfileFile::saveSpliced(const QString &name)
{
    if (m_document || m_pending.empty() || m_pending.size() > ProfileDocument::ScannedWrites)
        return false;
    const QString target = QFileInfo(m_path).canonicalFilePath();
    if (target.isEmpty() || !mayWrite(QFileInfo(target).absolutePath()))
        return false; // a new file, or one written in place: from the whole document
    if (!mayWrite(target))
        return ProfileWriteError(name);
    const int fd = openCurrent();
    if (fd < 0)
        return false;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxFileSize)
        return false;
    // From here on the file counts as this long. Bytes that are appended later are not taken
    // along, and reads are cut at this size.
    const qint64 size = info.st_size;

    // Noted apart from the return values because splice asks for single bytes and has no way to
    // report a failure.
    bool readFailed = false;
    const auto readAt = [&](char *data, qint64 count, qint64 at) -> qsizetype {
        for (;;) {
            const ssize_t r = ::pread(fd, data, std::size_t(count), off_t(at));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                readFailed = true;
            return r < 0 ? -1 : qsizetype(r);
        }
    };
    ProfileDocument::Plan plan;
    const bool planned = ProfileDocument::planByScan(
        m_pending,
        [&](const ProfileDocument::Write &write) {
            // Starts at 0 for each write, since every write has its own scan from the beginning.
            qint64 offset = 0;
            return ProfileScan(write.section, { write.key })
                .locate([&](char *data, qsizetype count) {
                    const qsizetype got
                        = readAt(data, std::min<qint64>(count, size - offset), offset);
                    offset += std::max<qsizetype>(got, 0);
                    return got;
                });
        },
        plan);
    // The document's first line end, for the new lines.
    QByteArray eol = QByteArrayLiteral("\n");
    QByteArray block(qsizetype(1) << 16, Qt::Uninitialized);
    for (qint64 at = 0; planned && at < size;) {
        const qsizetype got = readAt(block.data(), std::min<qint64>(block.size(), size - at), at);
        // The size promised more bytes, so no data here means a failed read or a file that has
        // become shorter.
        if (got <= 0) {
            readFailed = true;
            break;
        }
        const auto *end = std::find_if(block.constData(), block.constData() + got, isLineEnd);
        if (end != block.constData() + got) {
            // Read separately because the LF may lie in the next block: with a CR at 65535, the
            // last byte of the first block, it is at 65536. A CR that ends the file leaves next at
            // 0 and counts as CR alone.
            char next = 0;
            if (*end == '\r' && at + (end - block.constData()) + 1 < size)
                readAt(&next, 1, at + (end - block.constData()) + 1);
            eol = *end == '\n' ? QByteArrayLiteral("\n")
                : next == '\n' ? QByteArrayLiteral("\r\n")
                               : QByteArrayLiteral("\r");
            break;
        }
        at += got;
    }
    if (!planned || readFailed)
        return false;
    const std::vector<ProfileDocument::Piece> spliced
        = ProfileDocument::splice(plan, qsizetype(size), eol, [&](qsizetype at) {
              char c = 0;
              if (readAt(&c, 1, at) != 1)
                  readFailed = true;
              return c;
          });
    // After a failed byteAt, splice has decided about line ends from a made-up 0, so its pieces
    // are not used.
    if (readFailed)
        return false;
    std::vector<WritePiece> pieces;
    pieces.reserve(spliced.size());
    // The unchanged stretches are read from fd during the write, and the new texts are views into
    // spliced; both have to last until writeFileAtomically returns.
    for (const ProfileDocument::Piece &piece : spliced) {
        if (piece.text.isEmpty())
            pieces.emplace_back(fd, piece.from, piece.to - piece.from);
        else
            pieces.emplace_back(QByteArrayView(piece.text));
    }
    if (!writeFileAtomically(m_path, [&pieces](const PieceSink &put) {
            return std::all_of(pieces.begin(), pieces.end(), put);
        }))
        return ProfileWriteError(name);
    // Only after the write has succeeded; after a failure the writes are still queued for another
    // try.
    m_pending.clear();
    return true;
}

} // namespace quorv
