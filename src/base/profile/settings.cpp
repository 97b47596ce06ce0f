// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/profile/settings.h"

#include "base/core/atomicfile.h"
#include "base/core/errors.h"
#include "base/core/fieldlimits.h"
#include "base/core/settingsdir.h"
#include "base/core/text.h"
#include "base/profile/launchitem.h"
#include "base/profile/profilefile.h"

#include <algorithm>
#include <variant>

namespace quorv {

namespace {

// Loads and stores the bar's options, its item values and the run history, with a new ProfileFile
// for each operation. readBarStartup is meant to run first: it alone sets m_accepted, and an error
// there stops writeItemValue and writeClose for as long as the object lives. Reads do not look at
// m_accepted. BarOptionKeys drives both loading and storing of options, so a key's name, length
// limit and member stay the same in both directions.
constexpr auto MainSection = u"Quorvell";
constexpr auto HistorySection = u"QuorvHist";

QString itemKey(qint32 itemNumber)
{
    return QStringLiteral("ProgClick") + QString::number(itemNumber);
}

QString historyKey(int index)
{
    return QStringLiteral("CommandLine") + QString::number(index);
}

// Joins several lambdas into one callable. The using-declaration puts their call operators into
// one overload set, so std::visit picks the bool or the QString branch by the type of the member
// pointer the option holds.
template<class... F> struct Overloaded : F...
{
    using F::operator()...;
};
// Lets the types be deduced from the braces' contents; a lambda's type has no name that could be
// written out.
template<class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

QString SettingsFile::fileName()
{
    return QStringLiteral("quorv.ini");
}

QString SettingsFile::defaultPath()
{
    return settingsDirectory() + fileName();
}

SettingsFile::SettingsFile(QString path)
    : m_path(std::move(path))
{
}

SettingsFile::BarStartup SettingsFile::readBarStartup(int lastSlot)
{
    QStringList keys;
    for (const BarOptionKey &option : BarOptionKeys)
        keys.append(option.key.toString());
    // The 64-bit counter lets the loop end even when lastSlot is the largest int, where an int
    // counter would overflow. A negative lastSlot adds no keys.
    for (qint64 i = 0; i <= lastSlot; ++i)
        keys.append(itemKey(qint32(i)));
    // An in-place write that was killed is undone first: opening for Update
    // puts its copy's contents back.
    if (!findInPlaceCopy(m_path).isEmpty())
        ProfileFile(m_path, ProfileFile::Access::Update);
    // Looked up again after the attempt to undo: a copy that is still there now could not be put
    // back, and is reported below.
    const QString keptCopy = findInPlaceCopy(m_path);
    // One scan of the file for all of them.
    const ProfileFile file(m_path);
    const ProfileValues values = file.readTexts(MainSection, keys);
    BarStartup startup;
    const BarOptions defaults;
    // The index runs on from the options into the item values, so both loops must take the values
    // in the order in which the keys were appended above.
    std::size_t i = 0;
    for (const BarOptionKey &option : BarOptionKeys) {
        const std::optional<QString> &value = values[i++];
        std::visit(Overloaded {
                       [&](bool BarOptions::*member) {
                           startup.options.*member
                               = ProfileDocument::boolValue(value, defaults.*member);
                       },
                       [&](QString BarOptions::*member) {
                           // The cut applies to the default as well as to a stored text.
                           startup.options.*member
                               = cutText(value.value_or(defaults.*member), option.maxChars);
                       },
                   },
                   option.member);
    }
    // An absent key still appends an entry, which keeps the index in itemValues equal to the slot
    // number.
    for (; i < values.size(); ++i)
        startup.itemValues.append(values[i].value_or(emptyLaunchItemValue()));
    switch (file.state()) {
    case ProfileFile::State::TooLarge:
        // The shift by 20 turns bytes into whole MiB: 1048576 gives 1. The message has no full
        // stop, because both the warning below and checkItemWritable continue the sentence.
        m_accepted = Error(QStringLiteral("%1 is larger than %2 MiB and cannot be read")
                               .arg(fileName())
                               .arg(ProfileFile::MaxFileSize >> 20));
        break;
    case ProfileFile::State::NotRegular:
        m_accepted
            = Error(QStringLiteral("%1 is not a regular file and cannot be read").arg(fileName()));
        break;
    case ProfileFile::State::Unreadable:
        m_accepted = Error(QStringLiteral("%1 cannot be read").arg(fileName()));
        break;
    // A missing file is accepted like one that was read, so a later write may create it. A kept
    // copy is only reported here; it does not set m_accepted.
    case ProfileFile::State::Read:
    case ProfileFile::State::Missing:
        if (!keptCopy.isEmpty())
            startup.problem = Error(QStringLiteral("A write of %1 was interrupted and could not "
                                                   "be undone. The bar reads its old contents "
                                                   "from %2 and does not write the file while "
                                                   "that copy is there.")
                                        .arg(fileName(), keptCopy));
        break;
    }
    // Tested after the switch so that the three refusals share one ending. Nothing resets
    // m_accepted, so a refusal from an earlier call is reported again.
    if (!m_accepted)
        startup.problem = Error(
            m_accepted.error().message()
            + QStringLiteral(". The bar starts with its defaults and does not write the file."));
    return startup;
}

QStringList SettingsFile::readRunHistory() const
{
    QStringList keys;
    for (int i = 0; i < RunHistoryKeys; ++i)
        keys.append(historyKey(i));
    QStringList history;
    for (const std::optional<QString> &entry :
         ProfileFile(m_path).readTexts(HistorySection, keys)) {
        // Skipping closes the gaps: with CommandLine0 empty and CommandLine1 set, the latter
        // becomes entry 0. An entry's index is therefore not its key's number.
        if (entry && !entry->isEmpty())
            history.append(cutText(*entry, RunTextMax));
    }
    return history;
}

QString SettingsFile::readItemValue(qint32 itemNumber) const
{
    return ProfileFile(m_path).readText(MainSection, itemKey(itemNumber), emptyLaunchItemValue());
}

Status SettingsFile::checkItemWritable() const
{
    // Reported with a full stop after it.
    if (!m_accepted)
        return Error(QStringLiteral("The item cannot be stored: %1, and the bar does not write "
                                    "the file in this run")
                         .arg(m_accepted.error().message()));
    return {};
}

Status SettingsFile::writeItemValue(qint32 itemNumber, const QString &value)
{
    // Checked before the file is opened, since opening for Update can already change it by putting
    // back an interrupted write's old contents.
    if (Status writable = checkItemWritable(); !writable)
        return writable;
    ProfileFile file(m_path, ProfileFile::Access::Update);
    file.writeText(MainSection, itemKey(itemNumber), value);
    return file.save();
}

Status SettingsFile::writeClose(const std::optional<BarOptions> &options,
                                const QStringList &runHistory)
{
    // The minimum is taken in qsizetype, so the conversion to int sees at most RunHistoryKeys.
    const int entries = int(std::min<qsizetype>(RunHistoryKeys, runHistory.size()));
    if (!m_accepted || (!options && entries == 0))
        return {}; // refused, or nothing to write: the file is not touched (nor created)
    ProfileFile file(m_path, ProfileFile::Access::Update);
    if (options) {
        for (const BarOptionKey &option : BarOptionKeys) {
            std::visit(Overloaded {
                           [&](bool BarOptions::*member) {
                               file.writeBool(MainSection, option.key, (*options).*member);
                           },
                           [&](QString BarOptions::*member) {
                               const QString &text = (*options).*member;
                               // A text that fails the test is passed over without an error, and
                               // the key keeps its stored value.
                               if (charCount(text) <= option.maxChars && !isRunLocalPath(text))
                                   file.writeText(MainSection, option.key, text);
                           },
                       },
                       option.member);
        }
    }
    // Cut to the same limit that readRunHistory applies, so an entry reads back as it was stored.
    for (int j = 0; j < entries; ++j)
        file.writeText(HistorySection, historyKey(j), cutText(runHistory.at(j), RunTextMax));
    // One save covers options and history, so its Status answers for both.
    return file.save();
}

} // namespace quorv
