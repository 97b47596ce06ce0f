// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/textprinter.h"

#include "base/core/errors.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <array>
#include <cmath>

namespace quorv {

namespace {

// Lays lines out row by row and page by page on an active painter. Page
// breaks wait until something is drawn on the new page, so a full last page
// or a final form feed adds no empty page.
class Layout
{
public:
    Layout(QPrinter *printer, QPainter *painter)
        : m_printer(printer)
        , m_painter(painter)
        , m_metrics(painter->font(), printer)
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
        for (; m_pendingPages > 0; --m_pendingPages) {
            if (!m_printer->newPage())
                throw PrintError(QStringLiteral("cannot start a new page"));
        }
        m_pendingFromFullPage = false;
        m_painter->drawText(QPointF(m_runX, m_y + m_metrics.ascent()), m_run);
        m_run.clear();
    }

    QPrinter *m_printer;
    QPainter *m_painter;
    QFontMetricsF m_metrics;
    double m_width = 0;
    double m_height = 0;
    double m_lineHeight = 1;
    double m_tabWidth = 1;
    double m_x = 0;
    double m_y = 0;
    double m_runX = 0;
    int m_pendingPages = 0;
    bool m_pendingFromFullPage = false;
    QString m_run;
    std::array<double, 128> m_ascii;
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
    m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(m_printer))
        throw PrintError(startFailure(*m_printer));
    painter.setFont(QFont(m_font, m_printer));
    painter.setPen(Qt::black);

    Layout layout(m_printer, &painter);
    for (const QString &line : lines)
        layout.line(line);
    if (!painter.end())
        throw PrintError(QStringLiteral("cannot finish the print job"));
}

} // namespace quorv
