#include "gui/editor/textmemo.h"

#include "base/core/errors.h"
#include "gui/kit/guard.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace quorv {

namespace {

StandIns standInsFor(QStringView text)
{
    std::optional<StandIns> standIns = StandIns::forText(text);
    if (!standIns)
        throw Error(QStringLiteral("The text uses nearly every private-use character; "
                                   "the editor cannot hold it unchanged"));
    return *standIns;
}

// The control's own text: block breaks read as '\n', nothing else changed
// (toPlainText() would also turn no-break spaces into blanks).
QString rawText(const QTextDocument *document)
{
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

TextMemo::TextMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_standIns(standInsFor({}))
{
}

void TextMemo::setText(const QString &text)
{
    StandIns standIns = standInsFor(text);
    m_standIns = standIns;
    setPlainText(m_standIns.toControl(text));
}

QString TextMemo::text() const
{
    return m_standIns.fromControl(rawText(document()));
}

QString TextMemo::admit(QStringView incoming)
{
    if (m_standIns.clashesWith(incoming)) {
        const QString held = rawText(document());
        const QString original = m_standIns.fromControl(held);
        const StandIns fresh = standInsFor(QString(original + incoming));
        const QString renewed = fresh.toControl(original);
        // Change only the stand-ins, in place, so the caret and the rest of
        // the text stay; undo would bring the old ones back, so it goes.
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        for (qsizetype i = 0; i < held.size(); ++i) {
            if (held[i] == renewed[i])
                continue;
            cursor.setPosition(int(i));
            cursor.setPosition(int(i + 1), QTextCursor::KeepAnchor);
            cursor.insertText(QString(renewed[i]));
        }
        cursor.endEditBlock();
        document()->clearUndoRedoStacks();
        m_standIns = fresh;
    }
    return m_standIns.toControl(incoming.toString());
}

QMimeData *TextMemo::createMimeDataFromSelection() const
{
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    auto *data = new QMimeData;
    data->setText(m_standIns.fromControl(selected));
    return data;
}

void TextMemo::insertFromMimeData(const QMimeData *source)
{
    guarded([&] {
        if (!source || !source->hasText())
            return;
        QMimeData admitted;
        admitted.setText(admit(source->text()));
        QPlainTextEdit::insertFromMimeData(&admitted);
    });
}

void TextMemo::keyPressEvent(QKeyEvent *event)
{
    guarded([&] {
        const QString typed = event->text();
        if (typed.isEmpty() || (!m_standIns.clashesWith(typed) && typed == toControl(typed))) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        // A typed mark or stand-in goes in as text, through the mapping.
        insertPlainText(admit(typed));
        event->accept();
    });
}

void TextMemo::inputMethodEvent(QInputMethodEvent *event)
{
    guarded([&] {
        if (event->commitString().isEmpty()) {
            QPlainTextEdit::inputMethodEvent(event);
            return;
        }
        QInputMethodEvent admitted(event->preeditString(), event->attributes());
        admitted.setCommitString(admit(event->commitString()), event->replacementStart(),
                                 event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&admitted);
    });
}

} // namespace quorv
