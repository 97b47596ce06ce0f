// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/findreplace.h"

#include "base/text/dialogplace.h"
#include "base/text/textfile.h"
#include "gui/editor/finddialog.h"
#include "gui/editor/textmemo.h"
#include "gui/kit/desktop.h"
#include "gui/kit/guard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace quorv {

namespace {

void select(TextMemo *memo, qsizetype anchor, qsizetype position)
{
    memo->select(anchor, position);
}

// A find text as the memo holds text: line ends as LF (a line end pasted into
// the dialog as CR LF or CR matches one in the text).
QString searchPattern(QString text)
{
    normalizeLineEnds(text);
    return text;
}

// The starts of the matches that Replace All replaces, ascending: those found
// from the selection on (a backward search finds them descending), and the
// selection itself where it is a match.
QList<qsizetype> replacedStarts(QList<qsizetype> found, qsizetype selStart, bool selectionMatches,
                                bool forward)
{
    if (!forward)
        std::reverse(found.begin(), found.end());
    if (selectionMatches) {
        if (forward)
            found.prepend(selStart);
        else
            found.append(selStart);
    }
    return found;
}

// text[starts.front(), starts.back() + m) with the m units at each start
// replaced, built in one pass.
template<typename Result, typename View>
Result joinReplaced(View text, const QList<qsizetype> &starts, qsizetype m, View replacement)
{
    Result range;
    const qsizetype first = starts.front();
    range.reserve(starts.back() + m - first + starts.size() * (replacement.size() - m));
    qsizetype from = first;
    for (const qsizetype at : starts) {
        range.append(text.sliced(from, at - from));
        range.append(replacement);
        from = at + m;
    }
    return range;
}

// The found text (or the caret) on the screen.
QRect matchOnScreen(const TextMemo *memo)
{
    const QRect rect = memo->selectionRect().intersected(memo->viewport()->rect());
    return QRect(memo->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

// A window's frame around its client area; before the window manager framed
// it, the frame of the window it belongs to stands in.
QMargins frameMargins(const QWidget *window, const QWidget *owner)
{
    const auto margins = [](const QWidget *w) {
        const QRect frame = w->frameGeometry();
        const QRect client = w->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    };
    const QMargins own = margins(window);
    return own.isNull() && owner ? margins(owner->window()) : own;
}

} // namespace

// The search on the control's own bytes, read from the selection on as far as
// the match; the text in UTF-16 only for what the byte search does not take.
bool FindInEditor(TextMemo *memo, const QString &pattern, FindOptions options)
{
    if (!memo || pattern.isEmpty())
        return false;
    const QString controlPattern = searchPattern(pattern);
    const long size = memo->byteLength();
    if (size == 0)
        return false;
    const auto [selStart, selEnd] = memo->selectionBytes();
    const Utf8Scan scan = scanUtf8(
        size,
        [memo](qsizetype from, qsizetype to) { return memo->controlBytes(long(from), long(to)); },
        selStart, selEnd, controlPattern, options);
    if (scan.kind == Utf8Scan::Match)
        memo->selectBytes(long(scan.span.start), long(scan.span.end));
    if (scan.kind != Utf8Scan::NotTaken)
        return scan.kind == Utf8Scan::Match;

    const QString text = memo->controlText();
    const qsizetype start = memo->selectionStart();
    const auto match = ScanText(text, start, memo->selectionEnd() - start, controlPattern, options);
    if (!match)
        return false;
    select(memo, *match, *match + controlPattern.size());
    return true;
}

FindReplace::FindReplace(TextMemo *memo, QWidget *owner, Desktop &desktop)
    : QObject(owner)
    , m_memo(memo)
    , m_owner(owner)
    , m_desktop(desktop)
    , m_findDialog(new FindDialog(owner))
    , m_replaceDialog(new ReplaceDialog(owner))
{
    guardedConnect(m_findDialog.data(), &FindDialog::find, this, [this] { Find(m_findDialog); });
    guardedConnect(m_replaceDialog.data(), &ReplaceDialog::find, this,
                   [this] { Find(m_replaceDialog); });
    guardedConnect(m_replaceDialog.data(), &ReplaceDialog::replace, this, &FindReplace::Replace);
}

FindReplace::~FindReplace()
{
    // Without an owner the dialogs are ours; with one, the owner deletes them.
    if (!m_owner) {
        delete m_findDialog;
        delete m_replaceDialog;
    }
}

void FindReplace::Find1Click()
{
    guarded([&] { showDialog(m_findDialog); });
}

void FindReplace::showDialog(FindDialog *dialog)
{
    dialog->show();
    keepClear(dialog);
    dialog->raise();
    dialog->activateWindow();
}

void FindReplace::keepClear(FindDialog *dialog)
{
    if (!dialog || !dialog->isVisible() || m_memo->viewport()->rect().isEmpty())
        return;
    const QRect match = matchOnScreen(m_memo);
    if (match.isEmpty()) // scrolled out of view
        return;
    const QMargins margins = frameMargins(dialog, m_owner);
    const QRect frame(dialog->pos(), dialog->size().grownBy(margins));
    const QScreen *screen = dialog->screen();
    const QRect area = screen ? screen->availableGeometry() : frame.united(match);
    const QPoint place = placeClearOf(frame, match, area);
    if (place != frame.topLeft())
        dialog->move(place);
}

void FindReplace::keepDialogsClear()
{
    keepClear(m_findDialog);
    keepClear(m_replaceDialog);
}

void FindReplace::FindNext1Click()
{
    guarded([&] { Find(m_findDialog); });
}

void FindReplace::Replace1Click()
{
    guarded([&] { showDialog(m_replaceDialog); });
}

void FindReplace::Find(FindDialog *dialog)
{
    guarded([&] {
        if (!dialog)
            return;
        const QString text = dialog->FindText();
        if (FindInEditor(m_memo, text, dialog->Options()))
            keepDialogsClear();
        else
            notFound(text);
    });
}

void FindReplace::Replace()
{
    guarded([&] {
        const QString findText = m_replaceDialog->FindText();
        const QString replaceText = m_replaceDialog->ReplaceText();
        const FindOptions options = m_replaceDialog->Options();
        bool found = false;
        if (options & frReplaceAll) {
            replaceAll(findText, replaceText, options);
        } else {
            // The selected occurrence, compared without regard to case whatever
            // the options say. An empty find text matches nothing, so Replace
            // never inserts at a bare caret.
            if (!findText.isEmpty() && m_memo->hasSelectedText()
                && equalFolded(m_memo->selectedText(), searchPattern(findText)))
                m_memo->replaceSelectedText(replaceText);
            found = FindInEditor(m_memo, findText, options);
        }
        keepDialogsClear();
        if ((options & frReplace) && !found)
            notFound(findText);
    });
}

// Replace All as one edit (one undo step). It replaces what repeated Replace
// would: the selection if it is an occurrence, then every further occurrence
// in the search direction. The occurrences are those of the text as it was, so
// a replacement's own text is never searched again, forwards or backwards.
// The new text of the range from the first to the last occurrence is built in
// one pass and put in place of that range at once. The caret ends after the
// last replacement made in the search direction.
void FindReplace::replaceAll(const QString &plainFindText, const QString &plainReplaceText,
                             FindOptions options)
{
    if (plainFindText.isEmpty())
        return;
    QString lfReplaceText = plainReplaceText; // with the memo's line ends
    normalizeLineEnds(lfReplaceText);
    const QString replaceText = TextMemo::admit(lfReplaceText);
    const QString findText = searchPattern(plainFindText);
    if (m_memo->isAscii() && QtPrivate::isAscii(findText)) {
        replaceAllAscii(findText.toLatin1(), replaceText.toUtf8(), options);
        return;
    }
    const QString text = m_memo->controlText();
    const qsizetype selStart = m_memo->selectionStart();
    const qsizetype selLength = m_memo->selectionEnd() - selStart;
    const qsizetype m = findText.size();
    const bool forward = options & frDown;

    const bool selectionMatches
        = selLength == m && equalFolded(QStringView(text).mid(selStart, selLength), findText);
    // Ascending, non-overlapping starts, each m long.
    const QList<qsizetype> edits = replacedStarts(
        scanAll(text, forward ? selStart + selLength : selStart, findText, options), selStart,
        selectionMatches, forward);
    if (edits.isEmpty())
        return;

    const qsizetype first = edits.front();
    const qsizetype r = replaceText.size();
    const QString range
        = joinReplaced<QString>(QStringView(text), edits, m, QStringView(replaceText));
    m_memo->replaceRange(first, edits.back() + m, range);

    // Forward the last replacement is the highest, backward the lowest.
    const qsizetype caret = forward ? first + range.size() : first + r;
    select(m_memo, caret, caret);
}

// replaceAll for an ASCII text and find text, on the text's bytes in place:
// the same occurrences and the same result, without converting the text.
void FindReplace::replaceAllAscii(const QByteArray &findText, const QByteArray &replaceText,
                                  FindOptions options)
{
    const QByteArrayView text = m_memo->controlBytes();
    const auto selStart = long(m_memo->selectionStart());
    const auto selLength = long(m_memo->selectionEnd()) - selStart;
    const qsizetype m = findText.size();
    const bool forward = options & frDown;

    // As in replaceAll: without regard to case, whatever the options say.
    const bool selectionMatches = selLength == m
        && QLatin1StringView(text.sliced(selStart, m))
                .compare(QLatin1StringView(findText), Qt::CaseInsensitive)
            == 0;
    const QList<qsizetype> edits = replacedStarts(
        scanAllAscii(text, forward ? selStart + selLength : selStart, findText, options), selStart,
        selectionMatches, forward);
    if (edits.isEmpty())
        return;

    const qsizetype first = edits.front();
    const qsizetype r = replaceText.size();
    const QByteArray range = joinReplaced<QByteArray>(text, edits, m, QByteArrayView(replaceText));
    m_memo->replaceBytes(long(first), long(edits.back() + m), range);
    const auto caret = long(forward ? first + range.size() : first + r);
    m_memo->selectBytes(caret, caret);
}

void FindReplace::hideDialogs()
{
    guarded([&] {
        m_findDialog->hide();
        m_replaceDialog->hide();
    });
}

void FindReplace::notFound(const QString &text)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    m_desktop.plain(m_owner, program, u"Cannot find \""_qs + text + u"\"."_qs);
}

} // namespace quorv
