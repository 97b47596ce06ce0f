// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/kit/components.h"
#include "gui/kit/guard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>

class QMenuBar;

namespace quorv {

// The kinds of component that a form's table makes (FormRow below names them
// by the class of the member that keeps the component).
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

// How a table places its components. Fixed: left and top are client
// coordinates in the parent, width and height the size. Grid: left and top are
// the column and row of a cell of the parent's grid, width and height the
// columns and rows the component spans; the form takes the size its grid needs.
enum class Placement { Fixed, Grid };

// A component's place in its parent: left, top, width and height in pixels
// (Placement::Fixed), or column, row, columns and rows of the parent's grid
// (Placement::Grid).
struct Place
{
    int left = 0, top = 0, width = 0, height = 0;
};

// The member of Form that keeps a component. Its type is the component's
// class: Panel, QLabel, QPushButton, SpeedButton, ImageBox, QLineEdit,
// QCheckBox, QComboBox (editable), QWidget (painted by its form), RadioGroup
// (the caption lists its items, separated by "\n"), QGroupBox (the caption is
// its title), QRadioButton. None stands for the form itself.
template<typename Form>
using ComponentMember
    = std::variant<std::monostate, Panel * Form::*, QLabel * Form::*, QPushButton * Form::*,
                   SpeedButton * Form::*, ImageBox * Form::*, QLineEdit * Form::*,
                   QCheckBox * Form::*, QComboBox * Form::*, QWidget * Form::*,
                   RadioGroup * Form::*, QGroupBox * Form::*, QRadioButton * Form::*>;

// A form declared as one table, row for row: the member of the form that keeps
// the component, its name, place and size, caption, parent, hint, the
// component it labels (for a label: its buddy, which assistive technology then
// names by the label) and its glyph. The compiler finds the components, and
// their class follows from the member's type. The name is the component's
// objectName; the parent is another, earlier row's member, or none for the
// form; a button with a glyph shows that standard glyph right of its caption.
// A label without a buddy of its own whose caption has a mnemonic is the buddy
// of the next row's component. A component with a hint but no caption is named
// by its hint.
template<typename Form> struct FormRow
{
    ComponentMember<Form> member;
    const char16_t *name;
    Place place;
    const char16_t *caption = u"";
    ComponentMember<Form> parent = {};
    const char16_t *hint = u"";
    ComponentMember<Form> buddy = {};
    std::optional<StandardGlyph> glyph = {};
};

// Whether rows make a form: every row has a member of its own, parents come
// before their children, buddies are rows of the table and only labels have
// them, glyphs are on buttons only. For a static_assert on a form's table.
template<typename Form> constexpr bool wellFormed(std::span<const FormRow<Form>> rows)
{
    using LabelMember = QLabel *Form::*;
    using ButtonMember = QPushButton *Form::*;
    const auto among = [&](const ComponentMember<Form> &member, std::size_t end) {
        for (std::size_t i = 0; i < end; ++i) {
            if (rows[i].member == member)
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FormRow<Form> &row = rows[i];
        if (std::holds_alternative<std::monostate>(row.member) || among(row.member, i))
            return false;
        if (!std::holds_alternative<std::monostate>(row.parent) && !among(row.parent, i))
            return false;
        if (!std::holds_alternative<std::monostate>(row.buddy)
            && (!std::holds_alternative<LabelMember>(row.member) || !among(row.buddy, rows.size())))
            return false;
        if (row.glyph && !std::holds_alternative<ButtonMember>(row.member))
            return false;
    }
    return true;
}

template<typename Form, std::size_t N> constexpr bool wellFormed(const FormRow<Form> (&rows)[N])
{
    return wellFormed(std::span<const FormRow<Form>>(rows));
}

namespace detail {

// Creates, names and places the components of one form, row by row.
class ComponentBuilder
{
public:
    ComponentBuilder(QWidget *form, Placement placement);
    // A component of kind on parent; a label with a buddy of its own
    // (ownBuddy) does not take the next row's component.
    QWidget *add(ComponentKind kind, QWidget *parent, const char16_t *name, Place place,
                 const char16_t *caption, const char16_t *hint, bool ownBuddy);

private:
    Placement m_placement;
    QLabel *m_pendingLabel = nullptr;
};

template<typename T> constexpr ComponentKind kindOf(std::optional<StandardGlyph> glyph)
{
    if constexpr (std::is_same_v<T, Panel>) {
        return ComponentKind::Panel;
    } else if constexpr (std::is_same_v<T, QLabel>) {
        return ComponentKind::Label;
    } else if constexpr (std::is_same_v<T, QPushButton>) {
        if (!glyph)
            return ComponentKind::PushButton;
        switch (*glyph) {
        case StandardGlyph::Ok:
            return ComponentKind::OkButton;
        case StandardGlyph::Cancel:
            return ComponentKind::CancelButton;
        case StandardGlyph::Help:
            return ComponentKind::HelpButton;
        }
        return ComponentKind::PushButton;
    } else if constexpr (std::is_same_v<T, SpeedButton>) {
        return ComponentKind::SpeedButton;
    } else if constexpr (std::is_same_v<T, ImageBox>) {
        return ComponentKind::Image;
    } else if constexpr (std::is_same_v<T, QLineEdit>) {
        return ComponentKind::Edit;
    } else if constexpr (std::is_same_v<T, QCheckBox>) {
        return ComponentKind::CheckBox;
    } else if constexpr (std::is_same_v<T, QComboBox>) {
        return ComponentKind::ComboBox;
    } else if constexpr (std::is_same_v<T, QWidget>) {
        return ComponentKind::PaintBox;
    } else if constexpr (std::is_same_v<T, RadioGroup>) {
        return ComponentKind::RadioGroup;
    } else if constexpr (std::is_same_v<T, QGroupBox>) {
        return ComponentKind::GroupBox;
    } else {
        static_assert(std::is_same_v<T, QRadioButton>);
        return ComponentKind::RadioButton;
    }
}

// The component that member of form keeps; the form itself for none.
template<typename Form> QWidget *widgetOf(Form *form, const ComponentMember<Form> &member)
{
    return std::visit(
        [form]<typename M>(M m) -> QWidget * {
            if constexpr (std::is_same_v<M, std::monostate>)
                return form;
            else
                return form->*m;
        },
        member);
}

} // namespace detail

// Creates the components of rows on form, in order, and sets form's members
// to them.
template<typename Form>
void buildForm(Form *form, std::type_identity_t<std::span<const FormRow<Form>>> rows,
               Placement placement = Placement::Fixed)
{
    detail::ComponentBuilder builder(form, placement);
    for (const FormRow<Form> &row : rows) {
        QWidget *parent = detail::widgetOf(form, row.parent);
        const bool ownBuddy = !std::holds_alternative<std::monostate>(row.buddy);
        std::visit(
            [&]<typename M>(M member) {
                if constexpr (!std::is_same_v<M, std::monostate>) {
                    using T
                        = std::remove_pointer_t<std::remove_reference_t<decltype(form->*member)>>;
                    QWidget *widget = builder.add(detail::kindOf<T>(row.glyph), parent, row.name,
                                                  row.place, row.caption, row.hint, ownBuddy);
                    form->*member = static_cast<T *>(widget);
                }
            },
            row.member);
    }
    // Buddies may come later in the table than their labels.
    for (const FormRow<Form> &row : rows) {
        if (auto *label = std::get_if<QLabel * Form::*>(&row.member);
            label && !std::holds_alternative<std::monostate>(row.buddy))
            (form->**label)->setBuddy(detail::widgetOf(form, row.buddy));
    }
}

// The tops of a column of lines, top to bottom: each line starts its gap
// below the bottom of the line above it, the first its gap below the top
// edge; the column ends its margin below the last line. The lines are a
// form's rows as its geometry table gives them: inserting one moves the
// lines below it, and the column's height, with it.
struct Line
{
    int gap;
    int height;
};

template<std::size_t N> class LineColumn
{
public:
    consteval LineColumn(const Line (&lines)[N], int margin)
    {
        int bottom = 0;
        for (std::size_t i = 0; i < N; ++i) {
            m_tops[i] = bottom + lines[i].gap;
            bottom = m_tops[i] + lines[i].height;
        }
        m_height = bottom + margin;
    }

    // The top of line i.
    constexpr int operator[](std::size_t i) const { return m_tops[i]; }
    // From the top edge to the margin's end.
    constexpr int height() const { return m_height; }

private:
    std::array<int, N> m_tops {};
    int m_height = 0;
};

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
