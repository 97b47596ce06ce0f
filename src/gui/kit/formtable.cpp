#include "gui/kit/formtable.h"

#include "gui/kit/components.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
    case ComponentKind::OkButton:
        return glyphButton(StandardGlyph::Ok, parent, caption);
    case ComponentKind::CancelButton:
        return glyphButton(StandardGlyph::Cancel, parent, caption);
    case ComponentKind::HelpButton:
        return glyphButton(StandardGlyph::Help, parent, caption);
    }
    return nullptr;
}

} // namespace

void buildForm(QWidget *form, std::span<const ComponentRow> rows)
{
    for (const ComponentRow &row : rows) {
        const QString parentName = QString::fromUtf16(row.parent);
        QWidget *parent = parentName.isEmpty() ? form : component<QWidget>(form, parentName);
        QWidget *widget = create(row.kind, parent, QString::fromUtf16(row.caption));
        widget->setObjectName(QString::fromUtf16(row.name));
        widget->setGeometry(row.left, row.top, row.width, row.height);
        const QString hint = QString::fromUtf16(row.hint);
        if (!hint.isEmpty())
            widget->setToolTip(hint);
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

} // namespace quorv
