// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/dialogs/propslogic.h"

#include "base/core/checked.h"
#include "base/core/fieldlimits.h"
#include "base/core/text.h"

namespace quorv::props {

namespace {

// Holds the rules behind the Properties dialog: control names, texts and indexes come in, and
// actions, adjusted fields, refusals or file-dialog requests go out. Nothing is remembered between
// calls; the caller owns the Preview, which updatePreview and previewChosenIconFile change in
// place. Both use namesIconFile to choose between loading a whole icon file and extracting one
// icon by index, through the functions in IconSource. For OK, okDefaults fills gaps,
// unstorableField finds text that would break the stored item, and editedItem builds the result on
// a copy.
int keptFilter(int filterIndex, const QStringList &filters)
{
    return filterIndex >= 0 && filterIndex < filters.size() ? filterIndex : 0;
}

} // namespace

ExitAction commandExit(const QString &receiver)
{
    return receiver == u"btnBrowse" ? ExitAction::SetBrowseTarget : ExitAction::Nothing;
}

// The order of the tests matters: btnBrowse wins even over an empty text, because Browse must know
// which field it serves.
ExitAction iconFileExit(const QString &receiver, const QString &iconFileText)
{
    if (receiver == u"btnBrowse")
        return ExitAction::SetBrowseTarget;
    if (iconFileText.isEmpty())
        return ExitAction::Nothing;
    // These two buttons skip the check, so an icon text that fails it cannot hold the user in the
    // field.
    if (receiver == u"btnClear" || receiver == u"btnCancel")
        return ExitAction::Nothing;
    return ExitAction::CheckIcon;
}

bool namesIconFile(const QString &text)
{
    // Only the file name counts: folders such as ~/.icons hold images of
    // every kind.
    const QStringView name = QStringView(text).mid(text.lastIndexOf(u'/') + 1);
    // A match anywhere in the name is enough: "/a/App.ICO.bak" counts, "/a/x.ico/app.png" does
    // not. Without a slash, lastIndexOf gives -1 and the whole text is the name.
    return name.contains(u".ico", Qt::CaseInsensitive);
}

IconSource IconSource::system()
{
    return { &Icon::load, &extractIcon };
}

Result<bool> updatePreview(const QString &iconFile, Preview &preview, const IconSource &source,
                           const QString &extractFrom)
{
    // An icon file has no index to choose, so preview.index and extractFrom play no part in this
    // branch.
    if (namesIconFile(iconFile)) {
        Result<Icon> icon = source.load(iconFile);
        if (!icon)
            return icon.error();
        preview.icon = std::move(icon).value();
        return !preview.icon.isEmpty();
    }
    const QString file = extractFrom.isEmpty() ? iconFile : extractFrom;
    // Extraction takes an unsigned 16-bit index, so -1 or 65536 ends here with an error before the
    // preview is touched.
    const Result<quint16> index = castInRange<quint16>(preview.index);
    if (!index)
        return index.error();
    Result<ExtractedIcon> answer = source.extract(file, *index);
    if (!answer)
        return answer.error();
    // The old picture stays, although the answer is false.
    if (answer->answer == ExtractedIcon::Answer::NotASource)
        return false;
    // An index past the last icon falls back to the first. With icons 0 to 2, stepping on from 2
    // asks for 3, gets NoIcon and shows 0 again, which is what makes repeated stepping go round.
    if (answer->answer == ExtractedIcon::Answer::NoIcon) {
        answer = source.extract(file, 0);
        if (!answer)
            return answer.error();
        preview.index = 0;
    }
    // Only an icon becomes the preview; "no icon" empties it, and "no icon
    // source" on the second asking (the file changed meanwhile) as well.
    preview.icon = answer->answer == ExtractedIcon::Answer::Found ? answer->icon : Icon();
    return !preview.icon.isEmpty();
}

Status previewChosenIconFile(const QString &iconFile, Preview &preview, const IconSource &source)
{
    if (namesIconFile(iconFile)) {
        Result<Icon> icon = source.load(iconFile);
        if (!icon)
            return icon.error();
        preview.icon = std::move(icon).value();
        return {};
    }
    const Result<ExtractedIcon> answer = source.extract(iconFile, 0);
    if (!answer)
        return answer.error();
    // Reset only after the extraction has answered, so an error leaves index and picture as they
    // were. A file that is no icon source still resets the index but keeps the picture.
    preview.index = 0;
    if (answer->answer == ExtractedIcon::Answer::NotASource)
        return {};
    preview.icon = answer->answer == ExtractedIcon::Answer::Found ? answer->icon : Icon();
    return {};
}

Result<qint32> nextIconIndex(qint32 index)
{
    return addInRange<qint32>(index, 1);
}

Result<LaunchItem> editedItem(const LaunchItem &current, const Fields &fields, bool askParams)
{
    // The item's index is a signed 16-bit number, at most 32767. It is checked before the copy is
    // made, so a failure yields no item at all.
    const Result<qint16> index = castInRange<qint16>(fields.iconIndex);
    if (!index)
        return index.error();
    LaunchItem edited = current;
    edited.Command = cutText(fields.command, CommandMax);
    edited.IconFile = cutText(fields.iconFile, IconFileMax);
    edited.IconIndex = *index;
    edited.WorkDir = cutText(fields.workDir, WorkDirMax);
    edited.Name = cutText(fields.name, NameMax);
    edited.AskParams = askParams;
    return edited;
}

// For the command "/usr/bin/vi notes" with the other texts empty, the icon file becomes
// "/usr/bin/vi", the working directory becomes that program's directory, and checkIcon is set. The
// name is left empty.
OkDefaults okDefaults(const Fields &fields)
{
    OkDefaults result { fields };
    Fields &f = result.fields;
    if (f.command.isEmpty()) {
        f.name.clear();
        f.workDir.clear();
        f.iconFile.clear();
        f.iconIndex = 0;
        result.clearPreview = true;
        return result;
    }
    const QString program = programPart(f.command);
    if (f.workDir.isEmpty())
        f.workDir = directoryPart(program);
    // An icon file the user gave is kept, and checkIcon stays false since only a defaulted one
    // needs the check.
    if (!f.iconFile.isEmpty())
        return result;
    f.iconFile = program;
    result.checkIcon = true;
    return result;
}

namespace {

// The first character of text that cannot be stored in field.
Refusal unstorableIn(TextField field, const QString &text)
{
    // The scan stops at the first offending character, so a text with a line break before a comma
    // is reported as a line break.
    for (const QChar c : text) {
        if (c == QLatin1Char(','))
            return { field, false };
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return { field, true };
    }
    return {};
}

} // namespace

Refusal unstorableField(const Fields &fields)
{
    // Must agree with okDefaults, which clears the name, working directory and icon file for an
    // empty command; refusing text about to be dropped would block OK for nothing.
    if (fields.command.isEmpty())
        return {};
    // The order of this list decides which field is reported when several are bad.
    for (const auto &[field, text] : { std::pair { TextField::Name, &fields.name },
                                       std::pair { TextField::Command, &fields.command },
                                       std::pair { TextField::WorkDir, &fields.workDir },
                                       std::pair { TextField::IconFile, &fields.iconFile } }) {
        if (const Refusal refusal = unstorableIn(field, *text); refusal.field != TextField::None)
            return refusal;
    }
    return {};
}

Refusal unstorableBrowsed(TextField field, const QString &path)
{
    // Unlike unstorableField, this has no exception for an empty command: the chosen path is
    // tested by itself.
    return unstorableIn(field, path);
}

QString refusalMessage(const Refusal &refusal)
{
    QString label;
    switch (refusal.field) {
    case TextField::None:
        return QString();
    case TextField::Name:
        label = QStringLiteral("Name");
        break;
    case TextField::Command:
        label = QStringLiteral("Command Line");
        break;
    case TextField::WorkDir:
        label = QStringLiteral("Working Directory");
        break;
    case TextField::IconFile:
        label = QStringLiteral("Icon File");
        break;
    }
    return QStringLiteral("The %1 must not contain a %2")
        .arg(label, refusal.lineBreak ? QStringLiteral("line break") : QStringLiteral("comma"));
}

QString iconSourceOfProgram(const QString &program,
                            const std::function<QString(const QString &)> &findOnPath)
{
    // A text with a slash is already a path and goes back unchanged, without calling findOnPath.
    if (program.isEmpty() || program.contains(QLatin1Char('/')))
        return program;
    const QString found = findOnPath(program);
    // A failed lookup hands back the bare name, so the result is empty only for an empty program.
    return found.isEmpty() ? program : found;
}

FileDialogRequest programBrowseRequest(const QString &lastName, int filterIndex)
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = u"Choose executable file"_qs;
    request.filters = QStringList { u"All Programs (*)"_qs, u"Desktop entries (*.desktop)"_qs,
                                    u"All Files (*)"_qs };
    // This is a position in the filters list above, here "All Programs (*)"; reordering the list
    // means changing it too.
    request.executableFilter = 0;
    // Needs the filters set first: a remembered choice outside the list, such as -1 or 3 with
    // three filters, becomes 0.
    request.filterIndex = keptFilter(filterIndex, request.filters);
    request.initialName = lastName;
    request.fileMustExist = true;
    return request;
}

FileDialogRequest iconBrowseRequest(const QString &commandText, int filterIndex)
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = u"Choose icon file"_qs;
    request.filters = QStringList {
        u"All files with icons (*.exe *.dll *.icl *.ico *.png *.svg *.xpm *.desktop)"_qs,
        u"Icon files (*.ico)"_qs, u"All Files (*)"_qs
    };
    request.filterIndex = keptFilter(filterIndex, request.filters);
    // The dialog starts from the command's text, cut to the length limit for file names.
    request.initialName = cutText(commandText, DialogFileNameMax);
    request.fileMustExist = true;
    return request;
}

} // namespace quorv::props
