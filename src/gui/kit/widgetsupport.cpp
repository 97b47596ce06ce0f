// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/widgetsupport.h"

#include "base/core/errors.h"
#include "gui/kit/desktop.h"

#include <QApplication>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

namespace quorv {

// Small helpers for palettes, default buttons, mouse grabs and modal windows; those for modal
// windows share state. closeWindowsFromTop marks each modal window before closing it and sets
// g_ending once the main window has closed; windowDismissed and throwIfDismissed read both after
// the modal loop has returned. The mark is used up by the first reading, whereas g_ending is never
// reset.
void setEnabledColour(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles,
                      const QColor &colour)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : roles) {
        palette.setColor(QPalette::Active, role, colour);
        palette.setColor(QPalette::Inactive, role, colour);
    }
    widget->setPalette(palette);
}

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

void restoreDefaultButton(QPushButton *button)
{
    // Setting it anew takes the mark off every other button of the dialog.
    button->setDefault(false);
    button->setDefault(true);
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

namespace {

constexpr char DismissedProperty[] = "quorvDismissed";
bool g_ending = false;

} // namespace

bool closeWindowsFromTop(QWidget *mainWindow)
{
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (modal == mainWindow->window())
            break;
        // The code that showed the window reads the mark when its modal loop
        // returns, after this function.
        modal->setProperty(DismissedProperty, true);
        // A window that accepts the close but stays visible counts as refusing; otherwise
        // activeModalWidget could return it again and the loop would not end. Its mark is taken
        // off, so that a later answer by the user is not read as a dismissal.
        if (!modal->close() || modal->isVisible()) {
            modal->setProperty(DismissedProperty, QVariant());
            return false;
        }
    }
    if (!mainWindow->close())
        return false;
    g_ending = true;
    return true;
}

bool windowDismissed(QWidget *window)
{
    // Without a window there is no mark to read, and g_ending alone decides.
    const bool marked = window && window->property(DismissedProperty).toBool();
    if (marked)
        window->setProperty(DismissedProperty, QVariant());
    return marked || g_ending;
}

bool programEnding()
{
    return g_ending;
}

void throwIfDismissed(QWidget *window)
{
    if (windowDismissed(window))
        throw Dismissed();
}

} // namespace quorv
