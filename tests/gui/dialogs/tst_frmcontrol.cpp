// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/settingsdir.h"
#include "base/launch/launcher.h"
#include "base/profile/settings.h"
#include "gui/dialogs/frmcontrol.h"
#include "gui/editor/frmscriv.h"
#include "gui/kit/components.h"
#include "gui/kit/startupfeedback.h"
#include "support/formparts.h"
#include "support/scripteddesktop.h"
#include "support/shellcalls.h"
#include "support/testfiles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace quorv;
using quorv::test::ShellCall;

namespace {

// The file name is joined straight on to settingsDirectory(), with no separator added in between.
// Both helpers below and the SettingsFile objects of the tests go through this one path, so what
// one writes the other reads.
QString settingsPath()
{
    return settingsDirectory() + u"quorv.ini"_qs;
}

void writeSettings(const QByteArray &content)
{
    test::writeFile(settingsPath(), content);
}

// Splits the raw bytes at each newline, so callers can ask for a whole line with contains():
// "CommandLine1=B" does not match a line "CommandLine1=Bx". Text ending in a newline gives one
// empty last element. A file that cannot be opened gives an empty list, which makes a check for a
// present line fail and a check for an absent one pass.
QByteArrayList settingsLines()
{
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().split('\n');
}

// The component that has the focus, by name: the Run box for its edit.
QString focusName()
{
    // Null while no window of the application is active, which is why the tests call activated()
    // before they look at the focus or send keys to it.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QString();
    if (qobject_cast<QComboBox *>(focus->parentWidget()))
        return focus->parentWidget()->objectName();
    // A radio button is named by its group and its text, with the "&" of the mnemonic kept:
    // "rdoBarPos.Bar on &left". The name therefore also tells which of the two items has the
    // focus.
    if (auto *radio = qobject_cast<QRadioButton *>(focus))
        return radio->parentWidget()->objectName() + u"."_qs + radio->text();
    return focus->objectName();
}

// The panel and its components, found by their names.
struct Control
{
    // The components are looked up anew each time a Control is made and are not owned by it, so a
    // temporary such as Control(*m_panel) is enough to reach a single one. It must not be used
    // after the panel is gone.
    explicit Control(TfrmControl &panel)
        : form(panel)
    {
    }

    // Has to stay the first member: members are initialised in the order they are declared, and
    // each lookup below already uses form.
    TfrmControl &form;
    RadioGroup *rdoBarPos = test::part<RadioGroup>(form, u"rdoBarPos");
    QCheckBox *chkBarOnTop = test::part<QCheckBox>(form, u"chkBarOnTop");
    QCheckBox *chkHints = test::part<QCheckBox>(form, u"chkHints");
    QLineEdit *edtIconDir = test::part<QLineEdit>(form, u"edtIconDir");
    QWidget *PaintBox1 = test::part<QWidget>(form, u"PaintBox1");
    QComboBox *cboRunFile = test::part<QComboBox>(form, u"cboRunFile");
    QPushButton *btnRunFile = test::part<QPushButton>(form, u"btnRunFile");
    QPushButton *btnBrowse = test::part<QPushButton>(form, u"btnBrowse");
    QPushButton *btnEditFile = test::part<QPushButton>(form, u"btnEditFile");
    QPushButton *btnOK = test::part<QPushButton>(form, u"btnOK");
    QPushButton *btnCancel = test::part<QPushButton>(form, u"btnCancel");
    QPushButton *btnHelp = test::part<QPushButton>(form, u"btnHelp");
};

// View/Edit's way to the editor, as the application wires it.
EditorOpener openerOf(TfrmScriv &editor)
{
    // All three functions hold the editor by reference, so it has to outlive each call the panel
    // makes through them.
    return { [&editor](const QString &file) { editor.loadFile(file); },
             [&editor] { editor.showModal(); }, [&editor] { return &editor; } };
}

// The widget side of activation lags behind the window's: wait for both.
bool activated(QWidget *window)
{
    // The second wait starts only if the first succeeded, and false means that one of them timed
    // out. Without this, QApplication::focusWidget() may still be null when a test sends its first
    // key.
    return QTest::qWaitForWindowActive(window)
        && QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Only the start of the message. run() adds the display name and the reason, as in "... attempting
// to launch xcalc : (file not found)."
const QString LaunchFailure = u"Quorvell encountered an error attempting to launch "_qs;

// The options of a bar on the left with hints and the icon directory /icons/.
const BarOptions Defaults {
    .BarOnLeft = true, .KeepOnTop = false, .ShowHints = true, .IconDir = u"/icons/"_qs
};

// The place of the panel opened from a bar on the left.
constexpr QPoint LeftPlace(60, 138);

// The options with the side of rdoBarPos's item index (0 left, 1 right).
BarOptions withSide(BarOptions options, int index)
{
    // The options come in by value, so Defaults itself stays as it is. Any index but 0 means the
    // right side.
    options.BarOnLeft = index == 0;
    return options;
}

} // namespace

// Each test drives one TfrmControl against a scripted desktop and a recorded shell. Qt Test calls
// init() before and cleanup() after every test function, and for a function with a _data partner
// once per row, so each row gets a new panel, history and desktop. Most tests call openPanel()
// with a callback that plays the user, then check the result, m_answer and what the desktop and
// m_shellCalls recorded.
class TestFrmControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void declaredForm_data();
    void declaredForm();
    void placementAndFill_data();
    void placementAndFill();
    void sides_data();
    void sides();
    void closingWithoutOkAnswersNothing_data();
    void closingWithoutOkAnswersNothing();
    void keepOnTopAndHints();
    void iconDirectory_data();
    void iconDirectory();
    void runHistoryLoadedAndWrittenBack();
    void run_data();
    void run();
    void browse_data();
    void browse();
    void enterRunsAfterFirstChange_data();
    void enterRunsAfterFirstChange();
    void viewEdit_data();
    void viewEdit();
    void viewEditUnreadableFile();
    void help();
    void activationFocusAndTabOrder_data();
    void activationFocusAndTabOrder();
    void divider();
    void runBoxOffersCompletions();
    void enterWithCompletionList_data();
    void enterWithCompletionList();

private:
    // PATH and the data directories of a fixture: programs qvtool,
    // qvtoolbox, one application "Qv Editor"; history "qvhist -a".
    struct CompletionFixture;
    // Asks the panel with options at place; user acts while it is shown.
    // Returns the result it ended with; the answer goes to m_answer.
    int openPanel(const std::function<void(Control &)> &user, const BarOptions &options = Defaults,
                  QPoint place = LeftPlace);

    // Declared before the panel, which is built on it, so that it is also destroyed after the
    // panel when cleanup() did not get to do so.
    std::unique_ptr<test::ScriptedDesktop> m_desktop;
    StartupFeedback m_feedback { nullptr }; // no root watch: ids only
    // The panel's Run box uses this very model, so the tests read the history here and need not
    // ask the box. It must outlive the panel.
    std::unique_ptr<QStringListModel> m_history;
    std::unique_ptr<TfrmControl> m_panel;
    // What the last openPanel() got from ask(); empty when the panel was closed without being
    // confirmed.
    std::optional<BarOptions> m_answer;
    // Filled by the function init() installs, in the order of the calls.
    QList<ShellCall> m_shellCalls;
    // The shell function found by init(), put back by cleanup() so that the recorder, which holds
    // this object, does not stay installed.
    ShellExecuteFn m_previousShell;
};

void TestFrmControl::initTestCase()
{
    // The places the tests use are meant for this screen. The panel is 368 by 287, so from (60,
    // 138) it reaches to (428, 425) and from (190, 138) to (558, 425), both within 640 by 480. A
    // failure here keeps all the test functions from running.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 640, 480));
    QVERIFY(ensureSettingsDirectory());
}

void TestFrmControl::init()
{
    // Empties the settings, so that no history written by an earlier row is read by this one.
    writeSettings(QByteArray());
    m_desktop = std::make_unique<test::ScriptedDesktop>();
    m_shellCalls.clear();
    // Has to be in place before a test presses Run: the calls are then recorded and no program is
    // started.
    m_previousShell = setShellExecute(
        [this](const QString &program, const QString &parameters, const QString &directory) {
            m_shellCalls << ShellCall { program, parameters, directory };
            // Every launch is answered as failed. The panel turns this 2 into the "(file not
            // found)" message that run() expects, so each test that runs a command also leaves a
            // message on the desktop.
            return quint32(2);
        });
    m_history = std::make_unique<QStringListModel>();
    m_panel = std::make_unique<TfrmControl>(*m_desktop, *m_history, m_feedback);
    m_answer.reset();
    QVERIFY(m_desktop->messages.isEmpty());
}

void TestFrmControl::cleanup()
{
    // The panel goes first, as it was built with references to both the history and the desktop.
    m_panel.reset();
    m_history.reset();
    // Done before the check below, because a failing QVERIFY2 returns at once and would leave the
    // recorder installed.
    setShellExecute(m_previousShell);
    // Fails the test if the desktop was asked for something that no script covered, and lists
    // these requests. The check has to come before the desktop is dropped. If it fails, the
    // desktop stays until the next init() replaces it.
    QVERIFY2(m_desktop->unscripted.isEmpty(), qPrintable(m_desktop->unscripted.join(u", "_qs)));
    m_desktop.reset();
}

// Queues a handler for the modal loop and then calls ask(), which brings the handler up with the
// panel shown. The callback clicks and types, and the result is read from the dialog right after
// it. A QVERIFY or QCOMPARE that fails inside the callback leaves only the callback: the failure
// is recorded, but the calling test goes on after openPanel().
int TestFrmControl::openPanel(const std::function<void(Control &)> &user, const BarOptions &options,
                              QPoint place)
{
    // Stays -1 if the handler was never called, which is neither Accepted (1) nor Rejected (0), so
    // a comparison with either fails.
    int result = -1;
    // Holds result and user by reference. That is sound as long as ask() uses the handler up
    // before this function returns.
    m_desktop->modalHandlers.push_back([this, &result, &user](QDialog *dialog) {
        Control panel(*m_panel);
        user(panel);
        result = dialog->result();
        return result;
    });
    // Returns once the dialog has ended, so result is set by the time the next line compares it.
    m_answer = m_panel->ask(options, place);
    // The answer is there exactly when the panel was confirmed.
    if (m_answer.has_value() != (result == QDialog::Accepted))
        result = -2;
    // A result of -2 means that the two disagree: a panel ended with Accepted but without an
    // answer, or an answer from a panel that was not accepted.
    return result;
}

// Each component stands where the panel's table places it: client coordinates,
// the check boxes' within pnlBarOnTop; the labels take the size of their text.
void TestFrmControl::declaredForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("parent");
    const QString form = u"frmControl"_qs;
    QTest::newRow("rdoBarPos") << u"rdoBarPos"_qs << QRect(8, 8, 121, 57) << form;
    QTest::newRow("pnlBarOnTop") << u"pnlBarOnTop"_qs << QRect(144, 14, 121, 52) << form;
    // Relative to the panel it stands in: (8, 8) within pnlBarOnTop at (144, 14) is (152, 22) on
    // the form. The parent column guards this, since the same numbers under another parent would
    // mean another place.
    QTest::newRow("chkBarOnTop") << u"chkBarOnTop"_qs << QRect(8, 8, 105, 17) << u"pnlBarOnTop"_qs;
    QTest::newRow("chkHints") << u"chkHints"_qs << QRect(8, 28, 105, 17) << u"pnlBarOnTop"_qs;
    QTest::newRow("lblIconDir") << u"lblIconDir"_qs << QRect(8, 72, 0, 0) << form;
    QTest::newRow("edtIconDir") << u"edtIconDir"_qs << QRect(8, 88, 257, 22) << form;
    QTest::newRow("lblName") << u"lblName"_qs << QRect(8, 120, 0, 0) << form;
    QTest::newRow("PaintBox1") << u"PaintBox1"_qs << QRect(0, 192, 361, 17) << form;
    QTest::newRow("cboRunFile") << u"cboRunFile"_qs << QRect(8, 216, 353, 23) << form;
    QTest::newRow("btnRunFile") << u"btnRunFile"_qs << QRect(8, 248, 89, 25) << form;
    QTest::newRow("btnBrowse") << u"btnBrowse"_qs << QRect(136, 248, 89, 25) << form;
    QTest::newRow("btnEditFile") << u"btnEditFile"_qs << QRect(264, 248, 89, 25) << form;
    QTest::newRow("btnOK") << u"btnOK"_qs << QRect(280, 16, 81, 27) << form;
    QTest::newRow("btnCancel") << u"btnCancel"_qs << QRect(280, 48, 81, 27) << form;
    QTest::newRow("btnHelp") << u"btnHelp"_qs << QRect(280, 80, 81, 27) << form;
}

// Checks the panel as constructed, without opening it, so the layout must be complete before ask()
// is called.
void TestFrmControl::declaredForm()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, parent);
    QCOMPARE(m_panel->size(), QSize(368, 287));
    auto *widget = m_panel->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    // For a label only the position is compared, so the zero sizes in the table are never looked
    // at.
    if (qobject_cast<QLabel *>(widget))
        QCOMPARE(widget->pos(), place.topLeft());
    else
        QCOMPARE(widget->geometry(), place);
}

void TestFrmControl::placementAndFill_data()
{
    QTest::addColumn<bool>("onLeft");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<bool>("hints");
    QTest::addColumn<QPoint>("place");

    // The two rows are opposite in all three flags, so each option is seen both on and off.
    QTest::newRow("bar-left") << true << false << true << QPoint(60, 138);
    QTest::newRow("bar-right") << false << true << false << QPoint(190, 138);
}

void TestFrmControl::placementAndFill()
{
    QFETCH(bool, onLeft);
    QFETCH(bool, onTop);
    QFETCH(bool, hints);
    QFETCH(QPoint, place);

    // What the last opening left in the fields does not carry over.
    Control(*m_panel).edtIconDir->setText(u"stale"_qs);
    // Set to the opposite of what will be asked for. If ask() skipped one of the fields, the old
    // value would show up as a mismatch and could not pass by chance.
    Control(*m_panel).chkBarOnTop->setChecked(!onTop);
    Control(*m_panel).chkHints->setChecked(!hints);

    const BarOptions options {
        .BarOnLeft = onLeft, .KeepOnTop = onTop, .ShowHints = hints, .IconDir = u"/home/u/Icons/"_qs
    };
    const int result = openPanel(
        [&](Control &panel) {
            // The place is compared with the corner of the window frame, while size() below is the
            // area inside the frame.
            QCOMPARE(panel.form.frameGeometry().topLeft(), place);
            QCOMPARE(panel.form.size(), QSize(368, 287));
            QCOMPARE(panel.form.windowTitle(), u"Quorvell Control"_qs);
            QCOMPARE(panel.rdoBarPos->itemIndex(), onLeft ? 0 : 1);
            QCOMPARE(panel.chkBarOnTop->isChecked(), onTop);
            QCOMPARE(panel.chkHints->isChecked(), hints);
            QCOMPARE(panel.edtIconDir->text(), u"/home/u/Icons/"_qs);
            panel.btnCancel->click();
        },
        options, place);
    QCOMPARE(result, int(QDialog::Rejected));
    // Exactly one modal dialog was shown, and it was the panel itself.
    QCOMPARE(m_desktop->modalDialogs, QList<QDialog *> { m_panel.get() });
}

void TestFrmControl::sides_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("item");

    // All four pairs of start and chosen side, including those where the user picks the side that
    // is already set.
    QTest::newRow("left-to-right") << 0 << 1;
    QTest::newRow("right-to-left") << 1 << 0;
    QTest::newRow("right-stays-right") << 1 << 1;
    QTest::newRow("left-stays-left") << 0 << 0;
}

void TestFrmControl::sides()
{
    QFETCH(int, start);
    QFETCH(int, item);

    const int result = openPanel(
        [&](Control &panel) {
            QCOMPARE(panel.rdoBarPos->itemIndex(), start);
            panel.rdoBarPos->setItemIndex(item);
            panel.btnOK->click();
        },
        withSide(Defaults, start));
    QCOMPARE(result, int(QDialog::Accepted));
    // Compares the whole set of options, so it also shows that changing the side leaves the other
    // three as they were.
    QCOMPARE(m_answer, std::optional(withSide(Defaults, item)));
    QVERIFY(m_desktop->messages.isEmpty());
}

void TestFrmControl::closingWithoutOkAnswersNothing_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("cancel-button") << 0;
    QTest::newRow("escape") << 1;
    QTest::newRow("close-box") << 2;
}

void TestFrmControl::closingWithoutOkAnswersNothing()
{
    QFETCH(int, how);

    const int result = openPanel([&](Control &panel) {
        // Every option is changed first, so an answer given by mistake could not pass for an
        // untouched panel.
        panel.rdoBarPos->setItemIndex(1);
        panel.chkBarOnTop->setChecked(true);
        panel.chkHints->setChecked(false);
        panel.edtIconDir->setText(u"/elsewhere"_qs);
        if (how == 0)
            panel.btnCancel->click();
        else if (how == 1)
            QTest::keyClick(&panel.form, Qt::Key_Escape);
        else
            panel.form.close();
        // Still inside the modal handler: the action itself has to hide the panel, not the end of
        // ask().
        QVERIFY(!panel.form.isVisible());
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!m_answer);
    QVERIFY(m_desktop->messages.isEmpty());
}

// Opens the panel twice, feeding the first answer to the second opening. The second round changes
// only KeepOnTop, so ShowHints must come back false, as it was passed in, and not fall back to the
// true of Defaults.
void TestFrmControl::keepOnTopAndHints()
{
    openPanel([](Control &panel) {
        QVERIFY(!panel.chkBarOnTop->isChecked());
        QVERIFY(panel.chkHints->isChecked());
        panel.chkBarOnTop->setChecked(true);
        panel.chkHints->setChecked(false);
        panel.btnOK->click();
    });
    // Returns from the test when there is no answer, so the lines below never read an empty
    // optional.
    QVERIFY(m_answer);
    QVERIFY(m_answer->KeepOnTop);
    QVERIFY(!m_answer->ShowHints);

    // Asked again with what it answered.
    const BarOptions answered = *m_answer;
    // Gets a copy and not *m_answer itself, because openPanel() takes the options by reference and
    // assigns to m_answer.
    openPanel(
        [](Control &panel) {
            QVERIFY(panel.chkBarOnTop->isChecked());
            QVERIFY(!panel.chkHints->isChecked());
            panel.chkBarOnTop->setChecked(false);
            panel.btnOK->click();
        },
        answered);
    QVERIFY(m_answer);
    QVERIFY(!m_answer->KeepOnTop);
    QVERIFY(!m_answer->ShowHints);
}

void TestFrmControl::iconDirectory_data()
{
    QTest::addColumn<QString>("typed");

    // The panel answers the text as typed; the bar stores it (with its "/").
    QTest::newRow("without-slash") << u"/home/u/icons"_qs;
    QTest::newRow("with-slash") << u"/home/u/icons/"_qs;
    // A null string here, which compares equal to the empty text of the edit.
    QTest::newRow("emptied") << QString();
    QTest::newRow("unchanged") << Defaults.IconDir;
}

void TestFrmControl::iconDirectory()
{
    QFETCH(QString, typed);

    openPanel([&](Control &panel) {
        panel.edtIconDir->setText(typed);
        panel.btnOK->click();
    });
    QVERIFY(m_answer);
    QCOMPARE(m_answer->IconDir, typed);
    // The warning is the bar's to give.
    QVERIFY(m_desktop->messages.isEmpty());
}

void TestFrmControl::runHistoryLoadedAndWrittenBack()
{
    // The entry in the middle is empty and is left out on reading, so the list becomes A, B. The
    // last lines of this test rely on that gap.
    writeSettings("[QuorvHist]\nCommandLine0=A\nCommandLine1=\nCommandLine2=B\n");
    SettingsFile settings(settingsPath());
    m_panel->FormCreate(settings.readRunHistory());
    // The Run box shows the model it was given.
    QCOMPARE(m_history->stringList(), (QStringList { u"A"_qs, u"B"_qs }));
    // Compares the pointers: the box works on the shared model itself, not on a copy of its texts.
    QCOMPARE(Control(*m_panel).cboRunFile->model(), m_history.get());
    QCOMPARE(Control(*m_panel).cboRunFile->count(), 2);
    // A filled list must not select its first entry, so the box starts empty with index -1.
    QCOMPARE(Control(*m_panel).cboRunFile->currentText(), QString());
    QCOMPARE(Control(*m_panel).cboRunFile->currentIndex(), -1);
    // Loading is no change of the Run box.
    QVERIFY(Control(*m_panel).btnOK->isDefault());

    // Typing never adds to the list, running does not either.
    openPanel([](Control &panel) {
        panel.cboRunFile->setFocus();
        QTest::keyClicks(panel.cboRunFile->lineEdit(), u"xterm"_qs);
        // Running fails by way of the recorder, and the message this leaves is dropped further
        // down.
        panel.btnRunFile->click();
    });
    QCOMPARE(m_history->stringList(), (QStringList { u"A"_qs, u"B"_qs }));
    QCOMPARE(Control(*m_panel).cboRunFile->currentText(), u"xterm"_qs);
    m_desktop->messages.clear();

    // What the bar writes at close.
    QVERIFY(settings.writeClose(std::nullopt, m_history->stringList()).ok());
    const QByteArrayList lines = settingsLines();
    QVERIFY(lines.contains("CommandLine0=A"));
    QVERIFY(lines.contains("CommandLine1=B"));
}

void TestFrmControl::run_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QList<ShellCall>>("calls");
    QTest::addColumn<QString>("displayName");

    // The command line is cut at its first blank, and the part before it after its last slash.
    // "/usr/bin/vi /tmp/readme.txt" gives the program "vi", the parameters "/tmp/readme.txt" and
    // the directory "/usr/bin/", slash included. The display name in the message is the program
    // alone.
    QTest::newRow("program-with-directory")
        << u"/usr/bin/xcalc"_qs << QList<ShellCall> { { u"xcalc"_qs, QString(), u"/usr/bin/"_qs } }
        << u"xcalc"_qs;
    QTest::newRow("program-with-parameters")
        << u"/usr/bin/vi /tmp/readme.txt"_qs
        << QList<ShellCall> { { u"vi"_qs, u"/tmp/readme.txt"_qs, u"/usr/bin/"_qs } } << u"vi"_qs;
    // The first blank is the first character, so the program and directory are empty and the whole
    // path becomes the parameters. The message then has two blanks in a row where the name would
    // stand.
    QTest::newRow("leading-blank")
        << u" /usr/bin/xcalc"_qs
        << QList<ShellCall> { { QString(), u"/usr/bin/xcalc"_qs, QString() } } << QString();
    // No call and no message, but run() still expects the panel to close as confirmed.
    QTest::newRow("empty-runs-nothing") << QString() << QList<ShellCall> {} << QString();
}

void TestFrmControl::run()
{
    QFETCH(QString, commandLine);
    QFETCH(QList<ShellCall>, calls);
    QFETCH(QString, displayName);

    bool shownWhileRunning = false;
    // Called when the failure message is shown, to see whether the panel is still open at that
    // moment. It writes to a local of this function, so it must not be called after run() has
    // returned.
    m_desktop->onMessage
        = [&](const MessageRequest &) { shownWhileRunning = m_panel->isVisible(); };
    const int result = openPanel([&](Control &panel) {
        panel.rdoBarPos->setItemIndex(1);
        panel.cboRunFile->setEditText(commandLine);
        panel.btnRunFile->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_shellCalls, calls);
    if (calls.isEmpty()) {
        QVERIFY(m_desktop->messages.isEmpty());
    } else {
        // Compares the full list, so a second message would fail the test as well.
        QCOMPARE(m_desktop->messageTexts(),
                 QStringList { LaunchFailure + displayName + u" : (file not found)."_qs });
        QVERIFY(shownWhileRunning);
    }
    // The panel closed as confirmed, with its options; the command stays.
    QCOMPARE(m_answer, std::optional(withSide(Defaults, 1)));
    QCOMPARE(Control(*m_panel).cboRunFile->currentText(), commandLine);
}

void TestFrmControl::browse_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("confirmed") << true << u"/opt/My Tools/Run Me.sh"_qs;
    // The path of this row is never handed out: browse() scripts an empty name for a cancelled
    // dialog and expects the box to keep "old".
    QTest::newRow("cancelled") << false << u"/opt/My Tools/Run Me.sh"_qs;
    // The typing limit binds the user only: a chosen path is taken whole.
    QTest::newRow("confirmed-long-path") << true << u"/opt/"_qs + QString(120, u'x') + u"/run"_qs;
}

void TestFrmControl::browse()
{
    QFETCH(bool, confirmed);
    QFETCH(QString, chosen);
    // One answer for each of the two clicks on Browse. The 2 is the filter index given back by the
    // dialog, which must come up again in the second request if this one was confirmed. The second
    // dialog is always cancelled.
    m_desktop->fileAnswers.push_back({ confirmed, confirmed ? chosen : QString(), 2 });
    m_desktop->fileAnswers.push_back({ false, QString(), 2 });

    openPanel([&](Control &panel) {
        QVERIFY(activated(&panel.form));
        panel.cboRunFile->setEditText(u"old"_qs);
        panel.btnBrowse->click();
        QVERIFY(panel.form.isVisible());
        QCOMPARE(panel.cboRunFile->currentText(), confirmed ? chosen : u"old"_qs);
        // The focus moves on to Run whether or not a file was chosen, so that Enter can follow
        // directly.
        QCOMPARE(QApplication::focusWidget(), panel.btnRunFile);
        // The dialog starts where it was last confirmed.
        panel.btnBrowse->click();
        panel.btnCancel->click();
    });

    QCOMPARE(m_desktop->fileRequests.size(), 2);
    const FileDialogRequest &first = m_desktop->fileRequests.at(0);
    QCOMPARE(first.mode, FileDialogRequest::Mode::Open);
    QCOMPARE(first.title, u"Browse for Run or Edit"_qs);
    QCOMPARE(first.filters,
             (QStringList { u"All Programs (*)"_qs, u"Desktop entries (*.desktop)"_qs,
                            u"All text files (*.txt *.sh *.ini *.conf)"_qs, u"All Files (*)"_qs }));
    QCOMPARE(first.executableFilter, 0);
    QCOMPARE(first.defaultSuffix, QString());
    QCOMPARE(first.filterIndex, 0);
    QCOMPARE(first.initialName, QString());
    const FileDialogRequest &second = m_desktop->fileRequests.at(1);
    // A cancelled dialog leaves nothing behind: the second request then starts with no name and
    // filter 0, just like the first.
    QCOMPARE(second.initialName, confirmed ? chosen : QString());
    QCOMPARE(second.filterIndex, confirmed ? 2 : 0);
    QVERIFY(m_shellCalls.isEmpty());
}

void TestFrmControl::enterRunsAfterFirstChange_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("typed") << true;
    QTest::newRow("picked-from-list") << false;
}

// Opens the same panel three times, because the switch of the default button from OK to Run has to
// last beyond the opening in which it happened.
void TestFrmControl::enterRunsAfterFirstChange()
{
    QFETCH(bool, typed);
    // One entry in the history, so that a single Down key in the empty box picks it and both rows
    // end with the same text.
    m_panel->FormCreate({ u"/usr/bin/xcalc"_qs });
    const QList<ShellCall> once { { u"xcalc"_qs, QString(), u"/usr/bin/"_qs } };

    // Before any change Enter confirms with OK.
    int result = openPanel([](Control &panel) {
        QVERIFY(activated(&panel.form));
        QVERIFY(panel.btnOK->isDefault());
        // The focus is on the radio buttons here, so Enter reaches the dialog and presses its
        // default button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(m_shellCalls.isEmpty());

    result = openPanel([typed](Control &panel) {
        QVERIFY(activated(&panel.form));
        panel.cboRunFile->setFocus();
        if (typed)
            QTest::keyClicks(panel.cboRunFile->lineEdit(), u"/usr/bin/xcalc"_qs);
        else
            QTest::keyClick(panel.cboRunFile, Qt::Key_Down);
        QCOMPARE(panel.cboRunFile->currentText(), u"/usr/bin/xcalc"_qs);
        QVERIFY(panel.btnRunFile->isDefault());
        QVERIFY(!panel.btnOK->isDefault());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_shellCalls, once);

    // The next opening: still the Run button.
    result = openPanel([](Control &panel) {
        QVERIFY(activated(&panel.form));
        QCOMPARE(focusName(), u"rdoBarPos.Bar on &left"_qs);
        QVERIFY(panel.btnRunFile->isDefault());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The second call comes from the text left in the box by the opening before; nothing was typed
    // this time.
    QCOMPARE(m_shellCalls, once + once);
    QCOMPARE(m_history->stringList(), QStringList { u"/usr/bin/xcalc"_qs });
}

void TestFrmControl::viewEdit_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::newRow("file") << true;
    QTest::newRow("empty-box") << false;
}

void TestFrmControl::viewEdit()
{
    QFETCH(bool, withFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"notes.txt"_qs);
    {
        // In a block of its own so that the file is closed, and its text written out, before the
        // editor loads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("first line\nsecond line\n");
    }
    TfrmScriv editor(*m_desktop);
    m_panel->setEditor(openerOf(editor));
    // Taken before the panel opens. With an empty box no file is loaded, so the editor must still
    // have this title when it is shown.
    const QString untitled = editor.windowTitle();

    QString caption;
    QString text;
    // This and modified start with the value the checks below reject, so the test also fails if
    // the editor never came up.
    bool panelShown = true;
    bool modified = true;
    QString current;
    const int result = openPanel([&](Control &panel) {
        panel.rdoBarPos->setItemIndex(1);
        panel.cboRunFile->setEditText(withFile ? path : QString());
        // Has to be queued before the click that leads to the editor, and goes to the front so
        // that it is next in line. It notes the state of the editor while that is shown.
        m_desktop->modalHandlers.push_front([&](QDialog *shown) {
            caption = shown->windowTitle();
            text = test::part<TextMemo>(editor, u"Memo1")->text();
            panelShown = m_panel->isVisible();
            modified = editor.isModified();
            current = editor.currentFileName();
            // The result of the editor does not count for the panel, which still ends with
            // Accepted.
            return 0;
        });
        panel.btnEditFile->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_desktop->modalDialogs, (QList<QDialog *> { m_panel.get(), &editor }));
    // The panel was already hidden when the editor appeared, and it does not come back afterwards.
    QVERIFY(!panelShown);
    QVERIFY(!m_panel->isVisible());
    if (withFile) {
        QCOMPARE(caption, u"Scrivlet/W - notes.txt"_qs);
        QCOMPARE(text, u"first line\nsecond line\n"_qs);
        QCOMPARE(current, path);
        QVERIFY(!modified);
    } else {
        QCOMPARE(caption, untitled);
        QCOMPARE(text, QString());
    }
    // The panel answers its options once the editor has closed.
    QCOMPARE(m_answer, std::optional(withSide(Defaults, 1)));
    QVERIFY(m_desktop->messages.isEmpty());
}

// The file does not exist. The panel reports one error and never shows the editor, so no handler
// is queued for it, and it still closes as confirmed with its options.
void TestFrmControl::viewEditUnreadableFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"missing.txt"_qs);
    TfrmScriv editor(*m_desktop);
    m_panel->setEditor(openerOf(editor));

    const int result = openPanel([&](Control &panel) {
        panel.rdoBarPos->setItemIndex(1);
        panel.cboRunFile->setEditText(path);
        panel.btnEditFile->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_desktop->modalDialogs, QList<QDialog *> { m_panel.get() });
    QCOMPARE(m_desktop->messageTexts(), QStringList { u"Cannot open file "_qs + path + u"."_qs });
    QCOMPARE(m_desktop->messages.constFirst().kind, MessageKind::Error);
    QCOMPARE(m_answer, std::optional(withSide(Defaults, 1)));
}

void TestFrmControl::help()
{
    // The button and the F1 key must ask for the same help context, and neither may close the
    // panel.
    const QList<HelpRequest> twice { HelpRequest::forContext(30), HelpRequest::forContext(30) };
    openPanel([&](Control &panel) {
        QVERIFY(activated(&panel.form));
        panel.btnHelp->click();
        QTest::keyClick(&panel.form, Qt::Key_F1);
        QVERIFY(panel.form.isVisible());
        QCOMPARE(m_desktop->helpRequests, twice);
        panel.btnCancel->click();
    });
}

void TestFrmControl::activationFocusAndTabOrder_data()
{
    QTest::addColumn<bool>("onLeft");
    QTest::newRow("bar-left") << true;
    QTest::newRow("bar-right") << false;
}

void TestFrmControl::activationFocusAndTabOrder()
{
    QFETCH(bool, onLeft);
    // Another window to switch to.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    const QString side = onLeft ? u"rdoBarPos.Bar on &left"_qs : u"rdoBarPos.Bar on &right"_qs;
    openPanel(
        [&](Control &panel) {
            QVERIFY(activated(&panel.form));
            QCOMPARE(focusName(), side);

            QStringList order;
            // Ten components and then back to the start: the two radio buttons count as one stop,
            // so the eleventh Tab lands on the checked item again.
            for (int i = 0; i < 11; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                order << focusName();
            }
            QCOMPARE(order,
                     (QStringList { u"chkBarOnTop"_qs, u"chkHints"_qs, u"edtIconDir"_qs,
                                    u"btnOK"_qs, u"btnCancel"_qs, u"btnHelp"_qs, u"cboRunFile"_qs,
                                    u"btnRunFile"_qs, u"btnBrowse"_qs, u"btnEditFile"_qs, side }));

            // The arrow keys move between the two items and select.
            QTest::keyClick(QApplication::focusWidget(), onLeft ? Qt::Key_Down : Qt::Key_Up);
            // From here on the checked side is the opposite of the one the panel was opened with,
            // which is why the focus names expected below are swapped.
            QCOMPARE(panel.rdoBarPos->itemIndex(), onLeft ? 1 : 0);

            // Focus elsewhere, then the panel is activated again.
            panel.edtIconDir->setFocus();
            other.activateWindow();
            // Waits until the panel has really lost the activation. Activating it again too early
            // would be no change, and the focus rule would not be put to the test.
            QTRY_VERIFY(!panel.form.isActiveWindow());
            panel.form.activateWindow();
            QVERIFY(activated(&panel.form));
            // Activation moves the focus from the edit to the checked radio button. This may come
            // a little later than the activation, hence the repeated comparison.
            QTRY_COMPARE(focusName(),
                         onLeft ? u"rdoBarPos.Bar on &right"_qs : u"rdoBarPos.Bar on &left"_qs);

            // The window system may report the keyboard grab of the Run box's
            // completion list as a deactivation, late: the return from it keeps
            // the focus in the box, where the typing goes on.
            panel.cboRunFile->setFocus();
            // Showing and hiding the list stands for a user who had completions open. The same
            // switch of windows as above must now leave the focus alone.
            QAbstractItemView *list = panel.cboRunFile->lineEdit()->completer()->popup();
            list->show();
            list->hide();
            other.activateWindow();
            QTRY_VERIFY(!panel.form.isActiveWindow());
            panel.form.activateWindow();
            QVERIFY(activated(&panel.form));
            QCOMPARE(focusName(), u"cboRunFile"_qs);
            panel.btnCancel->click();
        },
        withSide(Defaults, onLeft ? 0 : 1));
}

void TestFrmControl::divider()
{
    // grab() paints the widget without the panel being shown. The image size is in device pixels,
    // so these numbers hold for a scale factor of 1.
    const QImage image = Control(*m_panel).PaintBox1->grab().toImage();
    QCOMPARE(image.size(), QSize(361, 17));
    const QColor black(Qt::black);
    // The line is one pixel high, in row 8 of 0 to 16, and runs from x = 8 to the last column,
    // 360. The pixels left of it, above it and below it prove its start and its thickness.
    QCOMPARE(image.pixelColor(8, 8), black);
    QCOMPARE(image.pixelColor(200, 8), black);
    QCOMPARE(image.pixelColor(360, 8), black);
    QVERIFY(image.pixelColor(7, 8) != black);
    QVERIFY(image.pixelColor(200, 7) != black);
    QVERIFY(image.pixelColor(200, 9) != black);
}

struct TestFrmControl::CompletionFixture
{
    // Runs after the members below are set up, so the directory exists when the files are written
    // into it. Make the fixture before calling FormCreate(), as it replaces the empty settings
    // that init() wrote.
    CompletionFixture()
    {
        test::writeFile(dir.path() + u"/bin/qvtool"_qs, "#!/bin/sh\n", test::Exe);
        test::writeFile(dir.path() + u"/bin/qvtoolbox"_qs, "#!/bin/sh\n", test::Exe);
        // Starts like the others but is not executable, so it must not be offered.
        test::writeFile(dir.path() + u"/bin/qvnotes"_qs, "not a program\n", test::NoExe);
        // The list offers this as "Qv Editor (qveditor --new)": the "%U" is a field code for files
        // to open and is left out of the command.
        test::writeFile(dir.path() + u"/share/applications/qv-editor.desktop"_qs,
                        "[Desktop Entry]\nType=Application\nName=Qv Editor\n"
                        "Exec=qveditor --new %U\n");
        // Matches "qv" as well, but NoDisplay=true keeps it out of the list.
        test::writeFile(dir.path() + u"/share/applications/qv-hidden.desktop"_qs,
                        "[Desktop Entry]\nType=Application\nName=Qv Hidden\n"
                        "Exec=qvhidden\nNoDisplay=true\n");
        writeSettings("[QuorvHist]\nCommandLine0=qvhist -a\n");
    }
    // Declared before the overrides because they are built from its path. It is also destroyed
    // after them, so the variables stop pointing to it before it is deleted.
    QTemporaryDir dir;
    test::EnvOverride path { "PATH", dir.path() + u"/bin"_qs };
    test::EnvOverride dataDirs { "XDG_DATA_DIRS", dir.path() + u"/share"_qs };
    // Nothing is created there. It keeps the desktop entries of the user who runs the tests out of
    // the list.
    test::EnvOverride dataHome { "XDG_DATA_HOME", dir.path() + u"/home"_qs };
};

namespace {

// The texts the completion list shows, top to bottom.
QStringList shownCompletions(QComboBox *box)
{
    // An absent or hidden list gives no texts, the same as an empty one, so callers can simply
    // repeat the comparison until the list has come up.
    QStringList out;
    QCompleter *completer = box->lineEdit()->completer();
    if (!completer || !completer->popup()->isVisible())
        return out;
    // The model of the popup holds only the rows that match the typed text, in the order shown,
    // unlike the source model of the completer.
    QAbstractItemModel *model = completer->popup()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString();
    return out;
}

} // namespace

void TestFrmControl::runBoxOffersCompletions()
{
    CompletionFixture fixture;
    SettingsFile settings(settingsPath());
    m_panel->FormCreate(settings.readRunHistory());
    openPanel([](Control &panel) {
        QVERIFY(activated(&panel.form));
        QLineEdit *edit = panel.cboRunFile->lineEdit();
        panel.cboRunFile->setFocus();
        // Keys go to the focused box, which hands them to its line edit.
        QTest::keyClicks(panel.cboRunFile, u"qv"_qs);
        // History comes first, then applications, then programs on the PATH. The files qvnotes and
        // qv-hidden.desktop match too and must be missing.
        QTRY_COMPARE(shownCompletions(panel.cboRunFile),
                     (QStringList { u"qvhist -a"_qs, u"Qv Editor (qveditor --new)"_qs, u"qvtool"_qs,
                                    u"qvtoolbox"_qs }));
        // The box now holds "qv e". It matches the name "Qv Editor" regardless of case; no command
        // or history entry starts like that.
        QTest::keyClicks(panel.cboRunFile, u" e"_qs);
        QTRY_COMPARE(shownCompletions(panel.cboRunFile),
                     QStringList { u"Qv Editor (qveditor --new)"_qs });
        // A click on the application puts its command line in the box and
        // leaves the panel open.
        QAbstractItemView *popup = edit->completer()->popup();
        // visualRect() is in the coordinates of the viewport, so the click has to be sent there
        // and not to the popup.
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(popup->model()->index(0, 0)).center());
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(panel.cboRunFile->currentText(), u"qveditor --new"_qs);
        QVERIFY(panel.form.isVisible());
        // Picking a completion counts as a change of the Run box, just like typing.
        QVERIFY(panel.btnRunFile->isDefault());
        panel.btnCancel->click();
    });
    QVERIFY(m_shellCalls.isEmpty());
    QCOMPARE(m_history->stringList(), QStringList { u"qvhist -a"_qs });
}

void TestFrmControl::enterWithCompletionList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs"); // Down keys in the open list
    QTest::addColumn<QString>("held"); // what the box holds at Enter
    QTest::addColumn<ShellCall>("call");

    QTest::newRow("nothing-highlighted-runs-the-typed-text")
        << u"qvto"_qs << 0 << u"qvto"_qs << ShellCall { u"qvto"_qs, QString(), QString() };
    // The list for "qvto" is qvtool, qvtoolbox, so the second Down stops at qvtoolbox.
    QTest::newRow("highlighted-program") << u"qvto"_qs << 2 << u"qvtoolbox"_qs
                                         << ShellCall { u"qvtoolbox"_qs, QString(), QString() };
    QTest::newRow("highlighted-application")
        << u"qv e"_qs << 1 << u"qveditor --new"_qs
        << ShellCall { u"qveditor"_qs, u"--new"_qs, QString() };
    // Typed in capitals to show that case does not matter; the box takes the entry as it is
    // stored.
    QTest::newRow("highlighted-history")
        << u"QVH"_qs << 1 << u"qvhist -a"_qs << ShellCall { u"qvhist"_qs, u"-a"_qs, QString() };
}

void TestFrmControl::enterWithCompletionList()
{
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(QString, held);
    QFETCH(ShellCall, call);

    CompletionFixture fixture;
    SettingsFile settings(settingsPath());
    m_panel->FormCreate(settings.readRunHistory());
    const int result = openPanel([&](Control &panel) {
        QVERIFY(activated(&panel.form));
        panel.cboRunFile->setFocus();
        QTest::keyClicks(panel.cboRunFile, typed);
        QAbstractItemView *popup = panel.cboRunFile->lineEdit()->completer()->popup();
        QTRY_VERIFY(popup->isVisible());
        // With the list open the keys go to it.
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        // Moving through the list already puts the command into the box, before Enter. With no
        // Down key it still holds the typed text.
        QCOMPARE(panel.cboRunFile->currentText(), held);
        // A single Enter both closes the list and runs what the box holds; no second one is
        // needed.
        QTest::keyClick(popup, Qt::Key_Return);
        QVERIFY(!popup->isVisible());
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_shellCalls, QList<ShellCall> { call });
    QCOMPARE(Control(*m_panel).cboRunFile->currentText(), held);
    m_desktop->messages.clear();
    // Completions never enter the history, nor what the close writes.
    QCOMPARE(m_history->stringList(), QStringList { u"qvhist -a"_qs });
    QVERIFY(settings.writeClose(std::nullopt, m_history->stringList()).ok());
    const QByteArrayList lines = settingsLines();
    QVERIFY(lines.contains("CommandLine0=qvhist -a"));
    // For the history row this shows that running an entry which is already listed does not add it
    // a second time.
    QVERIFY(!lines.contains("CommandLine1=" + held.toUtf8()));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFrmControl)
#include "tst_frmcontrol.moc"
