// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bar/slotdescription.h"

namespace quorv {

SlotDescription describeSlot(const LaunchItem &item, qint32 itemNumber)
{
    const QString command = item.Command.trimmed();
    QString name = item.Name.trimmed();
    if (name.isEmpty() && !command.isEmpty()) {
        // The program is the text before the first blank; its file-name part is read.
        const QString program = command.section(QLatin1Char(' '), 0, 0);
        name = program.section(QLatin1Char('/'), -1);
        if (name.isEmpty())
            name = program;
    }
    if (name.isEmpty())
        name = QStringLiteral("Empty slot %1").arg(qint64(itemNumber) + 1);
    return { name, command };
}

} // namespace quorv
