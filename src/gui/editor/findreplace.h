// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/text/scantext.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorv {

class Desktop;
class FindDialog;
class TextMemo;
class ReplaceDialog;

// Searches the editor's text from its selection (ScanText) and selects the
// match. False for an empty pattern, an empty text or no match; the selection
// then stays as it was.
bool FindInEditor(TextMemo *memo, const QString &pattern, FindOptions options);

// Find and replace for one editor: owns its two modeless dialogs and handles
// their events and the editor's Search menu. Every handler runs guarded.
class FindReplace : public QObject
{
    Q_OBJECT
public:
    // The "not found" box is asked of desktop, which outlives the search.
    FindReplace(TextMemo *memo, QWidget *owner, Desktop &desktop);
    ~FindReplace() override;

    FindDialog *findDialog() const { return m_findDialog; }
    ReplaceDialog *replaceDialog() const { return m_replaceDialog; }

    void Find1Click(); // Search > Find: show the find dialog
    void FindNext1Click(); // Search > Find Next (F3): the find dialog's text and options
    void Replace1Click(); // Search > Replace: show the replace dialog
    // The editor closes: the dialogs hide, keeping their texts and options.
    void hideDialogs();

private:
    // The find event of either dialog.
    void Find(FindDialog *dialog);
    // The replace event of the replace dialog: Replace or Replace All.
    void Replace();
    void showDialog(FindDialog *dialog);
    // Moves a shown dialog off the found text (or the caret).
    void keepClear(FindDialog *dialog);
    void keepDialogsClear();
    void notFound(const QString &text);
    void replaceAll(const QString &findText, const QString &replaceText, FindOptions options);
    void replaceAllAscii(const QByteArray &findText, const QByteArray &replaceText,
                         FindOptions options);

    TextMemo *m_memo;
    QWidget *m_owner;
    Desktop &m_desktop;
    QPointer<FindDialog> m_findDialog;
    QPointer<ReplaceDialog> m_replaceDialog;
};

} // namespace quorv
