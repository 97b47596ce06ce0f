#include "gui/kit/widgetsupport.h"

#include "gui/kit/desktop.h"

#include <QApplication>
#include <QWidget>

namespace quorv {

void notifyReturnedFromMessageBox(QWidget *parent)
{
    if (!parent)
        return;
    if (auto *listener = dynamic_cast<MessageBoxReturnListener *>(parent->window()))
        listener->returnedFromMessageBox();
}

QWidget *defaultBoxParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void captureMouse(QWidget *widget)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != u"offscreen" && platform != u"minimal")
        widget->grabMouse();
}

void releaseMouseCapture()
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

bool closeWindowsFromTop(QWidget *mainWindow)
{
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (modal == mainWindow->window())
            break;
        if (!modal->close() || modal->isVisible())
            return false;
    }
    return mainWindow->close();
}

} // namespace quorv
