// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorv {

// The values found for the keys asked, in their order; nullopt where a key is missing.
using ProfileValues = std::vector<std::optional<QString>>;

// One line of a document, as offsets into its bytes.
struct ProfileLineSpan
{
    qsizetype begin = -1; // -1: no such line
    qsizetype nameBegin = -1;
    qsizetype valueBegin = -1; // -1 for a header
    qsizetype contentEnd = -1; // before the line end
    qsizetype end = -1; // after the line end
};

// Where a write of one key goes (ProfileScan::locate).
struct ProfileLocation
{
    bool sectionFound = false;
    // The key's line, the first of its name in the section.
    ProfileLineSpan key;
    // The key's name re-encoded as UTF-8 where its line is not valid UTF-8
    // (read as Windows-1252), for a new value in UTF-8; empty otherwise.
    QByteArray rewrittenName;
    // When the section lacks the key: its last key line, or its header when
    // it has none, after which a new key goes.
    ProfileLineSpan lastKey;
};

// Reads keys of one section of a profile document by scanning its lines from
// the start, with ProfileDocument's rules, and stops at the first match of the
// last key still missing, or where the section ends: a later header of the same
// name is a repeat, never read. Nothing but the line being looked at is kept,
// and no index of the document is built.
//
// Lines before the section are skipped by looking only for "[" at line starts;
// lines of the section are matched by name, ASCII names by their bytes and
// others through Unicode case folding.
//
// One ASCII key is not read line by line: its section is searched for the
// bytes that its line must hold (a byte search, vectorised where the machine
// allows), for a "[" that may start the next header, and for the first bytes
// of the characters that a name may hold and still read as the key
// (foldTwins); only the lines where those are found are parsed, with the same
// rules.
class ProfileScan
{
public:
    // Fills up to size bytes at data from the document's next bytes; answers how
    // many, 0 at its end, -1 when it cannot be read.
    using Reader = std::function<qsizetype(char *data, qsizetype size)>;
    static constexpr qsizetype BlockSize = 256 * 1024;

    ProfileScan(QStringView section, const QStringList &keys);
    ~ProfileScan();

    // The values in a document held in memory (its first ProfileDocument::MaxSize bytes).
    ProfileValues scan(QByteArrayView bytes) const;
    // The values in a document read in blocks of blockSize bytes (more for a longer
    // line); nullopt when the reader failed.
    // sectionPassed, when given, gets how many bytes of the section's body the
    // scan passed before it stopped (0 without the section).
    std::optional<ProfileValues> scan(const Reader &read, qsizetype blockSize = BlockSize,
                                      qsizetype *sectionPassed = nullptr) const;
    // Where the first key asked is in a document held in memory, with the same rules.
    ProfileLocation locate(QByteArrayView bytes) const;
    // The same for a document read in blocks; nullopt when the reader failed, or
    // when the section lacks the key and its last key line lay in bytes no
    // longer at hand (a block before the one that ends the section).
    std::optional<ProfileLocation> locate(const Reader &read,
                                          qsizetype blockSize = BlockSize) const;

    // The characters other than ASCII that a name decoded and case-folded turns
    // into ASCII, with what they become: the bytes of a name that reads as an
    // ASCII key beside the key's own.
    struct FoldTwin
    {
        char32_t codePoint;
        char folded; // 0: dropped where it starts a name
        char leadByte; // of its UTF-8 form
    };
    static const std::vector<FoldTwin> &foldTwins();

private:
    friend class ProfileIndex;
    struct Wanted
    {
        QString folded;
        QByteArray ascii; // the folded name's bytes when it is ASCII
        bool isAscii;
        quint32 hash;
    };
    class Pass;
    static bool run(Pass &pass, const Reader &read, qsizetype blockSize);

    int findKey(const char *name, qsizetype size, const QString *decodedFolded) const;

    Wanted m_section;
    std::vector<Wanted> m_keys;
    std::vector<int> m_table; // open addressing over m_keys by hash; -1 free
    std::size_t m_distinct = 0; // keys asked, each name counted once
    quint64 m_asciiLengths = 0; // bit n: an ASCII key of n bytes is asked (n < 64)
};

// Where the key lines of one section of a document start, built by one pass
// with ProfileScan's rules, for reads of single keys far into a long section.
// Only offsets are kept: the key lines, in document order, in buckets by the
// hash of their folded names (about four lines a bucket, some five bytes a
// line). A read takes the key's bucket and parses its lines again from the
// document, so that the first line of the key's name in the section answers,
// with the value decoded as the scan decodes it.
class ProfileIndex
{
public:
    // Fills up to size bytes at data from the document's bytes at offset on;
    // answers how many (0 at its end), -1 when they cannot be read.
    using ReadAt = std::function<qsizetype(char *data, qsizetype size, qsizetype offset)>;
    // The most lines a read parses; a fuller bucket (a name repeated many
    // times) is left to the scan.
    static constexpr qsizetype BucketMax = 64;

    // The index of section in the document that read gives in blocks, from
    // its first byte; nullopt when the reader failed, or the document is too
    // long for 32-bit offsets.
    static std::optional<ProfileIndex> build(QStringView section, const ProfileScan::Reader &read,
                                             qsizetype blockSize = ProfileScan::BlockSize);

    // The section's name, case-folded.
    const QString &section() const { return m_section; }
    // The key lines indexed.
    qsizetype keyLines() const { return qsizetype(m_offsets.size()); }
    // The bytes that the index holds.
    qsizetype memory() const;

    // What the scan of keys answers in the document indexed, read through
    // readAt. Undecided where the index cannot tell: a bucket of more than
    // BucketMax lines; Changed where the document is not the one indexed (an
    // offset that no longer starts the header or a key line), or readAt failed.
    enum class Outcome { Answered, Undecided, Changed };
    Outcome read(const QStringList &keys, const ReadAt &readAt, ProfileValues &values) const;

private:
    // The line's content that starts at offset, with the byte before it, or
    // nullopt when readAt failed or the line does not start after a line end.
    static std::optional<QByteArray> lineAt(const ReadAt &readAt, qsizetype offset);
    std::pair<qsizetype, qsizetype> bucket(quint32 hash) const;

    QString m_section;
    bool m_found = false;
    qsizetype m_header = -1; // the section's header line
    int m_bits = 0; // buckets: the hash's top m_bits bits
    std::vector<quint32> m_starts; // bucket b's lines are m_offsets[m_starts[b], m_starts[b + 1])
    std::vector<quint32> m_offsets;
};

} // namespace quorv
