#pragma once

#include "base/text/standins.h"

#include <QPlainTextEdit>

namespace quorv {

// The editor's plain-text control. It keeps every character of its text as it
// was given: the marks that the control would take as its own (StandIns) are
// held as stand-ins inside it and given back on the way out, to the file, the
// printer and the clipboard. Text that comes in from outside (paste, drop,
// typing, replace texts) goes through the same mapping.
class TextMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextMemo(QWidget *parent = nullptr);

    // Replaces the whole text. Raises an Error, changing nothing, when the
    // text leaves no character free to stand in for the control's marks.
    void setText(const QString &text);
    // The whole text as it was given and edited, lines joined by '\n'.
    QString text() const;
    // Text from outside as the control is to hold it. Where it holds a
    // stand-in in use, the text's stand-ins are first changed to others
    // (which clears the undo history). Raises an Error when none are left.
    QString admit(QStringView incoming);
    // A pattern as the control holds it, for searching its text.
    QString toControl(const QString &text) const { return m_standIns.toControl(text); }
    QString fromControl(const QString &text) const { return m_standIns.fromControl(text); }

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    StandIns m_standIns;
};

} // namespace quorv
