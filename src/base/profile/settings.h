// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/profile/baroptions.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorv {

// The settings file quorv.ini. Each operation is one use of the file: it is
// opened, read or written, and closed; nothing of it is kept in between.
// Reads never fail (a missing file, section or key gives the default); a write
// that fails raises ProfileWriteError ("Unable to write to quorv.ini") and
// leaves the file as it was.
class SettingsFile
{
public:
    static constexpr int RunHistoryKeys = 10;

    static QString fileName(); // "quorv.ini"
    static QString defaultPath(); // in the settings directory

    // The application makes the one object and hands it to the windows.
    explicit SettingsFile(QString path);
    const QString &path() const { return m_path; }

    // Bar creation: the options of BarOptionKeys with their defaults (texts cut
    // to their length), then
    // the values of ProgClick0 to ProgClick<lastSlot> (default ",,0,,"); no
    // value is read when lastSlot is negative. One scan of the file reads them all.
    // A file that exists but cannot be read gives the defaults and a message for
    // the user in problem, empty otherwise.
    struct BarStartup
    {
        BarOptions options;
        QStringList itemValues;
        QString problem;
    };
    BarStartup readBarStartup(int lastSlot) const;

    // Control panel creation: CommandLine0 to CommandLine9 of [QuorvHist], each
    // cut to 80 characters, empty ones skipped, in key order.
    QStringList readRunHistory() const;

    // One ProgClick<n> value (default ",,0,,").
    QString readItemValue(qint32 itemNumber) const;
    // Writes ProgClick<n>.
    void writeItemValue(qint32 itemNumber, const QString &value);

    // Bar close: when options are given, those of BarOptionKeys in its order;
    // then CommandLine<j> for the first ten entries of the run history. Later
    // CommandLine keys are left as they are. A text option longer than its
    // length, or one valid for this run only (for IconDir both can only be the
    // settings directory, taken when the stored one was empty) is not written:
    // read back, it would name another directory, and the stored value already
    // stands for it.
    void writeClose(const std::optional<BarOptions> &options, const QStringList &runHistory);

private:
    QString m_path;
};

} // namespace quorv
