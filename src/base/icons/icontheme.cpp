// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/icontheme.h"

#include "base/xdg/desktopentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include <optional>

namespace quorv {

namespace {

// Picks an icon theme that is really installed and sets it in Qt if it differs from the current
// one. useInstalledIconTheme reads the desktop and toolkit settings files in a fixed order, and
// iconThemeSetting takes at most one theme name from each. chooseIconTheme then walks those names
// and some fallbacks, testing each with a callback that looks for the theme's index file.
constexpr qint64 MaxSettingFileSize = 1 << 20;

// The value of "key = value" or "key=\"value\"" on a line, else nullopt.
std::optional<QString> keyValue(const QString &line, QStringView key)
{
    // Splits at the first equals sign, so the value may contain others. The key must match
    // exactly, including case.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || QStringView(line).left(equals).trimmed() != key)
        return std::nullopt;
    QString value = line.mid(equals + 1).trimmed();
    // The length test keeps a value that is a lone quote from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// A missing or unreadable file gives empty contents, which iconThemeSetting treats as having no
// theme. A longer file is read up to the limit and the rest ignored.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(MaxSettingFileSize);
}

} // namespace

// Returns the first non-empty match from the top, so one parser serves all the file formats read
// below.
QString iconThemeSetting(const QByteArray &contents)
{
    QString section;
    for (const QString &raw : QString::fromUtf8(contents).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Remembered for the lines that follow, until the next heading.
            section = line.mid(1, line.size() - 2);
            continue;
        }
        // These two keys are distinctive enough to be accepted under any heading or none, as in a
        // file without sections.
        for (const auto key : { u"gtk-icon-theme-name", u"icon_theme" }) {
            if (const auto value = keyValue(line, key); value && !value->isEmpty())
                return *value;
        }
        // A plain Theme key counts only under [Icons]; the same key in another section would name
        // something else.
        if (section == u"Icons") {
            if (const auto value = keyValue(line, u"Theme"); value && !value->isEmpty())
                return *value;
        }
    }
    return {};
}

QString chooseIconTheme(const QString &current, const QStringList &settings,
                        const std::function<bool(const QString &)> &installed)
{
    const QString hicolor = QStringLiteral("hicolor");
    // hicolor is the bare fallback theme, so having it as current counts as no real choice. It
    // comes last among the candidates.
    if (!current.isEmpty() && current != hicolor && installed(current))
        return current;
    QStringList candidates = settings;
    candidates << QStringLiteral("Adwaita") << QStringLiteral("breeze") << hicolor;
    for (const QString &theme : std::as_const(candidates)) {
        if (!theme.isEmpty() && installed(theme))
            return theme;
    }
    // With nothing installed the current name is handed back, and the caller then changes nothing.
    return current;
}

void useInstalledIconTheme()
{
    const QString config = xdgConfigHome();
    QStringList settings;
    // The order is the priority: the first file that names an installed theme decides.
    const QStringList files = {
        config + QStringLiteral("/gtk-3.0/settings.ini"),
        config + QStringLiteral("/gtk-4.0/settings.ini"),
        QDir::homePath() + QStringLiteral("/.gtkrc-2.0"),
        config + QStringLiteral("/qt6ct/qt6ct.conf"),
        config + QStringLiteral("/qt5ct/qt5ct.conf"),
        config + QStringLiteral("/kdeglobals"),
    };
    for (const QString &file : files) {
        const QString theme = iconThemeSetting(readSmallFile(file));
        if (!theme.isEmpty())
            settings << theme;
    }
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const auto installed = [&searchPaths](const QString &theme) {
        // A theme is a single directory below a search path, so a name with a slash cannot be one.
        if (theme.contains(QLatin1Char('/')))
            return false;
        for (const QString &dir : searchPaths) {
            // The index file is what makes a directory a theme; a folder of icons without it does
            // not count.
            if (QFileInfo(dir + QLatin1Char('/') + theme + QStringLiteral("/index.theme")).isFile())
                return true;
        }
        return false;
    };
    const QString current = QIcon::themeName();
    const QString chosen = chooseIconTheme(current, settings, installed);
    if (chosen != current)
        QIcon::setThemeName(chosen);
}

} // namespace quorv
