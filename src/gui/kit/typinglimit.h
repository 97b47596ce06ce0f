// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QComboBox;
class QLineEdit;

namespace quorv {

// A field's maximum length binds what the user types or pastes, not what the
// program puts into the field: QLineEdit::setMaxLength would also cut the
// texts set by code, and counts UTF-16 units rather than characters.

struct TypedText
{
    QString text;
    int cursor = 0;
};

// The text that a user edit from before to after may give, with maxChars
// characters at most: what the edit inserted is cut to the room left. An edit
// that does not lengthen the text is kept, even over the limit.
TypedText limitTypedText(const QString &before, const QString &after, int maxChars);

// Makes edit keep its user edits within maxChars characters.
void limitTyping(QLineEdit *edit, int maxChars);
// Gives the editable box a line edit of ours that keeps the user edits within
// maxChars characters, whether its keys come through the box or through a
// completion list. Call it before anything holds the box's line edit.
void limitTyping(QComboBox *box, int maxChars);

} // namespace quorv
