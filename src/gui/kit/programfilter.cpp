// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/programfilter.h"

#include <QFileSystemModel>

namespace quorv {

// Narrows a file list to folders and executables while switched on; a change of the switch
// invalidates the filter, so the rows are judged again.
void ProgramFilter::setProgramsOnly(bool on)
{
    if (on == m_programsOnly)
        return;
    m_programsOnly = on;
    invalidateFilter();
}

bool ProgramFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_programsOnly)
        return true;
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    // Any other source model is shown unfiltered.
    if (!files)
        return true;
    const QModelIndex index = files->index(sourceRow, 0, sourceParent);
    // Folders stay, so the user can still open them.
    if (files->isDir(index))
        return true;
    return files->fileInfo(index).isExecutable();
}

} // namespace quorv
