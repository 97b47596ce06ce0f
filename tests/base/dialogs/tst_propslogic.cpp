// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "base/dialogs/propslogic.h"
#include "base/profile/launchitem.h"
#include "support/fakeicons.h"

#include <QTest>

using namespace quorv;
using namespace quorv::props;

// Checks the decisions behind a dialog that edits one launch item, without opening any window.
// They cover what leaving a field triggers, which icon the preview shows, what OK fills in or
// clears, which texts cannot be stored, and what the file dialogs are asked for. Fields carries
// the typed values through okDefaults(), unstorableField() and editedItem(), and the last returns
// the item whose stored form is compared. Icons come from a fake source that logs each request, so
// a test can check the order of lookups as well as the result. Failures are returned as results,
// and several tests check that they leave the caller's state alone.
Q_DECLARE_METATYPE(quorv::props::ExitAction)
Q_DECLARE_METATYPE(quorv::props::Fields)
Q_DECLARE_METATYPE(quorv::props::TextField)

class TestPropsLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exitDecisions_data();
    void exitDecisions();
    void icoTestIgnoresCase_data();
    void icoTestIgnoresCase();
    void updatePreview_data();
    void updatePreview();
    void previewErrorsLeavePreview_data();
    void previewErrorsLeavePreview();
    // There is no _data partner, so this runs once with values of its own. The same holds for
    // nextIconIndexIsChecked() and browseRequests().
    void previewExtractsFromGivenFile();
    void chosenIconFile_data();
    void chosenIconFile();
    void nextIconIndexIsChecked();
    void okDefaults_data();
    void okDefaults();
    void editedItem_data();
    void editedItem();
    void editedItemIndexIsChecked_data();
    void editedItemIndexIsChecked();
    void unstorableTextRefused_data();
    void unstorableTextRefused();
    void iconSourceOfProgram_data();
    void iconSourceOfProgram();
    void browseRequests();
};

void TestPropsLogic::exitDecisions_data()
{
    // Chooses the function under test: "command" calls commandExit(), anything else calls
    // iconFileExit(). The text matters for the icon field only.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ExitAction>("action");

    // Lets the rows be written as plain literals. They are read as Latin-1, so they have to stay
    // within that set.
    const auto row = [](const char *name, const char *field, const char *receiver, const char *text,
                        ExitAction action) {
        QTest::newRow(name) << QString::fromLatin1(field) << QString::fromLatin1(receiver)
                            << QString::fromLatin1(text) << action;
    };
    row("command-to-browse", "command", "btnBrowse", "", ExitAction::SetBrowseTarget);
    // Leaving the command field never asks for a check in these rows. The only action it has is to
    // make itself the target of Browse.
    row("command-to-ok", "command", "btnOK", "/usr/bin/vi", ExitAction::Nothing);
    // Control names are compared with case, so this receiver is not recognized as the Browse
    // button.
    row("command-to-browse-other-case", "command", "btnbrowse", "", ExitAction::Nothing);
    // Browse is decided before the text is looked at: an empty icon field becomes its target too.
    row("icon-to-browse-empty", "icon", "btnBrowse", "", ExitAction::SetBrowseTarget);
    row("icon-to-browse", "icon", "btnBrowse", "a.ico", ExitAction::SetBrowseTarget);
    // There is no icon file to check when the field is empty.
    row("icon-empty-to-ok", "icon", "btnOK", "", ExitAction::Nothing);
    // Clear and Cancel give up the typed text, so a wrong icon file must not hold the user back.
    row("icon-to-clear", "icon", "btnClear", "x", ExitAction::Nothing);
    row("icon-to-cancel", "icon", "btnCancel", "x", ExitAction::Nothing);
    row("icon-to-ok", "icon", "btnOK", "x", ExitAction::CheckIcon);
    row("icon-to-name", "icon", "edtName", "x", ExitAction::CheckIcon);
    row("icon-to-help", "icon", "btnHelp", "x", ExitAction::CheckIcon);
    // The counterpart of icon-to-cancel: with other case the name is not taken for Cancel, and the
    // check goes ahead.
    row("icon-to-cancel-other-case", "icon", "BTNCANCEL", "x", ExitAction::CheckIcon);
    // An empty receiver means that no control is known to take over. The icon file is checked all
    // the same.
    row("icon-to-nothing", "icon", "", "x", ExitAction::CheckIcon);
}

void TestPropsLogic::exitDecisions()
{
    QFETCH(QString, field);
    QFETCH(QString, receiver);
    QFETCH(QString, text);
    QFETCH(ExitAction, action);
    QCOMPARE(field == u"command" ? commandExit(receiver) : iconFileExit(receiver, text), action);
}

void TestPropsLogic::icoTestIgnoresCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("iconFile");
    QTest::newRow("lower") << u"/usr/share/icons/app.ico"_qs << true;
    QTest::newRow("upper") << u"C:/ICONS/APP.ICO"_qs << true;
    // The extension may stand inside the file name and need not end it.
    QTest::newRow("mixed-inside") << u"/tmp/a.Ico.bak"_qs << true;
    QTest::newRow("png") << u"/usr/share/pixmaps/app.png"_qs << false;
    QTest::newRow("icons-folder") << u"/usr/share/icons/app.png"_qs << false;
    QTest::newRow("no-dot") << u"ico"_qs << false;
    // ".icons" contains the letters ".ico", but a folder of that name does not make a PNG an icon
    // file. The next row has the same folder and counts because of its file name.
    QTest::newRow("dot-icons-folder") << u"/home/me/.icons/app.png"_qs << false;
    QTest::newRow("dot-icons-folder-ico") << u"/home/me/.icons/app.ico"_qs << true;
    QTest::newRow("bare-name") << u"app.ICO"_qs << true;
}

void TestPropsLogic::icoTestIgnoresCase()
{
    QFETCH(QString, text);
    QFETCH(bool, iconFile);
    QCOMPARE(namesIconFile(text), iconFile);
}

void TestPropsLogic::updatePreview_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    // The value that updatePreview() returns. It is false when no icon was found, whether the old
    // preview stayed or was emptied.
    QTest::addColumn<bool>("shows");
    QTest::addColumn<int>("indexAfter");
    QTest::addColumn<int>(
        "iconAfter"); // library icon k; -1 empty; -2 the old preview; n >= 1000: .ico n
    // The complete list of requests in order, so an extra or missing lookup fails the row even
    // when the right icon comes out.
    QTest::addColumn<QStringList>("asked");

    QTest::newRow("library-second-icon")
        << u"lib3.dll"_qs << 1 << true << 1 << 1 << QStringList { u"extract lib3.dll 1"_qs };
    // The library has the icons 0 to 2. Icon 3 is not there, so the index goes back to 0 and a
    // second request fetches the first icon.
    QTest::newRow("library-past-last-icon-wraps")
        << u"lib3.dll"_qs << 3 << true << 0 << 0
        << QStringList { u"extract lib3.dll 3"_qs, u"extract lib3.dll 0"_qs };
    // The largest index that is accepted. It reaches the icon source unchanged before the index
    // goes back to 0, while 65536 is refused in previewErrorsLeavePreview_data().
    QTest::newRow("index-65535-is-asked")
        << u"lib3.dll"_qs << 65535 << true << 0 << 0
        << QStringList { u"extract lib3.dll 65535"_qs, u"extract lib3.dll 0"_qs };
    // A file that cannot hold icons is asked once and changes nothing: index 2 and the old icon
    // stay.
    QTest::newRow("no-icon-source")
        << u"notes.txt"_qs << 2 << false << 2 << -2 << QStringList { u"extract notes.txt 2"_qs };
    // This file can hold icons but has none. The retry with index 0 happens even though 0 was
    // asked first, and then the preview is emptied instead of kept.
    QTest::newRow("executable-without-icons")
        << u"plain.exe"_qs << 0 << false << 0 << -1
        << QStringList { u"extract plain.exe 0"_qs, u"extract plain.exe 0"_qs };
    // An .ico file is loaded as a whole. The index plays no part and keeps its value 7.
    QTest::newRow("ico-file-keeps-index")
        << u"app.ico"_qs << 7 << true << 7 << 1005 << QStringList { u"load app.ico"_qs };
    // The extension is recognized in any case, but the name is passed on as typed, which matters
    // where file names are case-sensitive.
    QTest::newRow("ico-file-upper-case")
        << u"APP.ICO"_qs << 0 << true << 0 << 1006 << QStringList { u"load APP.ICO"_qs };
}

void TestPropsLogic::updatePreview()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(bool, shows);
    QFETCH(int, indexAfter);
    QFETCH(int, iconAfter);
    QFETCH(QStringList, asked);

    test::FakeIcons icons;
    icons.addLibrary(u"lib3.dll"_qs, 3);
    // A library with 0 icons differs from a file that was never added, such as notes.txt: the
    // first empties the preview, the second leaves it.
    icons.addLibrary(u"plain.exe"_qs, 0);
    icons.addIconFile(u"app.ico"_qs, 1005);
    icons.addIconFile(u"APP.ICO"_qs, 1006);
    const Icon old = test::numberedIcon(7);
    // The preview goes in with the wanted index and the icon shown so far, and comes out changed
    // in place.
    Preview preview { index, old };

    QCOMPARE(props::updatePreview(file, preview, icons.source()).orThrow(), shows);
    QCOMPARE(preview.index, indexAfter);
    // Turns the number in the row back into an icon. The codes for the old and the empty preview
    // must be tested before the number is used for an icon.
    const Icon expected = iconAfter == -2 ? old
        : iconAfter == -1                 ? Icon()
        : iconAfter >= 1000               ? test::numberedIcon(iconAfter)
                                          : test::FakeIcons::libraryIcon(iconAfter);
    QVERIFY(preview.icon == expected);
    QCOMPARE(icons.asked(), asked);
}

void TestPropsLogic::previewErrorsLeavePreview_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");
    // The accepted range is 0 to 65535. This row and the next lie one step outside it at either
    // end.
    QTest::newRow("negative-index") << u"lib3.dll"_qs << -1 << u"Range check error"_qs;
    QTest::newRow("index-beyond-16-bit") << u"lib3.dll"_qs << 65536 << u"Range check error"_qs;
    // The fake source was never given this path, so loading it fails as for a file that cannot be
    // opened.
    QTest::newRow("missing-ico-file")
        << u"/nowhere/x.ico"_qs << 0 << u"Cannot open file /nowhere/x.ico"_qs;
    QTest::newRow("invalid-ico-file") << u"bad.ico"_qs << 0 << u"Icon image is not valid"_qs;
}

void TestPropsLogic::previewErrorsLeavePreview()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(QString, message);
    test::FakeIcons icons;
    icons.addLibrary(u"lib3.dll"_qs, 3);
    // The number -1 makes the fake source report the file as an invalid image.
    icons.addIconFile(u"bad.ico"_qs, -1);
    const Icon old = test::numberedIcon(7);
    Preview preview { index, old };
    const Result<bool> shown = props::updatePreview(file, preview, icons.source());
    QVERIFY(!shown);
    QCOMPARE(shown.error().message(), message);
    // Index and icon must both be as before. A preview changed halfway would show an icon that
    // does not belong to its index.
    QCOMPARE(preview.index, index);
    QVERIFY(preview.icon == old);
    // The Change Icon and Browse paths answer the same for an icon file.
    if (file.endsWith(u".ico")) {
        // The two rows with a bad index are left out here, because previewChosenIconFile() starts
        // a library at icon 0 and does not use the old index, as chosenIconFile() shows.
        const Status chosen = previewChosenIconFile(file, preview, icons.source());
        QVERIFY(!chosen);
        QCOMPARE(chosen.error().message(), message);
        QCOMPARE(preview.index, index);
        QVERIFY(preview.icon == old);
    }
}

void TestPropsLogic::previewExtractsFromGivenFile()
{
    test::FakeIcons icons;
    icons.addLibrary(u"/opt/bin/tool"_qs, 1);
    Preview preview { 0, {} };
    // The last argument names the file to extract from when the typed text is only a bare program
    // name.
    QVERIFY(
        props::updatePreview(u"tool"_qs, preview, icons.source(), u"/opt/bin/tool"_qs).orThrow());
    // The request carries the full path. A lookup of "tool" would find nothing, as only the path
    // was added as a library.
    QCOMPARE(icons.asked(), QStringList { u"extract /opt/bin/tool 0"_qs });
}

void TestPropsLogic::chosenIconFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("indexAfter");
    QTest::addColumn<int>("iconAfter"); // as in updatePreview
    // A newly chosen library starts at its first icon, so the index goes from 2 to 0.
    QTest::newRow("library-first-icon") << u"lib3.dll"_qs << 0 << 0;
    // The index is reset even though no icon was found and the old one stays on show.
    QTest::newRow("no-icon-source-keeps-preview") << u"notes.txt"_qs << 0 << -2;
    QTest::newRow("executable-without-icons-empties") << u"plain.exe"_qs << 0 << -1;
    // For an .ico file the index is not used, and here it is not reset either.
    QTest::newRow("ico-file-loaded-index-kept") << u"app.ico"_qs << 2 << 1005;
}

void TestPropsLogic::chosenIconFile()
{
    QFETCH(QString, file);
    QFETCH(int, indexAfter);
    QFETCH(int, iconAfter);
    test::FakeIcons icons;
    icons.addLibrary(u"lib3.dll"_qs, 3);
    icons.addLibrary(u"plain.exe"_qs, 0);
    icons.addIconFile(u"app.ico"_qs, 1005);
    const Icon old = test::numberedIcon(7);
    // Starting at 2 lets the rows tell an index that was reset to 0 from one that was kept.
    Preview preview { 2, old };
    QVERIFY(previewChosenIconFile(file, preview, icons.source()));
    QCOMPARE(preview.index, indexAfter);
    const Icon expected = iconAfter == -2 ? old
        : iconAfter == -1                 ? Icon()
        : iconAfter >= 1000               ? test::numberedIcon(iconAfter)
                                          : test::FakeIcons::libraryIcon(iconAfter);
    QVERIFY(preview.icon == expected);
}

void TestPropsLogic::nextIconIndexIsChecked()
{
    QCOMPARE(nextIconIndex(2).value(), 3);
    // A negative index is not refused at this point, the step just adds one. Refusing -1 is the
    // work of updatePreview().
    QCOMPARE(nextIconIndex(-1).value(), 0);
    // Adding one to the largest 32-bit value would overflow, which is undefined for signed
    // numbers. The function has to report an error instead of computing it.
    const Result<qint32> past = nextIconIndex(std::numeric_limits<qint32>::max());
    QCOMPARE(past.error().message(), u"Range check error"_qs);
    // orThrow() turns the returned error into an exception of its own type, for callers that do
    // not inspect the result.
    QVERIFY_THROWS_EXCEPTION(RangeError,
                             (void)nextIconIndex(std::numeric_limits<qint32>::max()).orThrow());
}

void TestPropsLogic::okDefaults_data()
{
    QTest::addColumn<Fields>("in");
    QTest::addColumn<Fields>("out");
    QTest::addColumn<bool>("clearPreview");
    // True when the icon file was empty and has been taken from the command, so that it still
    // needs a check. An icon file that was already there is not checked again.
    QTest::addColumn<bool>("checkIcon");

    // Without a command the item is empty. Name, directory, icon file and index all go, and the
    // preview must be cleared along with them.
    QTest::newRow("empty-command-clears-all")
        << Fields { u"Editor"_qs, u""_qs, u"/tmp/"_qs, u"/x/a.ico"_qs, 5 } << Fields {} << true
        << false;
    // The directory is the program's path up to and including the last slash, and the icon file is
    // the program itself. The index 3 is kept.
    QTest::newRow("program-fills-dir-and-icon")
        << Fields { u"Vi"_qs, u"/usr/bin/vi"_qs, u""_qs, u""_qs, 3 }
        << Fields { u"Vi"_qs, u"/usr/bin/vi"_qs, u"/usr/bin/"_qs, u"/usr/bin/vi"_qs, 3 } << false
        << true;
    // Only the program part is used. Cutting the whole line at its last slash would give
    // "/usr/bin/vi -R /tmp/data/" as the directory.
    QTest::newRow("parameters-not-searched")
        << Fields { u""_qs, u"/usr/bin/vi -R /tmp/data/x.txt"_qs, u""_qs, u""_qs, 0 }
        << Fields { u""_qs, u"/usr/bin/vi -R /tmp/data/x.txt"_qs, u"/usr/bin/"_qs,
                    u"/usr/bin/vi"_qs, 0 }
        << false << true;
    // A bare name has no slash to cut at, so the directory stays empty while the icon file becomes
    // xterm.
    QTest::newRow("bare-name-has-no-dir")
        << Fields { u""_qs, u"xterm -e top"_qs, u""_qs, u""_qs, 0 }
        << Fields { u""_qs, u"xterm -e top"_qs, u""_qs, u"xterm"_qs, 0 } << false << true;
    QTest::newRow("dir-and-icon-kept")
        << Fields { u""_qs, u"/usr/bin/vi"_qs, u"/home/"_qs, u"/x/a.ico"_qs, 1 }
        << Fields { u""_qs, u"/usr/bin/vi"_qs, u"/home/"_qs, u"/x/a.ico"_qs, 1 } << false << false;
    // The two defaults are independent: a given icon file does not stop the directory from being
    // filled in.
    QTest::newRow("icon-kept-dir-filled")
        << Fields { u""_qs, u"/usr/bin/vi"_qs, u""_qs, u"/x/a.ico"_qs, 1 }
        << Fields { u""_qs, u"/usr/bin/vi"_qs, u"/usr/bin/"_qs, u"/x/a.ico"_qs, 1 } << false
        << false;
    // The quotes are needed in the command to hold the blanks together, but the directory and the
    // icon file are plain paths and get none.
    QTest::newRow("quoted-program-with-blanks")
        << Fields { u""_qs, u"\"/opt/my apps/run me\" -v"_qs, u""_qs, u""_qs, 0 }
        << Fields { u""_qs, u"\"/opt/my apps/run me\" -v"_qs, u"/opt/my apps/"_qs,
                    u"/opt/my apps/run me"_qs, 0 }
        << false << true;
    // A blank at the start ends the program at once, so there is nothing to derive. The command
    // itself is not empty, so nothing is cleared, and the icon check is still asked for.
    QTest::newRow("leading-blank-empty-program")
        << Fields { u""_qs, u" /usr/bin/vi"_qs, u""_qs, u""_qs, 0 }
        << Fields { u""_qs, u" /usr/bin/vi"_qs, u""_qs, u""_qs, 0 } << false << true;
}

void TestPropsLogic::okDefaults()
{
    QFETCH(Fields, in);
    QFETCH(Fields, out);
    QFETCH(bool, clearPreview);
    QFETCH(bool, checkIcon);
    const OkDefaults result = props::okDefaults(in);
    // The members are compared one by one, so that a failure names the field that differs.
    QCOMPARE(result.fields.name, out.name);
    QCOMPARE(result.fields.command, out.command);
    QCOMPARE(result.fields.workDir, out.workDir);
    QCOMPARE(result.fields.iconFile, out.iconFile);
    QCOMPARE(result.fields.iconIndex, out.iconIndex);
    QCOMPARE(result.clearPreview, clearPreview);
    QCOMPARE(result.checkIcon, checkIcon);
}

void TestPropsLogic::editedItem_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<bool>("askParams");
    // The stored order is command, icon file, index, working directory, name, and 1 or 0 for
    // asking parameters. Fields lists them in another order, starting with the name.
    QTest::addColumn<QString>("value"); // the edited item as stored

    QTest::newRow("as-typed") << Fields { u"Vi"_qs, u"/usr/bin/vi -R"_qs, u"/tmp/"_qs,
                                          u"/x/vi.ico"_qs, 2 }
                              << true << u"/usr/bin/vi -R,/x/vi.ico,2,/tmp/,Vi,1"_qs;
    // Each text is cut to its field: command and icon file 79, working
    // directory 40, name 25 characters.
    QTest::newRow("cut-to-field-lengths")
        << Fields { QString(30, u'n'), QString(90, u'c'), QString(50, u'w'), QString(90, u'i'), 0 }
        << false
        << QString(79, u'c') + u","_qs + QString(79, u'i') + u",0,"_qs + QString(40, u'w') + u","_qs
            + QString(25, u'n') + u",0"_qs;
    // The lowest index that fits is stored with its sign, and an empty directory and name leave
    // empty places between the commas.
    QTest::newRow("negative-index")
        << Fields { u""_qs, u"a"_qs, u""_qs, u"a"_qs, -32768 } << false << u"a,a,-32768,,,0"_qs;
}

void TestPropsLogic::editedItem()
{
    QFETCH(Fields, fields);
    QFETCH(bool, askParams);
    QFETCH(QString, value);
    // The old values differ from those in the rows, so a field that editedItem() failed to replace
    // would show up in the stored text.
    LaunchItem current = ParseLaunchItem(u"old,old.ico,7,/old/,Old,0"_qs).orThrow();
    current.Pressed = true; // run-time state is kept
    const LaunchItem edited = props::editedItem(current, fields, askParams).orThrow();
    QCOMPARE(FormatLaunchItem(edited), value);
    // The pressed state is not part of the stored text, so the comparison above cannot cover it.
    QVERIFY(edited.Pressed);
}

void TestPropsLogic::editedItemIndexIsChecked_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("fits");
    // The item keeps its index as a signed 16-bit number. These rows stand on both limits and one
    // step beyond each.
    QTest::newRow("largest") << 32767 << true;
    QTest::newRow("smallest") << -32768 << true;
    QTest::newRow("one-past-largest") << 32768 << false;
    QTest::newRow("one-below-smallest") << -32769 << false;
}

void TestPropsLogic::editedItemIndexIsChecked()
{
    QFETCH(int, index);
    QFETCH(bool, fits);
    const LaunchItem current = ParseLaunchItem(u"a,,0,,A,0"_qs).orThrow();
    const Fields fields { u"A"_qs, u"a"_qs, QString(), QString(), index };
    const Result<LaunchItem> edited = props::editedItem(current, fields, false);
    QCOMPARE(edited.ok(), fits);
    // The value may only be read when the call succeeded. One step too far must give an error,
    // since narrowing 32768 to 16 bits would turn it into -32768.
    if (fits)
        QCOMPARE(edited->IconIndex, qint16(index));
    else
        QCOMPARE(edited.error().message(), u"Range check error"_qs);
}

void TestPropsLogic::unstorableTextRefused_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<TextField>("refused");
    QTest::addColumn<bool>("lineBreak");
    QTest::addColumn<QString>("message");

    // The comma separates the fields of a stored item, so one inside a text would shift everything
    // after it.
    QTest::newRow("name") << Fields { u"Vi, the editor"_qs, u"/usr/bin/vi"_qs, {}, {}, 0 }
                          << TextField::Name << false << u"The Name must not contain a comma"_qs;
    QTest::newRow("command-parameters")
        << Fields { u"Vi"_qs, u"/usr/bin/vi a,b"_qs, {}, {}, 0 } << TextField::Command << false
        << u"The Command Line must not contain a comma"_qs;
    QTest::newRow("working-directory")
        << Fields { u"Vi"_qs, u"/usr/bin/vi"_qs, u"/tmp/a,b/"_qs, {}, 0 } << TextField::WorkDir
        << false << u"The Working Directory must not contain a comma"_qs;
    QTest::newRow("icon-file") << Fields { u"Vi"_qs, u"/usr/bin/vi"_qs, {}, u"/x/a,b.ico"_qs, 0 }
                               << TextField::IconFile << false
                               << u"The Icon File must not contain a comma"_qs;
    // All four texts contain a comma, but only one is reported, and that is the name.
    QTest::newRow("first-in-tab-order")
        << Fields { u"a,b"_qs, u"/usr/bin/vi,x"_qs, u","_qs, u","_qs, 0 } << TextField::Name
        << false << u"The Name must not contain a comma"_qs;
    QTest::newRow("line-break-in-a-dropped-name")
        << Fields { u"new\nline.txt"_qs, u"\"/tmp/new\nline.txt\""_qs, {}, {}, 0 }
        << TextField::Name << true << u"The Name must not contain a line break"_qs;
    // A lone carriage return counts as a line break, just as a line feed does.
    QTest::newRow("carriage-return-in-the-command")
        << Fields { u"A"_qs, u"/usr/bin/vi a\rb"_qs, {}, {}, 0 } << TextField::Command << true
        << u"The Command Line must not contain a line break"_qs;
    // The directory has both faults. The line feed comes before the comma, so the message speaks
    // of the line break.
    QTest::newRow("first-character-decides")
        << Fields { u"A"_qs, u"/usr/bin/vi"_qs, u"/tmp/a\nb,c/"_qs, {}, 0 } << TextField::WorkDir
        << true << u"The Working Directory must not contain a line break"_qs;
    // okDefaults() empties the other fields when there is no command, so their commas and line
    // breaks never get stored and need no refusal.
    QTest::newRow("empty-command-clears-the-rest")
        << Fields { u"a,b"_qs, {}, u"/tmp/a,b/"_qs, u"/x/a\nb.ico"_qs, 0 } << TextField::None
        << false << QString();
    QTest::newRow("plain") << Fields { u"Vi"_qs, u"/usr/bin/vi -R x"_qs, u"/tmp/"_qs,
                                       u"/x/a.ico"_qs, 3 }
                           << TextField::None << false << QString();
    // Quotes, semicolons, blanks and tabs have no meaning in the stored form. They are accepted
    // and must read back unchanged.
    QTest::newRow("quotes-semicolons-blanks-tabs")
        << Fields { u"A; \"B\""_qs, u"\"/opt/my app/vi\" 'a b' ; c\td"_qs, u"/tmp/a b/"_qs,
                    u"/x/a;b.ico"_qs, 0 }
        << TextField::None << false << QString();
}

void TestPropsLogic::unstorableTextRefused()
{
    QFETCH(Fields, fields);
    QFETCH(TextField, refused);
    QFETCH(bool, lineBreak);
    QFETCH(QString, message);
    const Refusal refusal = unstorableField(fields);
    QCOMPARE(refusal.field, refused);
    QCOMPARE(refusal.lineBreak, lineBreak);
    // A refusal with TextField::None gives an empty message.
    QCOMPARE(refusalMessage(refusal), message);
    // Browse refuses a chosen path the same way.
    if (refused == TextField::Command)
        QCOMPARE(unstorableBrowsed(TextField::Command, fields.command), refusal);
    // Refused texts cannot be stored at all. The row without a command is skipped too: it is not
    // refused, but its other fields still hold commas, which would break the stored line.
    if (refused != TextField::None || fields.command.isEmpty())
        return;
    // What is not refused reads back as it was stored.
    LaunchItem item;
    // The item is put together by hand rather than by editedItem(), so nothing is cut and only
    // formatting and parsing are put to the test.
    item.Command = fields.command;
    item.IconFile = fields.iconFile;
    item.IconIndex = qint16(fields.iconIndex);
    item.WorkDir = fields.workDir;
    item.Name = fields.name;
    item.AskParams = true;
    const LaunchItem back = ParseLaunchItem(FormatLaunchItem(item)).orThrow();
    QCOMPARE(back.Command, item.Command);
    QCOMPARE(back.IconFile, item.IconFile);
    QCOMPARE(back.IconIndex, item.IconIndex);
    QCOMPARE(back.WorkDir, item.WorkDir);
    QCOMPARE(back.Name, item.Name);
    QCOMPARE(back.AskParams, item.AskParams);
}

void TestPropsLogic::iconSourceOfProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("source");
    // The names handed to the lookup. An empty list states that the search path must not be
    // consulted.
    QTest::addColumn<QStringList>("lookedUp");
    QTest::newRow("found-on-path")
        << u"xterm"_qs << u"/opt/bin/xterm"_qs << QStringList { u"xterm"_qs };
    // When the lookup finds nothing, the name is returned as given and not as an empty string.
    QTest::newRow("not-on-path") << u"nothing"_qs << u"nothing"_qs << QStringList { u"nothing"_qs };
    QTest::newRow("path-not-looked-up")
        << u"/usr/bin/xterm"_qs << u"/usr/bin/xterm"_qs << QStringList {};
    // Any slash makes the name a path. A relative one is left as it is and is not made absolute.
    QTest::newRow("relative-path-not-looked-up")
        << u"bin/xterm"_qs << u"bin/xterm"_qs << QStringList {};
    // An empty program is answered without a lookup.
    QTest::newRow("empty") << u""_qs << u""_qs << QStringList {};
}

void TestPropsLogic::iconSourceOfProgram()
{
    QFETCH(QString, program);
    QFETCH(QString, source);
    QFETCH(QStringList, lookedUp);
    QStringList asked;
    // Notes each name it is asked for and knows xterm only. A null string stands for not found.
    const auto lookup = [&asked](const QString &name) {
        asked << name;
        return name == u"xterm" ? u"/opt/bin/xterm"_qs : QString();
    };
    QCOMPARE(props::iconSourceOfProgram(program, lookup), source);
    QCOMPARE(asked, lookedUp);
}

void TestPropsLogic::browseRequests()
{
    const FileDialogRequest program = programBrowseRequest(u"/opt/last/Tool"_qs, 2);
    QCOMPARE(program.title, u"Choose executable file"_qs);
    QCOMPARE(program.filters,
             (QStringList { u"All Programs (*)"_qs, u"Desktop entries (*.desktop)"_qs,
                            u"All Files (*)"_qs }));
    // The position of the filter that is limited to executable files. The first and the last
    // filter both have the pattern *, so the pattern could not tell them apart.
    QCOMPARE(program.executableFilter, 0);
    // The list has three filters, so 2 is the last valid choice and is kept.
    QCOMPARE(program.filterIndex, 2);
    QCOMPARE(program.initialName, u"/opt/last/Tool"_qs);
    QVERIFY(program.defaultSuffix.isEmpty());
    QCOMPARE(program.mode, FileDialogRequest::Mode::Open);
    QVERIFY(program.fileMustExist);

    // The command proposed as the icon file, cut to 79 characters; a filter
    // choice that this list does not have falls back to the first.
    const QString command = u"/opt/"_qs + QString(90, QLatin1Char('a'));
    // The command has 95 characters, of which the first 79 are proposed. Choice 7 does not exist
    // among three filters and becomes 0.
    const FileDialogRequest icon = iconBrowseRequest(command, 7);
    QCOMPARE(icon.title, u"Choose icon file"_qs);
    QCOMPARE(icon.filters,
             (QStringList {
                 u"All files with icons (*.exe *.dll *.icl *.ico *.png *.svg *.xpm *.desktop)"_qs,
                 u"Icon files (*.ico)"_qs, u"All Files (*)"_qs }));
    // No filter in this list is limited to executables, which -1 expresses, as 0 would mean the
    // first one.
    QCOMPARE(icon.executableFilter, -1);
    QCOMPARE(icon.filterIndex, 0);
    QCOMPARE(icon.initialName, command.left(79));
    QVERIFY(icon.defaultSuffix.isEmpty());
    QVERIFY(icon.fileMustExist);
}

// The test gets a core application but no GUI, so it also runs on a machine without a display.
QTEST_GUILESS_MAIN(TestPropsLogic)
#include "tst_propslogic.moc"
