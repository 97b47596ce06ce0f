// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace quorv {

class X11RootWatch;

// Takes drops of local files on the slots of a window: while a drag that
// carries one is over the window, the slot under the pointer shows that it
// takes the drop; the dropped files are handed on once the drop has ended, so
// that the drag's source does not wait for what the drop starts. While the
// drag moves, only the formats it offers count; its data is read once, at
// the drop on a slot, waited for at most DropDataLimit.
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
    // watch: the display's root watch, through which other programs' drags
    // are read; nullptr to read them through the toolkit. It outlives the
    // target.
    SlotDropTarget(QWidget *window, Hooks hooks, X11RootWatch *watch);

    // How long a drop waits for the data of the drag's source.
    static constexpr int DropDataLimit = 1500; // milliseconds

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMarked(int slot);

    QWidget *m_window;
    Hooks m_hooks;
    X11RootWatch *m_watch;
    int m_marked = -1;
};

} // namespace quorv
