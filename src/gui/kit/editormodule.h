// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QDialog;
class QPrinter;
class QWidget;

namespace quorv {

class Desktop;

// The editor window as the program reaches it.
class EditorWindow
{
public:
    virtual ~EditorWindow() = default;
    // The window itself.
    virtual QWidget *window() = 0;
    // Replaces the text by the file's; raises when it cannot be read.
    virtual void loadFile(const QString &path) = 0;
    // Shows the editor modally.
    virtual void showModal() = 0;
};

// The editor module: the editor window with its text engine, and the print
// dialogs, in a library of their own that the program loads on the first use
// of the editor, so that a start maps none of them. The module resolves the
// program's own functions and data in the program, which exports them: there
// is one copy of each. The module's one entry point, the C function
// quorvEditorModule(), answers its table; app/editorloader.h loads it.
struct EditorModule
{
    // The editor window on parent, asking the user through desktop.
    std::unique_ptr<EditorWindow> (*makeEditor)(Desktop &desktop, QWidget *parent);
    // The print and page setup dialogs for printer.
    std::unique_ptr<QDialog> (*makePrintDialog)(QPrinter *printer, QWidget *parent);
    std::unique_ptr<QDialog> (*makePageSetupDialog)(QPrinter *printer, QWidget *parent);
};

} // namespace quorv
