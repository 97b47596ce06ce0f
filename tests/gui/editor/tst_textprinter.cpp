// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "gui/editor/textprinter.h"
#include "support/printedpdf.h"

#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace quorv;
using quorv::test::PrintedPage;
using quorv::test::readPdf;
using quorv::test::Word;

namespace {

// The tab test takes the width of one character from this font, so it must stay a fixed-pitch one.
QFont editorFont()
{
    QFont font(u"Liberation Mono"_qs);
    font.setPixelSize(13);
    return font;
}

} // namespace

// Nearly every test sends lines through print(), which makes a real PDF, and then checks the words
// and places that readPdf() finds in it. Places are in points from the top left corner of the
// page. The failure test sets up its own printer, because it ends in an exception and has no PDF
// to read.
class TestTextPrinter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot before the others, and a skip or a failure here keeps them from
    // running.
    void initTestCase();
    void printsLinesFromTopLeft();
    void continuesLongLines();
    void formFeedStartsNewPage();
    void fullPageStartsNewPage();
    void emptyLinesFillPages_data();
    void emptyLinesFillPages();
    void tabsMoveToMultiplesOfEight();
    void failureRaisesAndPrintsNothing();
    void printsInsideTheMargins();
    void printsWhatTheDialogSets_data();
    void printsWhatTheDialogSets();

private:
    // Prints lines on an A4 PDF printer without margins.
    // setUp (when given) runs before printing, check (when given) after it.
    QList<PrintedPage> print(const QStringList &lines,
                             const std::function<void(QPrinter &)> &setUp = {},
                             const std::function<void(QPrinter &)> &check = {});
    QTemporaryDir m_dir;
    // Raised before each use and never reset, so a test that prints twice gets two files, such as
    // out1.pdf and out2.pdf.
    int m_count = 0;
};

void TestTextPrinter::initTestCase()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(m_dir.isValid());
}

// The order matters: setUp comes after the defaults, so it can replace them, as the margin test
// does, and check sees the printer as printing left it. A PrintError passes straight through to
// the caller, and then neither check nor readPdf() runs.
QList<PrintedPage> TestTextPrinter::print(const QStringList &lines,
                                          const std::function<void(QPrinter &)> &setUp,
                                          const std::function<void(QPrinter &)> &check)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir.filePath(u"out%1.pdf"_qs.arg(++m_count));
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (setUp)
        setUp(printer);
    TextPrinter(&printer, editorFont()).print(lines);
    if (check)
        check(printer);
    return readPdf(pdf);
}

void TestTextPrinter::printsLinesFromTopLeft()
{
    const QList<PrintedPage> pages = print({ u"alpha one"_qs, QString(), u"beta"_qs, u"gamma"_qs });
    QCOMPARE(pages.size(), 1);
    // rows() gives nothing for an empty line, so this comparison cannot show whether the line took
    // up space. The distances below do that.
    QCOMPARE(pages[0].rows(), QStringList({ u"alpha one"_qs, u"beta"_qs, u"gamma"_qs }));
    // No margin: the first word stands at the corner of the page.
    QVERIFY2(pages[0].words[0].x < 2, qPrintable(QString::number(pages[0].words[0].x)));
    QVERIFY2(pages[0].words[0].y < 4, qPrintable(QString::number(pages[0].words[0].y)));
    // The empty line keeps its row: beta stands three rows below alpha.
    const double row = pages[0].words[3].y - pages[0].words[2].y;
    // The words are alpha, one, beta and gamma, so beta to gamma is one row. More than 5 points
    // also rules out a font drawn at 13 dots of this high resolution, which would be far smaller.
    QVERIFY(row > 5);
    QVERIFY(qAbs((pages[0].words[2].y - pages[0].words[0].y) - 2 * row) < 1);
}

void TestTextPrinter::continuesLongLines()
{
    // Forty pieces of ten characters, "w00-xxxxxx" to "w39-xxxxxx", make 400 characters without a
    // space. Each printed row is therefore a single word, and words[1] is the first continuation.
    // The numbers make a lost or misplaced piece show when the rows are joined again.
    QString longLine;
    for (int i = 0; i < 40; ++i)
        longLine += u"w%1-"_qs.arg(i, 2, 10, QLatin1Char('0')) + QString(6, QLatin1Char('x'));
    const QList<PrintedPage> pages = print({ longLine, u"after"_qs });
    QCOMPARE(pages.size(), 1);
    const QStringList rows = pages[0].rows();
    QVERIFY2(rows.size() >= 4, qPrintable(rows.join(u'|')));
    QCOMPARE(rows.last(), u"after"_qs);
    QCOMPARE(rows.mid(0, rows.size() - 1).join(QString()), longLine);
    // Every continuation starts at the left edge again.
    QVERIFY(pages[0].words[1].x < 2);
}

void TestTextPrinter::formFeedStartsNewPage()
{
    // A form feed may stand at the start of a line or inside it: "x" still ends page two, and the
    // text after its form feed opens page three.
    const QList<PrintedPage> pages
        = print({ u"page one"_qs, u"\fpage two"_qs, u"more"_qs, u"x\fpage three"_qs, u"\f"_qs });
    QCOMPARE(pages.size(), 3); // the final form feed adds no empty page
    QCOMPARE(pages[0].rows(), QStringList({ u"page one"_qs }));
    QCOMPARE(pages[1].rows(), QStringList({ u"page two"_qs, u"more"_qs, u"x"_qs }));
    QCOMPARE(pages[2].rows(), QStringList({ u"page three"_qs }));
    QVERIFY(pages[1].words[0].y < 4);
}

void TestTextPrinter::fullPageStartsNewPage()
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << u"line%1"_qs.arg(i);
    const QList<PrintedPage> pages = print(lines);
    QVERIFY(pages.size() >= 2);
    QStringList printed;
    for (const PrintedPage &page : pages)
        printed += page.rows();
    // Comparing all rows in order shows that no line is lost or printed twice where one page ends
    // and the next begins.
    QCOMPARE(printed, lines);
    QVERIFY(pages[1].words[0].y < 4);
}

void TestTextPrinter::emptyLinesFillPages_data()
{
    QTest::addColumn<int>("emptyPages"); // whole pages of empty rows after "p1"'s page
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("lastPage");
    QTest::newRow("p1-then-a-page-of-empty-rows") << 1 << u"end"_qs << 3;
    QTest::newRow("p1-then-two-pages-of-empty-rows") << 2 << u"end"_qs << 4;
    QTest::newRow("p1-and-empty-rows-fill-one-page") << 0 << u"end"_qs << 2;
    // A form feed right after the empty rows filled a page starts that page.
    QTest::newRow("then-form-feed") << 1 << u"\fend"_qs << 3;
    // The page is already full after "p1" and its empty rows, so the first form feed only starts
    // page 2 and the second moves "end" on to page 3.
    QTest::newRow("then-two-form-feeds") << 0 << u"\f\fend"_qs << 3;
}

void TestTextPrinter::emptyLinesFillPages()
{
    QFETCH(int, emptyPages);
    QFETCH(QString, last);
    QFETCH(int, lastPage);
    // Rows a page holds, from a text that fills more than one.
    QStringList numbered;
    for (int i = 0; i < 400; ++i)
        numbered << u"line%1"_qs.arg(i);
    const QList<PrintedPage> full = print(numbered);
    QVERIFY(full.size() >= 2);
    // Measured instead of fixed, since the number depends on the font's height and the page size.
    // The numbered lines leave no row empty, so rows() counts them all.
    const qsizetype rows = full[0].rows().size();

    // "p1" and empty lines up to the end of a page, then whole pages of them.
    QStringList lines { u"p1"_qs };
    // Counting starts at 1 because "p1" takes the first row. With 60 rows to a page and emptyPages
    // 1, this adds 119 empty lines: 120 rows, exactly two pages, so the last line falls on page 3.
    for (qsizetype i = 1; i < rows * (emptyPages + 1); ++i)
        lines << QString();
    lines << last;
    const QList<PrintedPage> pages = print(lines);
    QCOMPARE(pages.size(), lastPage);
    QCOMPARE(pages[0].rows(), QStringList { u"p1"_qs });
    QCOMPARE(pages.last().rows(), QStringList { u"end"_qs });
    QVERIFY(pages.last().words[0].y < 4);
}

void TestTextPrinter::tabsMoveToMultiplesOfEight()
{
    // Nine characters pass the stop at column 8, so "c" goes to column 16, while "b" goes to
    // column 8. The five words are a, b, abcdefghi, c and 12345678.
    const QList<PrintedPage> pages = print({ u"a\tb"_qs, u"abcdefghi\tc"_qs, u"12345678"_qs });
    QCOMPARE(pages.size(), 1);
    const QList<Word> &words = pages[0].words;
    QCOMPARE(words.size(), 5);
    // "c" stands after two tab stops: from it, the width of a character.
    const double cell = (words[3].x - words[2].x) / 16;
    QVERIFY(cell > 1);
    // The page has no margin, so a word's x can be compared directly with a number of character
    // widths.
    QVERIFY(qAbs(words[1].x - 8 * cell) < 1);
    QVERIFY(qAbs(words[3].x - 16 * cell) < 1);
}

void TestTextPrinter::failureRaisesAndPrintsNothing()
{
    const QString plain = m_dir.filePath(u"plain"_qs);
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The parent of this path is an ordinary file, not a folder, so creating the PDF fails
    // whatever rights the user has.
    const QString pdf = plain + u"/out.pdf"_qs;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Stays empty when nothing is thrown, so the comparison at the end fails in that case too.
    QString message;
    try {
        TextPrinter(&printer, editorFont()).print({ u"line"_qs });
    } catch (const PrintError &error) {
        message = error.message();
    }
    QCOMPARE(message, u"I/O error: cannot create %1"_qs.arg(pdf));
}

void TestTextPrinter::printsInsideTheMargins()
{
    // 25 mm is 70.9 points, the unit of pdftotext's places.
    const double margin = 25 / 25.4 * 72;
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << u"line%1"_qs.arg(i);
    QMarginsF kept;
    const QList<PrintedPage> pages = print(
        lines,
        [](QPrinter &printer) {
            printer.setPageMargins(QMarginsF(25, 25, 25, 25), QPageLayout::Millimeter);
        },
        [&](QPrinter &printer) { kept = printer.pageLayout().margins(QPageLayout::Millimeter); });
    QVERIFY(pages.size() >= 2);
    for (const PrintedPage &page : pages) {
        QVERIFY2(qAbs(page.words.first().x - margin) < 2,
                 qPrintable(QString::number(page.words.first().x)));
        QVERIFY2(page.words.first().y > margin && page.words.first().y < margin + 4,
                 qPrintable(QString::number(page.words.first().y)));
    }
    // Printing must leave the printer's own margins as the caller set them.
    QCOMPARE(kept, QMarginsF(25, 25, 25, 25));
}

void TestTextPrinter::printsWhatTheDialogSets_data()
{
    // The ranges count the pages of the text in printsWhatTheDialogSets(): "one", then "two" with
    // "two b", an empty page, "four" and "five".
    QTest::addColumn<int>("from"); // a page range when from > 0
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("reverse"); // last page first
    QTest::addColumn<QStringList>("expected"); // each page's rows, joined by '|'
    const QString two = u"two|two b"_qs;
    QTest::newRow("second") << 2 << 2 << 1 << false << false << QStringList { two };
    QTest::newRow("first") << 1 << 1 << 1 << false << false << QStringList { u"one"_qs };
    // An empty page inside the range is still printed. It has no rows, so it joins to an empty
    // string.
    QTest::newRow("middle") << 2 << 4 << 1 << false << false
                            << QStringList { two, QString(), u"four"_qs };
    // A range that runs past the end stops at the last page: 4 to 9 gives pages 4 and 5.
    QTest::newRow("to-past-the-end")
        << 4 << 9 << 1 << false << false << QStringList { u"four"_qs, u"five"_qs };
    QTest::newRow("empty-page-first")
        << 3 << 4 << 1 << false << false << QStringList { QString(), u"four"_qs };
    QTest::newRow("all-pages") << 0 << 0 << 1 << false << false
                               << QStringList { u"one"_qs, two, QString(), u"four"_qs, u"five"_qs };
    QTest::newRow("copies-collated")
        << 1 << 2 << 2 << true << false << QStringList { u"one"_qs, two, u"one"_qs, two };
    // Without collating, the copies of a page follow each other: 1, 1, 2, 2 instead of 1, 2, 1, 2.
    QTest::newRow("copies-not-collated")
        << 1 << 2 << 2 << false << false << QStringList { u"one"_qs, u"one"_qs, two, two };
    QTest::newRow("last-page-first")
        << 2 << 4 << 1 << false << true << QStringList { u"four"_qs, QString(), two };
    // The order is reversed within each copy: 2, 1, 2, 1.
    QTest::newRow("last-page-first-copies-collated")
        << 1 << 2 << 2 << true << true << QStringList { two, u"one"_qs, two, u"one"_qs };
}

// The page range, the copies and the page order of the print dialog; a PDF
// printer makes no copies of its own. The pages outside the range are laid
// out but not printed.
void TestTextPrinter::printsWhatTheDialogSets()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, reverse);
    QFETCH(QStringList, expected);
    // Page 3 is empty: two form feeds stand together.
    const QStringList lines { u"one"_qs, u"\ftwo"_qs,  u"two b"_qs,
                              u"\f"_qs,  u"\ffour"_qs, u"\ffive"_qs };
    const QList<PrintedPage> pages = print(lines, [&](QPrinter &printer) {
        QVERIFY(!printer.supportsMultipleCopies());
        // For all pages, from and to are both 0, which is also how QPrinter expresses that no
        // range is set.
        printer.setPrintRange(from > 0 ? QPrinter::PageRange : QPrinter::AllPages);
        printer.setFromTo(from, to);
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        printer.setPageOrder(reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    });
    QStringList printed;
    for (const PrintedPage &page : pages)
        printed << page.rows().join(u'|');
    QCOMPARE(printed, expected);
    // Each printed page must begin at the top, even when pages before it were left out. The empty
    // page has no first word to look at.
    for (const PrintedPage &page : pages) {
        if (!page.words.isEmpty())
            QVERIFY(page.words[0].y < 4);
    }
}

// The macro creates the application object that fonts need. The moc file has to be included after
// the class, because a class with Q_OBJECT is declared in this source file itself.
QTEST_MAIN(TestTextPrinter)
#include "tst_textprinter.moc"
