// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/editor/qsci.h"

#include <QBasicTimer>
#include <QImage>

#include <utility>

namespace quorv {

// The editor's plain-text control: the Scintilla engine (a gap buffer with a
// line index) set up as a plain memo: no margins, folding, lexer, styling,
// auto-indent or brace matching, no word wrap, LF line ends, the keys of a
// plain text control. It gives back every character of its text as it was
// given (U+2028 and U+2029 are characters, not line ends). The engine takes
// the UTF-8 of a noncharacter for invalid bytes, one position each: the memo
// keeps the caret and the selection out of them, deletes each as one
// character, shows each as a box and counts its UTF-16 units itself. Line
// ends come in as LF: CR LF and lone CR from setText, pastes, drops and
// replacements become LF, as in the editor's text model.
//
// Positions here count UTF-16 units of text(), a line break being the one
// character '\n'.
class TextMemo : public QsciScintilla
{
    Q_OBJECT
public:
    explicit TextMemo(QWidget *parent = nullptr);

    // Replaces the whole text, without an undo step: caret at the start (its
    // column too, for the next Up or Down), modified flag clear.
    void setText(const QString &text) override;
    // The whole text as it was given and edited, lines joined by '\n'.
    QString text() const;
    // The same, for searching.
    QString controlText() const { return text(); }
    // Text from outside as the control is to hold it: with LF line ends.
    static QString admit(QStringView incoming);
    // The text holds ASCII characters only: a UTF-16 position is its byte
    // position in controlBytes().
    bool isAscii() const { return m_ascii; }
    // The text as the control holds it, in UTF-8, read in place: valid until
    // the next change of the text.
    QByteArrayView controlBytes() const;
    // The bytes [from, to) of controlBytes(), read in place, moving at most
    // that range of the control's buffer: valid until the next change or read.
    QByteArrayView controlBytes(long from, long to) const { return bytes(from, to); }
    long byteLength() const;
    // The selection's start and end in byte positions.
    std::pair<long, long> selectionBytes() const;

    qsizetype anchor() const;
    qsizetype position() const; // the caret
    qsizetype selectionStart() const { return std::min(anchor(), position()); }
    qsizetype selectionEnd() const { return std::max(anchor(), position()); }
    // Selects from anchor to position and brings the caret into view; Up and
    // Down then go from the caret's column.
    void select(qsizetype anchor, qsizetype position);

    // Replaces [start, end) by text with LF line ends as one edit, one undo
    // step. The selection is left to the caller.
    void replaceRange(qsizetype start, qsizetype end, const QString &text);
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
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // The caret's blink. The engine paints the caret's whole line again for
    // each blink, at a cost that grows with the line's length. So the memo
    // blinks it (the engine's own period, the engine drawing the caret or
    // not as its focus state says) and keeps the two pictures of the caret's
    // line that the engine painted, caret on and caret off: a blink shows one
    // of them. Any other paint of that line, and a move of the caret to
    // another line, make them anew when next needed.
    void restartBlink();
    QRect caretLineRect() const;
    // What a picture of the caret's line shows: it serves while all is the same.
    struct LineState
    {
        long caret = -1;
        long anchor = -1;
        long firstLine = -1;
        long xOffset = -1;
        quint64 edits = 0;
        QRect line;
        friend bool operator==(const LineState &, const LineState &) = default;
    };
    LineState lineState() const;

    void noteModified(int position, int type, const char *text, int length);
    void ensureIndex() const;
    void releaseIndex();
    qsizetype toUnits(long bytePosition) const;
    long toBytes(qsizetype unitPosition) const;
    void bindKeys();
    void showNonCharacters();
    // The bytes of [from, to) in place, valid until the next change.
    QByteArrayView bytes(long from, long to) const;
    // Backspace or Delete next to a noncharacter selects it first, so that
    // the key deletes it whole.
    void selectNonCharacterToDelete(const QKeyEvent *event);
    // After an event that moved them: the caret and the anchor, where they
    // stop inside a noncharacter, move to its start (when they moved back
    // from where they were) or its end.
    void keepCharactersWhole(long caretBefore, long anchorBefore);
    // Runs an event's handler, then keeps the caret and the anchor out of the
    // noncharacters.
    template<typename Handler> void keepingCharactersWhole(Handler handler);
    // A point of the viewport moved off the inside of a noncharacter, to
    // the nearer of its edges.
    QPoint pointBetweenCharacters(QPoint point) const;
    // Runs a mouse event's handler with the event's point moved off the
    // inside of a noncharacter, then keeps the caret and the anchor whole.
    template<typename Handler> void mouseBetweenCharacters(QMouseEvent *event, Handler handler);
    // Inserts typed text as typed characters (the engine's own key handling
    // drops text that does not start with a printable character).
    void insertTyped(const QString &typed);

    int m_caretPeriod = 0; // ms on, then off; 0: the caret does not blink
    bool m_caretOn = true;
    bool m_focused = false;
    bool m_blinkPaint = false; // the next paint is a blink's
    bool m_paintingLine = false;
    QBasicTimer m_blink;
    QRect m_caretLine; // the caret's line in the viewport
    QImage m_linePictures[2]; // of m_caretLine, caret off and on; null: not made
    LineState m_pictureStates[2]; // what each shows
    quint64 m_edits = 0; // changes of the text so far

    bool m_ascii = true; // the text holds only ASCII characters
    bool m_nonCharacters = false; // the text may hold noncharacters
};

} // namespace quorv
