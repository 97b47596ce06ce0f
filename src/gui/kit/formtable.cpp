// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/formtable.h"

#include "gui/kit/components.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

namespace quorv {

namespace {

// Turns the rows of a form's or menu's table into live Qt objects. A ComponentBuilder serves one
// form and takes its rows in order: each add makes the widget for its kind, names it, places it
// and settles the buddy of a label in the row before. That pending label is carried from call to
// call, so the order of rows matters. The menu functions keep nothing between calls; the caller
// passes the bar or menu each time.
QPushButton *glyphButton(StandardGlyph glyph, QWidget *parent, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setIcon(standardGlyph(glyph));
    // The glyph stands right of the caption.
    button->setLayoutDirection(Qt::RightToLeft);
    return button;
}

QWidget *create(ComponentKind kind, QWidget *parent, const QString &caption)
{
    switch (kind) {
    case ComponentKind::Panel:
        return new Panel(parent);
    case ComponentKind::Label:
        return new QLabel(caption, parent);
    case ComponentKind::PushButton:
        return new QPushButton(caption, parent);
    case ComponentKind::SpeedButton:
        return new SpeedButton(parent);
    case ComponentKind::Image:
        return new ImageBox(parent);
    case ComponentKind::Edit:
        return new QLineEdit(parent);
    case ComponentKind::CheckBox:
        return new QCheckBox(caption, parent);
    case ComponentKind::ComboBox: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        // Return in the edit field must not add the typed text to the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case ComponentKind::PaintBox:
        return new QWidget(parent);
    case ComponentKind::RadioGroup: {
        auto *group = new RadioGroup(parent);
        // Empty lines make no item: "A\n\nB" gives the two items A and B.
        group->setItems(caption.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        return group;
    }
    case ComponentKind::GroupBox:
        return new QGroupBox(caption, parent);
    case ComponentKind::RadioButton:
        return new QRadioButton(caption, parent);
    case ComponentKind::OkButton:
        return glyphButton(StandardGlyph::Ok, parent, caption);
    case ComponentKind::CancelButton:
        return glyphButton(StandardGlyph::Cancel, parent, caption);
    case ComponentKind::HelpButton:
        return glyphButton(StandardGlyph::Help, parent, caption);
    }
    // Every kind returns above. Without a default case, a compiler can warn when a new kind is not
    // handled.
    return nullptr;
}

// The grid that lays out the components of parent, made with its first one.
QGridLayout *gridOf(QWidget *parent)
{
    // The constructor installs the grid on parent, so the next call finds it there.
    if (!parent->layout())
        return new QGridLayout(parent);
    auto *grid = qobject_cast<QGridLayout *>(parent->layout());
    Q_ASSERT_X(grid, "quorv::buildForm", "the parent's layout is no grid");
    return grid;
}

} // namespace

namespace detail {

ComponentBuilder::ComponentBuilder(QWidget *form, Placement placement)
    : m_placement(placement)
{
    // Only the form's own grid fixes a size; grids of nested parents are made later, without the
    // constraint.
    if (placement == Placement::Grid)
        gridOf(form)->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *ComponentBuilder::add(ComponentKind kind, QWidget *parent, const char16_t *name,
                               Place place, const char16_t *caption, const char16_t *hint,
                               bool ownBuddy)
{
    const QString text = QString::fromUtf16(caption);
    QWidget *widget = create(kind, parent, text);
    widget->setObjectName(QString::fromUtf16(name));
    // Qt takes row before column, so top goes before left: a place of 1, 2, 3, 1 starts at column
    // 1, row 2 and spans three columns and one row.
    if (m_placement == Placement::Grid)
        gridOf(parent)->addWidget(widget, place.top, place.left, place.height, place.width);
    else
        widget->setGeometry(place.left, place.top, place.width, place.height);
    const QString tip = QString::fromUtf16(hint);
    if (!tip.isEmpty())
        widget->setToolTip(tip);
    // Settled before this row can become the pending label itself, so a label is never its own
    // buddy. A pending label waits for one row only, whatever that row holds.
    if (m_pendingLabel)
        m_pendingLabel->setBuddy(widget);
    m_pendingLabel = nullptr;
    // "&Name" has a mnemonic and waits for the next row; plain "Name" does not.
    if (kind == ComponentKind::Label && !ownBuddy && !QKeySequence::mnemonic(text).isEmpty())
        m_pendingLabel = static_cast<QLabel *>(widget);
    if (!tip.isEmpty() && text.isEmpty())
        widget->setAccessibleName(tip);
    return widget;
}

} // namespace detail

namespace detail {

QMenu *addMenu(QMenuBar *bar, const char16_t *name, const char16_t *caption)
{
    QMenu *menu = bar->addMenu(QString::fromUtf16(caption));
    menu->setObjectName(QString::fromUtf16(name));
    // The menu's entry in the bar is an action of its own, with its own object name.
    menu->menuAction()->setObjectName(QString::fromUtf16(name));
    return menu;
}

QAction *addMenuEntry(QMenu *menu, const char16_t *name, const char16_t *caption,
                      const char16_t *shortcut)
{
    const QString text = QString::fromUtf16(caption);
    // A separator is an action too, so it gets a name and is returned like an entry.
    QAction *action = text.isEmpty() ? menu->addSeparator() : menu->addAction(text);
    action->setObjectName(QString::fromUtf16(name));
    const QString keys = QString::fromUtf16(shortcut);
    if (!keys.isEmpty())
        action->setShortcut(QKeySequence(keys));
    return action;
}

} // namespace detail

} // namespace quorv
