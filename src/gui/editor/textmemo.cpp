// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/textmemo.h"

#include "base/text/noncharacters.h"
#include "base/text/textfile.h"
#include "gui/kit/guard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDragMoveEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStringDecoder>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>

namespace quorv {

namespace {

constexpr auto Utf16Index = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16;

QString withLfLineEnds(QString text)
{
    normalizeLineEnds(text);
    return text;
}

// The keys of a plain text control, and only those: Scintilla's own extras
// (line cut, duplicate, transpose, case changes, zoom, rectangular and
// paragraph moves, overtype) are left out. Ctrl+Del is the editor's.
struct KeyRow
{
    QsciCommand::Command command;
    int key;
    int alternateKey;
};

constexpr int Shift = Qt::SHIFT, Ctrl = Qt::CTRL;

const KeyRow KeyTable[] = {
    { QsciCommand::CharLeft, Qt::Key_Left, 0 },
    { QsciCommand::CharLeftExtend, Shift | Qt::Key_Left, 0 },
    { QsciCommand::CharRight, Qt::Key_Right, 0 },
    { QsciCommand::CharRightExtend, Shift | Qt::Key_Right, 0 },
    { QsciCommand::WordLeft, Ctrl | Qt::Key_Left, 0 },
    { QsciCommand::WordLeftExtend, Ctrl | Shift | Qt::Key_Left, 0 },
    { QsciCommand::WordRight, Ctrl | Qt::Key_Right, 0 },
    { QsciCommand::WordRightExtend, Ctrl | Shift | Qt::Key_Right, 0 },
    { QsciCommand::LineUp, Qt::Key_Up, 0 },
    { QsciCommand::LineUpExtend, Shift | Qt::Key_Up, 0 },
    { QsciCommand::LineDown, Qt::Key_Down, 0 },
    { QsciCommand::LineDownExtend, Shift | Qt::Key_Down, 0 },
    { QsciCommand::Home, Qt::Key_Home, 0 },
    { QsciCommand::HomeExtend, Shift | Qt::Key_Home, 0 },
    { QsciCommand::LineEnd, Qt::Key_End, 0 },
    { QsciCommand::LineEndExtend, Shift | Qt::Key_End, 0 },
    { QsciCommand::DocumentStart, Ctrl | Qt::Key_Home, 0 },
    { QsciCommand::DocumentStartExtend, Ctrl | Shift | Qt::Key_Home, 0 },
    { QsciCommand::DocumentEnd, Ctrl | Qt::Key_End, 0 },
    { QsciCommand::DocumentEndExtend, Ctrl | Shift | Qt::Key_End, 0 },
    { QsciCommand::PageUp, Qt::Key_PageUp, 0 },
    { QsciCommand::PageUpExtend, Shift | Qt::Key_PageUp, 0 },
    { QsciCommand::PageDown, Qt::Key_PageDown, 0 },
    { QsciCommand::PageDownExtend, Shift | Qt::Key_PageDown, 0 },
    { QsciCommand::DeleteBack, Qt::Key_Backspace, Shift | Qt::Key_Backspace },
    { QsciCommand::DeleteWordLeft, Ctrl | Qt::Key_Backspace, 0 },
    { QsciCommand::Delete, Qt::Key_Delete, 0 },
    { QsciCommand::DeleteWordRight, Ctrl | Qt::Key_Delete, 0 },
    { QsciCommand::Newline, Qt::Key_Return, Shift | Qt::Key_Return },
    { QsciCommand::SelectAll, Ctrl | Qt::Key_A, 0 },
    { QsciCommand::Undo, Ctrl | Qt::Key_Z, 0 },
    { QsciCommand::Redo, Ctrl | Qt::Key_Y, Ctrl | Shift | Qt::Key_Z },
    { QsciCommand::SelectionCut, Ctrl | Qt::Key_X, Shift | Qt::Key_Delete },
    { QsciCommand::SelectionCopy, Ctrl | Qt::Key_C, Ctrl | Qt::Key_Insert },
    { QsciCommand::Paste, Ctrl | Qt::Key_V, Shift | Qt::Key_Insert },
};

// QScintilla's accessible interface of the text counts the characters from
// the start of the text at every caret move, which makes a move far into a
// large text cost milliseconds. While no assistive tool is active, the memo
// gets a plain widget interface instead; once one is, QScintilla's.
QAccessibleInterface *memoAccessible(const QString &className, QObject *object)
{
    if (QAccessible::isActive()
        || className != QLatin1StringView(TextMemo::staticMetaObject.className()))
        return nullptr;
    auto *memo = qobject_cast<TextMemo *>(object);
    return memo ? new QAccessibleWidget(memo, QAccessible::EditableText) : nullptr;
}

} // namespace

TextMemo::TextMemo(QWidget *parent)
    : QsciScintilla(parent)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(memoAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    // A document without style bytes: plain text needs none.
    void *document = reinterpret_cast<void *>(
        SendScintilla(SCI_CREATEDOCUMENT, 0UL, long(SC_DOCUMENTOPTION_STYLES_NONE)));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);

    setUtf8(true);
    SendScintilla(SCI_SETLINEENDTYPESALLOWED, SC_LINE_END_TYPE_DEFAULT);
    setEolMode(EolUnix);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1UL);
    setEolVisibility(false);
    setWrapMode(WrapNone);
    setLexer(nullptr);
    setFolding(NoFoldStyle);
    setMargins(0);
    setAutoIndent(false);
    setBraceMatching(NoBraceMatch);
    setAutoCompletionSource(AcsNone);
    setCallTipsStyle(CallTipsNone);
    setIndentationsUseTabs(true);
    setTabIndents(false);
    setBackspaceUnindents(false);
    setTabWidth(8);
    setCaretLineVisible(false);
    setWhitespaceVisibility(WsInvisible);
    SendScintilla(SCI_SETMULTIPLESELECTION, 0UL);
    SendScintilla(SCI_SETADDITIONALSELECTIONTYPING, 0UL);
    // No rectangular selections: no modifier key that a user presses starts one.
    SendScintilla(SCI_SETRECTANGULARSELECTIONMODIFIER, SCMOD_SUPER);
    SendScintilla(SCI_SETMOUSESELECTIONRECTANGULARSWITCH, 0UL);
    // Long lines scroll sideways as far as the longest line seen.
    setScrollWidth(1);
    setScrollWidthTracking(true);
    SendScintilla(SCI_SETENDATLASTLINE, 1UL);
    bindKeys();
    showNonCharacters();
    m_caretPeriod = int(SendScintilla(SCI_GETCARETPERIOD));
    SendScintilla(SCI_SETCARETPERIOD, 0UL);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &TextMemo::noteModified);
}

// An ASCII text stays ASCII until something else is inserted into it; a text
// without noncharacters stays so until one is.
void TextMemo::noteModified(int, int type, const char *text, int length)
{
    if (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))
        ++m_edits;
    if (!(type & SC_MOD_INSERTTEXT) || (!m_ascii && m_nonCharacters))
        return;
    const QByteArrayView inserted
        = text && length > 0 ? QByteArrayView(text, length) : QByteArrayView();
    if (m_ascii)
        m_ascii = QtPrivate::isAscii(QLatin1StringView(inserted.data(), inserted.size()));
    if (!m_ascii && !m_nonCharacters)
        m_nonCharacters = holdsNonCharacter(inserted);
}

// The engine shows each byte of a noncharacter as a box of its own, with the
// byte's value. The only invalid bytes it is given are those of noncharacters
// (the rest of the text comes from valid UTF-16), so the first byte of each
// (EF, F0-F4) shows as a box and the others (80-BF) as the narrowest box the
// engine draws (one of its own for every byte it takes for invalid), a sliver
// beside it.
void TextMemo::showNonCharacters()
{
    for (const char lead : { '\xef', '\xf0', '\xf1', '\xf2', '\xf3', '\xf4' }) {
        const char key[] = { lead, 0 };
        SendScintilla(SCI_SETREPRESENTATION, key, "\u25a1");
    }
    for (int b = 0x80; b < 0xc0; ++b) {
        const char key[] = { char(b), 0 };
        SendScintilla(SCI_SETREPRESENTATION, key, "\u200b");
    }
}

void TextMemo::bindKeys()
{
    QsciCommandSet *commands = standardCommands();
    commands->clearKeys();
    commands->clearAlternateKeys();
    for (const KeyRow &row : KeyTable) {
        QsciCommand *command = commands->find(row.command);
        if (!command)
            continue;
        command->setKey(row.key);
        command->setAlternateKey(row.alternateKey);
    }
}

void TextMemo::setText(const QString &text)
{
    QByteArray bytes = withLfLineEnds(text).toUtf8();
    m_ascii = true; // told otherwise by the insertion below
    m_nonCharacters = false;
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    releaseIndex();
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    bytes = QByteArray();
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0UL);
    // Up and Down go from the start's column, not the previous text's.
    SendScintilla(SCI_CHOOSECARETX);
}

QByteArrayView TextMemo::controlBytes() const
{
    const long size = SendScintilla(SCI_GETLENGTH);
    if (size == 0)
        return {};
    // One contiguous buffer: the gap moves to the end once.
    const auto *bytes = reinterpret_cast<const char *>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return QByteArrayView(bytes, size);
}

QByteArrayView TextMemo::bytes(long from, long to) const
{
    if (to <= from)
        return {};
    const auto *range = reinterpret_cast<const char *>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    return QByteArrayView(range, to - from);
}

QString TextMemo::text() const
{
    // A leading U+FEFF is a character of the text (QString::fromUtf8 would
    // drop it).
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom
                               | QStringConverter::Flag::Stateless);
    return decoder(controlBytes());
}

QString TextMemo::admit(QStringView incoming)
{
    return withLfLineEnds(incoming.toString());
}

// Positions in UTF-16 units are the byte positions while the text is ASCII;
// otherwise they are looked up through a line index, made when a position is
// first asked for, not while a text is loaded and shown. The engine's count
// within a line takes each byte of a noncharacter for a unit: in a text that
// may hold noncharacters, the line's bytes are counted here.
void TextMemo::ensureIndex() const
{
    if (!(SendScintilla(SCI_GETLINECHARACTERINDEX) & Utf16Index))
        SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, Utf16Index);
}

// Dropped before a large edit: making it anew costs less than keeping it
// through the edit.
void TextMemo::releaseIndex()
{
    if (SendScintilla(SCI_GETLINECHARACTERINDEX) & Utf16Index)
        SendScintilla(SCI_RELEASELINECHARACTERINDEX, Utf16Index);
}

qsizetype TextMemo::toUnits(long bytePosition) const
{
    if (m_ascii)
        return bytePosition;
    ensureIndex();
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(bytePosition));
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long lineUnits
        = SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), Utf16Index);
    if (m_nonCharacters)
        return lineUnits + utf16Length(bytes(lineStart, bytePosition));
    return lineUnits
        + SendScintilla(SCI_COUNTCODEUNITS, static_cast<unsigned long>(lineStart), bytePosition);
}

long TextMemo::toBytes(qsizetype unitPosition) const
{
    const long size = SendScintilla(SCI_GETLENGTH);
    if (unitPosition <= 0)
        return 0;
    if (m_ascii)
        return long(std::min<qsizetype>(unitPosition, size));
    ensureIndex();
    const long line = SendScintilla(SCI_LINEFROMINDEXPOSITION,
                                    static_cast<unsigned long>(unitPosition), Utf16Index);
    const long lineUnits
        = SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), Utf16Index);
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    if (unitPosition == lineUnits)
        return lineStart;
    if (m_nonCharacters) {
        const long lineEnd
            = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        return lineStart + long(utf8Offset(bytes(lineStart, lineEnd), unitPosition - lineUnits));
    }
    const long at
        = SendScintilla(SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(lineStart),
                        long(unitPosition - lineUnits));
    // Past the end of the text the count gives 0.
    return at > 0 ? at : size;
}

long TextMemo::byteLength() const
{
    return SendScintilla(SCI_GETLENGTH);
}

std::pair<long, long> TextMemo::selectionBytes() const
{
    return { SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND) };
}

qsizetype TextMemo::anchor() const
{
    return toUnits(SendScintilla(SCI_GETANCHOR));
}

qsizetype TextMemo::position() const
{
    return toUnits(SendScintilla(SCI_GETCURRENTPOS));
}

void TextMemo::select(qsizetype anchor, qsizetype position)
{
    selectBytes(toBytes(anchor), toBytes(position));
}

void TextMemo::selectBytes(long anchor, long position)
{
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), position);
    SendScintilla(SCI_CHOOSECARETX);
}

void TextMemo::replaceRange(qsizetype start, qsizetype end, const QString &text)
{
    replaceBytes(toBytes(start), toBytes(end), text.toUtf8());
}

void TextMemo::replaceBytes(long from, long to, QByteArrayView bytes)
{
    releaseIndex();
    // Scintilla's notice of an edit copies the removed and the inserted text
    // and converts both (for assistive tools); for a large edit that costs
    // more than the edit. With no assistive tool listening it is held back,
    // and what it would tell is told here.
    const bool quiet = !QAccessible::isActive();
    const long mask = SendScintilla(SCI_GETMODEVENTMASK);
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    if (quiet)
        SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                  bytes.isEmpty() ? "" : bytes.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    ++m_edits;
    if (quiet) {
        SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
        if (m_ascii)
            m_ascii = QtPrivate::isAscii(QLatin1StringView(bytes.data(), bytes.size()));
        if (!m_ascii && !m_nonCharacters)
            m_nonCharacters = holdsNonCharacter(bytes);
        if (from != to || !bytes.isEmpty())
            Q_EMIT textChanged();
        if (SendScintilla(SCI_GETLINECOUNT) != lines)
            Q_EMIT linesChanged();
    }
}

void TextMemo::replaceSelectedText(const QString &text)
{
    QsciScintilla::replaceSelectedText(admit(text));
}

QRect TextMemo::selectionRect() const
{
    const auto point = [this](long at) {
        const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
        const int x = int(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, at));
        const int y = int(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, at));
        const int h = int(SendScintilla(SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
        return QRect(x, y, 1, h);
    };
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    return point(start).united(point(end));
}

void TextMemo::setTextFont(const QFont &font)
{
    // Scintilla sizes its fonts in points.
    QFont styled = font;
    if (font.pixelSize() > 0)
        styled.setPointSizeF(font.pixelSize() * 72.0 / logicalDpiY());
    QsciScintilla::setFont(styled);
    QWidget::setFont(font);
}

// Pasted and dropped text, as the control is to hold it.
QByteArray TextMemo::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    rectangular = false;
    if (!source || !source->hasText())
        return {};
    return admit(source->text()).toUtf8();
}

// Copied and dragged text, as it was given.
QMimeData *TextMemo::toMimeData(const QByteArray &text, bool rectangular) const
{
    auto *data = new QMimeData;
    Q_UNUSED(rectangular);
    data->setText(QString::fromUtf8(text));
    return data;
}

namespace {

// Ctrl, Alt and Super (Meta to Qt); the keypad and the keyboard group play no
// part in a key's binding.
constexpr Qt::KeyboardModifiers CommandModifiers
    = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

Qt::KeyboardModifiers bindingModifiers(const QKeyEvent *event)
{
    return event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
}

// Text that a key types: no control characters (Escape, Backspace, Return
// give them).
bool isTypedText(const QString &text)
{
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0);
    });
}

} // namespace

void TextMemo::keyPressEvent(QKeyEvent *event)
{
    restartBlink();
    guarded([&] {
        const Qt::KeyboardModifiers modifiers = bindingModifiers(event);
        // A selection that the mouse left inside a noncharacter (scrolling
        // past the view's edge) is made whole before a key edits it.
        const long caret = SendScintilla(SCI_GETCURRENTPOS);
        keepCharactersWhole(caret, SendScintilla(SCI_GETANCHOR));
        // Tab inserts a tab in place of the selection, whatever it spans.
        if (event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier) {
            replaceSelectedText(QStringLiteral("\t"));
            event->accept();
            return;
        }
        if (standardCommands()->boundTo(event->key() | int(modifiers))) {
            selectNonCharacterToDelete(event);
            keepingCharactersWhole([&] { QsciScintilla::keyPressEvent(event); });
            return;
        }
        // A key with Ctrl, Alt or Super that is bound to nothing types nothing.
        if (modifiers & CommandModifiers) {
            event->ignore();
            return;
        }
        if (isTypedText(event->text())) {
            insertTyped(event->text());
            event->accept();
            return;
        }
        QsciScintilla::keyPressEvent(event);
    });
}

void TextMemo::insertTyped(const QString &typed)
{
    // As a committed input: the engine inserts it as typed characters (in
    // place of the selection, one undo step with the typing around it).
    QInputMethodEvent commit;
    commit.setCommitString(typed);
    QsciScintilla::inputMethodEvent(&commit);
}

void TextMemo::selectNonCharacterToDelete(const QKeyEvent *event)
{
    if (!m_nonCharacters || hasSelectedText())
        return;
    const Qt::KeyboardModifiers modifiers = bindingModifiers(event);
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    if (event->key() == Qt::Key_Backspace
        && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        const long n
            = long(nonCharacterBefore(bytes(std::max(0L, caret - 4), caret), std::min(4L, caret)));
        if (n)
            SendScintilla(SCI_SETSEL, static_cast<unsigned long>(caret), caret - n);
    } else if (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
        const long size = SendScintilla(SCI_GETLENGTH);
        const long n = long(nonCharacterAt(bytes(caret, std::min(size, caret + 4)), 0));
        if (n)
            SendScintilla(SCI_SETSEL, static_cast<unsigned long>(caret), caret + n);
    }
}

void TextMemo::keepCharactersWhole(long caretBefore, long anchorBefore)
{
    if (!m_nonCharacters)
        return;
    const long size = SendScintilla(SCI_GETLENGTH);
    const auto whole = [&](long at, long before) {
        const long from = std::max(0L, at - 3);
        const QByteArrayView around = bytes(from, std::min(size, at + 3));
        const long start = from + long(nonCharacterStart(around, at - from));
        if (start == at)
            return at;
        return at < before ? start : start + long(nonCharacterAt(around, start - from));
    };
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long anchor = SendScintilla(SCI_GETANCHOR);
    const long wholeCaret = whole(caret, caretBefore);
    const long wholeAnchor = whole(anchor, anchorBefore);
    if (wholeCaret != caret || wholeAnchor != anchor)
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(wholeAnchor), wholeCaret);
}

template<typename Handler> void TextMemo::keepingCharactersWhole(Handler handler)
{
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long anchor = SendScintilla(SCI_GETANCHOR);
    handler();
    keepCharactersWhole(caret, anchor);
}

void TextMemo::inputMethodEvent(QInputMethodEvent *event)
{
    restartBlink();
    guarded([&] {
        if (event->commitString().isEmpty()) {
            QsciScintilla::inputMethodEvent(event);
            return;
        }
        QInputMethodEvent admitted(event->preeditString(), event->attributes());
        admitted.setCommitString(admit(event->commitString()), event->replacementStart(),
                                 event->replacementLength());
        QsciScintilla::inputMethodEvent(&admitted);
    });
}

template<typename Handler>
void TextMemo::mouseBetweenCharacters(QMouseEvent *event, Handler handler)
{
    const QPoint point = event->position().toPoint();
    const QPoint between = pointBetweenCharacters(point);
    keepingCharactersWhole([&] {
        if (between == point) {
            handler(event);
            return;
        }
        QMouseEvent moved(event->type(), QPointF(between),
                          event->globalPosition() + QPointF(between - point), event->button(),
                          event->buttons(), event->modifiers(), event->pointingDevice());
        moved.setTimestamp(event->timestamp());
        handler(&moved);
        event->setAccepted(moved.isAccepted());
    });
}

void TextMemo::mousePressEvent(QMouseEvent *event)
{
    restartBlink();
    mouseBetweenCharacters(event, [this](QMouseEvent *e) { QsciScintilla::mousePressEvent(e); });
}

void TextMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    mouseBetweenCharacters(event,
                           [this](QMouseEvent *e) { QsciScintilla::mouseDoubleClickEvent(e); });
}

void TextMemo::mouseMoveEvent(QMouseEvent *event)
{
    mouseBetweenCharacters(event, [this](QMouseEvent *e) { QsciScintilla::mouseMoveEvent(e); });
}

void TextMemo::mouseReleaseEvent(QMouseEvent *event)
{
    mouseBetweenCharacters(event, [this](QMouseEvent *e) { QsciScintilla::mouseReleaseEvent(e); });
}

QPoint TextMemo::pointBetweenCharacters(QPoint point) const
{
    if (!m_nonCharacters)
        return point;
    const long at = SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(point.x()),
                                  long(point.y()));
    const long from = std::max(0L, at - 3);
    const QByteArrayView around = bytes(from, std::min(SendScintilla(SCI_GETLENGTH), at + 3));
    const long start = from + long(nonCharacterStart(around, at - from));
    if (start == at)
        return point;
    const long end = start + long(nonCharacterAt(around, start - from));
    const int startX = int(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, start));
    const int endX = int(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, end));
    return QPoint(point.x() - startX <= endX - point.x() ? startX : endX, point.y());
}

// The engine drops where the last move of a drag was: never inside a
// noncharacter.
void TextMemo::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint point = event->position().toPoint();
    const QPoint between = pointBetweenCharacters(point);
    if (between == point) {
        QsciScintilla::dragMoveEvent(event);
        return;
    }
    QDragMoveEvent moved(between, event->possibleActions(), event->mimeData(), event->buttons(),
                         event->modifiers());
    moved.setDropAction(event->proposedAction());
    QsciScintilla::dragMoveEvent(&moved);
    event->setDropAction(moved.dropAction());
    event->setAccepted(moved.isAccepted());
}

// Where the engine repaints for a blink: the lines of the caret and of the
// character after it, the width of the viewport.
QRect TextMemo::caretLineRect() const
{
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const auto shownLine = [this](long position) {
        const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
        return SendScintilla(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
    };
    const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const long top = shownLine(caret) - first;
    const long bottom = shownLine(caret + 1) - first;
    const int height = int(SendScintilla(SCI_TEXTHEIGHT, 0UL));
    return QRect(0, int(top) * height, viewport()->width(), int(bottom - top + 1) * height);
}

TextMemo::LineState TextMemo::lineState() const
{
    return { SendScintilla(SCI_GETCURRENTPOS),
             SendScintilla(SCI_GETANCHOR),
             SendScintilla(SCI_GETFIRSTVISIBLELINE),
             SendScintilla(SCI_GETXOFFSET),
             m_edits,
             m_caretLine };
}

// As the engine does after a key, a click or a change of focus: the caret
// on, and its blink started anew. The engine draws the caret while it
// takes itself for focused.
void TextMemo::restartBlink()
{
    m_blink.stop();
    if (!m_focused)
        return;
    if (!m_caretOn)
        SendScintilla(SCI_SETFOCUS, 1UL);
    m_caretOn = true;
    if (m_caretPeriod > 0)
        m_blink.start(m_caretPeriod, this);
}

void TextMemo::paintEvent(QPaintEvent *event)
{
    const bool blink = std::exchange(m_blinkPaint, false);
    if (m_paintingLine) {
        QsciScintilla::paintEvent(event);
        return;
    }
    const int shown = m_caretOn ? 1 : 0;
    const QImage &picture = m_linePictures[shown];
    if (blink && !picture.isNull() && m_caretLine.contains(event->rect())
        && m_pictureStates[shown] == lineState()) {
        QPainter(viewport()).drawImage(m_caretLine.topLeft(), picture);
        return;
    }
    QsciScintilla::paintEvent(event);
    const QRect line = caretLineRect();
    if (line != m_caretLine || event->region().intersects(m_caretLine)) {
        m_linePictures[0] = m_linePictures[1] = QImage();
        m_caretLine = line;
    }
}

void TextMemo::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_blink.timerId()) {
        QsciScintilla::timerEvent(event);
        return;
    }
    m_caretOn = !m_caretOn;
    // The engine repaints the caret's line.
    SendScintilla(SCI_SETFOCUS, m_caretOn ? 1UL : 0UL);
    const int shown = m_caretOn ? 1 : 0;
    QImage &picture = m_linePictures[shown];
    if (!m_caretLine.isEmpty() && (picture.isNull() || m_pictureStates[shown] != lineState())) {
        const qreal ratio = viewport()->devicePixelRatioF();
        QImage painted(m_caretLine.size() * ratio, QImage::Format_RGB32);
        painted.setDevicePixelRatio(ratio);
        m_paintingLine = true;
        viewport()->render(&painted, QPoint(), QRegion(m_caretLine), {});
        m_paintingLine = false;
        picture = painted;
        m_pictureStates[shown] = lineState();
    }
    m_blinkPaint = true;
}

void TextMemo::focusInEvent(QFocusEvent *event)
{
    m_focused = true;
    m_caretOn = true;
    QsciScintilla::focusInEvent(event);
    restartBlink();
}

void TextMemo::focusOutEvent(QFocusEvent *event)
{
    m_focused = false;
    m_blink.stop();
    QsciScintilla::focusOutEvent(event);
}

void TextMemo::wheelEvent(QWheelEvent *event)
{
    // The wheel scrolls; with Ctrl it does not zoom.
    if (event->modifiers() & Qt::ControlModifier)
        QsciScintillaBase::wheelEvent(event);
    else
        QsciScintilla::wheelEvent(event);
}

} // namespace quorv
