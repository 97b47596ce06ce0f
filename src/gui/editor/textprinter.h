// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QStringList>

class QPrinter;

namespace quorv {

// Prints lines of text the way a plain text channel does: from the top-left
// corner of the printer's page area (inside the margins it is set up with)
// down, with no header or job title; a line wider than the page continues on
// the next line; a tab moves on to the next multiple of eight average
// character widths; a form feed or a full page starts a new page. It prints
// what the print dialog sets on the printer: the page range, the page order,
// and the copies (collated or not) that the printing system does not make.
class TextPrinter
{
public:
    // font: the font on screen; its size is kept in points on paper.
    TextPrinter(QPrinter *printer, const QFont &font);

    // Prints lines as one job. Raises PrintError ("I/O error: ...") when the
    // printer cannot start the job, start a page or finish; nothing more is
    // printed then.
    void print(const QStringList &lines);

private:
    QPrinter *m_printer;
    QFont m_font;
};

} // namespace quorv
