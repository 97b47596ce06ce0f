// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"
#include "base/profile/baroptions.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorv {

// The settings file quorv.ini. Each operation is one use of the file: it is
// opened, read or written, and closed; nothing of it is kept in between.
// Reads never fail (a missing file, section or key gives the default); a write
// that fails answers ProfileWriteError ("Unable to write to quorv.ini") and
// leaves the file as it was. A write that a termination ended while it waited
// for the folder's lock throws Dismissed (profilefile.h), which is no error.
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
    // A file that exists but cannot be read (unreadable, not a regular file,
    // too large) gives the defaults and a warning for the user as problem's
    // error, ok otherwise; it is then refused for the rest of the run. A write
    // that was killed midway in place is undone first: the file gets the old
    // contents back from the copy (ProfileFile); a copy that cannot be put
    // back is named in problem.
    struct BarStartup
    {
        BarOptions options;
        QStringList itemValues;
        Status problem;
    };
    BarStartup readBarStartup(int lastSlot);

    // Refused: start-up could not read the file, so nothing is written to it
    // for the whole run, whatever becomes of it meanwhile. accepted() is ok
    // while writes are allowed, else the error that says why ("quorv.ini
    // cannot be read").
    const Status &accepted() const { return m_accepted; }
    // The error that tells the user an item cannot be stored, with the
    // reason, when the file is refused; ok otherwise. For callers that must
    // check before they change anything.
    Status checkItemWritable() const;

    // Control panel creation: CommandLine0 to CommandLine9 of [QuorvHist], each
    // cut to 80 characters, empty ones skipped, in key order.
    QStringList readRunHistory() const;

    // One ProgClick<n> value (default ",,0,,").
    QString readItemValue(qint32 itemNumber) const;
    // Writes ProgClick<n>; a refused file answers checkItemWritable's error.
    Status writeItemValue(qint32 itemNumber, const QString &value);

    // Bar close: when options are given, those of BarOptionKeys in its order;
    // then CommandLine<j> for the first ten entries of the run history. Later
    // CommandLine keys are left as they are. A text option longer than its
    // length, or one valid for this run only (for IconDir both can only be the
    // settings directory, taken when the stored one was empty) is not written:
    // read back, it would name another directory, and the stored value already
    // stands for it. A refused file is not written: the close answers ok.
    Status writeClose(const std::optional<BarOptions> &options, const QStringList &runHistory);

private:
    QString m_path;
    Status m_accepted;
};

} // namespace quorv
