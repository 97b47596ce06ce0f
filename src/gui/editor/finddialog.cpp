#include "gui/editor/finddialog.h"

#include "base/core/text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <span>

namespace quorv {

namespace {

// --- The forms ----------------------------------------------------------------

enum class Part { Label, Edit, Check, Group, Radio, Button };

// One component: kind, name, the group it sits in (none: the form), its grid
// cell and span, and its text. A label is the buddy of the edit that follows it.
// The rows stand in Tab order: the texts, the options, then the buttons.
struct FormRow
{
    Part kind;
    const char16_t *name;
    const char16_t *group;
    int row, column, rowSpan, columnSpan;
    const char16_t *text;
};

constexpr FormRow FindForm[] = {
    { Part::Label, u"lblFindText", nullptr, 0, 0, 1, 1, u"Fi&nd what:" },
    { Part::Edit, u"edtFindText", nullptr, 0, 1, 1, 2, u"" },
    { Part::Check, u"chkWholeWord", nullptr, 1, 0, 1, 2, u"Match &whole word only" },
    { Part::Check, u"chkMatchCase", nullptr, 2, 0, 1, 2, u"Match &case" },
    { Part::Group, u"rdoDirection", nullptr, 1, 2, 2, 1, u"Direction" },
    { Part::Radio, u"rdoUp", u"rdoDirection", 0, 0, 1, 1, u"&Up" },
    { Part::Radio, u"rdoDown", u"rdoDirection", 0, 1, 1, 1, u"&Down" },
    { Part::Button, u"btnFindNext", nullptr, 0, 3, 1, 1, u"&Find Next" },
    { Part::Button, u"btnCancel", nullptr, 1, 3, 1, 1, u"Cancel" },
};

constexpr FormRow ReplaceForm[] = {
    { Part::Label, u"lblFindText", nullptr, 0, 0, 1, 1, u"Fi&nd what:" },
    { Part::Edit, u"edtFindText", nullptr, 0, 1, 1, 2, u"" },
    { Part::Label, u"lblReplaceText", nullptr, 1, 0, 1, 1, u"Re&place with:" },
    { Part::Edit, u"edtReplaceText", nullptr, 1, 1, 1, 2, u"" },
    { Part::Check, u"chkWholeWord", nullptr, 2, 0, 1, 2, u"Match &whole word only" },
    { Part::Check, u"chkMatchCase", nullptr, 3, 0, 1, 2, u"Match &case" },
    { Part::Group, u"rdoDirection", nullptr, 2, 2, 2, 1, u"Direction" },
    { Part::Radio, u"rdoUp", u"rdoDirection", 0, 0, 1, 1, u"&Up" },
    { Part::Radio, u"rdoDown", u"rdoDirection", 0, 1, 1, 1, u"&Down" },
    { Part::Button, u"btnFindNext", nullptr, 0, 3, 1, 1, u"&Find Next" },
    { Part::Button, u"btnReplace", nullptr, 1, 3, 1, 1, u"&Replace" },
    { Part::Button, u"btnReplaceAll", nullptr, 2, 3, 1, 1, u"Replace &All" },
    { Part::Button, u"btnCancel", nullptr, 3, 3, 1, 1, u"Cancel" },
};

using Parts = QHash<QString, QWidget *>;

Parts buildForm(QDialog *form, std::span<const FormRow> rows)
{
    Parts parts;
    auto *layout = new QGridLayout(form);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QLabel *pendingLabel = nullptr;
    for (const FormRow &row : rows) {
        const QString text = QString::fromUtf16(row.text);
        QWidget *widget = nullptr;
        switch (row.kind) {
        case Part::Label:
            widget = pendingLabel = new QLabel(text);
            break;
        case Part::Edit: {
            auto *edit = new QLineEdit(text);
            edit->setMaxLength(FindDialog::MaxTextLength);
            if (pendingLabel)
                pendingLabel->setBuddy(edit);
            pendingLabel = nullptr;
            widget = edit;
            break;
        }
        case Part::Check:
            widget = new QCheckBox(text);
            break;
        case Part::Group: {
            auto *group = new QGroupBox(text);
            new QGridLayout(group);
            widget = group;
            break;
        }
        case Part::Radio:
            widget = new QRadioButton(text);
            break;
        case Part::Button:
            widget = new QPushButton(text);
            break;
        }
        widget->setObjectName(QString::fromUtf16(row.name));
        QGridLayout *target = layout;
        if (row.group)
            target
                = static_cast<QGridLayout *>(parts.value(QString::fromUtf16(row.group))->layout());
        target->addWidget(widget, row.row, row.column, row.rowSpan, row.columnSpan);
        parts.insert(widget->objectName(), widget);
    }
    return parts;
}

template<typename T> T *part(const Parts &parts, const char16_t *name)
{
    auto *widget = qobject_cast<T *>(parts.value(QString::fromUtf16(name)));
    Q_ASSERT(widget);
    return widget;
}

} // namespace

FindDialog::FindDialog(QWidget *parent)
    : FindDialog(parent, Kind::Find)
{
}

FindDialog::FindDialog(QWidget *parent, Kind kind)
    : QDialog(parent)
{
    const bool replace = kind == Kind::Replace;
    setObjectName(replace ? u"ReplaceDialog1"_qs : u"FindDialog1"_qs);
    setWindowTitle(replace ? u"Replace"_qs : u"Find"_qs);
    setModal(false);
    const Parts parts = buildForm(
        this, replace ? std::span<const FormRow>(ReplaceForm) : std::span<const FormRow>(FindForm));
    m_findText = part<QLineEdit>(parts, u"edtFindText");
    if (replace)
        m_replaceText = part<QLineEdit>(parts, u"edtReplaceText");
    m_wholeWord = part<QCheckBox>(parts, u"chkWholeWord");
    m_matchCase = part<QCheckBox>(parts, u"chkMatchCase");
    m_down = part<QRadioButton>(parts, u"rdoDown");
    m_down->setChecked(true);

    auto *findNext = part<QPushButton>(parts, u"btnFindNext");
    findNext->setDefault(true);
    connect(findNext, &QPushButton::clicked, this, [this] {
        m_pressed = 0;
        Q_EMIT find();
    });
    connect(part<QPushButton>(parts, u"btnCancel"), &QPushButton::clicked, this, &QDialog::reject);
}

QString FindDialog::FindText() const
{
    return cutText(m_findText->text(), MaxTextLength);
}

FindOptions FindDialog::Options() const
{
    FindOptions options = m_pressed;
    if (m_down->isChecked())
        options |= frDown;
    if (m_matchCase->isChecked())
        options |= frMatchCase;
    if (m_wholeWord->isChecked())
        options |= frWholeWord;
    return options;
}

ReplaceDialog::ReplaceDialog(QWidget *parent)
    : FindDialog(parent, Kind::Replace)
{
    auto pressed = [this](FindOptions button) {
        m_pressed = button;
        Q_EMIT replace();
    };
    connect(findChild<QPushButton *>(u"btnReplace"_qs), &QPushButton::clicked, this,
            [pressed] { pressed(frReplace); });
    connect(findChild<QPushButton *>(u"btnReplaceAll"_qs), &QPushButton::clicked, this,
            [pressed] { pressed(frReplaceAll); });
}

QString ReplaceDialog::ReplaceText() const
{
    return cutText(m_replaceText->text(), MaxTextLength);
}

} // namespace quorv
