// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/text/scantext.h"
#include "gui/kit/formtable.h"

#include <QDialog>

#include <vector>

namespace quorv {

// The editor's modeless find dialog ("FindDialog1"). It keeps its texts and
// options while hidden, for the whole run. FindText() and Options() read the
// controls; the press bits (frReplace, frReplaceAll) are those of the button
// that raised the last event.
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxTextLength = 255;

    explicit FindDialog(QWidget *parent = nullptr);

    QString FindText() const;
    FindOptions Options() const;

Q_SIGNALS:
    void find(); // Find Next was pressed

protected:
    enum class Kind { Find, Replace };
    FindDialog(QWidget *parent, Kind kind);

    // The dialogs' components, made by their table; those of the replace
    // text and the replace buttons in the replace dialog only.
    static std::vector<FormRow<FindDialog>> components(Kind kind);

    QLabel *lblFindText = nullptr;
    QLineEdit *edtFindText = nullptr;
    QLabel *lblReplaceText = nullptr;
    QLineEdit *edtReplaceText = nullptr;
    QCheckBox *chkWholeWord = nullptr;
    QCheckBox *chkMatchCase = nullptr;
    QGroupBox *rdoDirection = nullptr;
    QRadioButton *rdoUp = nullptr;
    QRadioButton *rdoDown = nullptr;
    QPushButton *btnFindNext = nullptr;
    QPushButton *btnReplace = nullptr;
    QPushButton *btnReplaceAll = nullptr;
    QPushButton *btnCancel = nullptr;
    FindOptions m_pressed = 0;
};

// The editor's modeless replace dialog ("ReplaceDialog1").
class ReplaceDialog : public FindDialog
{
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget *parent = nullptr);

    QString ReplaceText() const;

Q_SIGNALS:
    void replace(); // Replace (frReplace) or Replace All (frReplaceAll) was pressed
};

} // namespace quorv
