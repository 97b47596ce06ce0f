// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's creation with 30 slots whose items all have icons: reading the
// settings, parsing the items, loading 30 icon files, building and showing the
// window, on Qt's offscreen platform with a 1300-pixel-high screen.
#include "base/icons/icon.h"
#include "base/profile/settings.h"
#include "gui/bar/frmlaunch.h"
#include "gui/kit/desktop.h"
#include "gui/kit/startupfeedback.h"
#include "gui/kit/x11rootwatch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

namespace {

// Measures how long the bar takes from construction until its window is exposed, in a process set
// up to need no real screen, user settings or answers to dialogs. main fixes the platform before
// QApplication exists, then prepareHome fills a temporary configuration directory, and only then
// do the benchmarks run. SilentDesktop answers each dialog request at once, so none can block the
// loop, and counts the message boxes for the report.
class SilentDesktop : public quorv::Desktop
{
public:
    std::optional<QString> inputBox(QWidget *, const QString &, const QString &,
                                    const QString &) override
    {
        return std::nullopt;
    }
    quorv::FileDialogAnswer fileDialog(QWidget *, const quorv::FileDialogRequest &) override
    {
        return {};
    }
    bool printDialog(QWidget *, QPrinter *) override { return false; }
    bool pageSetupDialog(QWidget *, QPrinter *) override { return false; }
    int execModal(QDialog *) override { return 0; }
    void showHelp(QWidget *, const quorv::HelpRequest &) override { }
    int messages = 0;

protected:
    quorv::MessageButton showMessageBox(QWidget *, const quorv::MessageRequest &) override
    {
        ++messages;
        return quorv::MessageButton::Ok;
    }
};

// Created by prepareHome and deleted by main after the last benchmark, since deleting it removes
// the directory with the settings and icons.
QTemporaryDir *g_home;

void prepareHome()
{
    g_home = new QTemporaryDir;
    // Must be set before BM_BarCreation asks for SettingsFile::defaultPath().
    qputenv("XDG_CONFIG_HOME", g_home->path().toUtf8());
    const QString dir = g_home->path() + QStringLiteral("/quorvell/");
    QDir().mkpath(dir);
    QByteArray ini = "[Quorvell]\nIconDir=" + dir.toUtf8() + "\n";
    // One index ties an item to its icon: n = 7 writes the key ProgClick7 and the file qicon7.ico
    // with hue 84.
    for (int n = 0; n < 30; ++n) {
        ini += "ProgClick" + QByteArray::number(n) + "=/usr/bin/prog" + QByteArray::number(n)
            + " --option,/usr/bin/prog,0,/tmp/,Program " + QByteArray::number(n) + ",0\n";
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv(n * 12, 200, 220));
        (void)quorv::Icon(image).save(dir + QStringLiteral("qicon%1.ico").arg(n));
    }
    QFile f(dir + QStringLiteral("quorv.ini"));
    f.open(QIODevice::WriteOnly);
    f.write(ini);
}

void BM_BarCreation(benchmark::State &state)
{
    SilentDesktop desktop;
    quorv::setDesktop(&desktop);
    int slots = 0;
    quorv::SettingsFile settings(quorv::SettingsFile::defaultPath());
    QStringListModel runHistory;
    // As the program has them: made once, before the bar.
    const std::unique_ptr<quorv::X11RootWatch> watch = quorv::X11RootWatch::open();
    quorv::StartupFeedback feedback(watch.get());
    for (auto _ : state) {
        // The bar lives for one iteration, so its destruction is timed as well.
        quorv::TfrmLaunch bar(desktop, settings, runHistory, { feedback, watch.get() });
        bar.FormCreate();
        bar.showBar();
        if (!QTest::qWaitForWindowExposed(&bar))
            state.SkipWithError("bar not exposed");
        slots = bar.slotCount();
    }
    state.counters["slots"] = slots;
    state.counters["messages"] = desktop.messages;
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so 51200 is reported as 50. It is the peak of the whole
    // process, setup included, and never falls between runs.
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
    // The desktop is a local of this function, so the global pointer is cleared before it goes out
    // of scope.
    quorv::setDesktop(nullptr);
}
BENCHMARK(BM_BarCreation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir configDir;
    QFile config(configDir.path() + QStringLiteral("/screen.json"));
    config.open(QIODevice::WriteOnly);
    config.write(
        R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":1300,"logicalDpi":96,"dpr":1}]})");
    // Closing flushes the JSON to disk before the platform plugin reads it.
    config.close();
    // Qt chooses its platform plugin while QApplication is constructed, so a later change would
    // have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());
    QApplication app(argc, argv);
    prepareHome();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_home;
    return 0;
}
