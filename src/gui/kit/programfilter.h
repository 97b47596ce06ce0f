// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSortFilterProxyModel>

namespace quorv {

// A proxy over a file dialog's QFileSystemModel that, when asked to, lists only
// folders and files with the execute bit. (The model's own QDir::Executable
// filter hides every readable entry instead.)
class ProgramFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setProgramsOnly(bool on);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_programsOnly = false;
};

} // namespace quorv
