// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/text/textfile.h"
#include "gui/editor/textmemo.h"
#include "gui/kit/formtable.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <span>

class QAction;
class QMenu;
class QMenuBar;
class QPrinter;

namespace quorv {

class Desktop;
class FindReplace;

// The text editor window: a menu bar over one plain-text control, for one file
// at a time. Shown only modally (showModal); closing it empties it.
class TfrmScriv : public QDialog
{
    Q_OBJECT
public:
    // The editor asks the user through desktop, which outlives it.
    explicit TfrmScriv(Desktop &desktop, QWidget *parent = nullptr);
    ~TfrmScriv() override;

    // Replaces the text by the lines of the file at path, as Open does after
    // its dialog: caret at the start, caption and current file name set,
    // modified flag cleared. Raises (FileOpenError, ...) on failure and then
    // changes nothing. A file that an interrupted save left with a copy of its
    // old contents is opened, and the user is told where the copy is.
    void loadFile(const QString &path);
    // Shows the window modally; returns when it has closed.
    int showModal();

    // The file that Save writes, empty for an untitled text.
    QString currentFileName() const { return m_currentFileName; }
    // The name last chosen in Save As; what Save As proposes next.
    QString saveAsFileName() const { return m_saveAsFileName; }
    // How the current text is written back (encoding, line end).
    TextFormat textFormat() const { return m_format; }
    bool isModified() const;

    // Closing runs the close question; a refusal keeps the window open.
    void done(int result) override;

Q_SIGNALS:
    // The window has closed and was emptied.
    void formClosed();

protected:
    // The printer that Print Setup sets up and Print prints on, for the whole
    // run; without margins until Print Setup sets some.
    QPrinter *printer();
    // The text control (object name "Memo1"), made on first use (a load, a
    // show, a handler): the editor window is made when the bar first asks for
    // it, its text control when it is needed.
    TextMemo *memo();

    // Components, named as their object names, made in buildForm.
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr;
    QAction *New1 = nullptr;
    QAction *Open1 = nullptr;
    QAction *Save1 = nullptr;
    QAction *SaveAs1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Print1 = nullptr;
    QAction *PrintSetup1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Edit1 = nullptr;
    QAction *Cut1 = nullptr;
    QAction *Copy1 = nullptr;
    QAction *Paste1 = nullptr;
    QAction *Delete1 = nullptr;
    // Connected by the find and replace controller, made with the text control.
    QMenu *Search1 = nullptr;
    QAction *Find1 = nullptr;
    QAction *FindNext1 = nullptr;
    QAction *Replace1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *Contents1 = nullptr;
    QAction *TopicSearch1 = nullptr;
    QAction *TextEditor1 = nullptr;

    // Escape does not close the editor: only Exit and the close box do.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class SaveOutcome { Saved, DialogCancelled, Declined };

    // The menu bar, row for row.
    static std::span<const MenuRow<TfrmScriv>> menus();

    // Handlers.
    void New1Click();
    void FileOpenClick();
    void Save1Click();
    void SaveAs1Click();
    void FileExitClick();
    bool FormCloseQuery();
    void FormClose();
    void Edit1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Delete1Click();
    void PrintSetup1Click();
    void Print1Click();
    void Contents1Click();
    void TopicSearch1Click();
    void TextEditor1Click();

    void buildForm();
    void buildMemo();
    SaveOutcome save();
    SaveOutcome saveAs();
    // Writes the text to path; Declined when the user would not have it saved
    // in UTF-8 where its own encoding cannot hold it. A copy that an
    // interrupted save of path left is named first; it stays.
    SaveOutcome writeTo(const QString &path);
    // Whether the text may be given up: it is unchanged, or the user saved it
    // or chose not to. A save that does not happen keeps it.
    bool querySaveChanges();
    void replaceText(const QString &text);
    void setTitled(const QString &fileName);
    void setUntitled();
    void emptyWindow();

    QString m_currentFileName;
    QString m_saveAsFileName;
    int m_openFilterIndex = 0;
    int m_saveFilterIndex = 0;
    TextFormat m_format;
    // The current file's stamp when it was opened or last saved: Save asks
    // before it writes over a file that another program changed since.
    std::optional<FileStamp> m_diskStamp;
    std::unique_ptr<QPrinter> m_printer;
    Desktop &m_desktop;
    TextMemo *Memo1 = nullptr; // null until memo() makes it
    FindReplace *FindReplace1 = nullptr; // Search menu: the find and replace dialogs
};

} // namespace quorv
