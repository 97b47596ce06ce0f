// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for the bar's start: an empty Qt Widgets window, shown and
// left idle until it is closed. With --label the window holds one line of
// text, which starts the font system: what any window with text pays.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv)
{
    const bool label = argc > 1 && std::strcmp(argv[1], "--label") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(64, 600);
    if (label)
        (new QLabel(QStringLiteral("12:00"), &window))->move(8, 8);
    window.show();
    return app.exec();
}
