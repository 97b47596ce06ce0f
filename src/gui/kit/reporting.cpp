// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/reporting.h"

#include "base/core/text.h"
#include "base/launch/launcher.h"
#include "gui/kit/desktop.h"
#include "gui/kit/startupfeedback.h"

namespace quorv {

void LaunchProgram(Desktop &desktop, StartupFeedback &feedback, const QString &program,
                   const QString &parameters, const QString &directory, const QString &displayName,
                   const QString &sourceEntry)
{
    // Once the launch knows what it starts (a document's program, an entry's
    // icon), the program gets a startup id and the desktop hears of the start;
    // not for a program whose entry says it takes no part in it.
    QString id;
    bool begun = false;
    LaunchOptions options;
    options.sourceEntry = sourceEntry;
    options.beforeStart = [&](const LaunchTarget &target) -> QStringList {
        if (target.startupNotify == false)
            return {};
        id = feedback.newId(program);
        QString name = displayName;
        if (name.isEmpty())
            name = target.name.isEmpty() ? fileNamePart(target.program) : target.name;
        feedback.begin(id, name, target.program, target.icon, target.wmClass);
        begun = true;
        return { QStringLiteral("DESKTOP_STARTUP_ID=") + id };
    };
    if (const Status started
        = startThroughShell(program, parameters, directory, displayName, options);
        !started) {
        if (begun)
            feedback.cancel(id);
        desktop.error(nullptr, started.error().message());
    }
}

} // namespace quorv
