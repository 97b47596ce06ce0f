#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QPrinter;
class QWidget;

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
    QString defaultSuffix; // added to a typed name without suffix (Open: one that does not
                           // exist); empty: none
    bool fileMustExist = false;
};

// The path an Open dialog answers for the path the user typed: as typed when
// that file exists, else with the default suffix when its name has no dot.
QString openDialogPath(const QString &typed, const QString &defaultSuffix, bool typedExists);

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

// A window that must know when one of its own message boxes has closed: that
// moment counts as its reactivation, before the code that showed the box goes
// on (the window system's later activation event is not handled again).
class MessageBoxReturnListener
{
public:
    virtual ~MessageBoxReturnListener() = default;
    virtual void returnedFromMessageBox() = 0;
};

// Everything the forms ask of the desktop: message boxes, the input box, the
// common dialogs, modal showing and help. The real implementation uses Qt's
// dialogs; tests install a scripted one that records requests and answers as
// told, so no test blocks on a real modal window.
class Desktop
{
public:
    virtual ~Desktop() = default;

    MessageButton messageBox(QWidget *parent, const MessageRequest &request);

    // "Quorvell"-titled boxes with a single OK button.
    void error(QWidget *parent, const QString &text);
    void warning(QWidget *parent, const QString &text);
    // A "Quorvell"-titled warning box with Yes, No and Cancel.
    MessageButton question(QWidget *parent, const QString &text);
    // A box without icon and with a single OK button.
    void plain(QWidget *parent, const QString &title, const QString &text);

    // The input box; nullopt when the user cancelled.
    virtual std::optional<QString> inputBox(QWidget *parent, const QString &caption,
                                            const QString &prompt, const QString &initial)
        = 0;
    virtual FileDialogAnswer fileDialog(QWidget *parent, const FileDialogRequest &request) = 0;
    virtual bool printDialog(QWidget *parent, QPrinter *printer) = 0;
    virtual bool pageSetupDialog(QWidget *parent, QPrinter *printer) = 0;
    // Shows the dialog modally and returns its result code.
    virtual int execModal(QDialog *dialog) = 0;
    virtual void showHelp(QWidget *parent, const HelpRequest &request) = 0;

protected:
    // Implementations call notifyReturnedFromMessageBox(parent) (widgetsupport.h)
    // once the box has closed.
    virtual MessageButton showMessageBox(QWidget *parent, const MessageRequest &request) = 0;
};

// The desktop the program talks to. Set once by the main program (or a test).
Desktop &desktop();
void setDesktop(Desktop *desktop);

} // namespace quorv
