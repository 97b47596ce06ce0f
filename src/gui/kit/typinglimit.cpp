// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/typinglimit.h"

#include "base/core/text.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QValidator>

namespace quorv {

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// Cuts what the user inserts while one of the edit's input events (keys, input
// method, mouse paste, drop, context menu) is being handled; a text set by code
// passes as it is. Qt runs the validator before it reports the change, so the
// user sees only the cut text. userInput counts the input events in hand.
class TypingLimit final : public QValidator
{
public:
    TypingLimit(QLineEdit *edit, int maxChars, const int *userInput)
        : QValidator(edit)
        , m_maxChars(maxChars)
        , m_last(edit->text())
        , m_userInput(userInput)
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &now) { m_last = now; });
    }

    State validate(QString &input, int &pos) const override
    {
        if (*m_userInput > 0 && input != m_last) {
            const TypedText limited = limitTypedText(m_last, input, m_maxChars);
            if (limited.text != input) {
                input = limited.text;
                pos = limited.cursor;
            }
        }
        return Acceptable;
    }

private:
    int m_maxChars;
    QString m_last;
    const int *m_userInput;
};

// Counts the input events of an edit that are delivered to it.
class InputCounter final : public QObject
{
public:
    explicit InputCounter(QLineEdit *edit)
        : QObject(edit)
    {
        edit->installEventFilter(this);
    }
    const int *count() const { return &m_userInput; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (isUserInput(event->type())) {
            // The edit handles the event inside this call; count it as input
            // until then. The filter lets every event through.
            ++m_userInput;
            const bool handled = watched->event(event);
            --m_userInput;
            return handled;
        }
        return false;
    }

private:
    int m_userInput = 0;
};

// The line edit of a limited combo box. The box hands its keys to its line
// edit past the edit's filters, and so does an open completion list: this
// edit counts its input events whichever way they come.
class CountingLineEdit final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    const int *count() const { return &m_userInput; }

protected:
    bool event(QEvent *event) override
    {
        if (!isUserInput(event->type()))
            return QLineEdit::event(event);
        ++m_userInput;
        const bool handled = QLineEdit::event(event);
        --m_userInput;
        return handled;
    }

private:
    int m_userInput = 0;
};

} // namespace

TypedText limitTypedText(const QString &before, const QString &after, int maxChars)
{
    const int afterChars = charCount(after);
    if (afterChars <= maxChars || afterChars <= charCount(before))
        return { after, int(after.size()) };

    // after = prefix + inserted + suffix, before = prefix + removed + suffix.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    if (prefix > 0 && after.at(prefix - 1).isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    if (suffix > 0 && after.at(after.size() - suffix).isLowSurrogate())
        --suffix;

    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    const int room = std::max(0, maxChars - (afterChars - charCount(inserted)));
    const QString kept = cutText(inserted, room);
    return { after.left(prefix) + kept + after.right(suffix), int(prefix + kept.size()) };
}

void limitTyping(QLineEdit *edit, int maxChars)
{
    edit->setValidator(new TypingLimit(edit, maxChars, (new InputCounter(edit))->count()));
}

void limitTyping(QComboBox *box, int maxChars)
{
    auto *edit = new CountingLineEdit(box);
    edit->setText(box->currentText());
    box->setLineEdit(edit);
    edit->setValidator(new TypingLimit(edit, maxChars, edit->count()));
}

} // namespace quorv
