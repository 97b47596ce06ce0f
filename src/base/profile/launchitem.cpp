// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/profile/launchitem.h"

#include "base/core/checked.h"
#include "base/core/intconv.h"
#include "base/core/text.h"

namespace quorv {

namespace {

// Takes the text before the first comma off the front of s, with the comma. A
// field without a comma comes out empty and leaves s untouched.
QString takeField(QStringView &s)
{
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    if (comma < 0)
        return QString();
    const QString field = s.left(comma).toString();
    s = s.mid(comma + 1);
    return field;
}

} // namespace

Result<LaunchItem> ParseLaunchItem(const QString &value)
{
    QStringView s(value);
    const QString command = takeField(s);
    const QString iconFile = takeField(s);
    const QString iconIndex = takeField(s);
    const QString workDir = takeField(s);
    const QString name = takeField(s);

    LaunchItem item;
    item.Command = cutText(command, CommandMax);
    item.IconFile = cutText(iconFile, IconFileMax);
    item.WorkDir = cutText(workDir, WorkDirMax);
    item.Name = cutText(name, NameMax);
    const Result<qint32> index = strToInt(iconIndex);
    if (!index)
        return index.error();
    const Result<qint16> inRange = castInRange<qint16>(*index);
    if (!inRange)
        return inRange.error();
    item.IconIndex = *inRange;
    item.AskParams = s == u"1";
    return item;
}

QString FormatLaunchItem(const LaunchItem &item)
{
    const QChar comma = QLatin1Char(',');
    return item.Command + comma + item.IconFile + comma + QString::number(item.IconIndex) + comma
        + item.WorkDir + comma + item.Name + comma
        + (item.AskParams ? QLatin1Char('1') : QLatin1Char('0'));
}

} // namespace quorv
