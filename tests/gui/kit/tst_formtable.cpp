// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/formtable.h"

#include "gui/kit/components.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace quorv;

namespace {

// A form with a menu bar declared by a MenuRow table.
class MenuForm : public QWidget
{
public:
    QMenu *File1 = nullptr;
    QAction *Open1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Edit1 = nullptr;
    QAction *Copy1 = nullptr;
    QStringList calls;

    void File1Show() { calls << u"File1"_qs; }
    void Open1Click() { calls << u"Open1"_qs; }
    void Copy1Click() { calls << u"Copy1"_qs; }
};

const MenuRow<MenuForm> MenuRows[] = {
    { &MenuForm::File1, nullptr, u"File1", u"&File", u"", &MenuForm::File1Show },
    { nullptr, &MenuForm::Open1, u"Open1", u"&Open ...", u"", &MenuForm::Open1Click },
    { nullptr, &MenuForm::N1, u"N1", u"", u"", nullptr },
    { nullptr, &MenuForm::Exit1, u"Exit1", u"E&xit", u"", nullptr },
    { &MenuForm::Edit1, nullptr, u"Edit1", u"&Edit", u"", nullptr },
    { nullptr, &MenuForm::Copy1, u"Copy1", u"&Copy", u"Ctrl+C", &MenuForm::Copy1Click },
};

// A form whose components are members, declared by a FormRow table.
class TypedForm : public QWidget
{
public:
    Panel *pnlBox = nullptr;
    QLabel *lblIn = nullptr;
    QLabel *lblText = nullptr;
    QLineEdit *edtText = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnPlain = nullptr;
};

using T = TypedForm;
constexpr FormRow<T> TypedRows[] = {
    { &T::pnlBox, u"pnlBox", { 3, 232, 45, 34 } },
    { .member = &T::lblIn,
      .name = u"lblIn",
      .place = { 2, 2, 41, 30 },
      .parent = &T::pnlBox,
      .hint = u"A hint" },
    { .member = &T::lblText,
      .name = u"lblText",
      .place = { 0, 0, 80, 16 },
      .caption = u"Text:",
      .buddy = &T::edtText },
    { &T::btnPlain, u"btnPlain", { 0, 40, 80, 25 }, u"Plain" },
    { &T::edtText, u"edtText", { 0, 16, 80, 22 } },
    { .member = &T::btnOK,
      .name = u"btnOK",
      .place = { 90, 40, 80, 25 },
      .caption = u"OK",
      .glyph = StandardGlyph::Ok },
};
static_assert(wellFormed(TypedRows));

// A form laid out in grids, with a group box of its own.
class GridForm : public QWidget
{
public:
    QLineEdit *edtText = nullptr;
    QGroupBox *grpSide = nullptr;
    QRadioButton *rdoLeft = nullptr;
    QRadioButton *rdoRight = nullptr;
};

// A label and two edits, the label's buddy left to the table.
class BuddyForm : public QWidget
{
public:
    QLabel *lblText = nullptr;
    QLineEdit *edtText = nullptr;
    QLineEdit *edtOther = nullptr;
};

// Tables that make no form.
constexpr FormRow<T> ChildFirst[] = {
    { .member = &T::lblIn, .name = u"lblIn", .place = {}, .parent = &T::pnlBox },
    { &T::pnlBox, u"pnlBox", {} },
};
static_assert(!wellFormed(ChildFirst));
constexpr FormRow<T> TwiceTheSameMember[] = {
    { &T::edtText, u"edtText", {} },
    { &T::edtText, u"edtOther", {} },
};
static_assert(!wellFormed(TwiceTheSameMember));
constexpr FormRow<T> BuddyOfAnEdit[] = {
    { &T::btnPlain, u"btnPlain", {} },
    { .member = &T::edtText, .name = u"edtText", .place = {}, .buddy = &T::btnPlain },
};
static_assert(!wellFormed(BuddyOfAnEdit));
constexpr FormRow<T> BuddyOutsideTheTable[] = {
    { .member = &T::lblText, .name = u"lblText", .place = {}, .buddy = &T::edtText },
};
static_assert(!wellFormed(BuddyOutsideTheTable));
constexpr FormRow<T> GlyphOnALabel[] = {
    { .member = &T::lblText, .name = u"lblText", .place = {}, .glyph = StandardGlyph::Help },
};
static_assert(!wellFormed(GlyphOnALabel));

// Three lines; the same with a line inserted after the first.
constexpr LineColumn Three({ { 8, 16 }, { 0, 25 }, { 7, 33 } }, 8);
constexpr LineColumn Four({ { 8, 16 }, { 4, 20 }, { 0, 25 }, { 7, 33 } }, 8);

struct Cell
{
    int row, column, rowSpan, columnSpan;
};

Cell cellOf(QWidget *widget)
{
    auto *grid = qobject_cast<QGridLayout *>(widget->parentWidget()->layout());
    Cell cell { -1, -1, -1, -1 };
    if (grid && grid->indexOf(widget) >= 0)
        grid->getItemPosition(grid->indexOf(widget), &cell.row, &cell.column, &cell.rowSpan,
                              &cell.columnSpan);
    return cell;
}

} // namespace

class TestFormTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fixedPlaces();
    void gridCells();
    void labelBuddy_data();
    void labelBuddy();
    void menuRows();
    void typedRows();
    void lineColumns();
};

void TestFormTable::fixedPlaces()
{
    static constexpr FormRow<T> Rows[] = {
        { &T::pnlBox, u"pnlBox", { 3, 232, 45, 34 } },
        { .member = &T::lblIn,
          .name = u"lblIn",
          .place = { 2, 2, 41, 30 },
          .parent = &T::pnlBox,
          .hint = u"A hint" },
    };
    TypedForm form;
    buildForm(&form, Rows);
    QVERIFY(!form.layout());
    QCOMPARE(form.pnlBox->geometry(), QRect(3, 232, 45, 34));
    QLabel *label = form.lblIn;
    QCOMPARE(label->parentWidget()->objectName(), u"pnlBox"_qs);
    QCOMPARE(label->geometry(), QRect(2, 2, 41, 30));
    QCOMPARE(label->toolTip(), u"A hint"_qs);
}

// Place and size are column, row, columns and rows; a group box lays out its
// own components in a grid; the form takes the size its grid needs.
void TestFormTable::gridCells()
{
    using G = GridForm;
    static constexpr FormRow<G> Rows[] = {
        { &G::edtText, u"edtText", { 1, 0, 2, 1 } },
        { &G::grpSide, u"grpSide", { 2, 1, 1, 2 }, u"Side" },
        { &G::rdoLeft, u"rdoLeft", { 0, 0, 1, 1 }, u"&Left", &G::grpSide },
        { &G::rdoRight, u"rdoRight", { 1, 0, 1, 1 }, u"&Right", &G::grpSide },
    };
    static_assert(wellFormed(Rows));
    GridForm form;
    buildForm(&form, Rows, Placement::Grid);
    QCOMPARE(form.layout()->sizeConstraint(), QLayout::SetFixedSize);
    const auto expect = [&](QWidget *widget, Cell want) {
        const Cell got = cellOf(widget);
        QCOMPARE(got.row, want.row);
        QCOMPARE(got.column, want.column);
        QCOMPARE(got.rowSpan, want.rowSpan);
        QCOMPARE(got.columnSpan, want.columnSpan);
    };
    expect(form.edtText, { 0, 1, 1, 2 });
    expect(form.grpSide, { 1, 2, 2, 1 });
    expect(form.rdoLeft, { 0, 0, 1, 1 });
    expect(form.rdoRight, { 0, 1, 1, 1 });
    QCOMPARE(form.grpSide->title(), u"Side"_qs);
    QCOMPARE(form.rdoRight->parentWidget()->objectName(), u"grpSide"_qs);
}

// Only a label with a mnemonic gets a buddy: a buddy also names its edit for
// accessibility, which a label without one must not do.
void TestFormTable::labelBuddy_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("buddy");
    QTest::newRow("mnemonic") << u"Fi&nd what:"_qs << true;
    QTest::newRow("none") << u"Name:"_qs << false;
    QTest::newRow("escaped-ampersand") << u"Find && replace"_qs << false;
}

void TestFormTable::labelBuddy()
{
    QFETCH(QString, caption);
    QFETCH(bool, buddy);
    using B = BuddyForm;
    const FormRow<B> rows[] = {
        { &B::lblText,
          u"lblText",
          { 0, 0, 80, 16 },
          reinterpret_cast<const char16_t *>(caption.utf16()) },
        { &B::edtText, u"edtText", { 0, 16, 80, 22 } },
        { &B::edtOther, u"edtOther", { 0, 40, 80, 22 } },
    };
    BuddyForm form;
    buildForm(&form, rows);
    QWidget *expected = buddy ? form.edtText : nullptr;
    QCOMPARE(form.lblText->buddy(), expected);
}

// Each row makes its menu or entry, named, in order, kept in the form's member
// and connected to its handler.
void TestFormTable::menuRows()
{
    MenuForm form;
    auto *bar = new QMenuBar(&form);
    buildMenu(&form, bar, MenuRows);

    QCOMPARE(bar->actions().size(), 2);
    QCOMPARE(bar->actions().at(0), form.File1->menuAction());
    QCOMPARE(form.File1->objectName(), u"File1"_qs);
    QCOMPARE(form.File1->menuAction()->objectName(), u"File1"_qs);
    QCOMPARE(form.File1->title(), u"&File"_qs);
    QCOMPARE(form.File1->actions(), (QList<QAction *> { form.Open1, form.N1, form.Exit1 }));
    QCOMPARE(form.Open1->objectName(), u"Open1"_qs);
    QCOMPARE(form.Open1->text(), u"&Open ..."_qs);
    QVERIFY(form.N1->isSeparator());
    QCOMPARE(form.N1->objectName(), u"N1"_qs);
    QCOMPARE(form.Edit1->actions(), QList<QAction *> { form.Copy1 });
    QCOMPARE(form.Copy1->shortcut(), QKeySequence(u"Ctrl+C"_qs));
    QVERIFY(form.Exit1->shortcut().isEmpty());

    Q_EMIT form.File1->aboutToShow();
    form.Open1->trigger();
    form.Exit1->trigger();
    form.Copy1->trigger();
    QCOMPARE(form.calls, (QStringList { u"File1"_qs, u"Open1"_qs, u"Copy1"_qs }));
}

// Each row's component is kept in its member, of the member's class, named,
// placed in its parent, with its hint, buddy and glyph.
void TestFormTable::typedRows()
{
    TypedForm form;
    buildForm(&form, TypedRows);
    QCOMPARE(form.children().size(), 5);
    QCOMPARE(form.pnlBox, form.findChild<Panel *>(u"pnlBox"_qs));
    QCOMPARE(form.pnlBox->geometry(), QRect(3, 232, 45, 34));
    QCOMPARE(form.lblIn->parentWidget(), form.pnlBox);
    QCOMPARE(form.lblIn->objectName(), u"lblIn"_qs);
    QCOMPARE(form.lblIn->geometry(), QRect(2, 2, 41, 30));
    QCOMPARE(form.lblIn->toolTip(), u"A hint"_qs);
    QCOMPARE(form.lblIn->accessibleName(), u"A hint"_qs);
    // A buddy later in the table than its label.
    QCOMPARE(form.lblText->buddy(), form.edtText);
    QCOMPARE(form.edtText->geometry(), QRect(0, 16, 80, 22));
    QCOMPARE(form.btnOK->text(), u"OK"_qs);
    QVERIFY(!form.btnOK->icon().isNull());
    QCOMPARE(form.btnOK->layoutDirection(), Qt::RightToLeft);
    QVERIFY(form.btnPlain->icon().isNull());
    QCOMPARE(form.btnPlain->layoutDirection(), Qt::LeftToRight);
}

// Each line starts its gap below the line above it: a line inserted moves
// the lines below it and the column's end by its gap and height.
void TestFormTable::lineColumns()
{
    static_assert(Three[0] == 8 && Three[1] == 24 && Three[2] == 56 && Three.height() == 97);
    QCOMPARE((QList<int> { Four[0], Four[2], Four[3], Four.height() }),
             (QList<int> { Three[0], Three[1] + 24, Three[2] + 24, Three.height() + 24 }));
}

QTEST_MAIN(TestFormTable)
#include "tst_formtable.moc"
