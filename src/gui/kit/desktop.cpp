#include "gui/kit/desktop.h"

#include <QtGlobal>

namespace quorv {

namespace {
Desktop *g_desktop = nullptr;
} // namespace

MessageButton Desktop::messageBox(QWidget *parent, const MessageRequest &request)
{
    return showMessageBox(parent, request);
}

void Desktop::error(QWidget *parent, const QString &text)
{
    messageBox(parent, { MessageKind::Error, appTitle(), text, MessageButtons::Ok });
}

void Desktop::warning(QWidget *parent, const QString &text)
{
    messageBox(parent, { MessageKind::Warning, appTitle(), text, MessageButtons::Ok });
}

MessageButton Desktop::question(QWidget *parent, const QString &text)
{
    return messageBox(parent,
                      { MessageKind::Warning, appTitle(), text, MessageButtons::YesNoCancel });
}

void Desktop::plain(QWidget *parent, const QString &title, const QString &text)
{
    messageBox(parent, { MessageKind::Plain, title, text, MessageButtons::Ok });
}

Desktop &desktop()
{
    Q_ASSERT_X(g_desktop, "quorv::desktop", "no desktop installed");
    return *g_desktop;
}

void setDesktop(Desktop *desktop)
{
    g_desktop = desktop;
}

} // namespace quorv
