// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/finddialog.h"
#include "support/formparts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace quorv;

namespace {

// A component's cell in its parent's grid: row, column, rows and columns.
struct Cell
{
    // The -1 defaults mark a widget that no grid holds. The expected cells count from 0, so such a
    // widget fails the comparison.
    int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
    friend bool operator==(const Cell &, const Cell &) = default;
};

Cell cellOf(const QWidget *widget)
{
    Cell cell;
    // Only the layout of the immediate parent is asked, so a control inside a group gets its cell
    // within that group. A missing layout or one of another kind gives null and leaves the -1
    // values.
    const auto *grid = qobject_cast<QGridLayout *>(widget->parentWidget()->layout());
    const int index = grid ? grid->indexOf(widget) : -1;
    if (index >= 0)
        grid->getItemPosition(index, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
    return cell;
}

} // namespace

// QtTest keeps column values in QVariant, so Cell has to be a declared metatype before addColumn
// and QFETCH use it. The macro has to stand at global scope.
Q_DECLARE_METATYPE(Cell)

class TestFindDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cells_data();
    void cells();
    void findDialogHasNoReplaceParts();
    void labelsNameTheirEdits();
};

// The replace dialog has the rows of the replace text and of its two
// buttons; in the find dialog the rows below them move up.
void TestFindDialog::cells_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Cell>("cell");
    // The prefix keeps the row names apart, as most controls are listed once for each dialog.
    const auto row = [](bool replace, const char16_t *name, Cell cell) {
        QTest::addRow("%s-%s", replace ? "replace" : "find", qPrintable(QString::fromUtf16(name)))
            << replace << QString::fromUtf16(name) << cell;
    };
    row(false, u"lblFindText", { 0, 0, 1, 1 });
    row(false, u"edtFindText", { 0, 1, 1, 2 });
    row(false, u"chkWholeWord", { 1, 0, 1, 2 });
    row(false, u"chkMatchCase", { 2, 0, 1, 2 });
    // The group spans the two check box rows. rdoUp and rdoDown below are counted in its own grid,
    // so rdoUp has the same 0, 0 as lblFindText.
    row(false, u"rdoDirection", { 1, 2, 2, 1 });
    row(false, u"rdoUp", { 0, 0, 1, 1 });
    row(false, u"rdoDown", { 0, 1, 1, 1 });
    row(false, u"btnFindNext", { 0, 3, 1, 1 });
    row(false, u"btnCancel", { 1, 3, 1, 1 });
    row(true, u"lblFindText", { 0, 0, 1, 1 });
    row(true, u"edtFindText", { 0, 1, 1, 2 });
    row(true, u"lblReplaceText", { 1, 0, 1, 1 });
    row(true, u"edtReplaceText", { 1, 1, 1, 2 });
    row(true, u"chkWholeWord", { 2, 0, 1, 2 });
    row(true, u"chkMatchCase", { 3, 0, 1, 2 });
    row(true, u"rdoDirection", { 2, 2, 2, 1 });
    row(true, u"rdoUp", { 0, 0, 1, 1 });
    row(true, u"rdoDown", { 0, 1, 1, 1 });
    row(true, u"btnFindNext", { 0, 3, 1, 1 });
    row(true, u"btnReplace", { 1, 3, 1, 1 });
    row(true, u"btnReplaceAll", { 2, 3, 1, 1 });
    // Two rows lower than in the find dialog, below the two replace buttons; the check boxes move
    // by one row only.
    row(true, u"btnCancel", { 3, 3, 1, 1 });
}

void TestFindDialog::cells()
{
    QFETCH(bool, replace);
    QFETCH(QString, name);
    QFETCH(Cell, cell);
    const std::unique_ptr<FindDialog> dialog
        = replace ? std::make_unique<ReplaceDialog>() : std::make_unique<FindDialog>();
    QCOMPARE(dialog->objectName(), replace ? u"ReplaceDialog1"_qs : u"FindDialog1"_qs);
    // The cast views the buffer of name in place, which stays valid because name outlives the
    // call.
    QCOMPARE(cellOf(test::part<QWidget>(*dialog, reinterpret_cast<const char16_t *>(name.utf16()))),
             cell);
}

void TestFindDialog::findDialogHasNoReplaceParts()
{
    const FindDialog dialog;
    for (const QString &name :
         { u"lblReplaceText"_qs, u"edtReplaceText"_qs, u"btnReplace"_qs, u"btnReplaceAll"_qs })
        QVERIFY2(!dialog.findChild<QWidget *>(name), qPrintable(name));
}

void TestFindDialog::labelsNameTheirEdits()
{
    const ReplaceDialog dialog;
    QCOMPARE(test::part<QLabel>(dialog, u"lblFindText")->buddy(),
             test::part<QLineEdit>(dialog, u"edtFindText"));
    QCOMPARE(test::part<QLabel>(dialog, u"lblReplaceText")->buddy(),
             test::part<QLineEdit>(dialog, u"edtReplaceText"));
}

QTEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
