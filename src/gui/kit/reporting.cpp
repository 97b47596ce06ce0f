// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/reporting.h"

#include "base/core/text.h"
#include "base/launch/launcher.h"
#include "gui/kit/desktop.h"
#include "gui/kit/startupfeedback.h"

namespace quorv {

void LaunchProgram(const QString &program, const QString &parameters, const QString &directory,
                   const QString &displayName)
{
    // The program gets a startup id; the desktop hears of the start once the
    // launch knows what it starts (a document's program, an entry's icon).
    StartupFeedback &feedback = StartupFeedback::instance();
    const QString id = feedback.newId(program);
    bool begun = false;
    LaunchOptions options;
    options.environment = QStringList { QStringLiteral("DESKTOP_STARTUP_ID=") + id };
    options.beforeStart = [&](const LaunchTarget &target) {
        QString name = displayName;
        if (name.isEmpty())
            name = target.name.isEmpty() ? fileNamePart(target.program) : target.name;
        feedback.begin(id, name, target.program, target.icon);
        begun = true;
    };
    if (const auto error = startProgram(program, parameters, directory, displayName, options)) {
        if (begun)
            feedback.cancel(id);
        desktop().error(nullptr, *error);
    }
}

void LoadSlotIcon(SlotPicture &image, const LaunchItem &item, const QString &iconDir)
{
    if (const auto warning = loadSlotIcon(image, item, iconDir))
        desktop().warning(nullptr, *warning);
}

} // namespace quorv
