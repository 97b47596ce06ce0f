// The profile document on arbitrary bytes. The first byte picks a write; the
// rest is the document. Checks: parsing and writing back an unchanged document
// gives the same bytes; a write changes one value or adds lines at one place,
// every other byte staying as it was; the written value reads back and every
// other key reads as before.
#include "base/profile/profilefile.h"
#include "base/core/text.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned choice = data[0];
    const QByteArray before(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    ProfileDocument doc(before);
    check(doc.bytes() == before);
    QStringList read;
    for (const QString &section : Sections) {
        for (const QString &key : Keys) {
            read.append(doc.readText(section, key, Missing));
            doc.readBool(section, key, true);
        }
    }

    const qsizetype s = choice % Sections.size();
    const qsizetype k = (choice / Sections.size()) % Keys.size();
    const QString &value = Values.at((choice / (Sections.size() * Keys.size())) % Values.size());
    const bool existed = read.at(s * Keys.size() + k) != Missing;
    doc.writeText(Sections.at(s), Keys.at(k), value);
    const QByteArray after = doc.bytes();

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
