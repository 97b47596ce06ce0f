// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace quorv::test {

// A word of a printed page and its top-left corner, in points from the page's
// top-left corner.
struct Word
{
    QString text;
    double x = 0;
    double y = 0;
};

struct PrintedPage
{
    double width = 0;
    QList<Word> words; // in reading order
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

// The pages of a PDF with the place of every word, read back by pdftotext
// (poppler-utils); empty when it cannot be read.
inline QList<PrintedPage> readPdf(const QString &pdf)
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

} // namespace quorv::test
