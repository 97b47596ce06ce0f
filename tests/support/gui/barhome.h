// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/icons/icon.h"
#include "base/profile/settings.h"
#include "gui/bar/frmlaunch.h"
#include "gui/kit/startupfeedback.h"
#include "support/testfiles.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QStringListModel>
#include <QTemporaryDir>

namespace quorv::test {

// A settings directory of its own for a bar under test, with helpers to
// prepare and read quorv.ini and the icon files, and the settings file and
// run history that the application hands to the bar, and its services
// (a startup feedback of its own, no root watch):
//     BarHome home; home.write("[Quorvell]\n...");
//     TfrmLaunch bar(home.settings, home.history, home.services());
class BarHome
{
    QTemporaryDir m_dir;

public:
    BarHome() { QDir().mkpath(dir()); }
    BarHome(const BarHome &) = delete;
    BarHome &operator=(const BarHome &) = delete;

    // The home's own temporary folder, and a file or folder below it.
    QString root() const { return m_dir.path(); }
    QString path(const QString &name) const { return root() + u'/' + name; }
    // The settings directory, with its separator.
    QString dir() const { return path(QStringLiteral("quorvell/")); }
    QString ini() const { return dir() + QStringLiteral("quorv.ini"); }
    void write(const QByteArray &text) const { writeFile(ini(), text); }
    QByteArray read() const { return readAll(ini()); }
    // Icon file n of the settings directory, one colour all over.
    void icon(int n, QColor colour) const
    {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(colour);
        QVERIFY(Icon(image).save(dir() + QStringLiteral("qicon%1.ico").arg(n)).ok());
    }

    SettingsFile settings { ini() };
    QStringListModel history;
    StartupFeedback feedback { nullptr };
    BarServices services() { return { feedback, nullptr }; }
};

} // namespace quorv::test
