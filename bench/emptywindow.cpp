// The reference for the bar's start: an empty Qt Widgets window, shown and
// left idle until it is closed.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(64, 600);
    window.show();
    return app.exec();
}
