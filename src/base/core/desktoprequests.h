// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the program asks of the desktop, as plain values: message boxes, file
// dialogs and help. Logic builds them; the GUI layer shows them.
namespace quorv {

// The program's name: application name, title of its message boxes.
inline constexpr auto AppTitle = u"Quorvell";
inline QString appTitle()
{
    return QString::fromUtf16(AppTitle);
}

enum class MessageKind { Plain, Information, Warning, Error };
enum class MessageButtons { Ok, YesNoCancel };
enum class MessageButton { Ok, Yes, No, Cancel };

struct MessageRequest
{
    MessageKind kind = MessageKind::Plain;
    QString title;
    QString text;
    MessageButtons buttons = MessageButtons::Ok;
};

struct FileDialogRequest
{
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    QStringList filters; // Qt form, e.g. "All Text Files (*.txt *.bat *.ini)"
    int filterIndex = 0; // the filter chosen when the dialog opens
    int executableFilter = -1; // a filter index that lists only files with the execute bit
    QString initialName; // proposed file name or path; empty: none
    QString defaultSuffix; // added to a typed name without a dot that does not exist;
                           // empty: none
    bool fileMustExist = false;
};

struct FileDialogAnswer
{
    bool accepted = false;
    QString path; // full path of the chosen file
    int filterIndex = 0; // the filter in effect when the user confirmed
};

struct HelpRequest
{
    enum class Kind { Context, Topic, Search };
    Kind kind = Kind::Context;
    int context = 0; // Kind::Context: 10, 20 or 30
    QString topic; // Kind::Topic: a context string such as "Contents"

    static HelpRequest forContext(int context) { return { Kind::Context, context, {} }; }
    static HelpRequest forTopic(const QString &topic) { return { Kind::Topic, 0, topic }; }
    static HelpRequest search() { return { Kind::Search, 0, {} }; }
    friend bool operator==(const HelpRequest &, const HelpRequest &) = default;
};

} // namespace quorv
