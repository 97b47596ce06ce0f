// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/desktop.h"

#include <QtGlobal>

namespace quorv {

namespace {
// Holds the program's one desktop object and builds its usual message boxes. The shorthands fill
// in a request and pass it through messageBox() to the virtual showMessageBox(), so an
// implementation handles every box in one place. setDesktop() takes no ownership and must come
// before the first desktop() call.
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

QString fileDialogPath(const QString &typed, const QString &defaultSuffix, bool typedExists)
{
    const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
    // Only the part after the last slash is checked for a dot: with suffix "txt", "/a.b/notes"
    // becomes "/a.b/notes.txt". Without a slash, -1 + 1 starts the name at 0.
    const QStringView name = QStringView(typed).sliced(slash + 1);
    if (typedExists || defaultSuffix.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('.')))
        return typed;
    return typed + QLatin1Char('.') + defaultSuffix;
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
