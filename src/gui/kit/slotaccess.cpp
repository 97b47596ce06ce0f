// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/slotaccess.h"

#include "base/bar/slotdescription.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace quorv {

namespace {

constexpr auto SlotProperty = "quorvSlot";

// A slot as an assistive tool sees it: a button named after its item whose
// actions are the slot's keys.
class SlotAccessible : public QAccessibleWidget
{
public:
    explicit SlotAccessible(QWidget *slot)
        : QAccessibleWidget(slot, QAccessible::Button)
    {
    }

    // The slot's image holds its texts and is part of the button.
    QString text(QAccessible::Text t) const override
    {
        const QWidget *image
            = widget()->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        if (image && (t == QAccessible::Name || t == QAccessible::Description)) {
            const QString own = QAccessibleWidget::text(t);
            if (!own.isEmpty())
                return own;
            return t == QAccessible::Name ? image->accessibleName()
                                          : image->accessibleDescription();
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList { pressAction(), showMenuAction() } + QAccessibleWidget::actionNames();
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction())
            return { QStringLiteral("Return") };
        if (action == showMenuAction())
            return { QStringLiteral("Menu") };
        return QAccessibleWidget::keyBindingsForAction(action);
    }

    void doAction(const QString &action) override
    {
        const Qt::Key key = action == pressAction() ? Qt::Key_Return
            : action == showMenuAction()            ? Qt::Key_Menu
                                                    : Qt::Key_unknown;
        if (key == Qt::Key_unknown || !widget()->isEnabled()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Posted: the tool's request returns before a dialog the slot opens.
        QCoreApplication::postEvent(widget(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    }
};

QAccessibleInterface *slotAccessible(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && widget->property(SlotProperty).toBool() ? new SlotAccessible(widget) : nullptr;
}

} // namespace

void setSlotTexts(QWidget *slot, const LaunchItem &item, qint32 itemNumber)
{
    slot->setToolTip(item.Name);
    const SlotDescription text = describeSlot(item, itemNumber);
    slot->setAccessibleName(text.name);
    slot->setAccessibleDescription(text.description);
}

void makeSlotAccessible(QWidget *slot)
{
    static const bool installed = [] {
        QAccessible::installFactory(slotAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    slot->setProperty(SlotProperty, true);
    slot->setFocusPolicy(Qt::TabFocus);
    // A screen reader that is already on made the slot's interface when the
    // panel was made, before it was a slot: that one goes, and the next
    // question makes the slot's.
    if (QAccessible::isActive()) {
        if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(slot);
            made && !dynamic_cast<SlotAccessible *>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

} // namespace quorv
