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
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case ComponentKind::PaintBox:
        return new QWidget(parent);
    case ComponentKind::RadioGroup: {
        auto *group = new RadioGroup(parent);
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
    return nullptr;
}

// The grid that lays out the components of parent, made with its first one.
QGridLayout *gridOf(QWidget *parent)
{
    if (!parent->layout())
        return new QGridLayout(parent);
    auto *grid = qobject_cast<QGridLayout *>(parent->layout());
    Q_ASSERT_X(grid, "quorv::buildForm", "the parent's layout is no grid");
    return grid;
}

} // namespace

void buildForm(QWidget *form, std::span<const ComponentRow> rows, Placement placement)
{
    if (placement == Placement::Grid)
        gridOf(form)->setSizeConstraint(QLayout::SetFixedSize);
    QLabel *pendingLabel = nullptr;
    for (const ComponentRow &row : rows) {
        const QString parentName = QString::fromUtf16(row.parent);
        QWidget *parent = parentName.isEmpty() ? form : component<QWidget>(form, parentName);
        const QString caption = QString::fromUtf16(row.caption);
        QWidget *widget = create(row.kind, parent, caption);
        widget->setObjectName(QString::fromUtf16(row.name));
        if (placement == Placement::Grid)
            gridOf(parent)->addWidget(widget, row.top, row.left, row.height, row.width);
        else
            widget->setGeometry(row.left, row.top, row.width, row.height);
        const QString hint = QString::fromUtf16(row.hint);
        if (!hint.isEmpty())
            widget->setToolTip(hint);
        if (pendingLabel)
            pendingLabel->setBuddy(widget);
        pendingLabel = nullptr;
        if (row.kind == ComponentKind::Label && !*row.buddy
            && !QKeySequence::mnemonic(caption).isEmpty())
            pendingLabel = static_cast<QLabel *>(widget);
        if (!hint.isEmpty() && !*row.caption)
            widget->setAccessibleName(hint);
    }
    // Buddies may come later in the table than their labels.
    for (const ComponentRow &row : rows) {
        if (*row.buddy)
            component<QLabel>(form, QString::fromUtf16(row.name))
                ->setBuddy(component<QWidget>(form, QString::fromUtf16(row.buddy)));
    }
}

namespace detail {

QMenu *addMenu(QMenuBar *bar, const char16_t *name, const char16_t *caption)
{
    QMenu *menu = bar->addMenu(QString::fromUtf16(caption));
    menu->setObjectName(QString::fromUtf16(name));
    menu->menuAction()->setObjectName(QString::fromUtf16(name));
    return menu;
}

QAction *addMenuEntry(QMenu *menu, const char16_t *name, const char16_t *caption,
                      const char16_t *shortcut)
{
    const QString text = QString::fromUtf16(caption);
    QAction *action = text.isEmpty() ? menu->addSeparator() : menu->addAction(text);
    action->setObjectName(QString::fromUtf16(name));
    const QString keys = QString::fromUtf16(shortcut);
    if (!keys.isEmpty())
        action->setShortcut(QKeySequence(keys));
    return action;
}

} // namespace detail

} // namespace quorv
