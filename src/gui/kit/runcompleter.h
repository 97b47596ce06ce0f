// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCompleter>
#include <QPointer>

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QStandardItemModel;

namespace quorv {

// The completer of the Run box: while the user types it offers the box's
// history, the installed applications by name and the programs on PATH; a
// chosen application puts its command line in the box. The candidates are
// gathered at the first key of each showing of the box, never before.
// Enter with the list open closes it and goes on to the dialog as without
// it, so the default button runs what the box holds; so does a click outside
// the list, so a click on a button acts.
class RunCompleter final : public QCompleter
{
    Q_OBJECT
public:
    enum Role { MatchRole = Qt::UserRole + 1, CommandLineRole };

    // Installs the completer on box's line edit; maxLength leaves out
    // longer command lines (0: no limit).
    static RunCompleter *attach(QComboBox *box, int maxLength);
    ~RunCompleter() override;

    QString pathFromIndex(const QModelIndex &index) const override;
    // Gathers the candidates again now.
    void refresh();

private:
    class KeyWatch;
    RunCompleter(QComboBox *box, int maxLength);
    // Sees the events of the box, its line edit and the list before they do.
    bool watch(QObject *watched, QEvent *event);

    QComboBox *m_box = nullptr;
    QLineEdit *m_edit = nullptr;
    KeyWatch *m_keys = nullptr;
    QAbstractItemView *m_popup = nullptr;
    QStandardItemModel *m_model;
    // The widget a press outside the list went on to, until its release.
    QPointer<QWidget> m_pressedThrough;
    int m_maxLength;
    bool m_stale = true;
};

} // namespace quorv
