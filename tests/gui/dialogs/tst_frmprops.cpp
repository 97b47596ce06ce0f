// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/errors.h"
#include "base/profile/launchitem.h"
#include "gui/dialogs/frmprops.h"
#include "gui/kit/components.h"
#include "support/fakeicons.h"
#include "support/formparts.h"
#include "support/iconfixtures.h"
#include "support/scripteddesktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quorv;

namespace {

// Drives one TfrmProps dialog with simulated mouse and key events, then checks its fields, focus,
// icon preview, messages and result. init() builds a scripted desktop, the dialog on top of it and
// a fake icon source, so tests share no dialog state. A typical test finds the components through
// Props, fills them in code, calls showDialog() and then clicks or types. Answers to file and
// modal dialogs must be queued on the desktop before the event that asks for them, and the
// desktop's lists of messages and requests are read afterwards. Two tests replace the fake icons
// with the system's source and work on files in a temporary folder.
const QString Invalid = u"Invalid Icon filename"_qs;

// How the focus leaves the Icon File field.
enum class Leave { Tab, ClickName, ClickOK, ClickClear, ClickCancel, ClickBrowse, ClickChIcon };

// The dialog and its components, found by their names.
struct Props
{
    explicit Props(TfrmProps &dialog)
        : form(dialog)
    {
    }

    // This must stay the first member. The pointers below are initialised in declaration order,
    // and their lookups read form, which has to be bound by then. They are plain pointers into the
    // dialog and hold only as long as it lives.
    TfrmProps &form;
    QLineEdit *edtName = test::part<QLineEdit>(form, u"edtName");
    QLineEdit *edtCommand = test::part<QLineEdit>(form, u"edtCommand");
    QLineEdit *edtWrkDir = test::part<QLineEdit>(form, u"edtWrkDir");
    QLineEdit *edtIconFile = test::part<QLineEdit>(form, u"edtIconFile");
    ImageBox *imgIcon = test::part<ImageBox>(form, u"imgIcon");
    QCheckBox *chkParams = test::part<QCheckBox>(form, u"chkParams");
    QPushButton *btnBrowse = test::part<QPushButton>(form, u"btnBrowse");
    QPushButton *btnChIcon = test::part<QPushButton>(form, u"btnChIcon");
    QPushButton *btnClear = test::part<QPushButton>(form, u"btnClear");
    QPushButton *btnHelp = test::part<QPushButton>(form, u"btnHelp");
    QPushButton *btnCancel = test::part<QPushButton>(form, u"btnCancel");
    QPushButton *btnOK = test::part<QPushButton>(form, u"btnOK");
};

} // namespace

// Lets a Leave value travel in a QVariant, which addColumn<Leave>() and QFETCH(Leave, ...) rely
// on. The macro specialises a Qt template, so it has to stand at global scope, after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(Leave)

class TestFrmProps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function, and for a data-driven test
    // around each of its rows. A slot ending in _data fills the table for the test of the same
    // name and is not run as a test itself.
    void init();
    void cleanup();

    void declaredForm_data();
    void declaredForm();
    void tabOrder();
    void activationFocusesName();
    void browseFollowsFocus_data();
    void browseFollowsFocus();
    void okWithEmptyCommand();
    void okDefaults_data();
    void okDefaults();
    void leavingIconFile_data();
    void leavingIconFile();
    void clickOnOkChecksFirstEnterDoesNot();
    void failedOkKeepsOpenOnce_data();
    void failedOkKeepsOpenOnce();
    void loadErrorReportedOnly();
    void commaRefusedAtOk_data();
    void commaRefusedAtOk();
    void commaRefusedAtBrowse_data();
    void commaRefusedAtBrowse();
    void changeIcon_data();
    void changeIcon();
    void changeIconOverLibraryFile_data();
    void changeIconOverLibraryFile();
    void clearAll();
    void programBrowse();
    void iconBrowse_data();
    void iconBrowse();
    void browseWithoutTargetDoesNothing();
    void cancelEscAndCloseBox_data();
    void cancelEscAndCloseBox();
    void help();
    void typingLimits();
    void activationAfterBoxNotRepeated();
    void shownThroughExecModal();
    void askFillsAndAnswers();
    void askCancelledAnswersNothing();

private:
    bool showDialog();
    void click(QWidget *widget);
    void leaveIconFile(Leave how);

    // Declared before m_dialog because members are destroyed in reverse order: the dialog is
    // constructed with a reference to this desktop and must go first.
    std::unique_ptr<test::ScriptedDesktop> m_desktop;
    std::unique_ptr<TfrmProps> m_dialog;
    test::FakeIcons m_icons;
};

// The desktop has to exist before the dialog that takes a reference to it. The fake source knows a
// library of three icons (indexes 0 to 2), a program with a single icon and one icon file whose
// picture is number 1005. Paths such as /nowhere/prog are left out on purpose of the tests that
// need a failing lookup.
void TestFrmProps::init()
{
    m_desktop = std::make_unique<test::ScriptedDesktop>();
    m_dialog = std::make_unique<TfrmProps>(*m_desktop);
    m_icons = test::FakeIcons();
    m_icons.addLibrary(u"/lib/three.dll"_qs, 3);
    m_icons.addLibrary(u"/opt/app/edit"_qs, 1);
    m_icons.addIconFile(u"/icons/app.ico"_qs, 1005);
    // Tests that want real files call setIconSource() again before they show the dialog, which
    // replaces this fake.
    m_dialog->setIconSource(m_icons.source());
}

void TestFrmProps::cleanup()
{
    // Same order as the member destructors would take: the dialog goes while the desktop it refers
    // to is still there.
    m_dialog.reset();
    m_desktop.reset();
}

// Waits until the window is really active, because QApplication::focusWidget() gives nothing
// useful before that and the dialog sets its starting focus on activation. Returns false on a
// timeout, so callers wrap it in QVERIFY.
bool TestFrmProps::showDialog()
{
    m_dialog->show();
    m_dialog->activateWindow();
    return QTest::qWaitForWindowActive(m_dialog.get());
}

void TestFrmProps::click(QWidget *widget)
{
    // The point lies inside even the lowest widget clicked here, the check box with its height of
    // 17. The press moves the focus according to the widget's focus policy, so clicking a button
    // also makes the previous field lose the focus, and that is what starts the Icon File check in
    // several tests.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, 4));
}

// Expects the focus to be in the Icon File field already; without it there is nothing to leave and
// the field's check does not start. Tab goes to the field itself as a key event, while the other
// ways click the widget that is to take the focus.
void TestFrmProps::leaveIconFile(Leave how)
{
    Props d(*m_dialog);
    switch (how) {
    case Leave::Tab:
        QTest::keyClick(d.edtIconFile, Qt::Key_Tab);
        break;
    case Leave::ClickName:
        click(d.edtName);
        break;
    case Leave::ClickOK:
        click(d.btnOK);
        break;
    case Leave::ClickClear:
        click(d.btnClear);
        break;
    case Leave::ClickCancel:
        click(d.btnCancel);
        break;
    case Leave::ClickBrowse:
        click(d.btnBrowse);
        break;
    case Leave::ClickChIcon:
        click(d.btnChIcon);
        break;
    }
}

// The places fit a form of 397 by 281: the wide fields end at 16 + 369 = 385, as do Browse and OK
// at 304 + 81 = 385. The line edits have no caption, so their column stays empty and is not
// compared.
void TestFrmProps::declaredForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::newRow("edtName") << u"edtName"_qs << QRect(16, 24, 249, 25) << QString();
    QTest::newRow("edtCommand") << u"edtCommand"_qs << QRect(16, 72, 369, 25) << QString();
    QTest::newRow("edtWrkDir") << u"edtWrkDir"_qs << QRect(16, 120, 369, 25) << QString();
    QTest::newRow("edtIconFile") << u"edtIconFile"_qs << QRect(16, 168, 369, 25) << QString();
    QTest::newRow("imgIcon") << u"imgIcon"_qs << QRect(136, 200, 32, 32) << QString();
    QTest::newRow("btnBrowse") << u"btnBrowse"_qs << QRect(304, 16, 81, 33) << u"Browse"_qs;
    QTest::newRow("btnChIcon") << u"btnChIcon"_qs << QRect(16, 200, 105, 33) << u"Change Icon"_qs;
    QTest::newRow("btnClear") << u"btnClear"_qs << QRect(16, 240, 105, 33) << u"Clear All"_qs;
    QTest::newRow("chkParams") << u"chkParams"_qs << QRect(216, 208, 169, 17)
                               << u"Ask For Parameters"_qs;
    QTest::newRow("btnHelp") << u"btnHelp"_qs << QRect(128, 240, 81, 33) << u"&Help"_qs;
    QTest::newRow("btnCancel") << u"btnCancel"_qs << QRect(216, 240, 81, 33) << u"Cancel"_qs;
    QTest::newRow("btnOK") << u"btnOK"_qs << QRect(304, 240, 81, 33) << u"OK"_qs;
    QTest::newRow("lblWrkDir") << u"lblWrkDir"_qs << QRect(16, 104, 120, 16)
                               << u"Working Directory:"_qs;
}

// Runs on the dialog as constructed, without showing it, so the geometry, captions and initial
// states must all be in place when the constructor returns.
void TestFrmProps::declaredForm()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    const Props d(*m_dialog);
    QCOMPARE(d.form.windowTitle(), u"Properties"_qs);
    QCOMPARE(d.form.size(), QSize(397, 281));
    // Equal minimum and maximum sizes mean that the user cannot resize the form.
    QCOMPARE(d.form.minimumSize(), d.form.maximumSize());
    QCOMPARE(d.form.font().family(), u"Liberation Sans"_qs);
    QCOMPARE(d.form.font().pixelSize(), 12);

    auto *widget = d.form.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), place);
    // The casts decide which caption check applies to the row: a button or check box takes this
    // one, a label the next, and a line edit neither.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), caption);
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), caption);
    if (name == u"btnHelp" || name == u"btnCancel" || name == u"btnOK") {
        auto *button = static_cast<QPushButton *>(widget);
        QVERIFY(!button->icon().isNull());
        // A right-to-left layout direction makes a push button draw its icon to the right of the
        // text.
        QCOMPARE(button->layoutDirection(), Qt::RightToLeft);
    }
    QVERIFY(!d.btnBrowse->isEnabled());
    QVERIFY(d.btnOK->isDefault());
}

void TestFrmProps::tabOrder()
{
    QVERIFY(showDialog());
    Props d(*m_dialog);
    // Browse is enabled in the Command Line and Icon File fields, and still
    // the Tab key passes it by.
    QStringList order { QApplication::focusWidget()->objectName() };
    // Ten presses walk through ten stops and come back to the first, so the list holds eleven
    // names with edtName at both ends. The key goes to whatever has the focus at that moment,
    // which makes a wrong stop show up in the list at its own position.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order,
             (QStringList { u"edtName"_qs, u"edtCommand"_qs, u"edtWrkDir"_qs, u"edtIconFile"_qs,
                            u"btnChIcon"_qs, u"chkParams"_qs, u"btnClear"_qs, u"btnHelp"_qs,
                            u"btnCancel"_qs, u"btnOK"_qs, u"edtName"_qs }));
    // The walk also left the Icon File field, which was empty; an empty name passes the field's
    // check without a message.
    QVERIFY(m_desktop->messages.isEmpty());
    Q_UNUSED(d);
}

void TestFrmProps::activationFocusesName()
{
    Props d(*m_dialog);
    QVERIFY(showDialog());
    QCOMPARE(QApplication::focusWidget(), d.edtName);
    QVERIFY(!d.btnBrowse->isEnabled());

    // Each showing starts in the Name field again, Browse disabled.
    click(d.edtIconFile);
    QVERIFY(d.btnBrowse->isEnabled());
    // Hiding while Browse is enabled and Icon File has the focus leaves the state that the next
    // showing has to reset.
    d.form.hide();
    QVERIFY(showDialog());
    QCOMPARE(d.form.focusWidget(), d.edtName);
    QVERIFY(!d.btnBrowse->isEnabled());
    QCOMPARE(d.form.keepOpen(), 0);
}

// The four edit fields set the state: Command Line and Icon File enable Browse, Name and Working
// Directory disable it. Check boxes and buttons leave it as the previous field set it, which is
// why the check box appears once with each starting state.
void TestFrmProps::browseFollowsFocus_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("name") << u"edtCommand"_qs << u"edtName"_qs << false;
    QTest::newRow("command") << u"edtName"_qs << u"edtCommand"_qs << true;
    QTest::newRow("workdir") << u"edtCommand"_qs << u"edtWrkDir"_qs << false;
    QTest::newRow("iconfile") << u"edtName"_qs << u"edtIconFile"_qs << true;
    QTest::newRow("check-box-keeps-enabled") << u"edtCommand"_qs << u"chkParams"_qs << true;
    QTest::newRow("check-box-keeps-disabled") << u"edtWrkDir"_qs << u"chkParams"_qs << false;
    QTest::newRow("button-keeps-enabled") << u"edtCommand"_qs << u"btnHelp"_qs << true;
}

void TestFrmProps::browseFollowsFocus()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(bool, enabled);
    QVERIFY(showDialog());
    // The first click puts Browse in a known state, so that the second one shows either a change
    // or the lack of one.
    click(m_dialog->findChild<QWidget *>(first));
    click(m_dialog->findChild<QWidget *>(then));
    QCOMPARE(Props(*m_dialog).btnBrowse->isEnabled(), enabled);
}

// With no command, OK empties the remaining texts, the index and the preview and still accepts.
// Only the check box keeps its state. The fields are filled with valid values beforehand so that
// the clearing can be seen.
void TestFrmProps::okWithEmptyCommand()
{
    Props d(*m_dialog);
    d.edtName->setText(u"Old"_qs);
    d.edtWrkDir->setText(u"/tmp/"_qs);
    d.edtIconFile->setText(u"/icons/app.ico"_qs);
    d.form.setIconIndex(4);
    d.imgIcon->setPicture(test::numberedIcon(1));
    d.chkParams->setChecked(true);
    QVERIFY(showDialog());
    click(d.btnOK);
    QVERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Accepted));
    QVERIFY(d.edtName->text().isEmpty());
    QVERIFY(d.edtWrkDir->text().isEmpty());
    QVERIFY(d.edtIconFile->text().isEmpty());
    QCOMPARE(d.form.iconIndex(), 0);
    QVERIFY(d.imgIcon->picture().isEmpty());
    QVERIFY(d.chkParams->isChecked());
    QVERIFY(m_desktop->messages.isEmpty());
    // The Icon File named a file the source knows, yet no lookup was made: the fields are cleared
    // without looking at their contents.
    QVERIFY(m_icons.asked().isEmpty());
}

// Expected defaults when Working Directory and Icon File start out empty. For "%1/tool -R
// /tmp/data/x.txt" the program ends at the space, so the folder is "%1/" and the slashes in the
// parameters play no part. A name without a folder gives an empty working directory. The two rows
// that stay open still expect the fields to be filled.
void TestFrmProps::okDefaults_data()
{
    QTest::addColumn<QString>("command"); // "%1" is a folder with the executable "tool"
    QTest::addColumn<QString>("workDir");
    QTest::addColumn<QString>("iconFile");
    QTest::addColumn<bool>("closes");

    QTest::newRow("program") << u"%1/tool"_qs << u"%1/"_qs << u"%1/tool"_qs << true;
    QTest::newRow("program-with-parameters")
        << u"%1/tool -R /tmp/data/x.txt"_qs << u"%1/"_qs << u"%1/tool"_qs << true;
    QTest::newRow("bare-name-on-path") << u"tool --help"_qs << u""_qs << u"tool"_qs << true;
    QTest::newRow("bare-name-not-found")
        << u"no-such-tool-here"_qs << u""_qs << u"no-such-tool-here"_qs << false;
    QTest::newRow("file-without-icon")
        << u"%1/notes.txt"_qs << u"%1/"_qs << u"%1/notes.txt"_qs << false;
}

void TestFrmProps::okDefaults()
{
    QFETCH(QString, command);
    QFETCH(QString, workDir);
    QFETCH(QString, iconFile);
    QFETCH(bool, closes);

    // The system's icons: a script with the execute bit is a program with an
    // icon; a text file is no icon source.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile tool(dir.filePath(u"tool"_qs));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\nexit 0\n");
    tool.close();
    QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile notes(dir.filePath(u"notes.txt"_qs));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("plain text\n");
    notes.close();
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()) + ":/nonexistent");
    // QVERIFY and QCOMPARE leave the function with a return when they fail, so the old PATH is put
    // back by a scope guard and not by a last line. With only the temporary folder and a folder
    // that does not exist on PATH, "tool" is found and "no-such-tool-here" is not.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });

    Props d(*m_dialog);
    // The rows need real lookups on disk and along PATH, so the system's source takes the place of
    // the fake from init(), before OK asks for an icon.
    d.form.setIconSource(props::IconSource::system());
    // arg() hands back a text without "%1" unchanged, so the rows with a bare name pass through as
    // they are.
    d.edtCommand->setText(command.arg(dir.path()));
    QVERIFY(showDialog());
    click(d.btnOK);
    QCOMPARE(d.edtWrkDir->text(), workDir.arg(dir.path()));
    QCOMPARE(d.edtIconFile->text(), iconFile.arg(dir.path()));
    QCOMPARE(d.edtCommand->text(), command.arg(dir.path()));
    QCOMPARE(d.form.iconIndex(), 0);
    if (closes) {
        QVERIFY(!d.form.isVisible());
        QCOMPARE(d.form.result(), int(QDialog::Accepted));
        QVERIFY(!d.imgIcon->picture().isEmpty());
        QVERIFY(m_desktop->messages.isEmpty());
    } else {
        QVERIFY(d.form.isVisible());
        QCOMPARE(m_desktop->messageTexts(), QStringList { Invalid });
        QCOMPARE(m_desktop->messages[0].kind, MessageKind::Error);
        QCOMPARE(m_desktop->messages[0].title, u"Quorvell"_qs);
        QVERIFY(d.imgIcon->picture().isEmpty());
    }
}

// A name with no icon brings the message and puts the focus back, except when the user goes to
// Clear All, Cancel or Browse, where the field's check stays silent. An empty name and names that
// yield an icon let the focus move on.
void TestFrmProps::leavingIconFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Leave>("how");
    QTest::addColumn<bool>("message");
    QTest::addColumn<QString>("focusAfter"); // empty: the dialog closed

    const QString bad = u"/nowhere/prog"_qs;
    QTest::newRow("bad-tab") << bad << Leave::Tab << true << u"edtIconFile"_qs;
    QTest::newRow("bad-click-name") << bad << Leave::ClickName << true << u"edtIconFile"_qs;
    QTest::newRow("bad-click-change-icon")
        << bad << Leave::ClickChIcon << true << u"edtIconFile"_qs;
    QTest::newRow("bad-click-clear") << bad << Leave::ClickClear << false << u"btnClear"_qs;
    QTest::newRow("bad-click-cancel") << bad << Leave::ClickCancel << false << u""_qs;
    QTest::newRow("bad-click-browse") << bad << Leave::ClickBrowse << false << u"edtIconFile"_qs;
    QTest::newRow("empty-tab") << u""_qs << Leave::Tab << false << u"btnChIcon"_qs;
    QTest::newRow("library-tab") << u"/lib/three.dll"_qs << Leave::Tab << false << u"btnChIcon"_qs;
    QTest::newRow("icon-file-click-name")
        << u"/icons/app.ico"_qs << Leave::ClickName << false << u"edtName"_qs;
}

void TestFrmProps::leavingIconFile()
{
    QFETCH(QString, text);
    QFETCH(Leave, how);
    QFETCH(bool, message);
    QFETCH(QString, focusAfter);

    Props d(*m_dialog);
    // A command whose icon OK finds, so that a message can only come from the
    // field's check.
    d.edtCommand->setText(u"/opt/app/edit"_qs);
    d.edtIconFile->setText(text);
    // Index 1 is valid for the library of three icons. The library row can therefore tell the
    // picture at this index from the first one.
    d.form.setIconIndex(1);
    QVERIFY(showDialog());
    click(d.edtIconFile);
    QWidget *focusAtBox = nullptr;
    // Notes where the focus is at the moment the message appears. Looking after the click would be
    // too late, since by then the dialog has already put the focus back into the field.
    m_desktop->onMessage
        = [&](const MessageRequest &) { focusAtBox = QApplication::focusWidget(); };
    if (how == Leave::ClickBrowse)
        m_desktop->fileAnswers.push_back(FileDialogAnswer {}); // cancelled
    leaveIconFile(how);

    QCOMPARE(m_desktop->messageTexts(), message ? QStringList { Invalid } : QStringList {});
    if (focusAfter.isEmpty()) {
        QVERIFY(!d.form.isVisible());
        QCOMPARE(d.form.result(), int(QDialog::Rejected));
    } else {
        QVERIFY(d.form.isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    }
    if (message)
        QVERIFY(focusAtBox != d.edtIconFile); // the check ran after the focus had left
    if (how == Leave::ClickBrowse) {
        // Although the focus left for a button, the dialog still knows that it came from Icon File
        // and opens the icon dialog, not the one for programs.
        QCOMPARE(d.form.browseTarget(), int(props::BrowseIconFile));
        QCOMPARE(m_desktop->fileRequests.size(), 1);
        QCOMPARE(m_desktop->fileRequests[0].title, u"Choose icon file"_qs);
    }
    if (text == u"/lib/three.dll") {
        // The check showed the icon at the index.
        QVERIFY(d.imgIcon->picture() == test::FakeIcons::libraryIcon(1));
        QCOMPARE(d.form.iconIndex(), 1);
    }
}

// The command names a program with an icon, so OK itself has nothing to complain about and the
// message in the first half can only come from leaving the Icon File field.
void TestFrmProps::clickOnOkChecksFirstEnterDoesNot()
{
    Props d(*m_dialog);
    d.edtCommand->setText(u"/opt/app/edit"_qs);
    d.edtIconFile->setText(u"/nowhere/prog"_qs);
    QVERIFY(showDialog());

    // A click on OK takes the focus out of the field: its check fails, and OK
    // is not carried out.
    click(d.edtIconFile);
    click(d.btnOK);
    QCOMPARE(m_desktop->messageTexts(), QStringList { Invalid });
    QVERIFY(d.form.isVisible());
    QCOMPARE(QApplication::focusWidget(), d.edtIconFile);
    // The message came up in the middle of the click, and the button must not be left looking
    // pressed afterwards.
    QVERIFY(!d.btnOK->isDown());

    // Enter in the field presses OK without leaving it: no check, the dialog
    // closes with OK.
    m_desktop->clear();
    QTest::keyClick(d.edtIconFile, Qt::Key_Return);
    QVERIFY(m_desktop->messages.isEmpty());
    QVERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Accepted));
    // A name already present in Icon File is kept as it stands when OK accepts, even though the
    // check on leaving the field would refuse it.
    QCOMPARE(d.edtIconFile->text(), u"/nowhere/prog"_qs);
}

// Both rows reach the same failure inside OK. A click from Name never touches the Icon File field,
// while Enter in the empty Icon File starts with the focus already where the failure will put it.
void TestFrmProps::failedOkKeepsOpenOnce_data()
{
    QTest::addColumn<bool>("byEnterInIconFile");
    QTest::newRow("click-from-name") << false;
    QTest::newRow("enter-in-icon-file") << true;
}

void TestFrmProps::failedOkKeepsOpenOnce()
{
    QFETCH(bool, byEnterInIconFile);
    Props d(*m_dialog);
    d.edtCommand->setText(u"/nowhere/prog -x"_qs);
    QVERIFY(showDialog());
    // Starts at -1, a value the comparison below rejects, so a missing message box fails the test
    // too. The expected 0 shows that the counter is not yet raised while the box is on the screen.
    qint16 keepOpenAtBox = -1;
    m_desktop->onMessage = [&](const MessageRequest &) { keepOpenAtBox = d.form.keepOpen(); };
    if (byEnterInIconFile) {
        click(d.edtIconFile);
        QTest::keyClick(d.edtIconFile, Qt::Key_Return);
    } else {
        click(d.btnOK);
    }

    // One message (the activation after the box does not run the field's
    // check again); the dialog stays open with the focus in Icon File, which
    // holds the program.
    QCOMPARE(m_desktop->messageTexts(), QStringList { Invalid });
    QCOMPARE(keepOpenAtBox, 0);
    QVERIFY(d.form.isVisible());
    QCOMPARE(QApplication::focusWidget(), d.edtIconFile);
    QCOMPARE(d.edtIconFile->text(), u"/nowhere/prog"_qs);
    // OK filled in both defaults before its lookup failed: "/nowhere/prog -x" gives the program
    // "/nowhere/prog" and its folder "/nowhere/", and neither is taken back.
    QCOMPARE(d.edtWrkDir->text(), u"/nowhere/"_qs);
    // Back at 0 once the dialog has stayed open. A value left over here would hold back the next
    // OK as well.
    QCOMPARE(d.form.keepOpen(), 0);

    // Only once: Enter now closes the dialog with OK.
    QTest::keyClick(d.edtIconFile, Qt::Key_Return);
    QCOMPARE(m_desktop->messages.size(), 1);
    QVERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Accepted));
}

void TestFrmProps::loadErrorReportedOnly()
{
    // An icon file that cannot be read: the platform's error alone, no focus
    // change, and at OK no KeepOpen.
    Props d(*m_dialog);
    // Icon File is empty, so OK takes the program's own name as the icon file. The fake source
    // does not know this .ico, and the lookup ends in an error with its own text, which differs
    // from a file that merely has no icon.
    d.edtCommand->setText(u"/nowhere/missing.ico"_qs);
    QVERIFY(showDialog());
    click(d.btnOK);
    QCOMPARE(m_desktop->messageTexts(),
             QStringList { u"Cannot open file /nowhere/missing.ico."_qs });
    QVERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Accepted));
}

// The texts without a comma have to pass the rest of OK too: /icons/app.ico and the program
// /opt/app/edit are both known to the fake source, so nothing but the comma can keep the dialog
// open.
void TestFrmProps::commaRefusedAtOk_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("withComma");
    QTest::addColumn<QString>("without");
    QTest::addColumn<QString>("message");
    QTest::newRow("name") << u"edtName"_qs << u"Edit, quick"_qs << u"Edit"_qs
                          << u"The Name must not contain a comma"_qs;
    QTest::newRow("command") << u"edtCommand"_qs << u"/opt/app/edit a,b"_qs
                             << u"/opt/app/edit a b"_qs
                             << u"The Command Line must not contain a comma"_qs;
    QTest::newRow("working-directory") << u"edtWrkDir"_qs << u"/tmp/a,b/"_qs << u"/tmp/"_qs
                                       << u"The Working Directory must not contain a comma"_qs;
    QTest::newRow("icon-file") << u"edtIconFile"_qs << u"/icons/a,b.ico"_qs << u"/icons/app.ico"_qs
                               << u"The Icon File must not contain a comma"_qs;
}

void TestFrmProps::commaRefusedAtOk()
{
    QFETCH(QString, field);
    QFETCH(QString, withComma);
    QFETCH(QString, without);
    QFETCH(QString, message);
    Props d(*m_dialog);
    // A good command for the rows that test another field; the command row overwrites it just
    // below.
    d.edtCommand->setText(u"/opt/app/edit"_qs);
    auto *edit = d.form.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setText(withComma);
    QVERIFY(showDialog());
    // The focus is still in Name, so the Icon File check does not run and the message must come
    // from OK. For the icon-file row this means that the comma is reported and not the unknown
    // file name.
    click(d.btnOK);

    // One message naming the field; the dialog stays open with the focus in
    // that field, and OK filled in nothing.
    QCOMPARE(m_desktop->messageTexts(), QStringList { message });
    QCOMPARE(m_desktop->messages[0].kind, MessageKind::Error);
    QVERIFY(d.form.isVisible());
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->text(), withComma);
    // An empty Working Directory proves that the comma was refused before the defaults were filled
    // in. The working-directory row is left out because that field holds the row's own text.
    if (field != u"edtWrkDir")
        QVERIFY(d.edtWrkDir->text().isEmpty());
    QCOMPARE(d.form.keepOpen(), 0);

    // Without the comma OK closes the dialog.
    edit->setText(without);
    // In the icon-file row this click leaves the field where the refusal put the focus, so its
    // check runs first. It passes because the new name is a known icon file.
    click(d.btnOK);
    QCOMPARE(m_desktop->messages.size(), 1);
    QVERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Accepted));
}

void TestFrmProps::commaRefusedAtBrowse_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("program") << u"edtCommand"_qs << u"The Command Line must not contain a comma"_qs;
    QTest::newRow("icon-file") << u"edtIconFile"_qs << u"The Icon File must not contain a comma"_qs;
}

void TestFrmProps::commaRefusedAtBrowse()
{
    QFETCH(QString, field);
    QFETCH(QString, message);
    Props d(*m_dialog);
    auto *edit = d.form.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setText(u"/opt/app/edit"_qs);
    // A picture that no lookup in this test can give, so an unchanged preview can be told from a
    // reloaded one.
    const Icon old = test::numberedIcon(7);
    d.imgIcon->setPicture(old);
    QVERIFY(showDialog());
    // The comma sits in the folder and not in the file name, which shows that the whole path is
    // examined. The user accepted the choice, so the refusal comes from the dialog afterwards.
    m_desktop->fileAnswers.push_back({ true, u"/lib/a,b/three.dll"_qs, 0 });
    // Clicking the field first both enables Browse and decides which of the two file dialogs it
    // opens.
    click(edit);
    click(d.btnBrowse);

    QCOMPARE(m_desktop->fileRequests.size(), 1);
    QCOMPARE(m_desktop->messageTexts(), QStringList { message });
    QCOMPARE(edit->text(), u"/opt/app/edit"_qs);
    QVERIFY(d.imgIcon->picture() == old);
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(d.form.isVisible());
}

// The index is raised before the lookup. From 2 it becomes 3, past the last of three icons, and
// falls back to 0. Without an icon source it stays at 3 next to the old preview. An icon file
// always gives its one picture, so 4 simply becomes 5. From 65535 it becomes 65536, which is
// reported as a range error and is not taken back.
void TestFrmProps::changeIcon_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("indexAfter");
    QTest::addColumn<int>("iconAfter"); // library icon k; -2 the old preview; >= 1000 an .ico
    QTest::addColumn<QString>("message");

    QTest::newRow("library-next") << u"/lib/three.dll"_qs << 0 << 1 << 1 << QString();
    QTest::newRow("library-past-last-wraps") << u"/lib/three.dll"_qs << 2 << 0 << 0 << QString();
    QTest::newRow("no-icon-source") << u"/tmp/notes.txt"_qs << 2 << 3 << -2 << Invalid;
    QTest::newRow("icon-file-index-grows") << u"/icons/app.ico"_qs << 4 << 5 << 1005 << QString();
    QTest::newRow("index-past-16-bit")
        << u"/lib/three.dll"_qs << 65535 << 65536 << -2 << u"Range check error."_qs;
}

void TestFrmProps::changeIcon()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(int, indexAfter);
    QFETCH(int, iconAfter);
    QFETCH(QString, message);

    Props d(*m_dialog);
    const Icon old = test::numberedIcon(7);
    d.edtIconFile->setText(file);
    d.form.setIconIndex(index);
    d.imgIcon->setPicture(old);
    QVERIFY(showDialog());
    click(d.btnChIcon);
    QCOMPARE(d.form.iconIndex(), indexAfter);
    // Turns the table's number into a picture: -2 is the preview set above, 1000 or more is the
    // numbered icon of an .ico file, and anything else is an index into a library. So 1005 is the
    // picture of /icons/app.ico and 1 the second icon of three.dll.
    const Icon expected = iconAfter == -2 ? old
        : iconAfter >= 1000               ? test::numberedIcon(iconAfter)
                                          : test::FakeIcons::libraryIcon(iconAfter);
    QVERIFY(d.imgIcon->picture() == expected);
    QCOMPARE(m_desktop->messageTexts(),
             message.isEmpty() ? QStringList {} : QStringList { message });
    QVERIFY(d.form.isVisible());
}

// The same stepping over real file contents. The library files hold a red, a green and a blue icon
// in this order, so going from index 1 to 2 shows blue, and from 2 past the end shows red again.
// The PE and NE rows expect the same wrap.
void TestFrmProps::changeIconOverLibraryFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("indexAfter");
    QTest::addColumn<QColor>("centre"); // invalid: the old preview stays
    QTest::addColumn<bool>("message");
    QTest::newRow("pe-second-to-third") << u"three.dll"_qs << 1 << 2 << QColor(0, 0, 200) << false;
    QTest::newRow("pe-past-last-shows-first")
        << u"three.dll"_qs << 2 << 0 << QColor(200, 0, 0) << false;
    QTest::newRow("ne-past-last-shows-first")
        << u"three.exe"_qs << 2 << 0 << QColor(200, 0, 0) << false;
    QTest::newRow("text-file") << u"notes.txt"_qs << 0 << 1 << QColor() << true;
}

void TestFrmProps::changeIconOverLibraryFile()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(int, indexAfter);
    QFETCH(QColor, centre);
    QFETCH(bool, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto image
        = [](QColor color) { return test::dibImage(test::markedImage(32, color), 32); };
    // The order matters, as the rows above name the colours by position. Both library files are
    // built from this one list, so a difference between them can only come from the file format.
    const QList<test::IconGroup> groups { { {}, 1, { image(QColor(200, 0, 0)) } },
                                          { {}, 2, { image(QColor(0, 160, 0)) } },
                                          { {}, 3, { image(QColor(0, 0, 200)) } } };
    QVERIFY(test::writeBytes(dir.filePath(u"three.dll"_qs), test::peFile(groups)));
    QVERIFY(test::writeBytes(dir.filePath(u"three.exe"_qs), test::neFile(groups)));
    QVERIFY(test::writeBytes(dir.filePath(u"notes.txt"_qs), "no icons here\n"));

    Props d(*m_dialog);
    d.form.setIconSource(props::IconSource::system());
    const Icon old = test::numberedIcon(7);
    d.edtIconFile->setText(dir.filePath(file));
    d.form.setIconIndex(index);
    d.imgIcon->setPicture(old);
    QVERIFY(showDialog());
    click(d.btnChIcon);
    QCOMPARE(d.form.iconIndex(), indexAfter);
    QCOMPARE(m_desktop->messageTexts(), message ? QStringList { Invalid } : QStringList {});
    if (!centre.isValid()) {
        QVERIFY(d.imgIcon->picture() == old);
    } else {
        const QImage shown = d.imgIcon->picture().image().convertToFormat(QImage::Format_ARGB32);
        // The centre pixel stands for the whole icon. A QColor made from a QRgb ignores its alpha,
        // so only the colour itself is compared.
        QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), centre);
    }
}

void TestFrmProps::clearAll()
{
    Props d(*m_dialog);
    d.edtName->setText(u"Editor"_qs);
    d.edtCommand->setText(u"/opt/app/edit"_qs);
    d.edtWrkDir->setText(u"/opt/app/"_qs);
    d.edtIconFile->setText(u"/nowhere/prog"_qs);
    d.form.setIconIndex(9);
    d.imgIcon->setPicture(test::numberedIcon(1));
    d.chkParams->setChecked(true);
    QVERIFY(showDialog());
    // From the Icon File field: leaving it for Clear All asks nothing.
    click(d.edtIconFile);
    click(d.btnClear);
    for (QLineEdit *edit : { d.edtName, d.edtCommand, d.edtWrkDir, d.edtIconFile })
        QVERIFY(edit->text().isEmpty());
    QCOMPARE(d.form.iconIndex(), 0);
    QVERIFY(d.imgIcon->picture().isEmpty());
    QVERIFY(d.chkParams->isChecked());
    QCOMPARE(QApplication::focusWidget(), d.btnClear);
    QVERIFY(m_desktop->messages.isEmpty());
    // Neither the bad name in the field nor the clearing led to a lookup, so Clear All works even
    // when the current icon file is useless.
    QVERIFY(m_icons.asked().isEmpty());
}

void TestFrmProps::programBrowse()
{
    Props d(*m_dialog);
    QVERIFY(showDialog());

    // From the Name field Browse cannot be pressed.
    click(d.btnBrowse);
    // Browse is still disabled after the dialog opens in Name, so the click is lost. No answer had
    // been queued for it.
    QVERIFY(m_desktop->fileRequests.isEmpty());

    m_desktop->fileAnswers.push_back({ true, u"/opt/Tools/MyEdit"_qs, 1 });
    click(d.edtCommand);
    click(d.btnBrowse);
    QCOMPARE(m_desktop->fileRequests.size(), 1);
    // This reference points into the desktop's list and is used up before the second Browse adds
    // another request, which may move the list's elements.
    const FileDialogRequest &first = m_desktop->fileRequests[0];
    QCOMPARE(first.title, u"Choose executable file"_qs);
    QCOMPARE(first.executableFilter, 0);
    QVERIFY(first.defaultSuffix.isEmpty());
    QVERIFY(first.initialName.isEmpty());
    QCOMPARE(d.edtCommand->text(), u"/opt/Tools/MyEdit"_qs); // not upper-cased
    QCOMPARE(QApplication::focusWidget(), d.edtCommand);

    // From Ask For Parameters: the last mode again, starting at the last
    // name with the last filter; a cancel still puts the focus on the field.
    click(d.chkParams);
    QVERIFY(d.btnBrowse->isEnabled());
    m_desktop->fileAnswers.push_back({ false, QString(), 1 });
    click(d.btnBrowse);
    QCOMPARE(m_desktop->fileRequests.size(), 2);
    const FileDialogRequest &again = m_desktop->fileRequests[1];
    QCOMPARE(again.title, u"Choose executable file"_qs);
    QCOMPARE(again.initialName, u"/opt/Tools/MyEdit"_qs);
    // The 1 is the filter index returned with the first, accepted answer. The second answer is a
    // cancel, and the text of the field stays as it was.
    QCOMPARE(again.filterIndex, 1);
    QCOMPARE(d.edtCommand->text(), u"/opt/Tools/MyEdit"_qs);
    QCOMPARE(QApplication::focusWidget(), d.edtCommand);
    QVERIFY(m_desktop->messages.isEmpty());
}

// A library starts again at its first icon, so index 2 becomes 0, while an icon file leaves the
// index at 2. A file without icons is still taken over with index 0, but the old preview stays
// and, unlike on leaving the field, nothing is reported. A cancel changes none of the three.
void TestFrmProps::iconBrowse_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("iconFileAfter");
    QTest::addColumn<int>("indexAfter");
    QTest::addColumn<int>("iconAfter"); // as in changeIcon
    QTest::newRow("library-first-icon")
        << true << u"/lib/three.dll"_qs << u"/lib/three.dll"_qs << 0 << 0;
    QTest::newRow("icon-file") << true << u"/icons/app.ico"_qs << u"/icons/app.ico"_qs << 2 << 1005;
    QTest::newRow("no-icon-source-no-message")
        << true << u"/tmp/notes.txt"_qs << u"/tmp/notes.txt"_qs << 0 << -2;
    QTest::newRow("cancelled") << false << QString() << u"/old/name"_qs << 2 << -2;
}

void TestFrmProps::iconBrowse()
{
    QFETCH(bool, accepted);
    QFETCH(QString, chosen);
    QFETCH(QString, iconFileAfter);
    QFETCH(int, indexAfter);
    QFETCH(int, iconAfter);

    Props d(*m_dialog);
    const Icon old = test::numberedIcon(7);
    d.edtCommand->setText(u"/opt/app/edit -x"_qs);
    d.edtIconFile->setText(u"/old/name"_qs);
    d.form.setIconIndex(2);
    d.imgIcon->setPicture(old);
    QVERIFY(showDialog());
    m_desktop->fileAnswers.push_back({ accepted, chosen, 0 });
    click(d.edtIconFile);
    click(d.btnBrowse);

    QCOMPARE(m_desktop->fileRequests.size(), 1);
    const FileDialogRequest &request = m_desktop->fileRequests[0];
    QCOMPARE(request.title, u"Choose icon file"_qs);
    // The icon dialog starts at the text of Command Line, parameters included, and not at the old
    // content of Icon File.
    QCOMPARE(request.initialName, u"/opt/app/edit -x"_qs);
    QCOMPARE(d.edtIconFile->text(), iconFileAfter);
    QCOMPARE(d.form.iconIndex(), indexAfter);
    const Icon expected = iconAfter == -2 ? old
        : iconAfter >= 1000               ? test::numberedIcon(iconAfter)
                                          : test::FakeIcons::libraryIcon(iconAfter);
    QVERIFY(d.imgIcon->picture() == expected);
    QCOMPARE(QApplication::focusWidget(), d.edtIconFile);
    QVERIFY(m_desktop->messages.isEmpty());
}

void TestFrmProps::browseWithoutTargetDoesNothing()
{
    Props d(*m_dialog);
    QVERIFY(showDialog());
    // Browse enabled by the Icon File field, then the focus moves on by Tab to
    // Ask For Parameters: no field ever left for Browse.
    click(d.edtIconFile);
    // The field is empty, so its check lets the focus go. The first Tab leads to Change Icon and
    // the second to Ask For Parameters, neither of which changes whether Browse is enabled.
    QTest::keyClick(d.edtIconFile, Qt::Key_Tab);
    QTest::keyClick(d.btnChIcon, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.chkParams);
    QVERIFY(d.btnBrowse->isEnabled());
    click(d.btnBrowse);
    // An enabled Browse is not enough: the target is set by leaving a field for the button, and
    // here it never was. The click must then ask for no file.
    QCOMPARE(d.form.browseTarget(), int(props::BrowseNothing));
    QVERIFY(m_desktop->fileRequests.isEmpty());
    QVERIFY(m_desktop->unscripted.isEmpty());
}

void TestFrmProps::cancelEscAndCloseBox_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("cancel-button") << 0;
    QTest::newRow("escape") << 1;
    QTest::newRow("close-box") << 2;
}

void TestFrmProps::cancelEscAndCloseBox()
{
    QFETCH(int, way);
    Props d(*m_dialog);
    // Both names would make OK fail, so silence here shows that none of the three ways out runs
    // OK's lookups or fills in defaults. The focus stays in Name until the dialog closes.
    d.edtCommand->setText(u"/nowhere/prog"_qs);
    d.edtIconFile->setText(u"/nowhere/prog"_qs);
    QVERIFY(showDialog());
    if (way == 0)
        click(d.btnCancel);
    else if (way == 1)
        QTest::keyClick(d.edtName, Qt::Key_Escape);
    else
        d.form.close();
    QVERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Rejected));
    QCOMPARE(d.edtCommand->text(), u"/nowhere/prog"_qs);
    QVERIFY(m_desktop->messages.isEmpty());
}

void TestFrmProps::help()
{
    Props d(*m_dialog);
    QVERIFY(showDialog());
    // F1 is sent to an edit field and must still reach the dialog's help. It asks for the same
    // context as the Help button, and neither closes the dialog.
    QTest::keyClick(d.edtName, Qt::Key_F1);
    click(d.btnHelp);
    QCOMPARE(m_desktop->helpRequests,
             (QList<HelpRequest> { HelpRequest::forContext(20), HelpRequest::forContext(20) }));
    QVERIFY(d.form.isVisible());
}

// The limits apply to typing alone. QLineEdit::setMaxLength() would also cut texts set in code, so
// replacing the dialog's own limit with it breaks the first comparison here.
void TestFrmProps::typingLimits()
{
    Props d(*m_dialog);
    // Texts put in by code are not cut.
    const QString longDir = u"/"_qs + QString(60, QLatin1Char('d')) + u"/"_qs;
    d.edtWrkDir->setText(longDir);
    QCOMPARE(d.edtWrkDir->text(), longDir);
    QVERIFY(showDialog());

    const struct
    {
        QLineEdit *edit;
        int max;
    } fields[] = { { d.edtName, 25 }, { d.edtCommand, 80 }, { d.edtIconFile, 80 } };
    for (const auto &field : fields) {
        click(field.edit);
        // Sends five characters more than fit, for example 30 into Name, of which 25 must remain.
        QTest::keyClicks(field.edit, QString(field.max + 5, QLatin1Char('x')));
        QCOMPARE(field.edit->text().size(), field.max);
    }
    // Over the limit already: typing adds nothing, deleting works.
    click(d.edtWrkDir);
    d.edtWrkDir->end(false);
    // The text is 62 characters long, beyond the field's limit. The keys go straight to the given
    // widget, so the result does not depend on where the focus is by now.
    QTest::keyClicks(d.edtWrkDir, u"abc"_qs);
    QCOMPARE(d.edtWrkDir->text(), longDir);
    QTest::keyClick(d.edtWrkDir, Qt::Key_Backspace);
    QCOMPARE(d.edtWrkDir->text(), longDir.chopped(1));
}

void TestFrmProps::activationAfterBoxNotRepeated()
{
    // A real window system gives the dialog back its activation after a box
    // has closed: that activation was handled when the box returned, so it
    // must not move the focus again.
    Props d(*m_dialog);
    QVERIFY(showDialog());
    // A second window that takes the activation away, so that the dialog can really be activated
    // again.
    QWidget other;
    other.setWindowTitle(u"other"_qs);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    // Stands in for a message box that has just returned. The dialog must then skip its handling
    // of exactly one activation, the one a window system sends after the box is gone.
    static_cast<MessageBoxReturnListener &>(d.form).returnedFromMessageBox();
    d.edtIconFile->setFocus(); // the handler that showed the box goes on
    d.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d.form));
    QCOMPARE(QApplication::focusWidget(), d.edtIconFile);

    // Later activations are the dialog's own again.
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    d.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d.form));
    // The skip is used up: this activation puts the focus in Name again, as a first showing does.
    QCOMPARE(QApplication::focusWidget(), d.edtName);
}

void TestFrmProps::shownThroughExecModal()
{
    Props d(*m_dialog);
    d.edtCommand->setText(u"/opt/app/edit"_qs);
    // Runs while the dialog is shown modally, and its return value becomes the result of
    // execModal(). The lambda returns an int, so QVERIFY and QCOMPARE cannot be used in it; the
    // negative codes tell inactive window, wrong focus and still open apart from Rejected (0) and
    // Accepted (1).
    m_desktop->modalHandlers.push_back([this](QDialog *dialog) {
        const Props props(*static_cast<TfrmProps *>(dialog));
        if (!QTest::qWaitForWindowActive(dialog))
            return -1;
        if (QApplication::focusWidget() != props.edtName)
            return -2;
        QTest::keyClicks(props.edtName, u"Editor"_qs);
        QTest::keyClick(props.edtName, Qt::Key_Return);
        return dialog->isVisible() ? -3 : dialog->result();
    });
    QCOMPARE(m_desktop->execModal(&d.form), int(QDialog::Accepted));
    QCOMPARE(d.edtName->text(), u"Editor"_qs);
    // Enter in Name ran OK, which filled in the empty fields from "/opt/app/edit": its folder with
    // the closing slash, the program as icon file, and the program's first icon as preview.
    QCOMPARE(d.edtWrkDir->text(), u"/opt/app/"_qs);
    QCOMPARE(d.edtIconFile->text(), u"/opt/app/edit"_qs);
    QVERIFY(d.imgIcon->picture() == test::FakeIcons::libraryIcon(0));
}

void TestFrmProps::askFillsAndAnswers()
{
    Props d(*m_dialog);
    // The text lists command, icon file, icon index, working directory, name and the parameter
    // flag, in this order. The comparisons below follow each part to its component.
    const LaunchItem item
        = ParseLaunchItem(u"/opt/app/edit -n,/lib/three.dll,2,/opt/,Edit,1"_qs).orThrow();
    const Icon icon = test::FakeIcons::libraryIcon(2);
    bool filled = false;
    m_desktop->modalHandlers.push_back([&](QDialog *) {
        // QCOMPARE and QVERIFY leave with a plain return, which the outer lambda cannot do as it
        // gives back an int. They run in this inner one, and filled becomes true only when it was
        // reached past the last check, to be verified after ask() has returned.
        [&] {
            QCOMPARE(d.form.frameGeometry().topLeft(), QPoint(160, 100));
            QCOMPARE(d.edtName->text(), u"Edit"_qs);
            QCOMPARE(d.edtCommand->text(), u"/opt/app/edit -n"_qs);
            QCOMPARE(d.edtWrkDir->text(), u"/opt/"_qs);
            QCOMPARE(d.edtIconFile->text(), u"/lib/three.dll"_qs);
            QCOMPARE(d.form.iconIndex(), 2);
            QVERIFY(d.imgIcon->picture() == icon);
            QVERIFY(d.chkParams->isChecked());
            filled = true;
        }();
        // Texts put in by code pass the typing limits: the answer cuts them.
        d.edtName->setText(QString(30, u'n'));
        d.edtWrkDir->setText(QString(50, u'w'));
        d.chkParams->setChecked(false);
        // Presses the button directly, without a mouse event or a change of focus. The index goes
        // from 2 to 3, past the last icon of the library, and so to 0.
        d.btnChIcon->click();
        return int(QDialog::Accepted);
    });
    const std::optional<props::Edited> answer = d.form.ask(item, icon, QPoint(160, 100));
    QVERIFY(filled);
    QVERIFY(answer);
    // The 30 letters of the name are cut to 25 and the 50 of the working directory to 40. The
    // handler returned Accepted without pressing OK, so these cuts are made by ask() and not by
    // the OK button.
    QCOMPARE(FormatLaunchItem(answer->item),
             u"/opt/app/edit -n,/lib/three.dll,0,"_qs + QString(40, u'w') + u","_qs
                 + QString(25, u'n') + u",0"_qs);
    // Change Icon went past the library's last icon and back to its first.
    QVERIFY(answer->icon == test::FakeIcons::libraryIcon(0));

    // An index that no item can hold fails the answer and changes nothing.
    m_desktop->modalHandlers.push_back([&](QDialog *) {
        // The dialog's own index can be larger than this, as changeIcon() steps on from 65535. The
        // limit met here belongs to the launch item that ask() builds for its answer.
        d.form.setIconIndex(40000);
        return int(QDialog::Accepted);
    });
    QVERIFY_THROWS_EXCEPTION(RangeError, d.form.ask(item, icon, QPoint(160, 100)));
    QVERIFY(m_desktop->messages.isEmpty());
}

void TestFrmProps::askCancelledAnswersNothing()
{
    Props d(*m_dialog);
    m_desktop->modalHandlers.push_back([&](QDialog *) {
        d.edtName->setText(u"changed"_qs);
        return int(QDialog::Rejected);
    });
    // The name was changed before the cancel, yet ask() gives back an empty optional, so callers
    // keep their old item.
    QVERIFY(!d.form.ask(ParseLaunchItem(u"a,,0,,A,0"_qs).orThrow(), Icon(), QPoint(60, 100)));
    QCOMPARE(m_desktop->modalDialogs, QList<QDialog *> { &d.form });
}

QTEST_MAIN(TestFrmProps)
#include "tst_frmprops.moc"
