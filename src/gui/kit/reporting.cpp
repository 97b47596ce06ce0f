#include "gui/kit/reporting.h"

#include "base/launch/launcher.h"
#include "gui/kit/desktop.h"

namespace quorv {

void LaunchProgram(const QString &program, const QString &parameters, const QString &directory,
                   const QString &displayName)
{
    if (const auto error = startProgram(program, parameters, directory, displayName))
        desktop().error(nullptr, *error);
}

void LoadSlotIcon(SlotPicture &image, const LaunchItem &item, const QString &iconDir)
{
    if (const auto warning = loadSlotIcon(image, item, iconDir))
        desktop().warning(nullptr, *warning);
}

} // namespace quorv
