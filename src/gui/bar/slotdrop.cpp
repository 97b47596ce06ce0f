// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/bar/slotdrop.h"

#include "base/dialogs/droplogic.h"
#include "gui/kit/guard.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

namespace quorv {

namespace {

std::optional<QString> carriedPath(const QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls())
        return std::nullopt;
    return props::droppedLocalPath(data->urls());
}

} // namespace

SlotDropTarget::SlotDropTarget(QWidget *window, Hooks hooks)
    : QObject(window)
    , m_window(window)
    , m_hooks(std::move(hooks))
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

void SlotDropTarget::setMarked(int slot)
{
    if (slot == m_marked)
        return;
    if (m_marked >= 0)
        m_hooks.mark(m_marked, false);
    m_marked = slot;
    if (m_marked >= 0)
        m_hooks.mark(m_marked, true);
}

bool SlotDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const int slot = carriedPath(drag) ? m_hooks.slotAt(drag->position().toPoint()) : -1;
        guarded([&] { setMarked(slot); });
        // The window takes the drag as a whole, so that it hears of every
        // move; only a slot takes the drop.
        const bool enter = event->type() == QEvent::DragEnter;
        if (slot >= 0 || (enter && carriedPath(drag)))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        guarded([&] { setMarked(-1); });
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const std::optional<QString> path = carriedPath(drop);
        const int slot = path ? m_hooks.slotAt(drop->position().toPoint()) : -1;
        guarded([&] { setMarked(-1); });
        if (slot < 0) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        QTimer::singleShot(0, this, [this, slot, urls = drop->mimeData()->urls()] {
            guarded([&] { m_hooks.dropped(slot, urls); });
        });
        return true;
    }
    default:
        return false;
    }
}

} // namespace quorv
