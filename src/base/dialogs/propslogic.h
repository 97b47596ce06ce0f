// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/desktoprequests.h"
#include "base/core/result.h"
#include "base/icons/extracticon.h"
#include "base/icons/icon.h"
#include "base/profile/launchitem.h"

#include <QString>

#include <functional>

namespace quorv::props {

// The Properties dialog's decisions, apart from its widgets.

// Where btnBrowse looks (its tag).
enum BrowseTarget : qint32 { BrowseNothing = 0, BrowseProgram = 1, BrowseIconFile = 2 };

// What leaving a field does, decided by the name of the control receiving the
// focus.
enum class ExitAction {
    Nothing,
    SetBrowseTarget, // the focus goes to btnBrowse: remember the field
    CheckIcon, // run PreviewIcon; on failure complain and come back
};

ExitAction commandExit(const QString &receiver);
ExitAction iconFileExit(const QString &receiver, const QString &iconFileText);

// Whether an Icon File text names an icon file (".ico" anywhere in its file
// name, any case) rather than a file to extract from.
bool namesIconFile(const QString &text);

// How the dialog gets icons: Icon::load and extractIcon, or a test's stand-ins.
struct IconSource
{
    std::function<Result<Icon>(const QString &path)> load;
    std::function<Result<ExtractedIcon>(const QString &file, quint16 index)> extract;

    static IconSource system();
};

// The preview state that PreviewIcon works on.
struct Preview
{
    qint32 index = 0; // the icon index (edtIconFile's tag)
    Icon icon; // imgIcon's picture
};

// PreviewIcon for the Icon File text: true when the preview shows an icon
// afterwards. extractFrom is the file handed to the extraction (the text
// itself unless given). An error of loading or of the index conversion
// (RangeError) is answered and leaves the preview as it was.
Result<bool> updatePreview(const QString &iconFile, Preview &preview, const IconSource &source,
                           const QString &extractFrom = {});

// After the icon browse chose iconFile: the preview of its first icon, index 0.
// An icon file is loaded whole; a file that is no icon source keeps the old
// preview. An error of loading leaves the preview as it was.
Status previewChosenIconFile(const QString &iconFile, Preview &preview, const IconSource &source);

// Change Icon: the next index, range-checked (RangeError).
Result<qint32> nextIconIndex(qint32 index);

// The texts and index of the dialog that OK reads and fills.
struct Fields
{
    QString name;
    QString command;
    QString workDir;
    QString iconFile;
    qint32 iconIndex = 0;
    friend bool operator==(const Fields &, const Fields &) = default;
};

struct OkDefaults
{
    Fields fields; // the fields after the defaults
    bool clearPreview = false; // an empty command clears the preview too
    bool checkIcon = false; // the icon file was defaulted: run PreviewIcon
};

// OK's defaults: an empty command clears everything; an empty working directory
// becomes the directory of the program (the command before its first blank);
// an empty icon file becomes the program, and is then checked.
OkDefaults okDefaults(const Fields &fields);

// What a confirmed dialog answers: the edited item and the preview's icon.
struct Edited
{
    LaunchItem item;
    Icon icon;
};

// The item that the confirmed fields make of current: each text cut to the
// length of its target, the index range-checked (RangeError), everything else
// kept. A failure leaves nothing half-changed: current stays as it was.
Result<LaunchItem> editedItem(const LaunchItem &current, const Fields &fields, bool askParams);

// The four texts of a stored item that commas keep apart.
enum class TextField { None, Name, Command, WorkDir, IconFile };

// A text that would not read back from the settings file: a comma (the item
// would not parse or would shift its fields) or a line break (it would end
// the value) in field.
struct Refusal
{
    TextField field = TextField::None;
    bool lineBreak = false; // a line break, not a comma
    friend bool operator==(const Refusal &, const Refusal &) = default;
};

// The first field, in tab order, with a text that cannot be stored, and the
// first such character in it; None when every text can be stored, or the
// command is empty (OK then clears the other texts).
Refusal unstorableField(const Fields &fields);
// The same for a path that Browse chose for field.
Refusal unstorableBrowsed(TextField field, const QString &path);
// The refusal's message, naming the field by its label.
QString refusalMessage(const Refusal &refusal);

// The file to extract a defaulted icon from: a program name without "/" is
// looked up on PATH (the field keeps the name as typed).
QString iconSourceOfProgram(const QString &program,
                            const std::function<QString(const QString &)> &findOnPath);

// The file-open requests of Browse. lastName is the dialog's last file name,
// filterIndex its last filter choice.
FileDialogRequest programBrowseRequest(const QString &lastName, int filterIndex);
FileDialogRequest iconBrowseRequest(const QString &commandText, int filterIndex);

} // namespace quorv::props
