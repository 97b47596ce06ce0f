#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <span>

namespace quorv {

// A form declared as one table, row for row: kind, name, parent, place, size,
// caption, hint and, for a label, the component it labels (its buddy, which
// assistive technology then names by the label). The name is the component's
// objectName; the parent is another row's name, or empty for the form itself.
// A component with a hint but no caption is named by its hint.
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

// Creates the components of rows on form, in order.
void buildForm(QWidget *form, std::span<const ComponentRow> rows);

// The component of form named name; asserts that it exists and has type T.
template<typename T> T *component(const QWidget *form, const QString &name)
{
    T *found = form->findChild<T *>(name);
    Q_ASSERT_X(found, "quorv::component", qPrintable(name));
    return found;
}

} // namespace quorv
