// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/text/standins.h"
#include "gui/editor/qsci.h"

namespace quorv {

// The editor's plain-text control: the Scintilla engine (a gap buffer with a
// line index) set up as a plain memo: no margins, folding, lexer, styling,
// auto-indent or brace matching, no word wrap, LF line ends, the keys of a
// plain text control. It gives back every character of its text as it was
// given (U+2028 and U+2029 are characters, not line ends). The engine takes
// the noncharacters for invalid bytes: they are held as stand-ins (StandIns)
// inside it and given back on the way out, to the file, the printer and the
// clipboard; text from outside (paste, drop, typing, replace texts) goes
// through the same mapping. Line ends come in as LF: CR LF and lone CR from
// setText, pastes, drops and replacements become LF, as in the editor's text
// model.
//
// Positions here count UTF-16 units of text(), a line break being the one
// character '\n'; they are the same in controlText().
class TextMemo : public QsciScintilla
{
    Q_OBJECT
public:
    explicit TextMemo(QWidget *parent = nullptr);

    // Replaces the whole text, without an undo step: caret at the start,
    // modified flag clear. Raises an Error, changing nothing, when the text
    // leaves no character free to stand in for the noncharacters.
    void setText(const QString &text) override;
    // The whole text as it was given and edited, lines joined by '\n'.
    QString text() const;
    // The text as the control holds it (with stand-ins), for searching.
    QString controlText() const;
    // Text from outside as the control is to hold it. Where it holds a
    // stand-in in use, the text's stand-ins are first changed to others
    // (which clears the undo history). Raises an Error when none are left.
    QString admit(QStringView incoming);
    // A pattern as the control holds it, for searching its text.
    QString toControl(const QString &text) const { return m_standIns.toControl(text); }
    QString fromControl(const QString &text) const { return m_standIns.fromControl(text); }
    qsizetype length() const;
    // The text holds ASCII characters only: a UTF-16 position is its byte
    // position in controlBytes().
    bool isAscii() const { return m_ascii; }
    // The text as the control holds it, in UTF-8, read in place: valid until
    // the next change of the text.
    QByteArrayView controlBytes() const;

    qsizetype anchor() const;
    qsizetype position() const; // the caret
    qsizetype selectionStart() const { return std::min(anchor(), position()); }
    qsizetype selectionEnd() const { return std::max(anchor(), position()); }
    // Selects from anchor to position and brings the caret into view.
    void select(qsizetype anchor, qsizetype position);

    // Replaces [start, end) by controlText (text as the control holds it:
    // admitted, LF line ends) as one edit, one undo step. The selection is
    // left to the caller.
    void replaceRange(qsizetype start, qsizetype end, const QString &controlText);
    // The same in byte positions of controlBytes(), with UTF-8 bytes.
    void replaceBytes(long from, long to, QByteArrayView bytes);
    // select() in byte positions.
    void selectBytes(long anchor, long position);
    // Text from outside in place of the selection, admitted.
    void replaceSelectedText(const QString &text) override;

    // The selection (or the caret) in viewport coordinates.
    QRect selectionRect() const;

    // Sets the font of the text, as the widget's font too (a pixel size is
    // kept in pixels).
    void setTextFont(const QFont &font);

protected:
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void noteModified(int position, int type, const char *text, int length);
    void ensureIndex() const;
    void releaseIndex();
    qsizetype toUnits(long bytePosition) const;
    long toBytes(qsizetype unitPosition) const;
    void bindKeys();

    StandIns m_standIns;
    bool m_ascii = true; // the text holds only ASCII characters
};

} // namespace quorv
