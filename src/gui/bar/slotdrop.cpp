// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/bar/slotdrop.h"

#include "base/dialogs/droplogic.h"
#include "gui/kit/guard.h"
#include "gui/kit/x11rootwatch.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

namespace quorv {

namespace {

// Whether the drag offers files, from the formats it names alone: asking for
// the data itself waits for the drag's source, which may never answer.
bool offersFiles(const QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    return data && data->hasUrls();
}

// The files dropped; reads the data (once, at the drop). On X11 another
// program's drag is asked through a connection of our own, so as to wait no
// longer than DropDataLimit for it (the toolkit waits seconds). None when the
// drop carries no local file.
std::optional<QList<QUrl>> carriedUrls(const QDropEvent *event, const QWidget *window,
                                       X11RootWatch *rootWatch)
{
    if (!offersFiles(event))
        return std::nullopt;
    QList<QUrl> urls;
    // A drag of this program's own has its data at hand.
    if (X11RootWatch *watch = event->source() ? nullptr : rootWatch) {
        const std::optional<QByteArray> list = watch->dropData(
            quint32(window->winId()), "text/uri-list", SlotDropTarget::DropDataLimit);
        if (!list)
            return std::nullopt;
        urls = props::urisOfList(*list);
    } else {
        urls = event->mimeData()->urls();
    }
    if (!props::droppedLocalPath(urls))
        return std::nullopt;
    return urls;
}

} // namespace

SlotDropTarget::SlotDropTarget(QWidget *window, Hooks hooks, X11RootWatch *watch)
    : QObject(window)
    , m_window(window)
    , m_hooks(std::move(hooks))
    , m_watch(watch)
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
        const bool files = offersFiles(drag);
        const int slot = files ? m_hooks.slotAt(drag->position().toPoint()) : -1;
        guarded([&] { setMarked(slot); });
        // The window takes the drag as a whole, so that it hears of every
        // move; only a slot takes the drop.
        const bool enter = event->type() == QEvent::DragEnter;
        if (slot >= 0 || (enter && files))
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
        const int slot = offersFiles(drop) ? m_hooks.slotAt(drop->position().toPoint()) : -1;
        guarded([&] { setMarked(-1); });
        // Only a drop on a slot reads the data.
        const std::optional<QList<QUrl>> urls
            = slot >= 0 ? carriedUrls(drop, m_window, m_watch) : std::nullopt;
        if (!urls) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        QTimer::singleShot(
            0, this, [this, slot, urls = *urls] { guarded([&] { m_hooks.dropped(slot, urls); }); });
        return true;
    }
    default:
        return false;
    }
}

} // namespace quorv
