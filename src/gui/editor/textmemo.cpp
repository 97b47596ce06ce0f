// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/textmemo.h"

#include "base/core/errors.h"
#include "base/text/textfile.h"
#include "gui/kit/guard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QWheelEvent>

#include <algorithm>

namespace quorv {

namespace {

constexpr auto Utf16Index = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16;

StandIns standInsFor(QStringView text)
{
    std::optional<StandIns> standIns = StandIns::forText(text);
    if (!standIns)
        throw Error(QStringLiteral("The text uses nearly every private-use character; "
                                   "the editor cannot hold it unchanged"));
    return *standIns;
}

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
    , m_standIns(standInsFor({}))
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
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &TextMemo::noteModified);
}

// An ASCII text stays ASCII until something else is inserted into it.
void TextMemo::noteModified(int, int type, const char *text, int length)
{
    if (m_ascii && (type & SC_MOD_INSERTTEXT))
        m_ascii
            = text && length >= 0 && QtPrivate::isAscii(QLatin1StringView(text, qsizetype(length)));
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
    StandIns standIns = standInsFor(text);
    QByteArray bytes = standIns.toControl(withLfLineEnds(text)).toUtf8();
    m_standIns = std::move(standIns);
    m_ascii = true; // told otherwise by the insertion below
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    releaseIndex();
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    bytes = QByteArray();
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0UL);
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

QString TextMemo::controlText() const
{
    return QString::fromUtf8(controlBytes());
}

QString TextMemo::text() const
{
    return m_standIns.fromControl(controlText());
}

QString TextMemo::admit(QStringView incoming)
{
    if (m_standIns.clashesWith(incoming)) {
        const QString held = controlText();
        const QString original = m_standIns.fromControl(held);
        const StandIns fresh = standInsFor(QString(original + incoming));
        const QString renewed = fresh.toControl(original);
        // Change only the stand-ins, in place (each keeps its length in UTF-8
        // and UTF-16), so the caret and the rest of the text stay; undo would
        // bring the old ones back, so it goes.
        SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
        for (qsizetype i = 0; i < held.size(); ++i) {
            if (held[i] == renewed[i])
                continue;
            const qsizetype n = held[i].isHighSurrogate() ? 2 : 1;
            const QByteArray bytes = renewed.mid(i, n).toUtf8();
            SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(toBytes(i)),
                          toBytes(i + n));
            SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                          bytes.constData());
            i += n - 1;
        }
        SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
        SendScintilla(SCI_EMPTYUNDOBUFFER);
        m_standIns = fresh;
    }
    return m_standIns.toControl(incoming.toString());
}

qsizetype TextMemo::length() const
{
    return toUnits(SendScintilla(SCI_GETLENGTH));
}

// Positions in UTF-16 units are the byte positions while the text is ASCII;
// otherwise they are looked up through a line index, made when a position is
// first asked for, not while a text is loaded and shown.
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
    return SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), Utf16Index)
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
    const long at
        = SendScintilla(SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(lineStart),
                        long(unitPosition - lineUnits));
    // Past the end of the text the count gives 0.
    return at > 0 ? at : size;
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
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(toBytes(anchor)), toBytes(position));
}

void TextMemo::selectBytes(long anchor, long position)
{
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), position);
}

void TextMemo::replaceRange(qsizetype start, qsizetype end, const QString &controlText)
{
    replaceBytes(toBytes(start), toBytes(end), controlText.toUtf8());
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
    if (quiet) {
        SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
        if (m_ascii)
            m_ascii = QtPrivate::isAscii(QLatin1StringView(bytes.data(), bytes.size()));
        if (from != to || !bytes.isEmpty())
            Q_EMIT textChanged();
        if (SendScintilla(SCI_GETLINECOUNT) != lines)
            Q_EMIT linesChanged();
    }
}

void TextMemo::replaceSelectedText(const QString &text)
{
    QsciScintilla::replaceSelectedText(admit(withLfLineEnds(text)));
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

// Pasted and dropped text, as the control is to hold it. Scintilla asks for
// it just before it inserts it, so this is where it is admitted, which may
// change the stand-ins held.
QByteArray TextMemo::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    rectangular = false;
    QByteArray bytes;
    guarded([&] {
        if (!source || !source->hasText())
            return;
        bytes = const_cast<TextMemo *>(this)->admit(withLfLineEnds(source->text())).toUtf8();
    });
    return bytes;
}

// Copied and dragged text, as it was given.
QMimeData *TextMemo::toMimeData(const QByteArray &text, bool rectangular) const
{
    auto *data = new QMimeData;
    Q_UNUSED(rectangular);
    data->setText(m_standIns.fromControl(QString::fromUtf8(text)));
    return data;
}

void TextMemo::keyPressEvent(QKeyEvent *event)
{
    guarded([&] {
        // Tab inserts a tab in place of the selection, whatever it spans.
        if (event->key() == Qt::Key_Tab && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
            replaceSelectedText(QStringLiteral("\t"));
            event->accept();
            return;
        }
        // A typed mark or stand-in goes in as text, through the mapping.
        const QString typed = event->text();
        if (!typed.isEmpty() && (m_standIns.clashesWith(typed) || toControl(typed) != typed)) {
            const QByteArray bytes = admit(typed).toUtf8();
            SendScintilla(SCI_REPLACESEL, 0UL, bytes.constData());
            event->accept();
            return;
        }
        QsciScintilla::keyPressEvent(event);
    });
}

void TextMemo::inputMethodEvent(QInputMethodEvent *event)
{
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

void TextMemo::wheelEvent(QWheelEvent *event)
{
    // The wheel scrolls; with Ctrl it does not zoom.
    if (event->modifiers() & Qt::ControlModifier)
        QsciScintillaBase::wheelEvent(event);
    else
        QsciScintilla::wheelEvent(event);
}

} // namespace quorv
