// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "base/core/result.h"
#include "base/profile/profilescan.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorv {

class DirectoryLock;

// Our own: QSettings rewrites the whole file, dropping lines and bytes it does not know.
// A document in the profile format: "[section]" header lines and "key=value"
// lines. Section and key names match without regard to case (Unicode case
// folding); blanks around names and after "=" are skipped when reading. Lines
// starting with ";" or "#", and anything else not understood, are kept as they
// are. Lines end at LF, CR LF or CR.
//
// Reads take the first matching key of the first matching section; keys before
// the first header and in a repeated section are not seen. Values are UTF-8; a
// line that is not valid UTF-8 is read as Windows-1252.
//
// A write replaces the one value in place, or appends the key after the last
// key of its section, or appends the section at the end. Every other line stays
// byte for byte as it was; new lines take the document's line end (its first
// one, LF when it has none). Nothing is ever erased. Writes are collected and
// applied together when the bytes or a value are next needed: a few writes
// are each found by a scan for their key (ProfileScan::locate), more through
// an index of the whole document built once. Applied, the document is a
// splice: pieces of its old bytes and the new text between them, joined only
// when its bytes are asked for.
class ProfileDocument
{
public:
    static constexpr int ValueMax = 255;
    // Lines are indexed with 32-bit offsets: bytes beyond MaxSize are kept but not read.
    // ProfileFile reads far smaller files.
    static constexpr qsizetype MaxSize = 0x7fffff00;

    ProfileDocument() = default;
    explicit ProfileDocument(QByteArray bytes);

    // The document's bytes, writes included.
    QByteArray bytes() const;
    // The same bytes as pieces, in order, without joining them: valid until the
    // document is next used.
    std::vector<QByteArrayView> pieces() const;

    // Writes up to this many are found by a scan each; more by the index.
    static constexpr std::size_t ScannedWrites = 16;

    // The value of section/key cut to ValueMax characters, or defaultValue when
    // the key is missing. A key present with an empty value gives "".
    QString readText(QStringView section, QStringView key, const QString &defaultValue) const;
    // The values of several keys of one section, in one scan; nullopt for a missing key.
    ProfileValues readTexts(QStringView section, const QStringList &keys) const;

    // A read value as an integer: a leading "0x" or "0X" stands for "$", then the
    // program's integer conversion; defaultValue when missing or not a number.
    static qint32 integerValue(const std::optional<QString> &value, qint32 defaultValue);
    // An integer with default 0 or 1, true when not 0.
    static bool boolValue(const std::optional<QString> &value, bool defaultValue);

    // Every key that reads see, in file order, as the writer's index finds them:
    // names as spelled in the file, values as read.
    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };
    std::vector<Entry> entries() const;

    // Stores value as UTF-8. Line breaks in it become blanks, so a value never
    // adds lines; blanks at its start are not read back. Section and key names
    // are the program's own: no blanks at their ends, no "=", "]" or line break.
    void writeText(QStringView section, QStringView key, const QString &value);

private:
    // A header or key line; other lines are not indexed.
    struct Line
    {
        qint32 begin;
        qint32 nameBegin;
        qint32 nameEnd;
        qint32 valueBegin; // -1 for a header
        qint32 contentEnd; // before the line end
        qint32 end; // after the line end
        qint32 section; // key lines: the section they belong to, -1 for none
    };
    struct Section
    {
        qint32 headerLine;
        qint32 lastKeyLine; // new keys go after this line (the header when it has none)
    };
    // From the hash of a folded name to the indexes of that hash; the caller
    // confirms candidates.
    class NameTable
    {
    public:
        void insert(quint32 hash, qint32 value) { m_values.insert(hash, value); }
        template<class Match> qint32 find(quint32 hash, Match match) const
        {
            for (auto [it, end] = m_values.equal_range(hash); it != end; ++it) {
                if (match(*it))
                    return *it;
            }
            return -1;
        }

    private:
        QMultiHash<quint32, qint32> m_values;
    };
    struct NewKey
    {
        QString folded;
        QByteArray line; // "key=value", without line end
    };
    struct NewSection
    {
        QString folded;
        QByteArray header;
        std::vector<NewKey> keys;
    };
    friend class ProfileFile;
    struct Write
    {
        QString section;
        QString key;
        QByteArray value; // sanitized
    };
    // An edit at one line: a new value, new keys after the line, or both.
    struct Edit
    {
        ProfileLineSpan line;
        std::optional<QByteArray> value;
        QByteArray rewrittenName; // see ProfileLocation
        std::vector<NewKey> keys;
    };
    // The writes resolved: edits by the start of their line, and new sections.
    struct Plan
    {
        std::map<qsizetype, Edit> edits;
        std::vector<NewSection> newSections;
    };
    // A piece of the written document: old bytes [from, to), or text.
    struct Piece
    {
        qsizetype from = 0;
        qsizetype to = 0;
        QByteArray text;
    };
    using Locate = std::function<std::optional<ProfileLocation>(const Write &)>;
    using ByteAt = std::function<char(qsizetype)>;

    static Write makeWrite(QStringView section, QStringView key, const QString &value);
    // Each write where locate finds it; false when one could not be found so.
    static bool planByScan(const std::vector<Write> &writes, const Locate &locate, Plan &plan);
    // The pieces of the document of size bytes and line end eol with the plan
    // applied; byteAt reads one of its bytes.
    static std::vector<Piece> splice(const Plan &plan, qsizetype size, const QByteArray &eol,
                                     const ByteAt &byteAt);
    static void addToNewSection(std::vector<NewSection> &sections, const Write &write);

    void parse() const;
    void ensureParsed() const;
    void join() const;
    void apply() const;
    void resolveIndexed(const Write &write) const;
    ProfileLineSpan span(const Line &line) const;
    qint32 findSection(const Line &header, quint32 hash) const;
    qint32 findKey(const Line &key, quint32 hash) const;
    QString name(const Line &line) const;
    QString foldedName(const Line &line) const;
    QString decodeValue(const Line &line) const;
    QString decode(const Line &line, qsizetype from, qsizetype to, qsizetype maxBytes) const;
    quint32 nameHash(const Line &line) const;
    QByteArray lineEnd() const;
    static void setKey(std::vector<NewKey> &keys, QStringView key, const QByteArray &value);

    mutable QByteArray m_bytes;
    mutable std::vector<Line> m_lines;
    mutable std::vector<Section> m_sections;
    mutable NameTable m_sectionTable; // section name -> header line's section
    mutable NameTable m_keyTable; // (section, key name) -> key line
    mutable std::vector<Write> m_writes; // pending, in their order
    // Pending writes resolved against the document as it is.
    mutable std::map<qint32, QByteArray> m_replaced; // key line -> new value
    mutable std::map<qint32, std::vector<NewKey>> m_addedKeys; // section -> new keys
    mutable std::vector<NewSection> m_newSections;
    mutable bool m_parsed = false; // false until the index is needed, and after applied writes
    // The applied writes while not joined: the pieces, which view m_bytes and m_added.
    mutable std::vector<QByteArrayView> m_pieces;
    mutable std::deque<QByteArray> m_added;
    mutable bool m_spliced = false;
};

// A profile document in a file. Reading never fails: a missing file is an
// empty document, and so is one that cannot be read (not a regular file,
// larger than MaxFileSize, unreadable); state() tells which. Reads scan the
// file from its start for the keys asked. A read of one key that passes more
// than IndexFrom bytes of its section builds a ProfileIndex of that section,
// kept for the process (one at a time) while the file is the one indexed: the
// same device, inode, size and change and modification times, checked before
// every use; a save through any ProfileFile of the path drops it. A file whose
// times are younger than settledAge() is not indexed, since another change
// within the same tick of the file system's clock would leave them as they are. Writes are
// kept until save(), which finds each in the file by a scan and writes the new
// file from the old one's bytes around them, copied file to file (up to
// ScannedWrites of them; more, a read after writes, a new file or one written
// in place read the whole file into a ProfileDocument). save() replaces the
// file atomically; a failed or refused write answers ProfileWriteError with the
// file's bare name and leaves the file as it was. A file that exists but could
// not be read is never written over, so its contents are not lost; nor is one
// whose mode bits forbid writing. Where only the directory cannot be written,
// the file is written in place, a copy of it kept until the write is done.
//
// Opened for Update, the file's directory is locked (DirectoryLock) from
// before the read until the object goes, so that concurrent writers, each
// reading, changing and saving, never lose each other's keys. A save also
// removes the new files that a killed writer left. When another program
// keeps the folder locked past the lock's limit, save() answers
// ProfileWriteError; when a termination came during the wait, it throws Dismissed.
//
// An in-place write that was killed leaves its copy of the old contents
// (findInPlaceCopy): reads read the copy while it exists, and opening for
// Update puts the copy's contents back into the file, under the lock, and
// removes it. Where that cannot be done, the copy stays and save() refuses.
class ProfileFile
{
public:
    // Far beyond what the program writes (a million items take some 100 MiB); a write
    // that reads the whole file holds it and its index in memory.
    static constexpr qint64 MaxFileSize = qint64(256) * 1024 * 1024;
    enum class Access { Read, Update };
    // How the file was found when last read.
    enum class State { Read, Missing, Unreadable, NotRegular, TooLarge };

    // A single-key read that passes this much of its section indexes it.
    static constexpr qsizetype IndexFrom = qsizetype(1) << 20;
    // How old a file's change and modification times must be for an index
    // (2 s, beyond the coarsest clock of the usual file systems); the setter,
    // for tests, answers the previous age.
    static std::chrono::milliseconds settledAge();
    static std::chrono::milliseconds setSettledAge(std::chrono::milliseconds age);

    explicit ProfileFile(QString path, Access access = Access::Read);
    ~ProfileFile();
    State state() const { return m_state; }

    QString readText(QStringView section, QStringView key, const QString &defaultValue) const;
    ProfileValues readTexts(QStringView section, const QStringList &keys) const;

    void writeText(QStringView section, QStringView key, const QString &value);
    void writeBool(QStringView section, QStringView key, bool value);
    // The write, or ProfileWriteError (or the error that names a kept copy);
    // throws Dismissed when a termination came while it waited for the lock.
    Status save();

    // The index kept between reads for path: its key lines and the bytes it
    // holds, zeros without one.
    struct KeptIndexSize
    {
        qsizetype lines = 0;
        qsizetype bytes = 0;
    };
    static KeptIndexSize keptIndex(const QString &path);

private:
    void load() const;
    void readWhole() const;
    // Saves the pending writes by a scan of the file for each and a copy of
    // the bytes around them; false where that cannot be done and the whole
    // file must be read.
    Result<bool> saveSpliced(const QString &name);
    // The file, or the copy of an in-place write while there is one.
    int openCurrent() const;
    std::optional<ProfileValues> scanFile(QStringView section, const QStringList &keys) const;

    QString m_path;
    std::unique_ptr<DirectoryLock> m_lock;
    mutable std::optional<ProfileDocument> m_document; // read whole for reads after writes
    mutable std::vector<ProfileDocument::Write> m_pending; // writes while no document is read
    mutable State m_state = State::Missing;
    mutable bool m_writable = true;
    bool m_copyKept = false; // an interrupted write's copy could not be put back
};

} // namespace quorv
