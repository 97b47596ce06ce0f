// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/finddialog.h"

#include "base/core/text.h"
#include "gui/kit/formtable.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace quorv {

namespace {

// The grid rows of the texts' column (find text, replace text, whole word,
// match case) and of the buttons' column (Find Next, Replace, Replace All,
// Cancel), top down, of the lines that a dialog has; a line it has not gets
// no row, and the lines below it move up.
enum TextLine { FindTextLine, ReplaceTextLine, WholeWordLine, MatchCaseLine };
enum ButtonLine { FindNextLine, ReplaceLine, ReplaceAllLine, CancelLine };
constexpr int NoRow = -1;

std::array<int, 4> gridRows(std::array<bool, 4> present)
{
    std::array<int, 4> rows {};
    int next = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows.at(i) = present.at(i) ? next++ : NoRow;
    return rows;
}

} // namespace

std::vector<FormRow<FindDialog>> FindDialog::components(Kind kind)
{
    using F = FindDialog;
    const bool replace = kind == Kind::Replace;
    const std::array<int, 4> text = gridRows({ true, replace, true, true });
    const std::array<int, 4> button = gridRows({ true, replace, replace, true });
    // Grid cells: column, row, columns and rows spanned. The rows stand in
    // Tab order: the texts, the options, then the buttons. (An array, then
    // copied: GCC 12 fails on a vector made from these rows' braced list.)
    const FormRow<F> all[] = {
        { &F::lblFindText, u"lblFindText", { 0, text[FindTextLine], 1, 1 }, u"Fi&nd what:" },
        { &F::edtFindText, u"edtFindText", { 1, text[FindTextLine], 2, 1 } },
        { &F::lblReplaceText,
          u"lblReplaceText",
          { 0, text[ReplaceTextLine], 1, 1 },
          u"Re&place with:" },
        { &F::edtReplaceText, u"edtReplaceText", { 1, text[ReplaceTextLine], 2, 1 } },
        { &F::chkWholeWord,
          u"chkWholeWord",
          { 0, text[WholeWordLine], 2, 1 },
          u"Match &whole word only" },
        { &F::chkMatchCase, u"chkMatchCase", { 0, text[MatchCaseLine], 2, 1 }, u"Match &case" },
        { &F::rdoDirection, u"rdoDirection", { 2, text[WholeWordLine], 1, 2 }, u"Direction" },
        { .member = &F::rdoUp,
          .name = u"rdoUp",
          .place = { 0, 0, 1, 1 },
          .caption = u"&Up",
          .parent = &F::rdoDirection },
        { .member = &F::rdoDown,
          .name = u"rdoDown",
          .place = { 1, 0, 1, 1 },
          .caption = u"&Down",
          .parent = &F::rdoDirection },
        { &F::btnFindNext, u"btnFindNext", { 3, button[FindNextLine], 1, 1 }, u"&Find Next" },
        { &F::btnReplace, u"btnReplace", { 3, button[ReplaceLine], 1, 1 }, u"&Replace" },
        { &F::btnReplaceAll,
          u"btnReplaceAll",
          { 3, button[ReplaceAllLine], 1, 1 },
          u"Replace &All" },
        { &F::btnCancel, u"btnCancel", { 3, button[CancelLine], 1, 1 }, u"Cancel" },
    };
    std::vector<FormRow<F>> rows;
    std::copy_if(std::begin(all), std::end(all), std::back_inserter(rows),
                 [](const FormRow<F> &row) { return row.place.top != NoRow; });
    return rows;
}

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
    const std::vector<FormRow<FindDialog>> rows = components(kind);
    Q_ASSERT(wellFormed<FindDialog>(rows));
    buildForm(this, rows, Placement::Grid);
    edtFindText->setMaxLength(MaxTextLength);
    if (replace)
        edtReplaceText->setMaxLength(MaxTextLength);
    rdoDown->setChecked(true);

    btnFindNext->setDefault(true);
    connect(btnFindNext, &QPushButton::clicked, this, [this] {
        m_pressed = 0;
        Q_EMIT find();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString FindDialog::FindText() const
{
    return cutText(edtFindText->text(), MaxTextLength);
}

FindOptions FindDialog::Options() const
{
    FindOptions options = m_pressed;
    if (rdoDown->isChecked())
        options |= frDown;
    if (chkMatchCase->isChecked())
        options |= frMatchCase;
    if (chkWholeWord->isChecked())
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
    connect(btnReplace, &QPushButton::clicked, this, [pressed] { pressed(frReplace); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [pressed] { pressed(frReplaceAll); });
}

QString ReplaceDialog::ReplaceText() const
{
    return cutText(edtReplaceText->text(), MaxTextLength);
}

} // namespace quorv
