// SPDX-License-Identifier: GPL-3.0-or-later
// The editor module's table (gui/kit/editormodule.h).
#include "gui/kit/editormodule.h"

#include "gui/editor/frmscriv.h"
#include "gui/kit/desktop.h"

#include <QPageSetupDialog>
#include <QPrintDialog>

namespace quorv {

namespace {

// Offers the editor and the two print dialogs through one constant table of factory functions,
// whose address the exported C function returns. The adapter holds the editor form by value, so
// the form lives as long as the object that makeEditor hands out, and the calls are passed on to
// it; showModal drops the form's int result.
class ScrivWindow final : public EditorWindow
{
public:
    ScrivWindow(Desktop &desktop, QWidget *parent)
        : m_window(desktop, parent)
    {
    }
    QWidget *window() override { return &m_window; }
    void loadFile(const QString &path) override { m_window.loadFile(path); }
    void showModal() override { m_window.showModal(); }

private:
    TfrmScriv m_window;
};

std::unique_ptr<EditorWindow> makeEditor(Desktop &desktop, QWidget *parent)
{
    return std::make_unique<ScrivWindow>(desktop, parent);
}

std::unique_ptr<QDialog> makePrintDialog(QPrinter *printer, QWidget *parent)
{
    return std::make_unique<QPrintDialog>(printer, parent);
}

std::unique_ptr<QDialog> makePageSetupDialog(QPrinter *printer, QWidget *parent)
{
    return std::make_unique<QPageSetupDialog>(printer, parent);
}

constexpr EditorModule Module { makeEditor, makePrintDialog, makePageSetupDialog };

} // namespace

} // namespace quorv

// C linkage gives the function an unmangled symbol name. The table is static, so the caller must
// not delete it.
extern "C" Q_DECL_EXPORT const quorv::EditorModule *quorvEditorModule()
{
    return &quorv::Module;
}
