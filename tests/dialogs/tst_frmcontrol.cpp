/*
 * Drives the control panel of the launch bar through its real widgets, while a scripted desktop
 * stands in for modal loops, file dialogs, message boxes and help. Each test starts with a freshly
 * built bar and panel; openPanel() queues a handler, clicks the bar's control button and lets the
 * handler act as the user while the panel is shown. What must hold while the panel is open is
 * checked inside that handler, what its closing applies to the bar is checked after openPanel()
 * returns. Launches do not reach the system: a replaced shell function records them and reports a
 * failure. Settings have to be written before the FormCreate call that is to read them, and the
 * panel is torn down before the bar it was built with.
 */
#include "gui/bar/frmlaunch.h"
#include "base/launch/launcher.h"
#include "gui/dialogs/frmcontrol.h"
#include "gui/editor/frmscriv.h"
#include "gui/kit/components.h"
#include "base/core/settingsdir.h"
#include "support/scripteddesktop.h"
#include "support/testfiles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace quorv;

namespace {

// One recorded launch. The defaulted comparison lets a test match whole lists of calls, and the
// metatype declaration further down lets a call be a data column.
struct ShellCall
{
    QString program, parameters, directory;
    friend bool operator==(const ShellCall &, const ShellCall &) = default;
};

// The name is appended without a separator, so settingsDirectory() has to end in a slash.
QString settingsPath()
{
    return settingsDirectory() + u"quorv.ini"_qs;
}

// Replaces the whole file, so keys from an earlier call do not survive. A failing check in here
// marks the test as failed but returns from this helper alone; the caller carries on.
void writeSettings(const QByteArray &content)
{
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Yields the lines without their line feeds, so contains() on the result matches whole lines, not
// parts of them. A file that cannot be opened gives an empty list, which fails any check for a
// line that must be there.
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
    // Without an active window Qt reports no focus widget; the null string then fails the caller's
    // comparison instead of crashing.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QString();
    if (qobject_cast<QComboBox *>(focus->parentWidget()))
        return focus->parentWidget()->objectName();
    // Radio buttons are told apart by their group's name and their own text. The text keeps its
    // mnemonic mark, hence names such as "rdoBarPos.Bar on &left".
    if (auto *radio = qobject_cast<QRadioButton *>(focus))
        return radio->parentWidget()->objectName() + u"."_qs + radio->text();
    return focus->objectName();
}

// The widget side of activation lags behind the window's: wait for both.
bool activated(QWidget *window)
{
    return QTest::qWaitForWindowActive(window)
        && QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// The common start of the message shown after a failed launch; run() adds the display name and the
// reason.
const QString LaunchFailure = u"Quorvell encountered an error attempting to launch "_qs;

} // namespace

Q_DECLARE_METATYPE(ShellCall)

class TestFrmControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void placementAndFill_data();
    void placementAndFill();
    void sides_data();
    void sides();
    void closingWithoutOkAppliesNothing_data();
    void closingWithoutOkAppliesNothing();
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
    // Opens the panel from the bar; user acts while it is shown. Returns the
    // result it ended with.
    int openPanel(const std::function<void(TfrmControl &)> &user);
    QRect barFrame() const { return m_bar->frameGeometry(); }

    // Members are destroyed in reverse order, so even without cleanup() the panel would go before
    // the bar and the bar before the desktop.
    std::unique_ptr<test::ScriptedDesktop> m_desktop;
    std::unique_ptr<TfrmLaunch> m_bar;
    std::unique_ptr<TfrmControl> m_panel;
    QList<ShellCall> m_shellCalls;
    // What setShellExecute() handed back in init(); cleanup() installs it again so that the
    // recording lambda, which captures this object, does not stay in place.
    ShellExecuteFn m_previousShell;
};

// The positions expected in the tests are absolute pixels that fit this screen size alone. A bar
// 52 wide at 587 covers columns 587 to 638 and leaves one free column at the right edge of 640.
void TestFrmControl::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 640, 480));
    QVERIFY(ensureSettingsDirectory());
}

void TestFrmControl::init()
{
    // A complete icon directory: the bar starts without a change of its own.
    writeSettings("[Quorvell]\nIconDir=" + settingsDirectory().toUtf8() + "\n");
    // The scripted desktop has to exist before the bar and the panel, since building and showing
    // them may already raise messages, which the end of init() checks for.
    m_desktop = std::make_unique<test::ScriptedDesktop>();
    m_shellCalls.clear();
    m_previousShell = setShellExecute(
        [this](const QString &program, const QString &parameters, const QString &directory) {
            m_shellCalls << ShellCall { program, parameters, directory };
            // A result of 2 makes the launch fail as "file not found", so a test that runs a
            // command gets exactly that message.
            return quint32(2);
        });
    m_bar = std::make_unique<TfrmLaunch>();
    // Called by hand and before showBar(), so the bar appears with the settings written above
    // already loaded.
    m_bar->FormCreate();
    m_bar->showBar();
    QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
    m_panel = std::make_unique<TfrmControl>(m_bar.get());
    m_bar->setControlPanel(m_panel.get());
    // The common starting point: later tests count messages from zero and read SettingsChanged as
    // the effect of their own actions.
    QVERIFY(m_desktop->messages.isEmpty());
    QVERIFY(!m_bar->state().SettingsChanged);
}

// Takes things down in the reverse order of init(). The panel was constructed with a pointer to
// the bar and goes first; the desktop stays until both are gone and its record has been checked.
void TestFrmControl::cleanup()
{
    m_panel.reset();
    m_bar.reset();
    setShellExecute(m_previousShell);
    // Anything collected in unscripted fails the test here and is named in the failure message.
    QVERIFY2(m_desktop->unscripted.isEmpty(), qPrintable(m_desktop->unscripted.join(u", "_qs)));
    m_desktop.reset();
}

// The handler runs while btnControlClick() is still on the stack, which is why it may capture
// result and user by reference. If the panel does not open, the result stays -1, which is neither
// Accepted nor Rejected. A failing check inside user leaves that function only, so the panel is
// still reported on and the test goes on after the call.
int TestFrmControl::openPanel(const std::function<void(TfrmControl &)> &user)
{
    int result = -1;
    // Queued before the click, because the click opens the panel and does not return until the
    // handler has finished.
    m_desktop->modalHandlers.push_back([this, &result, &user](QDialog *dialog) {
        user(*m_panel);
        result = dialog->result();
        return result;
    });
    m_bar->btnControlClick();
    return result;
}

// In both rows onTop and hints have opposite values, so mixing up the two check boxes would fail
// either row.
void TestFrmControl::placementAndFill_data()
{
    QTest::addColumn<bool>("onLeft");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<bool>("hints");
    QTest::addColumn<QPoint>("place");

    QTest::newRow("bar-left") << true << false << true << QPoint(60, 138);
    QTest::newRow("bar-right") << false << true << false << QPoint(190, 138);
}

void TestFrmControl::placementAndFill()
{
    QFETCH(bool, onLeft);
    QFETCH(bool, onTop);
    QFETCH(bool, hints);
    QFETCH(QPoint, place);

    // Just the state is changed; the bar window itself is not moved. The expected place therefore
    // follows BarOnLeft and not where the bar happens to stand.
    BarState &state = m_bar->state();
    state.BarOnLeft = onLeft;
    state.KeepOnTop = onTop;
    state.ShowHints = hints;
    state.IconDir = u"/home/u/Icons/"_qs;
    // What the last opening left in the fields does not carry over.
    m_panel->edtIconDir->setText(u"stale"_qs);
    // Both boxes are set to the opposite of what is expected, so a fill that skipped them would
    // show.
    m_panel->chkBarOnTop->setChecked(!onTop);
    m_panel->chkHints->setChecked(!hints);

    openPanel([&](TfrmControl &panel) {
        QCOMPARE(panel.frameGeometry().topLeft(), place);
        QCOMPARE(panel.size(), QSize(368, 287));
        QCOMPARE(panel.windowTitle(), u"Quorvell Control"_qs);
        QCOMPARE(panel.rdoBarPos->itemIndex(), onLeft ? 0 : 1);
        QCOMPARE(panel.chkBarOnTop->isChecked(), onTop);
        QCOMPARE(panel.chkHints->isChecked(), hints);
        QCOMPARE(panel.edtIconDir->text(), u"/home/u/Icons/"_qs);
        // Cancel ends the handler without applying anything, so the test covers the filling alone.
        panel.btnCancel->click();
    });
}

// Item 0 is the left side and item 1 the right; left is the x position the bar must end at.
// Confirming the side the bar already has must not mark the settings as changed.
void TestFrmControl::sides_data()
{
    QTest::addColumn<bool>("startLeft");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("changed");

    QTest::newRow("left-to-right") << true << 1 << 587 << true;
    QTest::newRow("right-to-left") << false << 0 << 1 << true;
    QTest::newRow("right-stays-right") << false << 1 << 587 << false;
    QTest::newRow("left-stays-left") << true << 0 << 1 << false;
}

void TestFrmControl::sides()
{
    QFETCH(bool, startLeft);
    QFETCH(int, item);
    QFETCH(int, left);
    QFETCH(bool, changed);

    // Moving the bar directly must not count as a changed setting, or right-stays-right would find
    // SettingsChanged set before the panel opens.
    if (!startLeft)
        m_bar->moveToSide(false);
    const QRect before = barFrame();
    QCOMPARE(before.left(), startLeft ? 1 : 587);

    const int result = openPanel([&](TfrmControl &panel) {
        panel.rdoBarPos->setItemIndex(item);
        panel.btnOK->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The height is taken from before the move: changing sides shifts the bar horizontally and
    // must keep its top at 1, its width at 52 and its height.
    QCOMPARE(barFrame(), QRect(left, 1, 52, before.height()));
    QCOMPARE(m_bar->state().BarOnLeft, item == 0);
    QCOMPARE(m_bar->state().SettingsChanged, changed);
    QVERIFY(m_desktop->messages.isEmpty());
}

void TestFrmControl::closingWithoutOkAppliesNothing_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("cancel-button") << 0;
    QTest::newRow("escape") << 1;
    QTest::newRow("close-box") << 2;
}

void TestFrmControl::closingWithoutOkAppliesNothing()
{
    QFETCH(int, how);
    // A copy, not a reference: it has to keep the old values while the bar's state could change
    // underneath.
    const BarState before = m_bar->state();
    const QRect frame = barFrame();

    const int result = openPanel([&](TfrmControl &panel) {
        // The side, both boxes and the directory are all edited first, so that a way of closing
        // that applied any of them would be noticed below.
        panel.rdoBarPos->setItemIndex(1);
        panel.chkBarOnTop->setChecked(true);
        panel.chkHints->setChecked(false);
        panel.edtIconDir->setText(u"/elsewhere"_qs);
        if (how == 0)
            panel.btnCancel->click();
        else if (how == 1)
            QTest::keyClick(&panel, Qt::Key_Escape);
        else
            panel.close();
        // Checked inside the handler, as each way of closing has to hide the panel at once and not
        // when the modal call returns.
        QVERIFY(!panel.isVisible());
    });
    QCOMPARE(result, int(QDialog::Rejected));
    const BarState &after = m_bar->state();
    QCOMPARE(after.BarOnLeft, before.BarOnLeft);
    QCOMPARE(after.KeepOnTop, before.KeepOnTop);
    QCOMPARE(after.ShowHints, before.ShowHints);
    QCOMPARE(after.IconDir, before.IconDir);
    QCOMPARE(after.SettingsChanged, before.SettingsChanged);
    QCOMPARE(barFrame(), frame);
    QVERIFY(!m_bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The edited icon directory would bring up a warning if it were applied, so silence confirms
    // that it was dropped.
    QVERIFY(m_desktop->messages.isEmpty());
}

// Two rounds through the panel: the first switches the options over, the second must show the new
// values when it opens and then switches the bar back to normal stacking.
void TestFrmControl::keepOnTopAndHints()
{
    QVERIFY(!m_bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    openPanel([](TfrmControl &panel) {
        panel.chkBarOnTop->setChecked(true);
        panel.chkHints->setChecked(false);
        panel.btnOK->click();
    });
    QVERIFY(m_bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags change, so the bar has to be shown again after the
    // stays-on-top flag is set. The second round checks the same for clearing it.
    QVERIFY(m_bar->isVisible());
    QVERIFY(m_bar->state().KeepOnTop);
    QVERIFY(!m_bar->state().ShowHints);
    QVERIFY(m_bar->state().SettingsChanged);

    openPanel([](TfrmControl &panel) {
        QVERIFY(panel.chkBarOnTop->isChecked());
        QVERIFY(!panel.chkHints->isChecked());
        panel.chkBarOnTop->setChecked(false);
        panel.btnOK->click();
    });
    QVERIFY(!m_bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(m_bar->isVisible());
    QVERIFY(!m_bar->state().KeepOnTop);
}

// The stored directory ends in exactly one slash: it is added when absent and not doubled when
// typed. An emptied field becomes "/" by the same rule. The row marked <stored> confirms the
// directory the bar already has.
void TestFrmControl::iconDirectory_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("warned");

    QTest::newRow("slash-appended") << u"/home/u/icons"_qs << u"/home/u/icons/"_qs << true;
    QTest::newRow("with-slash-as-typed") << u"/home/u/icons/"_qs << u"/home/u/icons/"_qs << true;
    QTest::newRow("emptied-is-root") << QString() << u"/"_qs << true;
    QTest::newRow("unchanged") << u"<stored>"_qs << u"<stored>"_qs << false;
}

void TestFrmControl::iconDirectory()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, warned);
    const QString old = m_bar->state().IconDir;
    // Ties the starting value to the settings that init() wrote; the unchanged row depends on it.
    QCOMPARE(old, settingsDirectory());
    // QFETCH makes local copies, so both can be overwritten with the directory that is known only
    // at run time.
    if (typed == u"<stored>"_qs)
        typed = stored = old;

    openPanel([&](TfrmControl &panel) {
        panel.edtIconDir->setText(typed);
        panel.btnOK->click();
    });
    QCOMPARE(m_bar->state().IconDir, stored);
    QCOMPARE(m_bar->state().SettingsChanged, warned);
    if (warned) {
        // One warning and no more, although both the slash rule and the change itself touch the
        // directory.
        QCOMPARE(m_desktop->messages.size(), 1);
        const MessageRequest &box = m_desktop->messages.constFirst();
        QCOMPARE(box.kind, MessageKind::Warning);
        QCOMPARE(box.title, u"Quorvell"_qs);
        QCOMPARE(box.text,
                 u"You have changed the Icon Directory. It is strongly recommended that "
                 u"you immediately copy the Quorvell icons (qicon*.ico) from the old "
                 u"directory to the new"_qs);
    } else {
        QVERIFY(m_desktop->messages.isEmpty());
    }
}

// The gap at CommandLine1 is skipped on loading, so B becomes the second entry and is written back
// as CommandLine1 instead of CommandLine2.
void TestFrmControl::runHistoryLoadedAndWrittenBack()
{
    writeSettings("[QuorvHist]\nCommandLine0=A\nCommandLine1=\nCommandLine2=B\n");
    // Reads the history just written; the panel was built in init(), when the settings did not
    // hold it yet.
    m_panel->FormCreate();
    QCOMPARE(m_panel->runHistory(), (QStringList { u"A"_qs, u"B"_qs }));
    // Filling the list must not select its first entry: the box starts empty with no current
    // index.
    QCOMPARE(m_panel->cboRunFile->currentText(), QString());
    QCOMPARE(m_panel->cboRunFile->currentIndex(), -1);
    // Loading is no change of the Run box.
    QVERIFY(m_panel->btnOK->isDefault());

    // Typing never adds to the list, running does not either.
    openPanel([](TfrmControl &panel) {
        panel.cboRunFile->setFocus();
        QTest::keyClicks(panel.cboRunFile->lineEdit(), u"xterm"_qs);
        panel.btnRunFile->click();
    });
    QCOMPARE(m_panel->runHistory(), (QStringList { u"A"_qs, u"B"_qs }));
    QCOMPARE(m_panel->cboRunFile->currentText(), u"xterm"_qs);
    // Running xterm left the launch failure message behind, which is not the subject here.
    m_desktop->messages.clear();

    // Closing the bar writes the settings, so the file is read after this call.
    m_bar->FormClose();
    const QByteArrayList lines = settingsLines();
    QVERIFY(lines.contains("CommandLine0=A"));
    QVERIFY(lines.contains("CommandLine1=B"));
}

// The command line is cut at its first blank into program and parameters, and the program at its
// last slash into directory and name. The message shows the name without the directory.
void TestFrmControl::run_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QList<ShellCall>>("calls");
    QTest::addColumn<QString>("displayName");

    QTest::newRow("program-with-directory")
        << u"/usr/bin/xcalc"_qs << QList<ShellCall> { { u"xcalc"_qs, QString(), u"/usr/bin/"_qs } }
        << u"xcalc"_qs;
    QTest::newRow("program-with-parameters")
        << u"/usr/bin/vi /tmp/readme.txt"_qs
        << QList<ShellCall> { { u"vi"_qs, u"/tmp/readme.txt"_qs, u"/usr/bin/"_qs } } << u"vi"_qs;
    // The first blank is at position 0, so the program part is empty and the whole path ends up in
    // the parameters. The launch is still attempted, with an empty name in the message.
    QTest::newRow("leading-blank")
        << u" /usr/bin/xcalc"_qs
        << QList<ShellCall> { { QString(), u"/usr/bin/xcalc"_qs, QString() } } << QString();
    QTest::newRow("empty-runs-nothing") << QString() << QList<ShellCall> {} << QString();
}

void TestFrmControl::run()
{
    QFETCH(QString, commandLine);
    QFETCH(QList<ShellCall>, calls);
    QFETCH(QString, displayName);

    // Taken at the moment the message appears, because after openPanel() the panel is closed in
    // any case.
    bool shownWhileRunning = false;
    m_desktop->onMessage
        = [&](const MessageRequest &) { shownWhileRunning = m_panel->isVisible(); };
    const int result = openPanel([&](TfrmControl &panel) {
        // Choosing the other side gives the final check something to see: the Run button has to
        // apply the options just as OK does.
        panel.rdoBarPos->setItemIndex(1);
        panel.cboRunFile->setEditText(commandLine);
        panel.btnRunFile->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_shellCalls, calls);
    // An empty box launches nothing and reports nothing, yet the panel still closes as accepted.
    if (calls.isEmpty()) {
        QVERIFY(m_desktop->messages.isEmpty());
    } else {
        QCOMPARE(m_desktop->messageTexts(),
                 QStringList { LaunchFailure + displayName + u" : (file not found)."_qs });
        // The command runs, and its failure is reported, before the panel disappears.
        QVERIFY(shownWhileRunning);
    }
    // The panel closed as confirmed: the options apply; the command stays.
    QCOMPARE(barFrame().left(), 587);
    QCOMPARE(m_panel->cboRunFile->currentText(), commandLine);
}

void TestFrmControl::browse_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("confirmed") << true << u"/opt/My Tools/Run Me.sh"_qs;
    QTest::newRow("cancelled") << false << u"/opt/My Tools/Run Me.sh"_qs;
    // The typing limit binds the user only: a chosen path is taken whole.
    QTest::newRow("confirmed-long-path") << true << u"/opt/"_qs + QString(120, u'x') + u"/run"_qs;
}

void TestFrmControl::browse()
{
    QFETCH(bool, confirmed);
    QFETCH(QString, chosen);
    // Two answers for the two clicks below. The first confirms or cancels with filter 2, the
    // second cancels, so the second request reveals what the panel remembered of the first.
    m_desktop->fileAnswers.push_back({ confirmed, confirmed ? chosen : QString(), 2 });
    m_desktop->fileAnswers.push_back({ false, QString(), 2 });

    openPanel([&](TfrmControl &panel) {
        // Without an active window QApplication::focusWidget() would be null and the focus check
        // below could not pass.
        QVERIFY(activated(&panel));
        panel.cboRunFile->setEditText(u"old"_qs);
        panel.btnBrowse->click();
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.cboRunFile->currentText(), confirmed ? chosen : u"old"_qs);
        // The focus goes to the Run button whether the dialog was confirmed or cancelled.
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
    // A confirmed choice is the next starting name and its filter 2 the next filter. After a
    // cancelled dialog both stay at their initial values, although that answer carried filter 2 as
    // well.
    QCOMPARE(second.initialName, confirmed ? chosen : QString());
    QCOMPARE(second.filterIndex, confirmed ? 2 : 0);
    // Choosing a file fills the box and does not launch it.
    QVERIFY(m_shellCalls.isEmpty());
}

// Typing and picking with the Down key are separate ways to alter the box, and both have to make
// Run the default button.
void TestFrmControl::enterRunsAfterFirstChange_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("typed") << true;
    QTest::newRow("picked-from-list") << false;
}

void TestFrmControl::enterRunsAfterFirstChange()
{
    QFETCH(bool, typed);
    // With a single history entry one Down key is enough to pick it, so both rows arrive at the
    // same command line.
    writeSettings("[QuorvHist]\nCommandLine0=/usr/bin/xcalc\n");
    m_panel->FormCreate();
    const QList<ShellCall> once { { u"xcalc"_qs, QString(), u"/usr/bin/"_qs } };

    // Before any change Enter confirms with OK.
    int result = openPanel([](TfrmControl &panel) {
        QVERIFY(activated(&panel));
        QVERIFY(panel.btnOK->isDefault());
        // The key goes to whatever has the focus, as it would for a user, and must reach the
        // default button from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(m_shellCalls.isEmpty());

    result = openPanel([typed](TfrmControl &panel) {
        QVERIFY(activated(&panel));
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
    result = openPanel([](TfrmControl &panel) {
        QVERIFY(activated(&panel));
        // The focus is back on the radio group, so Enter reaches Run as the default button and not
        // through the focus. The command from the last opening is still in the box and runs a
        // second time.
        QCOMPARE(focusName(), u"rdoBarPos.Bar on &left"_qs);
        QVERIFY(panel.btnRunFile->isDefault());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_shellCalls, once + once);
    // Running the same command twice leaves the history with its one loaded entry.
    QCOMPARE(m_panel->runHistory(), QStringList { u"/usr/bin/xcalc"_qs });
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
        // The inner block closes the file at its end, so the content is on disk before the editor
        // opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("first line\nsecond line\n");
    }
    TfrmScriv editor;
    m_panel->setEditor(&editor);
    // The caption without a file, noted before anything is opened; the empty-box row expects to
    // find it again.
    const QString untitled = editor.windowTitle();

    QString caption;
    QString text;
    // These two start as true, the opposite of what is expected, so a handler that did not run
    // cannot pass for a success.
    bool panelShown = true;
    bool modified = true;
    QString current;
    const int result = openPanel([&](TfrmControl &panel) {
        panel.rdoBarPos->setItemIndex(1);
        panel.cboRunFile->setEditText(withFile ? path : QString());
        // The editor is the next modal dialog to open, so its handler is put at the front of the
        // queue. It copies the values while the editor is shown, since the panel has to be hidden
        // at that moment and the editor may change when it closes.
        m_desktop->modalHandlers.push_front([&](QDialog *shown) {
            caption = shown->windowTitle();
            text = editor.Memo1->toPlainText();
            panelShown = m_panel->isVisible();
            modified = editor.isModified();
            current = editor.currentFileName();
            return 0;
        });
        panel.btnEditFile->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The order matters: the panel opened first, the editor from within it.
    QCOMPARE(m_desktop->modalDialogs, (QList<QDialog *> { m_panel.get(), &editor }));
    QVERIFY(!panelShown);
    QVERIFY(!m_panel->isVisible());
    if (withFile) {
        QCOMPARE(caption, u"Scrivlet/W - notes.txt"_qs);
        QCOMPARE(text, u"first line\nsecond line\n"_qs);
        QCOMPARE(current, path);
        // Loading a file into the editor must not count as an edit.
        QVERIFY(!modified);
    } else {
        QCOMPARE(caption, untitled);
        QCOMPARE(text, QString());
    }
    // The options apply once the editor has closed.
    QCOMPARE(barFrame().left(), 587);
    QVERIFY(m_desktop->messages.isEmpty());
}

// The directory exists but the file does not. The error is shown in place of the editor, and the
// panel still closes as accepted with its options applied.
void TestFrmControl::viewEditUnreadableFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"missing.txt"_qs);
    TfrmScriv editor;
    m_panel->setEditor(&editor);

    const int result = openPanel([&](TfrmControl &panel) {
        panel.rdoBarPos->setItemIndex(1);
        panel.cboRunFile->setEditText(path);
        panel.btnEditFile->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The panel is the sole modal dialog, so the editor was not opened for a file it could not
    // read.
    QCOMPARE(m_desktop->modalDialogs, QList<QDialog *> { m_panel.get() });
    QCOMPARE(m_desktop->messageTexts(), QStringList { u"Cannot open file "_qs + path + u"."_qs });
    QCOMPARE(m_desktop->messages.constFirst().kind, MessageKind::Error);
    QCOMPARE(barFrame().left(), 587);
    QVERIFY(!m_bar->state().BarOnLeft);
}

void TestFrmControl::help()
{
    // The button and F1 have to ask for the same help context, and neither may close the panel.
    const QList<HelpRequest> twice { HelpRequest::forContext(30), HelpRequest::forContext(30) };
    openPanel([&](TfrmControl &panel) {
        QVERIFY(activated(&panel));
        panel.btnHelp->click();
        QTest::keyClick(&panel, Qt::Key_F1);
        QVERIFY(panel.isVisible());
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
    // Set before the opening, since the panel selects its radio item from this state and puts the
    // initial focus on it.
    m_bar->state().BarOnLeft = onLeft;
    const QString side = onLeft ? u"rdoBarPos.Bar on &left"_qs : u"rdoBarPos.Bar on &right"_qs;
    openPanel([&](TfrmControl &panel) {
        QVERIFY(activated(&panel));
        QCOMPARE(focusName(), side);

        QStringList order;
        // Eleven steps are ten other controls plus the return to the start, which proves that the
        // order is a closed ring. The two radio items count as one stop: the one not selected does
        // not appear.
        for (int i = 0; i < 11; ++i) {
            // The focused widget is looked up afresh in each step, because the previous Tab has
            // moved it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << focusName();
        }
        QCOMPARE(order,
                 (QStringList { u"chkBarOnTop"_qs, u"chkHints"_qs, u"edtIconDir"_qs, u"btnOK"_qs,
                                u"btnCancel"_qs, u"btnHelp"_qs, u"cboRunFile"_qs, u"btnRunFile"_qs,
                                u"btnBrowse"_qs, u"btnEditFile"_qs, side }));

        // The arrow keys move between the two items and select.
        QTest::keyClick(QApplication::focusWidget(), onLeft ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(panel.rdoBarPos->itemIndex(), onLeft ? 1 : 0);

        // Focus elsewhere, then the panel is activated again.
        panel.edtIconDir->setFocus();
        m_bar->activateWindow();
        // Waits until the panel has really lost activation; otherwise activated() could succeed at
        // once on the old state and no new activation would be tested.
        QTRY_VERIFY(!panel.isActiveWindow());
        panel.activateWindow();
        QVERIFY(activated(&panel));
        // Activation moves the focus from the directory field to the selected radio item, which
        // the arrow key has just switched to the other side.
        QTRY_COMPARE(focusName(),
                     onLeft ? u"rdoBarPos.Bar on &right"_qs : u"rdoBarPos.Bar on &left"_qs);
        panel.btnCancel->click();
    });
}

// A line one pixel thick in the middle row of the 17: row 8 is black, rows 7 and 9 are not. It
// runs from column 8 to the last one, 360, and column 7 is still clear.
void TestFrmControl::divider()
{
    const QImage image = m_panel->PaintBox1->grab().toImage();
    QCOMPARE(image.size(), QSize(361, 17));
    const QColor black(Qt::black);
    QCOMPARE(image.pixelColor(8, 8), black);
    QCOMPARE(image.pixelColor(200, 8), black);
    QCOMPARE(image.pixelColor(360, 8), black);
    QVERIFY(image.pixelColor(7, 8) != black);
    QVERIFY(image.pixelColor(200, 7) != black);
    QVERIFY(image.pixelColor(200, 9) != black);
}

// Has to be constructed before the panel's FormCreate(), which loads the history written here. It
// has to live as long as the panel is used, as the directory is deleted with it.
struct TestFrmControl::CompletionFixture
{
    CompletionFixture()
    {
        // The names share the prefix qv, so that one short input reaches programs, application and
        // history together. qvnotes, without the executable bit, and the NoDisplay entry match too
        // and must stay out of the list.
        test::writeFile(dir.path() + u"/bin/qvtool"_qs, "#!/bin/sh\n", test::Exe);
        test::writeFile(dir.path() + u"/bin/qvtoolbox"_qs, "#!/bin/sh\n", test::Exe);
        test::writeFile(dir.path() + u"/bin/qvnotes"_qs, "not a program\n", test::NoExe);
        // No program qveditor exists in bin; the application is offered nevertheless, on the
        // strength of its entry.
        test::writeFile(dir.path() + u"/share/applications/qv-editor.desktop"_qs,
                        "[Desktop Entry]\nType=Application\nName=Qv Editor\n"
                        "Exec=qveditor --new %U\n");
        test::writeFile(dir.path() + u"/share/applications/qv-hidden.desktop"_qs,
                        "[Desktop Entry]\nType=Application\nName=Qv Hidden\n"
                        "Exec=qvhidden\nNoDisplay=true\n");
        // Replaces the settings from init(); the bar has already read those, so its icon directory
        // is not affected.
        writeSettings("[QuorvHist]\nCommandLine0=qvhist -a\n");
    }
    // Declared first because the overrides below use its path in their initialisers. Being
    // destroyed in reverse order, they end before the directory is removed.
    QTemporaryDir dir;
    test::EnvOverride path { "PATH", dir.path() + u"/bin"_qs };
    test::EnvOverride dataDirs { "XDG_DATA_DIRS", dir.path() + u"/share"_qs };
    // The home directory is not created; setting the variable keeps the user's own applications
    // out of the results.
    test::EnvOverride dataHome { "XDG_DATA_HOME", dir.path() + u"/home"_qs };
};

namespace {

// The texts the completion list shows, top to bottom.
QStringList shownCompletions(QComboBox *box)
{
    QStringList out;
    QCompleter *completer = box->lineEdit()->completer();
    // A hidden list counts as empty, so QTRY_COMPARE keeps polling until the list is shown with
    // the expected rows.
    if (!completer || !completer->popup()->isVisible())
        return out;
    // The popup's model holds the matches for the current input, not the full set of completions.
    QAbstractItemModel *model = completer->popup()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString();
    return out;
}

} // namespace

void TestFrmControl::runBoxOffersCompletions()
{
    CompletionFixture fixture;
    m_panel->FormCreate();
    openPanel([](TfrmControl &panel) {
        QVERIFY(activated(&panel));
        QLineEdit *edit = panel.cboRunFile->lineEdit();
        panel.cboRunFile->setFocus();
        // Keys go to the focused box, which hands them to its line edit.
        QTest::keyClicks(panel.cboRunFile, u"qv"_qs);
        // History comes first, then the application with its command line in brackets, then the
        // programs. The list may appear with a delay, hence the retry.
        QTRY_COMPARE(shownCompletions(panel.cboRunFile),
                     (QStringList { u"qvhist -a"_qs, u"Qv Editor (qveditor --new)"_qs,
                                    u"qvtool"_qs, u"qvtoolbox"_qs }));
        // The input is now "qv e", which matches the application's name regardless of case and no
        // longer the history or the programs.
        QTest::keyClicks(panel.cboRunFile, u" e"_qs);
        QTRY_COMPARE(shownCompletions(panel.cboRunFile),
                     QStringList { u"Qv Editor (qveditor --new)"_qs });
        // A click on the application puts its command line in the box and
        // leaves the panel open.
        QAbstractItemView *popup = edit->completer()->popup();
        // Item views receive mouse events on their viewport, and the position must be in its
        // coordinates, which is what visualRect() returns.
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(popup->model()->index(0, 0)).center());
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(panel.cboRunFile->currentText(), u"qveditor --new"_qs);
        QVERIFY(panel.isVisible());
        // Taking a completion counts as a change of the box just as typing does, so Enter would
        // now run it.
        QVERIFY(panel.btnRunFile->isDefault());
        panel.btnCancel->click();
    });
    QVERIFY(m_shellCalls.isEmpty());
    // The clicked command is neither run nor added to the history.
    QCOMPARE(m_panel->runHistory(), QStringList { u"qvhist -a"_qs });
}

// With no Down key the list is open but nothing is highlighted, and Enter must not take its first
// row. For "qvto" the list holds qvtool and qvtoolbox, so two Down keys reach the second.
void TestFrmControl::enterWithCompletionList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs"); // Down keys in the open list
    QTest::addColumn<QString>("held"); // what the box holds at Enter
    QTest::addColumn<ShellCall>("call");

    QTest::newRow("nothing-highlighted-runs-the-typed-text")
        << u"qvto"_qs << 0 << u"qvto"_qs << ShellCall { u"qvto"_qs, QString(), QString() };
    QTest::newRow("highlighted-program")
        << u"qvto"_qs << 2 << u"qvtoolbox"_qs
        << ShellCall { u"qvtoolbox"_qs, QString(), QString() };
    QTest::newRow("highlighted-application")
        << u"qv e"_qs << 1 << u"qveditor --new"_qs
        << ShellCall { u"qveditor"_qs, u"--new"_qs, QString() };
    // Capitals find the lower-case entry, and the box then holds the entry's own spelling. The
    // command is split at its blank like a typed one.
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
    m_panel->FormCreate();
    const int result = openPanel([&](TfrmControl &panel) {
        QVERIFY(activated(&panel));
        panel.cboRunFile->setFocus();
        QTest::keyClicks(panel.cboRunFile, typed);
        QAbstractItemView *popup = panel.cboRunFile->lineEdit()->completer()->popup();
        QTRY_VERIFY(popup->isVisible());
        // With the list open the keys go to it.
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        // Highlighting a row already puts its command line into the box, before Enter is pressed.
        QCOMPARE(panel.cboRunFile->currentText(), held);
        // One Enter both closes the list and runs the command; the accepted result below shows
        // that no second key is needed.
        QTest::keyClick(popup, Qt::Key_Return);
        QVERIFY(!popup->isVisible());
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_shellCalls, QList<ShellCall> { call });
    QCOMPARE(m_panel->cboRunFile->currentText(), held);
    m_desktop->messages.clear();
    // Completions never enter the history, nor what the close writes.
    QCOMPARE(m_panel->runHistory(), QStringList { u"qvhist -a"_qs });
    m_bar->FormClose();
    const QByteArrayList lines = settingsLines();
    QVERIFY(lines.contains("CommandLine0=qvhist -a"));
    // Checks the second slot for the command just run: a loaded history of one entry must be
    // written back as one entry.
    QVERIFY(!lines.contains("CommandLine1=" + held.toUtf8()));
}

// Creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestFrmControl)
#include "tst_frmcontrol.moc"
