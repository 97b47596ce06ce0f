// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace quorv {

// Takes drops of local files on the slots of a window: while a drag that
// carries one is over the window, the slot under the pointer shows that it
// takes the drop; the dropped files are handed on once the drop has ended, so
// that the drag's source does not wait for what the drop starts.
class SlotDropTarget : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<int(QPoint)> slotAt; // window coordinates; -1 off the slots
        std::function<void(int slot, bool marked)> mark;
        std::function<void(int slot, const QList<QUrl> &urls)> dropped;
    };
    SlotDropTarget(QWidget *window, Hooks hooks);

    // The slot that shows the drop look, or -1.
    int marked() const { return m_marked; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMarked(int slot);

    QWidget *m_window;
    Hooks m_hooks;
    int m_marked = -1;
};

} // namespace quorv
