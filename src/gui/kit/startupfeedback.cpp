// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/startupfeedback.h"

#include "base/core/text.h"
#include "base/launch/startupnotify.h"
#include "gui/kit/x11rootwatch.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QTimer>

namespace quorv {

// Keeps a table of pending program starts, each id with its own timer, and derives the busy state
// from it. begin announces a start through the root watch and adds it; a timeout, cancel, a
// "remove" message seen on the root or a new window carrying the id all lead to finish, which
// takes it out. busyChanged goes out when the table leaves or returns to empty, not for each
// start. Without a watch begin adds nothing, so the busy state stays false.
StartupFeedback::StartupFeedback(X11RootWatch *watch, QObject *parent)
    : QObject(parent)
    , m_watch(watch)
{
    if (watch) {
        connect(watch, &X11RootWatch::startupMessage, this, &StartupFeedback::messageSeen);
        connect(watch, &X11RootWatch::clientsAdded, this, &StartupFeedback::clientsAdded);
    }
}

QString StartupFeedback::newId(const QString &launchee)
{
    return startup::makeId(fileNamePart(launchee), QCoreApplication::applicationPid(), ++m_sequence,
                           QSysInfo::machineHostName(), m_watch ? m_watch->serverTime() : 0);
}

void StartupFeedback::begin(const QString &id, const QString &name, const QString &program,
                            const QString &icon, const QString &wmClass)
{
    // A second begin with a pending id is ignored: inserting it again would drop the first timer
    // from the table while it still runs.
    if (!m_watch || m_pending.contains(id))
        return;
    m_watch->sendStartupMessage(
        startup::formatMessage(u"new"_qs,
                               { { u"ID"_qs, id },
                                 { u"NAME"_qs, name },
                                 { u"SCREEN"_qs, QString::number(m_watch->screenNumber()) },
                                 { u"BIN"_qs, fileNamePart(program) },
                                 { u"ICON"_qs, icon },
                                 { u"WMCLASS"_qs, wmClass } }));
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id] { finish(id, true); });
    timer->start(Timeout);
    const bool wasBusy = busy();
    m_pending.insert(id, timer);
    if (!wasBusy)
        Q_EMIT busyChanged(true);
}

void StartupFeedback::cancel(const QString &id)
{
    finish(id, true);
}

void StartupFeedback::finish(const QString &id, bool tellRemove)
{
    // take gives nullptr for an unknown id, so an end that is reported twice stops here. That
    // includes our own "remove", which the watch reads back from the root window.
    QTimer *timer = m_pending.take(id);
    if (!timer)
        return;
    // Deleted later because on a timeout we are inside this timer's own slot, and id refers to the
    // copy its lambda holds.
    timer->deleteLater();
    if (tellRemove) {
        if (m_watch)
            m_watch->sendStartupMessage(startup::formatMessage(u"remove"_qs, { { u"ID"_qs, id } }));
    }
    if (!busy())
        Q_EMIT busyChanged(false);
}

void StartupFeedback::messageSeen(const QByteArray &message)
{
    // The program says it is done (or another launcher gave up on it).
    const auto parsed = startup::parseMessage(message);
    if (parsed && parsed->kind == u"remove")
        finish(parsed->fields.value(u"ID"_qs), false);
}

void StartupFeedback::clientsAdded(const QList<quint32> &windows)
{
    if (!m_watch || m_pending.isEmpty())
        return;
    // A window of the program is there: the start is over.
    for (const QByteArray &bytes : m_watch->startupIdsOf(windows)) {
        const QString id = QString::fromUtf8(bytes);
        if (m_pending.contains(id))
            finish(id, true);
    }
}

} // namespace quorv
