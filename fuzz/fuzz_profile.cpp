// SPDX-License-Identifier: GPL-3.0-or-later
// The profile document on arbitrary bytes. The first byte picks a write and a
// block size; the rest is the document. Checks: the byte scan that reads
// answers as the writer's whole-document index for every name in the input,
// read whole and in blocks, and so does the index of a section's key lines
// that reads keep; parsing and writing back an unchanged document
// gives the same bytes; a write changes one value or adds lines at one place,
// every other byte staying as it was, and as the index would write it; the
// written value reads back and every other key reads as before.
#include "base/core/text.h"
#include "base/profile/profilefile.h"
#include "base/profile/profilescan.h"

#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace quorv;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

qsizetype lineCount(const QByteArray &bytes)
{
    qsizetype lines = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n'
            || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++lines;
    }
    if (!bytes.isEmpty() && bytes.back() != '\n' && bytes.back() != '\r')
        ++lines;
    return lines;
}

const QStringList Sections { u"Quorvell"_qs, u"QuorvHist"_qs, u"quorvell"_qs, u"S"_qs,
                             u"\u00c4rger"_qs };
const QStringList Keys { u"BarOnLeft"_qs, u"ProgClick0"_qs, u"commandline3"_qs, u"K"_qs,
                         u"\u00fc"_qs };
const QStringList Values { u"v"_qs, QString(), u"caf\u00e9 \u20ac"_qs, u"a\nb"_qs,
                           QString(300, QLatin1Char('x')) };
const QString Missing = u"\u0001missing"_qs;

void addName(QStringList &names, QByteArrayView bytes)
{
    while (!bytes.empty() && (bytes.front() == ' ' || bytes.front() == '\t'))
        bytes = bytes.sliced(1);
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\t'))
        bytes.chop(1);
    for (const QString &name : { QString::fromUtf8(bytes), QString::fromLatin1(bytes) }) {
        if (names.size() < 8 && !names.contains(name))
            names.append(name);
    }
}

// The scan against the index: every section and key name of the document as
// the index has them, the names of its lines taken roughly (so also some that
// are no key), and those upper-cased.
void checkScanAgainstIndex(const QByteArray &bytes, qsizetype blockSize)
{
    const ProfileDocument doc(bytes);
    const std::vector<ProfileDocument::Entry> entries = doc.entries();
    QStringList sections { u"S"_qs };
    QStringList keys { u"K"_qs };
    for (const ProfileDocument::Entry &entry : entries) {
        if (sections.size() < 8 && !sections.contains(entry.section))
            sections.append(entry.section);
        if (keys.size() < 8 && !keys.contains(entry.key))
            keys.append(entry.key);
    }
    for (const QByteArray &line : bytes.split('\n')) {
        const qsizetype open = line.indexOf('[');
        const qsizetype close = line.indexOf(']');
        if (open >= 0 && close > open)
            addName(sections, QByteArrayView(line).sliced(open + 1, close - open - 1));
        const qsizetype eq = line.indexOf('=');
        if (eq >= 0)
            addName(keys, QByteArrayView(line).first(eq));
    }
    for (qsizetype i = 0, n = sections.size(); i < n && sections.size() < 12; ++i)
        sections.append(sections.at(i).toUpper());
    for (qsizetype i = 0, n = keys.size(); i < n && keys.size() < 12; ++i)
        keys.append(keys.at(i).toUpper());

    for (const QString &section : sections) {
        ProfileValues expected;
        for (const QString &key : keys) {
            const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto &e) {
                return e.section.toCaseFolded() == section.toCaseFolded()
                    && e.key.toCaseFolded() == key.toCaseFolded();
            });
            expected.push_back(found == entries.end() ? std::nullopt
                                                      : std::optional<QString>(found->value));
        }
        check(doc.readTexts(section, keys) == expected);
        // The document's bytes in blocks, from the start at each call.
        const auto fromStart = [&bytes] {
            return [&bytes, given = qsizetype(0)](char *data, qsizetype size) mutable {
                const qsizetype n = std::min(size, bytes.size() - given);
                std::memcpy(data, bytes.constData() + given, std::size_t(n));
                given += n;
                return n;
            };
        };
        const auto inBlocks = ProfileScan(section, keys).scan(fromStart(), blockSize);
        check(inBlocks && *inBlocks == expected);
        // The index of the section's key lines, built in blocks, reads the same.
        const std::optional<ProfileIndex> index
            = ProfileIndex::build(section, fromStart(), blockSize);
        check(index.has_value());
        ProfileValues indexed;
        const ProfileIndex::Outcome outcome = index->read(
            keys,
            [&](char *data, qsizetype size, qsizetype offset) -> qsizetype {
                if (offset < 0 || offset > bytes.size())
                    return -1;
                const qsizetype n = std::min(size, bytes.size() - offset);
                std::memcpy(data, bytes.constData() + offset, std::size_t(n));
                return n;
            },
            indexed);
        check(outcome != ProfileIndex::Outcome::Changed);
        check(outcome == ProfileIndex::Outcome::Undecided || indexed == expected);
        // One key at a time stops at its own match.
        for (std::size_t k = 0; k < expected.size(); ++k)
            check(doc.readTexts(section, { keys.at(qsizetype(k)) }).front() == expected[k]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned choice = data[0];
    const QByteArray before(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    checkScanAgainstIndex(before, qsizetype(choice % 7) + 1);

    ProfileDocument doc(before);
    check(doc.bytes() == before);
    QStringList read;
    for (const QString &section : Sections) {
        for (const QString &key : Keys) {
            read.append(doc.readText(section, key, Missing));
            ProfileDocument::boolValue(doc.readTexts(section, { key }).front(), true);
        }
    }

    const qsizetype s = choice % Sections.size();
    const qsizetype k = (choice / Sections.size()) % Keys.size();
    const QString &value = Values.at((choice / (Sections.size() * Keys.size())) % Values.size());
    const bool existed = read.at(s * Keys.size() + k) != Missing;
    doc.writeText(Sections.at(s), Keys.at(k), value);
    QByteArray after;
    for (const QByteArrayView piece : doc.pieces())
        after += piece;
    check(doc.bytes() == after);
    // One write is found by a scan for its key; a batch beyond ScannedWrites
    // through the index, and the same write repeated is one write.
    ProfileDocument indexed(before);
    for (std::size_t i = 0; i <= ProfileDocument::ScannedWrites; ++i)
        indexed.writeText(Sections.at(s), Keys.at(k), value);
    check(indexed.bytes() == after);

    // The change lies in one place: past the common prefix and suffix, the old
    // bytes hold at most one value, never a line end.
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QByteArray oldMiddle = before.mid(prefix, before.size() - prefix - suffix);
    check(!oldMiddle.contains('\n') && !oldMiddle.contains('\r'));
    const qsizetype added = lineCount(after) - lineCount(before);
    check(existed ? added == 0 : (added == 1 || added == 2));

    const ProfileDocument again(after);
    check(again.bytes() == after);
    QString expected = value;
    expected.replace(QLatin1Char('\n'), QLatin1Char(' '));
    check(again.readText(Sections.at(s), Keys.at(k), Missing)
          == cutText(expected, ProfileDocument::ValueMax));
    const QString foldedSection = Sections.at(s).toCaseFolded();
    const QString foldedKey = Keys.at(k).toCaseFolded();
    for (qsizetype i = 0; i < Sections.size(); ++i) {
        for (qsizetype j = 0; j < Keys.size(); ++j) {
            if (Sections.at(i).toCaseFolded() == foldedSection
                && Keys.at(j).toCaseFolded() == foldedKey)
                continue;
            check(again.readText(Sections.at(i), Keys.at(j), Missing)
                  == read.at(i * Keys.size() + j));
        }
    }
    return 0;
}
