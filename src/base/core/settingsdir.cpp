// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/settingsdir.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

namespace {

constexpr char RunLocalPrefix[] = "/proc/self/fd/";

// The configuration base directory as bytes.
QByteArray configBase()
{
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    if (xdg.startsWith('/'))
        return xdg;
    return homeDirectory() + "/.config";
}

// A descriptor of a base directory whose name is no UTF-8, kept for the run.
struct RunLocalBase
{
    QByteArray bytes;
    int fd = -1;
};

QString runLocalName(const QByteArray &base)
{
    static RunLocalBase kept;
    if (kept.fd < 0 || kept.bytes != base) {
        if (kept.fd >= 0)
            ::close(kept.fd);
        kept.bytes = base;
        // Made when missing, as the settings directory below it would be.
        QByteArray path;
        for (const QByteArray &part : base.split('/')) {
            if (part.isEmpty())
                continue;
            path += '/' + part;
            ::mkdir(path.constData(), 0700);
        }
        kept.fd = ::open(base.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (kept.fd < 0)
        return QFile::decodeName(base);
    return QString::fromLatin1(RunLocalPrefix) + QString::number(kept.fd);
}

} // namespace

QByteArray homeDirectory()
{
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        // Without HOME, the user database knows the home directory.
        if (const passwd *user = ::getpwuid(::geteuid()); user && user->pw_dir)
            home = user->pw_dir;
    }
    while (home.size() > 1 && home.endsWith('/'))
        home.chop(1);
    return home == "/" ? QByteArray() : home;
}

QString settingsDirectory()
{
    QByteArray base = configBase();
    if (!base.endsWith('/'))
        base += '/';
    const QString dir
        = QByteArrayView(base).isValidUtf8() ? QFile::decodeName(base) : runLocalName(base) + u'/';
    return dir + QStringLiteral("quorvell/");
}

bool isRunLocalPath(const QString &dir)
{
    return dir.startsWith(QLatin1String(RunLocalPrefix));
}

bool ensureSettingsDirectory()
{
    return QDir().mkpath(settingsDirectory());
}

} // namespace quorv
