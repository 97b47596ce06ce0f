// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/finddialog.h"

#include "base/core/text.h"
#include "gui/kit/formtable.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <span>

namespace quorv {

namespace {

// The dialogs' components in grid cells: column, row, columns and rows
// spanned. The rows stand in Tab order: the texts, the options, then the
// buttons.
constexpr ComponentRow FindComponents[] = {
    { ComponentKind::Label, u"lblFindText", u"", 0, 0, 1, 1, u"Fi&nd what:" },
    { ComponentKind::Edit, u"edtFindText", u"", 1, 0, 2, 1 },
    { ComponentKind::CheckBox, u"chkWholeWord", u"", 0, 1, 2, 1, u"Match &whole word only" },
    { ComponentKind::CheckBox, u"chkMatchCase", u"", 0, 2, 2, 1, u"Match &case" },
    { ComponentKind::GroupBox, u"rdoDirection", u"", 2, 1, 1, 2, u"Direction" },
    { ComponentKind::RadioButton, u"rdoUp", u"rdoDirection", 0, 0, 1, 1, u"&Up" },
    { ComponentKind::RadioButton, u"rdoDown", u"rdoDirection", 1, 0, 1, 1, u"&Down" },
    { ComponentKind::PushButton, u"btnFindNext", u"", 3, 0, 1, 1, u"&Find Next" },
    { ComponentKind::PushButton, u"btnCancel", u"", 3, 1, 1, 1, u"Cancel" },
};

constexpr ComponentRow ReplaceComponents[] = {
    { ComponentKind::Label, u"lblFindText", u"", 0, 0, 1, 1, u"Fi&nd what:" },
    { ComponentKind::Edit, u"edtFindText", u"", 1, 0, 2, 1 },
    { ComponentKind::Label, u"lblReplaceText", u"", 0, 1, 1, 1, u"Re&place with:" },
    { ComponentKind::Edit, u"edtReplaceText", u"", 1, 1, 2, 1 },
    { ComponentKind::CheckBox, u"chkWholeWord", u"", 0, 2, 2, 1, u"Match &whole word only" },
    { ComponentKind::CheckBox, u"chkMatchCase", u"", 0, 3, 2, 1, u"Match &case" },
    { ComponentKind::GroupBox, u"rdoDirection", u"", 2, 2, 1, 2, u"Direction" },
    { ComponentKind::RadioButton, u"rdoUp", u"rdoDirection", 0, 0, 1, 1, u"&Up" },
    { ComponentKind::RadioButton, u"rdoDown", u"rdoDirection", 1, 0, 1, 1, u"&Down" },
    { ComponentKind::PushButton, u"btnFindNext", u"", 3, 0, 1, 1, u"&Find Next" },
    { ComponentKind::PushButton, u"btnReplace", u"", 3, 1, 1, 1, u"&Replace" },
    { ComponentKind::PushButton, u"btnReplaceAll", u"", 3, 2, 1, 1, u"Replace &All" },
    { ComponentKind::PushButton, u"btnCancel", u"", 3, 3, 1, 1, u"Cancel" },
};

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
    buildForm(this,
              replace ? std::span<const ComponentRow>(ReplaceComponents)
                      : std::span<const ComponentRow>(FindComponents),
              Placement::Grid);
    m_findText = component<QLineEdit>(this, u"edtFindText"_qs);
    m_findText->setMaxLength(MaxTextLength);
    if (replace) {
        m_replaceText = component<QLineEdit>(this, u"edtReplaceText"_qs);
        m_replaceText->setMaxLength(MaxTextLength);
    }
    m_wholeWord = component<QCheckBox>(this, u"chkWholeWord"_qs);
    m_matchCase = component<QCheckBox>(this, u"chkMatchCase"_qs);
    m_down = component<QRadioButton>(this, u"rdoDown"_qs);
    m_down->setChecked(true);

    auto *findNext = component<QPushButton>(this, u"btnFindNext"_qs);
    findNext->setDefault(true);
    connect(findNext, &QPushButton::clicked, this, [this] {
        m_pressed = 0;
        Q_EMIT find();
    });
    connect(component<QPushButton>(this, u"btnCancel"_qs), &QPushButton::clicked, this,
            &QDialog::reject);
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
    connect(component<QPushButton>(this, u"btnReplace"_qs), &QPushButton::clicked, this,
            [pressed] { pressed(frReplace); });
    connect(component<QPushButton>(this, u"btnReplaceAll"_qs), &QPushButton::clicked, this,
            [pressed] { pressed(frReplaceAll); });
}

QString ReplaceDialog::ReplaceText() const
{
    return cutText(m_replaceText->text(), MaxTextLength);
}

} // namespace quorv
