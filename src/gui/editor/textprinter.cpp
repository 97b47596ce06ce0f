// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/textprinter.h"

#include "base/core/errors.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace quorv {

namespace {

// The text of a page, run by run, each at its baseline's start.
struct Run
{
    QPointF at;
    QString text;
};
using Page = QList<Run>;

// Lays lines out row by row and page by page in the painter's font, and hands
// the pages from first to last (1-based, both included) to pageDone, in turn,
// those that stay empty among them included. Page breaks wait until something
// is drawn on the new page, so a full last page or a final form feed adds no
// empty page.
class Layout
{
public:
    Layout(QPrinter *printer, const QPainter *painter, int first, int last,
           std::function<void(Page &&)> pageDone)
        : m_metrics(painter->font(), printer)
        , m_first(first)
        , m_last(last)
        , m_pageDone(std::move(pageDone))
    {
        const QRectF page = printer->pageRect(QPrinter::DevicePixel);
        m_width = page.width();
        m_height = page.height();
        m_lineHeight = std::max(1.0, m_metrics.lineSpacing());
        m_tabWidth = std::max(1.0, 8 * m_metrics.averageCharWidth());
        m_ascii.fill(-1);
    }

    void line(const QString &text)
    {
        qsizetype segmentStart = 0;
        for (;;) {
            const qsizetype formFeed = text.indexOf(QLatin1Char('\f'), segmentStart);
            const qsizetype end = formFeed < 0 ? text.size() : formFeed;
            segment(QStringView(text).sliced(segmentStart, end - segmentStart));
            if (formFeed < 0)
                break;
            flushRun();
            formFeedBreak();
            segmentStart = formFeed + 1;
        }
        flushRun();
        nextRow();
    }

    // The layout has passed the last page to print.
    bool done() const { return m_page + m_pendingPages > m_last; }

    // The lines are all laid out: hands on the last page.
    void finish()
    {
        if (m_current > 0)
            m_pageDone(std::move(m_runs));
        m_current = 0;
    }

private:
    void segment(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\t')) {
                flushRun();
                const double next = (std::floor(m_x / m_tabWidth + 1e-9) + 1) * m_tabWidth;
                if (next > m_width && m_x > 0)
                    nextRow();
                else
                    m_x = next;
                continue;
            }
            const qsizetype length
                = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                ? 2
                : 1;
            const QStringView character = text.sliced(i, length);
            const double width = advance(character);
            if (m_x + width > m_width && m_x > 0) {
                flushRun();
                nextRow();
            }
            if (m_run.isEmpty())
                m_runX = m_x;
            m_run += character;
            m_x += width;
            i += length - 1;
        }
    }

    double advance(QStringView character)
    {
        const char16_t u = character[0].unicode();
        if (character.size() == 1 && u < m_ascii.size()) {
            if (m_ascii[u] < 0)
                m_ascii[u] = m_metrics.horizontalAdvance(QChar(u));
            return m_ascii[u];
        }
        return m_metrics.horizontalAdvance(character.toString());
    }

    void nextRow()
    {
        m_x = 0;
        m_y += m_lineHeight;
        if (m_y + m_lineHeight > m_height) {
            // Every full page counts, also one of empty rows only.
            m_y = 0;
            ++m_pendingPages;
            m_pendingFromFullPage = true;
        }
    }

    void formFeedBreak()
    {
        m_x = 0;
        m_y = 0;
        // A form feed right after a page got full starts that same new page.
        if (m_pendingFromFullPage)
            m_pendingFromFullPage = false;
        else
            ++m_pendingPages;
    }

    void flushRun()
    {
        if (m_run.isEmpty())
            return;
        m_page += m_pendingPages;
        m_pendingPages = 0;
        m_pendingFromFullPage = false;
        if (m_page >= m_first && m_page <= m_last) {
            moveTo(m_page);
            m_runs.append(Run { QPointF(m_runX, m_y + m_metrics.ascent()), m_run });
        }
        m_run.clear();
    }

    // Hands on the pages before page, those that stay empty included.
    void moveTo(int page)
    {
        for (int p = std::max(m_first, m_current + 1); p <= page; ++p) {
            if (m_current > 0)
                m_pageDone(std::exchange(m_runs, {}));
            m_current = p;
        }
    }

    QFontMetricsF m_metrics;
    double m_width = 0;
    double m_height = 0;
    double m_lineHeight = 1;
    double m_tabWidth = 1;
    double m_x = 0;
    double m_y = 0;
    double m_runX = 0;
    int m_first = 1;
    int m_last = 1;
    int m_page = 1; // the page the layout stands on
    int m_current = 0; // the page m_runs belong to, 0 for none yet
    int m_pendingPages = 0;
    bool m_pendingFromFullPage = false;
    QString m_run;
    Page m_runs;
    std::function<void(Page &&)> m_pageDone;
    std::array<double, 128> m_ascii;
};

// Prints pages on an active painter, one printer page each.
class PageOutput
{
public:
    explicit PageOutput(QPrinter *printer, QPainter *painter)
        : m_printer(printer)
        , m_painter(painter)
    {
    }

    void print(const Page &page)
    {
        // The printer stands on its first page before anything is printed.
        if (m_started && !m_printer->newPage())
            throw PrintError(QStringLiteral("cannot start a new page"));
        m_started = true;
        for (const Run &run : page)
            m_painter->drawText(run.at, run.text);
    }

private:
    QPrinter *m_printer;
    QPainter *m_painter;
    bool m_started = false;
};

QString startFailure(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QStringLiteral("cannot create %1").arg(printer.outputFileName());
    return QStringLiteral("cannot start printing on %1").arg(printer.printerName());
}

} // namespace

TextPrinter::TextPrinter(QPrinter *printer, const QFont &font)
    : m_printer(printer)
    , m_font(font)
{
    // A size in screen pixels would shrink to nothing at a printer's resolution.
    if (m_font.pixelSize() > 0)
        m_font.setPointSizeF(QFontInfo(font).pointSizeF());
}

void TextPrinter::print(const QStringList &lines)
{
    m_printer->setFullPage(false);
    int first = 1;
    int last = std::numeric_limits<int>::max();
    if (m_printer->printRange() == QPrinter::PageRange) {
        first = std::max(1, m_printer->fromPage());
        if (m_printer->toPage() > 0)
            last = std::max(first, m_printer->toPage());
    }

    QPainter painter;
    if (!painter.begin(m_printer))
        throw PrintError(startFailure(*m_printer));
    painter.setFont(QFont(m_font, m_printer));
    painter.setPen(Qt::black);

    // Copies the printing system does not make are printed here: collated,
    // the whole text again for each; else each page again.
    const int copies
        = m_printer->supportsMultipleCopies() ? 1 : std::max(1, m_printer->copyCount());
    const bool collate = m_printer->collateCopies();
    const bool reverse = m_printer->pageOrder() == QPrinter::LastPageFirst;
    PageOutput output(m_printer, &painter);
    const auto printPage = [&](const Page &page) {
        for (int copy = 0; copy < (collate ? 1 : copies); ++copy)
            output.print(page);
    };
    for (int round = 0; round < (collate ? copies : 1); ++round) {
        // Last page first: every page is laid out before the first is printed.
        QList<Page> pages;
        Layout layout(m_printer, &painter, first, last, [&](Page &&page) {
            if (reverse)
                pages.append(std::move(page));
            else
                printPage(page);
        });
        for (const QString &line : lines) {
            if (layout.done())
                break;
            layout.line(line);
        }
        layout.finish();
        for (auto page = pages.crbegin(); page != pages.crend(); ++page)
            printPage(*page);
    }
    if (!painter.end())
        throw PrintError(QStringLiteral("cannot finish the print job"));
}

} // namespace quorv
