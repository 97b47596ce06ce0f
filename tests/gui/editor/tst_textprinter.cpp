// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "gui/editor/textprinter.h"

#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace quorv;

namespace {

struct Word
{
    QString text;
    double x = 0;
    double y = 0;
};

struct PrintedPage
{
    double width = 0;
    QList<Word> words;
    // The words of each printed row, rows from top to bottom.
    QStringList rows() const
    {
        QStringList result;
        double rowY = -1;
        for (const Word &word : words) {
            if (result.isEmpty() || word.y > rowY + 1) {
                result << word.text;
                rowY = word.y;
            } else {
                result.last() += u" "_qs + word.text;
            }
        }
        return result;
    }
};

// The pages of a PDF with the place of every word, read back by pdftotext.
QList<PrintedPage> readPdf(const QString &pdf)
{
    QProcess process;
    process.start(u"pdftotext"_qs, { u"-bbox"_qs, pdf, u"-"_qs });
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    QList<PrintedPage> pages;
    static const QRegularExpression element(
        uR"re(<page width="([\d.]+)"|<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"_qs);
    for (const QRegularExpressionMatch &m : element.globalMatch(html)) {
        if (!m.captured(1).isEmpty()) {
            pages << PrintedPage { m.captured(1).toDouble(), {} };
        } else if (!pages.isEmpty()) {
            QString text = m.captured(4);
            text.replace(u"&amp;"_qs, u"&"_qs);
            pages.last().words << Word { text, m.captured(2).toDouble(), m.captured(3).toDouble() };
        }
    }
    // In reading order: by row, then from left to right.
    for (PrintedPage &page : pages) {
        std::stable_sort(page.words.begin(), page.words.end(), [](const Word &a, const Word &b) {
            return a.y + 1 < b.y || (qAbs(a.y - b.y) <= 1 && a.x < b.x);
        });
    }
    return pages;
}

QFont editorFont()
{
    QFont font(u"Liberation Mono"_qs);
    font.setPixelSize(13);
    return font;
}

} // namespace

class TestTextPrinter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void printsLinesFromTopLeft();
    void continuesLongLines();
    void formFeedStartsNewPage();
    void fullPageStartsNewPage();
    void emptyLinesFillPages_data();
    void emptyLinesFillPages();
    void tabsMoveToMultiplesOfEight();
    void failureRaisesAndPrintsNothing();

private:
    QList<PrintedPage> print(const QStringList &lines);
    QTemporaryDir m_dir;
    int m_count = 0;
};

void TestTextPrinter::initTestCase()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(m_dir.isValid());
}

QList<PrintedPage> TestTextPrinter::print(const QStringList &lines)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir.filePath(u"out%1.pdf"_qs.arg(++m_count));
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TextPrinter(&printer, editorFont()).print(lines);
    return readPdf(pdf);
}

void TestTextPrinter::printsLinesFromTopLeft()
{
    const QList<PrintedPage> pages = print({ u"alpha one"_qs, QString(), u"beta"_qs, u"gamma"_qs });
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].rows(), QStringList({ u"alpha one"_qs, u"beta"_qs, u"gamma"_qs }));
    // No margin: the first word stands at the corner of the page.
    QVERIFY2(pages[0].words[0].x < 2, qPrintable(QString::number(pages[0].words[0].x)));
    QVERIFY2(pages[0].words[0].y < 4, qPrintable(QString::number(pages[0].words[0].y)));
    // The empty line keeps its row: beta stands three rows below alpha.
    const double row = pages[0].words[3].y - pages[0].words[2].y;
    QVERIFY(row > 5);
    QVERIFY(qAbs((pages[0].words[2].y - pages[0].words[0].y) - 2 * row) < 1);
}

void TestTextPrinter::continuesLongLines()
{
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
    const qsizetype rows = full[0].rows().size();

    // "p1" and empty lines up to the end of a page, then whole pages of them.
    QStringList lines { u"p1"_qs };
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
    const QList<PrintedPage> pages = print({ u"a\tb"_qs, u"abcdefghi\tc"_qs, u"12345678"_qs });
    QCOMPARE(pages.size(), 1);
    const QList<Word> &words = pages[0].words;
    QCOMPARE(words.size(), 5);
    // "c" stands after two tab stops: from it, the width of a character.
    const double cell = (words[3].x - words[2].x) / 16;
    QVERIFY(cell > 1);
    QVERIFY(qAbs(words[1].x - 8 * cell) < 1);
    QVERIFY(qAbs(words[3].x - 16 * cell) < 1);
}

void TestTextPrinter::failureRaisesAndPrintsNothing()
{
    const QString plain = m_dir.filePath(u"plain"_qs);
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString pdf = plain + u"/out.pdf"_qs;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QString message;
    try {
        TextPrinter(&printer, editorFont()).print({ u"line"_qs });
    } catch (const PrintError &error) {
        message = error.message();
    }
    QCOMPARE(message, u"I/O error: cannot create %1"_qs.arg(pdf));
}

QTEST_MAIN(TestTextPrinter)
#include "tst_textprinter.moc"
