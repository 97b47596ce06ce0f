// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/commandline.h"
#include "app/editorloader.h"
#include "app/qtdesktop.h"
#include "base/core/instancelock.h"
#include "base/core/settingsdir.h"
#include "base/core/termination.h"
#include "base/profile/settings.h"
#include "gui/bar/frmbanner.h"
#include "gui/bar/frmlaunch.h"
#include "gui/dialogs/frmcontrol.h"
#include "gui/dialogs/frmprops.h"
#include "gui/kit/artwork.h"
#include "gui/kit/deferredstyle.h"
#include "gui/kit/desktop.h"
#include "gui/kit/firstuse.h"
#include "gui/kit/guard.h"
#include "gui/kit/startupfeedback.h"
#include "gui/kit/widgetsupport.h"
#include "gui/kit/x11rootwatch.h"
#include "gui/kit/x11window.h"

#include <QFile>
#include <QSessionManager>
#include <QStringListModel>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

using namespace quorv;

namespace {

// A second start: the bar of the first one comes to the front (once it has
// shown itself, if it is still starting), and this one ends with status 0.
// A holder that has shown no bar in that time is no bar (another program
// keeps the lock file): a box says so, since standard error is seldom seen.
int bringRunningBarToFront(Desktop &desktop, const InstanceLock &instance)
{
    using namespace std::chrono_literals;
    const QString dir = settingsDirectory();
    const auto window = instance.runningWindow(3s);
    const bool raised
        = window && window->display == x11DisplayName() && requestActivation(window->id);
    std::fprintf(stderr, "quorvell: already running for the settings directory %s%s\n",
                 QFile::encodeName(dir).constData(),
                 raised ? "; its bar is brought to the front" : "");
    if (window)
        return 0;
    const QString text = QStringLiteral("The settings folder %1 is in use: its lock file %2 is "
                                        "held by another program, and no bar of Quorvell has "
                                        "shown itself there. This start ends.")
                             .arg(dir, instance.path());
    std::fprintf(stderr, "quorvell: %s\n", text.toLocal8Bit().constData());
    guarded([&] { desktop.warning(nullptr, text); });
    return 0;
}

QtMessageHandler defaultMessages = nullptr;

// Qt aborts a start on which no platform can open a display: say what was
// tried and end with status 1 instead.
void noDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        defaultMessages(type, context, message);
        return;
    }
    const auto variable = [](const char *name) {
        return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray("unset");
    };
    std::fprintf(stderr,
                 "quorvell: no display to show the bar on (DISPLAY %s, WAYLAND_DISPLAY %s, "
                 "QT_QPA_PLATFORM %s): X11 needs DISPLAY, Wayland needs WAYLAND_DISPLAY and "
                 "Qt's Wayland platform plugin\n",
                 variable("DISPLAY").constData(), variable("WAYLAND_DISPLAY").constData(),
                 variable("QT_QPA_PLATFORM").constData());
    std::_Exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    // One heap for every thread: what a helper thread freed (the splash's font
    // faces) goes back to the system with the rest, and no heap of its own stays.
    ::mallopt(M_ARENA_MAX, 1);

    // --help and --version answer without a display.
    switch (startAction(argc, argv)) {
    case StartAction::PrintHelp:
        std::fputs(helpText().constData(), stdout);
        return 0;
    case StartAction::PrintVersion:
        std::fputs(versionText().constData(), stdout);
        return 0;
    case StartAction::Run:
        break;
    }

    // Only an X11 window can place itself at a screen edge: in a Wayland
    // session with XWayland ask for X11, without it for Wayland, unless the
    // user chose a platform.
    const char *platform = nullptr;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        platform = qEnvironmentVariableIsEmpty("DISPLAY") ? "wayland" : "xcb";
    if (platform)
        qputenv("QT_QPA_PLATFORM", platform);

    defaultMessages = qInstallMessageHandler(noDisplay);
    Application app(argc, argv);
    qInstallMessageHandler(defaultMessages);
    // The programs the bar starts choose their own platform.
    if (platform)
        qunsetenv("QT_QPA_PLATFORM");
    if (Application::platformName().startsWith(u"wayland"))
        std::fprintf(stderr,
                     "quorvell: on Wayland the bar is a normal window: placing it at the screen "
                     "edge and reserving the edge need X11 (XWayland)\n");
    Application::setApplicationName(appTitle());
    reportIgnoredArguments(Application::arguments().mid(1));
    // The style chosen for the program (or by -style), its icons made on first use.
    Application::setStyle(new DeferredIconStyle(Application::style()->name()));
    Application::setWindowIcon(QIcon(QPixmap::fromImage(artwork::windowIcon())));

    QtDesktop desktop;
    setDesktop(&desktop);
    // The settings directory is also the default icon directory.
    ensureSettingsDirectory();

    // One bar per settings directory: a second start brings the running bar
    // to the front and ends.
    InstanceLock instance(settingsDirectory());
    if (instance.heldElsewhere())
        return bringRunningBarToFront(desktop, instance);
    // A lock file that is not ours is left alone; the bar runs without the rule.
    if (const Status &usable = instance.status(); !usable) {
        const QString &problem = usable.error().message();
        std::fprintf(stderr, "quorvell: %s\n", problem.toLocal8Bit().constData());
        guarded([&] { desktop.warning(nullptr, problem); });
    }

    // The one settings file and the one run history, handed to the windows
    // that use them; both outlive every window.
    SettingsFile settings(SettingsFile::defaultPath());
    QStringListModel runHistory;

    // The display's root watch (none off X11) and the startup feedback of
    // the programs the bar and the Run box start, handed to them; both
    // outlive every window.
    const std::unique_ptr<X11RootWatch> rootWatch = X11RootWatch::open();
    StartupFeedback startupFeedback(rootWatch.get());

    // The splash is made first: its captions are drawn while the bar is made
    // and shown, and it shows right after the bar.
    auto frmBanner = std::make_unique<TfrmBanner>();
    TfrmLaunch frmLaunch(desktop, settings, runHistory, { startupFeedback, rootWatch.get() });
    frmLaunch.FormCreate();
    frmLaunch.showBar();
    instance.publish(x11DisplayName(), quint64(frmLaunch.winId()));

    // The splash shows while the run history is read, once, into the one
    // model that the Run box shows and the close writes back; it goes also
    // when the read fails.
    frmBanner->showNow();
    guarded([&] { runHistory.setStringList(settings.readRunHistory()); });
    frmBanner.reset();

    // The other windows are made when the bar first asks for them, each once
    // and then reused; a making that fails is reported by the handler's guard
    // and tried again at the next ask. The editor goes last, after the panel
    // whose View/Edit opens it.
    // The editor comes from its module, loaded then.
    FirstUse<EditorWindow> frmScriv(
        [&desktop, &frmLaunch] { return editorModule().makeEditor(desktop, &frmLaunch); });
    FirstUse<TfrmControl> frmControl([&] {
        auto control
            = std::make_unique<TfrmControl>(desktop, runHistory, startupFeedback, &frmLaunch);
        // The Run box as a panel made at start shows it: the history read then.
        control->FormCreate(runHistory.stringList());
        control->setEditor({ [&frmScriv](const QString &file) { frmScriv.get().loadFile(file); },
                             [&frmScriv] { frmScriv.get().showModal(); },
                             [&frmScriv] { return frmScriv.get().window(); } });
        return control;
    });
    FirstUse<TfrmProps> frmProps(
        [&desktop, &frmLaunch] { return std::make_unique<TfrmProps>(desktop, &frmLaunch); });
    frmLaunch.setControlAsker([&frmControl](const BarOptions &options, QPoint place) {
        return frmControl.get().ask(options, place);
    });
    frmLaunch.setPropertiesAsker(
        [&frmProps](const LaunchItem &item, const Icon &icon, QPoint place) {
            return frmProps.get().ask(item, icon, place);
        });

    // What start-up freed goes back to the system.
    ::malloc_trim(0);

    // A close asked for by a signal or the session ends the program as the
    // close box does, once the open dialogs have closed: the editor may keep
    // its text, and a close that fails to write keeps the bar open.
    const auto closeBar = [&frmLaunch] {
        if (closeWindowsFromTop(&frmLaunch))
            QCoreApplication::quit();
        else
            setTerminating(false); // the program stays: later waits are whole again
    };
    QObject::connect(&app, &Application::terminationRequested, &frmLaunch, closeBar);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &frmLaunch,
                     [closeBar](QSessionManager &) { closeBar(); });
    return app.run();
}
