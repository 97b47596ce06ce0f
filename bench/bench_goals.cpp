// SPDX-License-Identifier: GPL-3.0-or-later
// The in-process parts of bench/goals.sh, one measurement per run of the
// program, printed as "key=value" lines. Runs on the display it is given
// (Xvfb with a window manager when started by goals.sh).
//
//   bench_goals home DIR ITEMS [reverse] quorv.ini with ITEMS items under DIR/quorvell,
//                                       icons for the first 64; "reverse": the items'
//                                       lines from the last to the first
//   bench_goals text PATH BYTES COUNT   ASCII lines of words, COUNT times "needle"
//   bench_goals line PATH CHARS         one line of CHARS characters, no line end
//   bench_goals scroll ITEMS CLICKS [reverse]  scroll click to repaint on the bar
//   bench_goals store DIR TIMES         storing item 0 into the quorv.ini under DIR, time each
//   bench_goals read DIR TIMES          reading item 0 from the quorv.ini under DIR, time each
//   bench_goals search FILE TEXT TIMES  memmem of TEXT over FILE read in blocks, time each
//   bench_goals bar HOME                only the bar, on the settings under HOME, until ended
//   bench_goals edit FILE               View/Edit to the text painted, and memory added
//   bench_goals replace FILE FROM TO    Replace All in the opened file, then Save
//   bench_goals type FILE KEYS          typing at the end of the text, time to settle
//   bench_goals idle FILE SECONDS       the editor shown with the file, the caret blinking:
//                                       processor time over SECONDS
//   bench_goals save FILE               one character typed at the start, then Save timed
//   bench_goals caret FILE DIR          screenshots into DIR: the caret on and off at a few places
//   bench_goals find FILE PRESSES       F3 for "needle" from the start, time per press to settle
//   bench_goals findready FILE          the editor with FILE, "needle" to find, the caret at the
//                                       start; prints ready= and runs until ended (for keywatch)
//   bench_goals keyfloor                a Qt window whose F3 only sets the PRIMARY selection;
//                                       prints ready= and runs until ended (for keywatch)
#include "base/icons/icon.h"
#include "base/profile/profilefile.h"
#include "base/profile/profilescan.h"
#include "base/profile/settings.h"
#include "gui/bar/frmlaunch.h"
#include "gui/dialogs/frmcontrol.h"
#include "gui/editor/finddialog.h"
#include "gui/editor/frmscriv.h"
#include "gui/editor/textmemo.h"
#include "gui/kit/components.h"
#include "gui/kit/desktop.h"
#include "gui/kit/startupfeedback.h"
#include "gui/kit/x11rootwatch.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace quorv;

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void print(const char *key, double value)
{
    std::printf("%s=%.3f\n", key, value);
    std::fflush(stdout);
}

// Watches the paint and layout events of one window's widgets.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    int events = 0;
    // A paint of a widget that covers most of the window: the text area.
    bool bigPainted = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        if (type != QEvent::Paint && type != QEvent::UpdateRequest && type != QEvent::LayoutRequest)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != m_window && !m_window->isAncestorOf(widget)))
            return false;
        ++events;
        if (type == QEvent::Paint) {
            const QSize s = widget->size(), w = m_window->size();
            if (qint64(s.width()) * s.height() * 5 > qint64(w.width()) * w.height() * 2)
                bigPainted = true;
        }
        return false;
    }

    // Processes events until the text area has been painted.
    bool waitPainted(int timeoutMs = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!bigPainted && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return bigPainted;
    }

    // Processes events until a pass brings no more paint or layout work.
    void settle()
    {
        for (int pass = 0; pass < 1000; ++pass) {
            const int before = events;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (events == before && pass > 0)
                return;
        }
    }

private:
    QWidget *m_window;
};

// Answers every question without a window; execModal shows the editor and
// hands it to the measurement.
class BenchDesktop : public Desktop
{
public:
    std::optional<QString> inputBox(QWidget *, const QString &, const QString &,
                                    const QString &) override
    {
        return std::nullopt;
    }
    FileDialogAnswer fileDialog(QWidget *, const FileDialogRequest &) override { return {}; }
    bool printDialog(QWidget *, QPrinter *) override { return false; }
    bool pageSetupDialog(QWidget *, QPrinter *) override { return false; }
    int execModal(QDialog *dialog) override
    {
        if (onModal)
            onModal(dialog);
        dialog->hide();
        return 0;
    }
    void showHelp(QWidget *, const HelpRequest &) override { }

    std::function<void(QDialog *)> onModal;
    QStringList messages;

protected:
    MessageButton showMessageBox(QWidget *, const MessageRequest &request) override
    {
        messages << request.text;
        return MessageButton::Ok;
    }
};

// Short lines, so that 100,000 items stay within what a profile file may hold.
QByteArray itemLine(int n)
{
    const QByteArray num = QByteArray::number(n);
    return "ProgClick" + num + "=/usr/bin/p" + num + ",/usr/bin/p" + num + ",0,/tmp/,Item " + num
        + ",0\n";
}

int makeHome(const QString &root, int items, bool reverse = false)
{
    const QString dir = root + QStringLiteral("/quorvell/");
    QDir().mkpath(dir);
    QByteArray ini = "[Quorvell]\nIconDir=" + dir.toUtf8() + "\n";
    ini.reserve(ini.size() + qsizetype(items) * 80);
    for (int i = 0; i < items; ++i)
        ini += itemLine(reverse ? items - 1 - i : i);
    for (int n = 0; n < std::min(items, 64); ++n) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv(n * 5 % 360, 200, 220));
        if (!Icon(image).save(dir + QStringLiteral("qicon%1.ico").arg(n)))
            return 1;
    }
    QFile f(dir + QStringLiteral("quorv.ini"));
    if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
        return 1;
    return 0;
}

// Waits until the settings file under configHome is as old as the settings
// file indexes only (ProfileFile::settledAge): a user's file is older than
// that when the bar is clicked.
void waitSettled(const QString &configHome)
{
    const QByteArray path = QFile::encodeName(configHome + u"/quorvell/quorv.ini"_qs);
    const auto ageMs = [&path] {
        struct stat info
        {
        };
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (::stat(path.constData(), &info) != 0)
            return qint64(0);
        const auto ms
            = [](const timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
        return ms(now) - std::max(ms(info.st_mtim), ms(info.st_ctim));
    };
    while (ageMs() < ProfileFile::settledAge().count() + 10)
        QThread::msleep(20);
}

// Lines of about 75 characters of words, with `count` needles spread evenly.
int makeText(const QString &path, qint64 size, qint64 count)
{
    static const char *const words[]
        = { "alpha", "beta",  "gamma", "delta", "lorem", "ipsum", "dolor", "sit", "amet",
            "quick", "brown", "fox",   "jumps", "over",  "the",   "lazy",  "dog", "Index" };
    QByteArray text;
    text.reserve(size + 64);
    quint32 seed = 12345;
    qint64 placed = 0;
    // Needle i goes at the first word at or after (i + 1/2) span / count; the
    // span leaves out the last line, which the cut below may drop.
    const qint64 span = size - 160;
    const auto nextAt
        = [&] { return placed < count ? (2 * placed + 1) * span / (2 * count) : size * 2; };
    qint64 next = nextAt();
    int column = 0;
    while (text.size() < size) {
        if (text.size() >= next) {
            text += "needle";
            ++placed;
            next = nextAt();
        } else {
            seed = seed * 1103515245 + 12345;
            text += words[(seed >> 16) % std::size(words)];
        }
        column += 6;
        text += column > 70 ? '\n' : ' ';
        if (column > 70)
            column = 0;
    }
    // Cut at a line end so that no needle is cut.
    text.truncate(text.lastIndexOf('\n', size - 1) + 1);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() ? 0 : 1;
}

int makeLine(const QString &path, qint64 chars)
{
    QByteArray line;
    line.reserve(chars);
    while (line.size() < chars)
        line += "word ";
    line.truncate(chars);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(line) == line.size() ? 0 : 1;
}

// Shows the real bar on the settings under configHome, with the benchmark's
// desktop, and hands it to then.
int withBar(const QString &configHome, const std::function<int(TfrmLaunch &, BenchDesktop &)> &then)
{
    qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
    BenchDesktop desktop;
    setDesktop(&desktop);
    SettingsFile settings(SettingsFile::defaultPath());
    QStringListModel history;
    const std::unique_ptr<X11RootWatch> watch = X11RootWatch::open();
    StartupFeedback feedback(watch.get());
    TfrmLaunch bar(desktop, settings, history, { feedback, watch.get() });
    bar.FormCreate();
    bar.showBar();
    const int status = then(bar, desktop);
    setDesktop(nullptr);
    return status;
}

int scroll(int items, int clicks, bool reverse)
{
    QTemporaryDir home;
    if (makeHome(home.path(), items, reverse) != 0)
        return 1;
    waitSettled(home.path());
    return withBar(home.path(), [&](TfrmLaunch &bar, BenchDesktop &desktop) {
        if (!QTest::qWaitForWindowExposed(&bar) || bar.slotCount() == 0) {
            std::fprintf(stderr, "the bar did not show\n");
            return 1;
        }
        PaintWatch watch(&bar);
        watch.settle();
        // Up moves towards higher item numbers: runs of ten Up then ten Down
        // keep the window near the start, where the icons are.
        auto *up = bar.findChild<SpeedButton *>(u"sbtnUp"_qs);
        auto *down = bar.findChild<SpeedButton *>(u"sbtnDown"_qs);
        std::vector<double> times;
        double first = 0;
        for (int i = 0; i < clicks + 20; ++i) {
            SpeedButton *button = (i / 10) % 2 ? down : up;
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(button, Qt::LeftButton);
            bar.repaint();
            watch.settle();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (i >= 20) // the first clicks warm up
                times.push_back(ms);
            else if (i == 0)
                first = ms;
        }
        if (!desktop.messages.isEmpty()) {
            std::fprintf(stderr, "message: %s\n", qPrintable(desktop.messages.first()));
            return 1;
        }
        // A click reads the entering item from the file.
        QTest::mouseClick(up, Qt::LeftButton);
        const int last = bar.slotCount() - 1;
        const QString entered = u"Item "_qs + QString::number(bar.slotWindow().itemOf(last));
        if (bar.state().Items[std::size_t(last)].Name != entered) {
            std::fprintf(stderr, "the slots do not show the items of the file\n");
            return 1;
        }
        print("click_ms", median(times));
        print("first_click_ms", first);
        print("slots", bar.slotCount());
        return 0;
    });
}

// Storing one item, as a confirmed Properties dialog does, into the settings
// under configHome: item 0, whose line a file in reverse order holds last.
int store(const QString &configHome, int times)
{
    qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
    SettingsFile settings(SettingsFile::defaultPath());
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        const QString value = u"/usr/bin/stored%1,/usr/bin/stored,0,/tmp/,Stored %1,0"_qs.arg(i);
        QElapsedTimer timer;
        timer.start();
        settings.writeItemValue(0, value).orThrow();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (settings.readItemValue(0) != value) {
            std::fprintf(stderr, "the item was not stored\n");
            return 1;
        }
    }
    print("store_ms", median(ms));
    print("bytes", double(QFile(settings.path()).size()));
    return 0;
}

// Reading item 0 as a scroll click does, from the settings under configHome.
int readItem(const QString &configHome, int times)
{
    qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
    waitSettled(configHome);
    const SettingsFile settings(SettingsFile::defaultPath());
    std::vector<double> ms;
    QString value;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        value = settings.readItemValue(0);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (!value.contains(u"Item 0"_qs) && !value.contains(u"Stored"_qs)) {
        std::fprintf(stderr, "item 0 was not read\n");
        return 1;
    }
    print("read_ms", median(ms));
    print("first_read_ms", ms.front()); // the first read in the process
    print("index_kib", double(ProfileFile::keptIndex(settings.path()).bytes) / 1024);
    return 0;
}

// The byte search that the read of one key is measured against: glibc's
// memmem over the file read in the blocks that the settings file reads in.
int searchFile(const QString &path, const QByteArray &text, int times)
{
    std::vector<double> ms;
    QByteArray block(ProfileScan::BlockSize + text.size(), Qt::Uninitialized);
    qint64 found = -1;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return 1;
        qint64 offset = 0;
        qsizetype kept = 0; // the block's last bytes, where a match may begin
        found = -1;
        for (;;) {
            const qint64 got = file.read(block.data() + kept, ProfileScan::BlockSize);
            if (got <= 0)
                break;
            const qsizetype size = kept + qsizetype(got);
            if (const void *hit = memmem(block.constData(), std::size_t(size), text.constData(),
                                         std::size_t(text.size()))) {
                found = offset - kept + (static_cast<const char *>(hit) - block.constData());
                break;
            }
            kept = std::min<qsizetype>(text.size() - 1, size);
            std::memmove(block.data(), block.constData() + size - kept, std::size_t(kept));
            offset += got;
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (found < 0) {
        std::fprintf(stderr, "not found\n");
        return 1;
    }
    print("search_ms", median(ms));
    return 0;
}

// The bar's window alone, without the splash; for comparing memory
// (bench/rssparts.sh).
int barAlone(const QString &configHome)
{
    return withBar(configHome, [](TfrmLaunch &, BenchDesktop &) { return QApplication::exec(); });
}

// Opens the file through the Control panel's View/Edit and, once the text is
// painted, hands the editor to `then`.
int viewEdit(const QString &file, const std::function<int(TfrmScriv &, PaintWatch &)> &then)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    BenchDesktop desktop;
    setDesktop(&desktop);
    TfrmScriv editor(desktop);
    QStringListModel history;
    StartupFeedback feedback(nullptr);
    TfrmControl control(desktop, history, feedback);
    control.FormCreate(QStringList());
    control.setEditor({ [&editor](const QString &name) { editor.loadFile(name); },
                        [&editor] { editor.showModal(); } });
    control.show();
    if (!QTest::qWaitForWindowExposed(&control))
        return 1;
    control.findChild<QComboBox *>(QStringLiteral("cboRunFile"))->setEditText(file);
    auto *button = control.findChild<QPushButton *>(QStringLiteral("btnEditFile"));
    QTest::qWait(300);
    const long rssBefore = rssKiB();

    int result = 1;
    bool shown = false;
    QElapsedTimer timer;
    desktop.onModal = [&](QDialog *dialog) {
        shown = true;
        PaintWatch watch(dialog);
        dialog->show();
        if (!watch.waitPainted()) {
            std::fprintf(stderr, "the editor was not painted\n");
            return;
        }
        print("edit_ms", double(timer.nsecsElapsed()) / 1e6);
        QTest::qWait(1000);
        print("rss_added_kib", double(rssKiB() - rssBefore));
        result = then(editor, watch);
    };
    timer.start();
    button->click();
    setDesktop(nullptr);
    // A file that is not opened is reported, and the editor is not shown.
    if (!shown && !desktop.messages.isEmpty()) {
        std::printf("refused=%s\n", qPrintable(desktop.messages.first().simplified()));
        return 0;
    }
    for (const QString &message : std::as_const(desktop.messages))
        std::fprintf(stderr, "message: %s\n", qPrintable(message.simplified()));
    return result;
}

int replaceAll(const QString &file, const QString &from, const QString &to)
{
    return viewEdit(file, [&](TfrmScriv &editor, PaintWatch &watch) {
        ReplaceDialog *dialog = editor.findChild<ReplaceDialog *>(QStringLiteral("ReplaceDialog1"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edtFindText"))->setText(from);
        dialog->findChild<QLineEdit *>(QStringLiteral("edtReplaceText"))->setText(to);
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("btnReplaceAll"));
        QElapsedTimer timer;
        timer.start();
        button->click();
        watch.settle();
        print("replace_ms", double(timer.nsecsElapsed()) / 1e6);
        // goals.sh compares the file with sed's output.
        editor.findChild<QAction *>(QStringLiteral("Save1"))->trigger();
        return editor.isModified() ? 1 : 0;
    });
}

int typeAtEnd(const QString &file, int keys)
{
    return viewEdit(file, [&](TfrmScriv &editor, PaintWatch &watch) {
        // The keys go to the text control, which has the focus once the
        // window is active.
        QWidget *target
            = QTest::qWaitForWindowActive(&editor) ? QApplication::focusWidget() : nullptr;
        if (!target || !editor.isAncestorOf(target) || editor.isModified()) {
            std::fprintf(stderr, "the editor's text control has no focus\n");
            return 1;
        }
        QTest::keyClick(target, Qt::Key_End, Qt::ControlModifier);
        watch.settle();
        std::vector<double> times;
        for (int i = 0; i < keys; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(target, Qt::Key_X);
            watch.settle();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        if (!editor.isModified()) {
            std::fprintf(stderr, "the keys did not reach the text\n");
            return 1;
        }
        print("key_ms", median(times));
        return 0;
    });
}

// Find Next (F3, the editor's shortcut) for "needle", from the start of the
// text: each press timed until its paint and layout work is done, each checked
// to have selected the next "needle".
int findNext(const QString &file, int presses)
{
    return viewEdit(file, [&](TfrmScriv &editor, PaintWatch &watch) {
        QWidget *target
            = QTest::qWaitForWindowActive(&editor) ? QApplication::focusWidget() : nullptr;
        if (!target || !editor.isAncestorOf(target)) {
            std::fprintf(stderr, "the editor's text control has no focus\n");
            return 1;
        }
        FindDialog *dialog = editor.findChild<FindDialog *>(QStringLiteral("FindDialog1"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edtFindText"))->setText(u"needle"_qs);
        TextMemo *memo = editor.findChild<TextMemo *>(QStringLiteral("Memo1"));
        memo->select(0, 0);
        watch.settle();
        std::vector<double> times;
        const int warmUp = 3;
        qsizetype last = -1;
        for (int i = 0; i < warmUp + presses; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(target, Qt::Key_F3);
            watch.settle();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (memo->selectedText() != u"needle"_qs || memo->selectionStart() <= last) {
                std::fprintf(stderr, "press %d did not select the next match\n", i + 1);
                return 1;
            }
            last = memo->selectionStart();
            if (i >= warmUp)
                times.push_back(ms);
        }
        print("find_ms", median(times));
        print("find_max_ms", *std::max_element(times.begin(), times.end()));
        return 0;
    });
}

// The editor ready for F3 from outside: keywatch presses it.
int findReady(const QString &file)
{
    return viewEdit(file, [&](TfrmScriv &editor, PaintWatch &) {
        if (!QTest::qWaitForWindowActive(&editor)) {
            std::fprintf(stderr, "the editor is not active\n");
            return 1;
        }
        FindDialog *dialog = editor.findChild<FindDialog *>(QStringLiteral("FindDialog1"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edtFindText"))->setText(u"needle"_qs);
        editor.findChild<TextMemo *>(QStringLiteral("Memo1"))->select(0, 0);
        std::printf("ready=1\n");
        std::fflush(stdout);
        return QApplication::exec();
    });
}

// The toolkit's own share of a key press to a selection: a window whose F3
// sets the PRIMARY selection and does nothing else.
int keyFloor()
{
    QWidget window;
    auto *action = new QAction(&window);
    action->setShortcut(Qt::Key_F3);
    window.addAction(action);
    int presses = 0;
    QObject::connect(action, &QAction::triggered, &window, [&presses] {
        QGuiApplication::clipboard()->setText(QString::number(++presses), QClipboard::Selection);
    });
    window.resize(640, 480);
    window.show();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the window is not active\n");
        return 1;
    }
    std::printf("ready=1\n");
    std::fflush(stdout);
    return QApplication::exec();
}

// The keys' target once the editor is active: its text control, with the focus.
QWidget *focusedMemo(TfrmScriv &editor)
{
    QWidget *target = QTest::qWaitForWindowActive(&editor) ? QApplication::focusWidget() : nullptr;
    if (!target || !editor.isAncestorOf(target)) {
        std::fprintf(stderr, "the editor's text control has no focus\n");
        return nullptr;
    }
    return target;
}

double processCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Row 10: the editor left alone with the file, its caret blinking.
int idleEditor(const QString &file, int seconds)
{
    return viewEdit(file, [&](TfrmScriv &editor, PaintWatch &watch) {
        QWidget *target = focusedMemo(editor);
        if (!target)
            return 1;
        watch.settle();
        QTest::qWait(1000);
        const int paintsBefore = watch.events;
        const double before = processCpuMs();
        QTest::qWait(seconds * 1000);
        print("cpu_ms", processCpuMs() - before);
        print("events", watch.events - paintsBefore);
        return 0;
    });
}

// Row 11: Save after one change.
int saveAfterChange(const QString &file)
{
    return viewEdit(file, [&](TfrmScriv &editor, PaintWatch &watch) {
        QWidget *target = focusedMemo(editor);
        if (!target)
            return 1;
        QTest::keyClick(target, Qt::Key_X);
        watch.settle();
        if (!editor.isModified()) {
            std::fprintf(stderr, "the key did not reach the text\n");
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        editor.findChild<QAction *>(QStringLiteral("Save1"))->trigger();
        print("save_ms", double(timer.nsecsElapsed()) / 1e6);
        return editor.isModified() ? 1 : 0;
    });
}

// Screenshots of the editor's window with its caret on and off, at a few
// places and beside a selection, for comparing how builds draw it.
int caretShots(const QString &file, const QString &dir)
{
    return viewEdit(file, [&](TfrmScriv &editor, PaintWatch &watch) {
        QWidget *target = focusedMemo(editor);
        if (!target)
            return 1;
        const auto shot = [&](const QString &name) {
            editor.screen()->grabWindow(editor.winId()).save(dir + u'/' + name + u".png"_qs);
        };
        const QList<QList<int>> moves = { { Qt::Key_Home },
                                          { Qt::Key_Right, Qt::Key_Right, Qt::Key_Right },
                                          { Qt::Key_Down, Qt::Key_End },
                                          { Qt::Key_Down, Qt::Key_Home, Qt::Key_Right } };
        int n = 0;
        for (const auto &keys : moves) {
            for (int key : keys)
                QTest::keyClick(target, Qt::Key(key));
            watch.settle();
            QElapsedTimer t;
            t.start();
            QTest::qWait(60);
            shot(QString::number(n) + u"-on"_qs);
            QTest::qWait(int(750 - t.elapsed()));
            shot(QString::number(n) + u"-off"_qs);
            QTest::qWait(int(1300 - t.elapsed()));
            shot(QString::number(n) + u"-on2"_qs);
            ++n;
        }
        QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier);
        watch.settle();
        QTest::qWait(60);
        shot(u"sel-on"_qs);
        QTest::qWait(690);
        shot(u"sel-off"_qs);
        return 0;
    });
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    const QString mode = args.value(0);
    if (mode == u"text" && args.size() == 4)
        return makeText(args[1], args[2].toLongLong(), args[3].toLongLong());
    if (mode == u"line" && args.size() == 3)
        return makeLine(args[1], args[2].toLongLong());
    if (mode == u"search" && args.size() == 4)
        return searchFile(args[1], QByteArray(argv[3]).replace("\\n", "\n"), args[3].toInt());

    QApplication app(argc, argv);
    if (mode == u"home" && (args.size() == 3 || args.size() == 4))
        return makeHome(args[1], args[2].toInt(), args.value(3) == u"reverse");
    if (mode == u"store" && args.size() == 3)
        return store(args[1], args[2].toInt());
    if (mode == u"read" && args.size() == 3)
        return readItem(args[1], args[2].toInt());
    if (mode == u"bar" && args.size() == 2)
        return barAlone(args[1]);
    if (mode == u"scroll" && (args.size() == 3 || args.size() == 4))
        return scroll(args[1].toInt(), args[2].toInt(), args.value(3) == u"reverse");
    if (mode == u"edit" && args.size() == 2)
        return viewEdit(args[1], [](TfrmScriv &, PaintWatch &) { return 0; });
    if (mode == u"replace" && args.size() == 4)
        return replaceAll(args[1], args[2], args[3]);
    if (mode == u"type" && args.size() == 3)
        return typeAtEnd(args[1], args[2].toInt());
    if (mode == u"find" && args.size() == 3)
        return findNext(args[1], args[2].toInt());
    if (mode == u"findready" && args.size() == 2)
        return findReady(args[1]);
    if (mode == u"keyfloor" && args.size() == 1)
        return keyFloor();
    if (mode == u"idle" && args.size() == 3)
        return idleEditor(args[1], args[2].toInt());
    if (mode == u"caret" && args.size() == 3)
        return caretShots(args[1], args[2]);
    if (mode == u"save" && args.size() == 2)
        return saveAfterChange(args[1]);
    std::fprintf(stderr, "usage: see the head of bench/bench_goals.cpp\n");
    return 2;
}
