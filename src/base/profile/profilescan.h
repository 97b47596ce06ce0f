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
    std::optional<ProfileValues> scan(const Reader &read, qsizetype blockSize = BlockSize) const;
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

} // namespace quorv
