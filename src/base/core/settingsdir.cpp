#include "base/core/settingsdir.h"

#include <QDir>

namespace quorv {

QString settingsDirectory()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("quorvell/");
}

bool ensureSettingsDirectory()
{
    return QDir().mkpath(settingsDirectory());
}

} // namespace quorv
