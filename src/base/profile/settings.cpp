#include "base/profile/settings.h"

#include "base/profile/launchitem.h"
#include "base/profile/profilefile.h"
#include "base/core/fieldlimits.h"
#include "base/core/settingsdir.h"
#include "base/core/text.h"

#include <algorithm>

namespace quorv {

namespace {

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

QString readItem(const ProfileFile &file, qint32 itemNumber)
{
    return file.readText(MainSection, itemKey(itemNumber), emptyLaunchItemValue());
}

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

SettingsFile::BarStartup SettingsFile::readBarStartup(int lastSlot) const
{
    const ProfileFile file(m_path);
    BarStartup startup;
    startup.options.BarOnLeft = file.readBool(MainSection, u"BarOnLeft", true);
    startup.options.KeepOnTop = file.readBool(MainSection, u"KeepOnTop", false);
    startup.options.ShowHints = file.readBool(MainSection, u"ShowHints", true);
    startup.options.IconDir
        = cutText(file.readText(MainSection, u"IconDir", QString()), IconDirMax);
    for (qint64 i = 0; i <= lastSlot; ++i)
        startup.itemValues.append(readItem(file, qint32(i)));
    return startup;
}

QStringList SettingsFile::readRunHistory() const
{
    const ProfileFile file(m_path);
    QStringList history;
    for (int i = 0; i < RunHistoryKeys; ++i) {
        const QString entry = file.readText(HistorySection, historyKey(i), QString());
        if (!entry.isEmpty())
            history.append(cutText(entry, RunTextMax));
    }
    return history;
}

QString SettingsFile::readItemValue(qint32 itemNumber) const
{
    return readItem(ProfileFile(m_path), itemNumber);
}

void SettingsFile::writeItemValue(qint32 itemNumber, const QString &value)
{
    ProfileFile file(m_path, ProfileFile::Access::Update);
    file.writeText(MainSection, itemKey(itemNumber), value);
    file.save();
}

void SettingsFile::writeClose(const std::optional<BarOptions> &options,
                              const QStringList &runHistory)
{
    const int entries = int(std::min<qsizetype>(RunHistoryKeys, runHistory.size()));
    if (!options && entries == 0)
        return; // nothing to write: the file is not touched (nor created)
    ProfileFile file(m_path, ProfileFile::Access::Update);
    if (options) {
        file.writeBool(MainSection, u"BarOnLeft", options->BarOnLeft);
        if (charCount(options->IconDir) <= IconDirMax && !isRunLocalPath(options->IconDir))
            file.writeText(MainSection, u"IconDir", options->IconDir);
        file.writeBool(MainSection, u"KeepOnTop", options->KeepOnTop);
        file.writeBool(MainSection, u"ShowHints", options->ShowHints);
    }
    for (int j = 0; j < entries; ++j)
        file.writeText(HistorySection, historyKey(j), cutText(runHistory.at(j), RunTextMax));
    file.save();
}

} // namespace quorv
