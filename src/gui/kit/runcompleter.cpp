// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/runcompleter.h"

#include "base/xdg/desktopentry.h"
#include "base/xdg/runcompletions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardItemModel>
#include <QWindow>

namespace quorv {

// A filter object of its own: QCompleter removes its own filter from the
// widgets it moves between, which would take ours with it.
class RunCompleter::KeyWatch final : public QObject
{
public:
    explicit KeyWatch(RunCompleter *owner)
        : QObject(owner)
        , m_owner(owner)
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return m_owner->watch(watched, event);
    }

private:
    RunCompleter *m_owner;
};

namespace {

// Sends target a copy of the mouse event e, at the same place on the screen.
void sendMouseEvent(QWidget *target, const QMouseEvent &e)
{
    const QPointF global = e.globalPosition();
    QMouseEvent copy(e.type(), target->mapFromGlobal(global),
                     target->window()->mapFromGlobal(global), global, e.button(), e.buttons(),
                     e.modifiers(), e.pointingDevice());
    QCoreApplication::sendEvent(target, &copy);
}

} // namespace

RunCompleter *RunCompleter::attach(QComboBox *box, int maxLength)
{
    return new RunCompleter(box, maxLength);
}

RunCompleter::RunCompleter(QComboBox *box, int maxLength)
    : QCompleter(box)
    , m_box(box)
    , m_edit(box->lineEdit())
    , m_model(new QStandardItemModel(this))
    , m_maxLength(maxLength)
{
    setObjectName(QStringLiteral("RunCompleter"));
    setModel(m_model);
    setCompletionRole(MatchRole);
    setCaseSensitivity(Qt::CaseInsensitive);
    setCompletionMode(QCompleter::PopupCompletion);
    setFilterMode(Qt::MatchStartsWith);
    setModelSorting(QCompleter::UnsortedModel);
    m_popup = popup();
    // On the line edit, not through QComboBox::setCompleter: the combo box
    // would make an activated completion its current item, and an application
    // name is no item of the list.
    box->lineEdit()->setCompleter(this);
    m_keys = new KeyWatch(this);
    box->installEventFilter(m_keys);
    box->lineEdit()->installEventFilter(m_keys);
    // Installed after the completer's own filter, so it sees the keys first.
    m_popup->installEventFilter(m_keys);
    // A press outside the list is handed on here, not replayed by Qt.
    m_popup->setAttribute(Qt::WA_NoMouseReplay);
}

RunCompleter::~RunCompleter()
{
    // Before QCompleter's destructor takes the list down.
    delete m_keys;
}

QString RunCompleter::pathFromIndex(const QModelIndex &index) const
{
    return index.data(CommandLineRole).toString();
}

void RunCompleter::refresh()
{
    RunCompletionSources sources;
    for (int i = 0; i < m_box->count(); ++i)
        sources.history << m_box->itemText(i);
    sources.pathDirs = pathDirectories(qEnvironmentVariable("PATH"));
    sources.dataDirs = xdgDataDirs();
    sources.locale = messagesLocale();
    sources.maxLength = m_maxLength;

    m_model->clear();
    for (const RunCompletion &c : runCompletions(sources)) {
        auto *item = new QStandardItem(c.source == RunCompletion::Source::Application
                                           ? QStringLiteral("%1 (%2)").arg(c.text, c.commandLine)
                                           : c.text);
        item->setData(c.text, MatchRole);
        item->setData(c.commandLine, CommandLineRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    m_stale = false;
}

bool RunCompleter::watch(QObject *watched, QEvent *event)
{
    // Only the pointers are compared: the box may be in its destructor.
    if (watched == m_box || watched == m_edit) {
        // Each opening of the panel shows the box again: gather anew. Keys
        // reach the box, which hands them to its line edit past its filters.
        if (watched == m_box && event->type() == QEvent::Show)
            m_stale = true;
        else if (m_stale
                 && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod))
            refresh();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease && m_pressedThrough
        && watched == m_popup->windowHandle()) {
        // The release of that press still comes to the list's window, which
        // no longer hands it to the hidden list.
        auto *release = static_cast<QMouseEvent *>(event);
        QWidget *target = m_pressedThrough;
        m_pressedThrough = nullptr;
        watched->removeEventFilter(m_keys);
        sendMouseEvent(target, *release);
        return true;
    }
    if (watched == m_popup && event->type() == QEvent::MouseButtonPress && m_popup->isVisible()) {
        // A press outside the list closes it and goes on to what it was
        // aimed at, as without the list: a click on Run or View/Edit acts.
        // A release still owed by an earlier one is no longer awaited.
        m_pressedThrough = nullptr;
        if (QWindow *window = m_popup->windowHandle())
            window->removeEventFilter(m_keys);
        auto *press = static_cast<QMouseEvent *>(event);
        const QPoint global = press->globalPosition().toPoint();
        if (m_popup->rect().contains(m_popup->mapFromGlobal(global)))
            return false;
        m_popup->hide();
        const QPointer<QWidget> target = QApplication::widgetAt(global);
        if (target && target->window() == m_box->window()) {
            sendMouseEvent(target, *press);
            m_pressedThrough = target;
            if (QWindow *window = m_popup->windowHandle())
                window->installEventFilter(m_keys);
        }
        return true;
    }
    if (watched == m_popup && event->type() == QEvent::KeyPress && m_popup->isVisible()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The box already holds the highlighted completion, if any.
            m_popup->hide();
            QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(m_edit, &forwarded);
            return true;
        }
    }
    return false;
}

} // namespace quorv
