// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/kit/guard.h"

#include <QAction>
#include <QMenu>
#include <QRect>
#include <QString>
#include <QWidget>

#include <span>
#include <type_traits>

class QMenuBar;

namespace quorv {

// A form declared as one table, row for row: kind, name, parent, place, size,
// caption, hint and, for a label, the component it labels (its buddy, which
// assistive technology then names by the label). The name is the component's
// objectName; the parent is another row's name, or empty for the form itself.
// A label without a buddy of its own whose caption has a mnemonic is the buddy
// of the next row's component. A component with a hint but no caption is named
// by its hint.
enum class ComponentKind {
    Panel, // Panel
    Label, // QLabel
    PushButton, // QPushButton
    SpeedButton, // SpeedButton
    Image, // ImageBox
    Edit, // QLineEdit
    CheckBox, // QCheckBox
    ComboBox, // QComboBox, editable
    PaintBox, // QWidget painted by its form
    RadioGroup, // RadioGroup; the caption lists its items, separated by "\n"
    GroupBox, // QGroupBox; the caption is its title
    RadioButton, // QRadioButton
    OkButton, // QPushButton with the standard OK glyph right of its caption
    CancelButton, // the same with the Cancel glyph
    HelpButton, // the same with the Help glyph
};

struct ComponentRow
{
    ComponentKind kind;
    const char16_t *name;
    const char16_t *parent;
    int left, top, width, height;
    const char16_t *caption = u"";
    const char16_t *hint = u"";
    const char16_t *buddy = u"";
};

// How a table places its components. Fixed: left and top are client
// coordinates in the parent, width and height the size. Grid: left and top are
// the column and row of a cell of the parent's grid, width and height the
// columns and rows the component spans; the form takes the size its grid needs.
enum class Placement { Fixed, Grid };

// Creates the components of rows on form, in order.
void buildForm(QWidget *form, std::span<const ComponentRow> rows,
               Placement placement = Placement::Fixed);

// The component of form named name; asserts that it exists and has type T.
template<typename T> T *component(const QWidget *form, const QString &name)
{
    T *found = form->findChild<T *>(name);
    Q_ASSERT_X(found, "quorv::component", qPrintable(name));
    return found;
}

// A menu bar declared as one table, row for row: a row with a menu member
// starts that menu, the rows after it are its entries, an entry without a
// caption a separator. A row gives the object's name (a menu's action takes
// it too), the form's member that keeps the object, the caption, the shortcut
// and the form's handler: a menu's runs when the menu is about to show, an
// entry's when the entry is triggered.
template<typename Form> struct MenuRow
{
    QMenu *Form::*menu;
    QAction *Form::*item;
    const char16_t *name;
    const char16_t *caption;
    const char16_t *shortcut;
    void (Form::*handler)();
};

namespace detail {
QMenu *addMenu(QMenuBar *bar, const char16_t *name, const char16_t *caption);
QAction *addMenuEntry(QMenu *menu, const char16_t *name, const char16_t *caption,
                      const char16_t *shortcut);
} // namespace detail

// Fills bar with the menus of rows, in order, and sets form's members to them.
template<typename Form>
void buildMenu(Form *form, QMenuBar *bar, std::type_identity_t<std::span<const MenuRow<Form>>> rows)
{
    QMenu *menu = nullptr;
    for (const MenuRow<Form> &row : rows) {
        if (row.menu) {
            menu = detail::addMenu(bar, row.name, row.caption);
            form->*row.menu = menu;
            if (row.handler)
                guardedConnect(menu, &QMenu::aboutToShow, form, row.handler);
            continue;
        }
        QAction *action = detail::addMenuEntry(menu, row.name, row.caption, row.shortcut);
        form->*row.item = action;
        if (row.handler)
            guardedConnect(action, &QAction::triggered, form, row.handler);
    }
}

} // namespace quorv
