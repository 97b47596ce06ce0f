// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/icons/icon.h"
#include "base/profile/settings.h"
#include "gui/dialogs/frmprops.h"
#include "gui/kit/components.h"
#include "support/barhome.h"
#include "support/formparts.h"
#include "support/scripteddesktop.h"
#include "support/testfiles.h"
#include "testbar.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

using namespace quorv;
using namespace quorv::test;

namespace {

// The bar's home with a folder of dropped files, with a desktop entry whose
// icon comes from an icon theme.
class Home : public test::BarHome
{
public:
    // The theme path and name set at the end are static state of QIcon, so they apply to the whole
    // process. Creating a new Home points them at that Home's folder. The theme files are written
    // first, so they are already there when the bar looks up an icon.
    Home()
    {
        QImage yellow(32, 32, QImage::Format_ARGB32);
        yellow.fill(Qt::yellow);
        // QIcon looks only in directories the index lists, so the image below has to be saved in
        // 32x32/apps for the name quorv-writer to resolve.
        writeFile(path(u"icons/drop/index.theme"_qs),
                  "[Icon Theme]\nName=drop\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\n");
        QDir().mkpath(path(u"icons/drop/32x32/apps"_qs));
        QVERIFY(yellow.save(path(u"icons/drop/32x32/apps/quorv-writer.png"_qs)));
        QIcon::setThemeSearchPaths({ path(u"icons"_qs) });
        QIcon::setThemeName(u"drop"_qs);
        // The entry is built to need work on import: a translated name, double quotes in Exec, and
        // the field codes %U and %i, which must not reach the stored command.
        writeFile(entry(),
                  "[Desktop Entry]\nType=Application\nName=Writer\nName[de]=Schreiber\n"
                  "Exec=sh -c \"exit 0\" %U %i\nPath=/tmp\nIcon=quorv-writer\n");
        // Slot 1 starts out filled, so a drop there has something to replace and a cancelled one
        // has something to keep. The fields run command, icon file, 0, working directory, name, 0.
        // IconDir sends saved icons to this home's own folder.
        write("[Quorvell]\nIconDir=" + dir().toUtf8() + "\nProgClick1=old,,0,,Old,0\n");
    }
    QString entry() const { return path(u"apps/writer.desktop"_qs); }
};

struct PropsAsked
{
    LaunchItem item;
    Icon icon;
};

// A Properties dialog that records what it was asked with and confirms it
// unchanged, or cancels.
PropertiesAsker answerProps(QList<PropsAsked> &asked, bool confirm)
{
    // The list is captured by reference, so it has to exist whenever the bar calls the asker.
    return [&asked, confirm](const LaunchItem &item, const Icon &icon,
                             QPoint) -> std::optional<props::Edited> {
        asked << PropsAsked { item, icon };
        // An empty optional stands for Cancel. The question is recorded before this, so tests can
        // wait for it in both cases.
        if (!confirm)
            return std::nullopt;
        return props::Edited { item, icon };
    };
}

// FormCreate has to run before showBar. The bar works on the home's settings and history, so
// callers declare the home and the desktop first and they outlive the bar.
std::unique_ptr<test::TestBar> shownBar(Desktop &desktop, Home &home)
{
    auto bar
        = std::make_unique<test::TestBar>(desktop, home.settings, home.history, home.services());
    bar->FormCreate();
    bar->showBar();
    // QVERIFY returns without a value on failure, which a function with a result can't do, so a
    // lambda takes that return. A failure is recorded, but the bar is still handed back.
    [&] { QVERIFY(QTest::qWaitForWindowExposed(bar.get())); }();
    return bar;
}

// The caller owns the result; the tests put it straight into the unique_ptr of a Drag.
QMimeData *urlData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Drag data that counts how often its data is asked for, as a drag from
// another program does a round trip to it each time.
class CountingData : public QMimeData
{
public:
    explicit CountingData(QList<QUrl> urls)
        : m_urls(std::move(urls))
    {
    }
    // Answered without touching the counter, so asking which formats there are is free and only
    // fetching the content counts.
    QStringList formats() const override { return { u"text/uri-list"_qs }; }
    bool hasFormat(const QString &format) const override { return formats().contains(format); }
    // Mutable because retrieveData, which counts, is const.
    mutable int reads = 0;

protected:
    QVariant retrieveData(const QString &format, QMetaType) const override
    {
        // Counted before the format is looked at, so a request for a format that isn't there
        // counts as well.
        ++reads;
        if (format != u"text/uri-list")
            return {};
        // QMimeData::urls() accepts a list of variants holding addresses, so one call here serves
        // a whole urls() call.
        QVariantList list;
        for (const QUrl &url : m_urls)
            list << url;
        return list;
    }

private:
    QList<QUrl> m_urls;
};

// A drag that enters the bar at the point at, moves to to, and either drops
// there or leaves. Answers whether the window took the drag and the last move.
struct Drag
{
    // Not owned, while the data is. The events carry only a bare pointer to the data, which is
    // enough because sendEvent handles them before it returns.
    QWidget *bar;
    std::unique_ptr<QMimeData> data;

    // Has to come before move, leave and drop, as Qt passes those on to the widget that accepted
    // the enter. Drag events start out ignored, so isAccepted() is true only if a handler took
    // this one.
    bool enter(QPoint at)
    {
        QDragEnterEvent event(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(bar, &event);
        return event.isAccepted();
    }
    bool move(QPoint to)
    {
        QDragMoveEvent event(to, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(bar, &event);
        return event.isAccepted();
    }
    void leave()
    {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(bar, &event);
    }
    bool drop(QPoint at)
    {
        QDropEvent event(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(bar, &event);
        return event.isAccepted();
    }
};

// The events carry points in the bar's coordinates, so this takes the panel's geometry within its
// parent and not its own rect(), which starts at 0,0.
QPoint centreOf(const test::TestBar &bar, int k)
{
    return bar.slotPanel(k)->geometry().center();
}

// Pressed means a lowered bevel and the image moved one pixel right and down, from 3,3 to 4,4.
// Both must hold, so a half-changed slot counts as neither pressed nor raised.
bool pressedLook(const test::TestBar &bar, int k)
{
    return bar.slotPanel(k)->outerBevel() == Panel::Bevel::Lowered
        && bar.slotImage(k)->pos() == QPoint(4, 4);
}

bool raisedLook(const test::TestBar &bar, int k)
{
    return bar.slotPanel(k)->outerBevel() == Panel::Bevel::Raised
        && bar.slotImage(k)->pos() == QPoint(3, 3);
}

} // namespace

class TestSlotDrop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void slotUnderPointerShowsItTakesTheDrop();
    void dropOfDesktopEntryAsksFilledInAndStores();
    void dropCancelledChangesNothing();
    void dropRefused_data();
    void dropRefused();
    void dataReadOnceAtTheDrop_data();
    void dataReadOnceAtTheDrop();
    void dropThroughTheDialogChecksCommas();
};

void TestSlotDrop::slotUnderPointerShowsItTakesTheDrop()
{
    Home home;
    test::ScriptedDesktop desktop;
    const auto bar = shownBar(desktop, home);
    Drag drag { bar.get(),
                std::unique_ptr<QMimeData>(urlData({ QUrl::fromLocalFile(home.entry()) })) };

    QVERIFY(drag.enter(centreOf(*bar, 0)));
    QVERIFY(pressedLook(*bar, 0));
    // There is no leave between two slots, so this one move has to raise slot 0 and lower slot 2.
    QVERIFY(drag.move(centreOf(*bar, 2)));
    QVERIFY(raisedLook(*bar, 0));
    QVERIFY(pressedLook(*bar, 2));
    // Off the slots (on the clock) nothing takes it.
    QVERIFY(!drag.move(bar->pnlTime->geometry().center()));
    QVERIFY(raisedLook(*bar, 2));
    // The refused move didn't end the drag: it can come back to a slot without entering again.
    QVERIFY(drag.move(centreOf(*bar, 1)));
    QVERIFY(pressedLook(*bar, 1));
    drag.leave();
    QVERIFY(raisedLook(*bar, 1));
    // A drop puts the look back too.
    bar->setPropertiesAsker(
        [](const LaunchItem &, const Icon &, QPoint) { return std::optional<props::Edited>(); });
    // The leave ended the drag, so a new enter is needed before the drop.
    QVERIFY(drag.enter(centreOf(*bar, 1)));
    QVERIFY(drag.drop(centreOf(*bar, 1)));
    QVERIFY(raisedLook(*bar, 1));
}

void TestSlotDrop::dropOfDesktopEntryAsksFilledInAndStores()
{
    Home home;
    // Picks Name[de] from the entry, so the expected name is Schreiber and not Writer.
    const EnvOverride locale("LC_ALL", u"de_DE.UTF-8"_qs);
    test::ScriptedDesktop desktop;
    const auto bar = shownBar(desktop, home);
    QList<PropsAsked> asked;
    bar->setPropertiesAsker(answerProps(asked, true));
    // Several files: the first one.
    Drag drag { bar.get(),
                std::unique_ptr<QMimeData>(urlData(
                    { QUrl::fromLocalFile(home.entry()), QUrl::fromLocalFile(u"/bin/sh"_qs) })) };
    QVERIFY(drag.enter(centreOf(*bar, 1)));
    QVERIFY(drag.drop(centreOf(*bar, 1)));
    // The dialog opens once the drop has ended.
    QVERIFY(asked.isEmpty());
    // Runs the event loop until the asker has been called; without it the deferred dialog would
    // never open.
    QTRY_COMPARE(asked.size(), 1);
    QCOMPARE(asked[0].item.Name, u"Schreiber"_qs);
    // %U and %i are gone and the double quotes of Exec have become single ones.
    QCOMPARE(asked[0].item.Command, u"sh -c 'exit 0'"_qs);
    QCOMPARE(asked[0].item.WorkDir, u"/tmp"_qs);
    // The icon file is the entry itself, not the image in the theme; the yellow pixel below shows
    // that the theme's image was still found through it.
    QCOMPARE(asked[0].item.IconFile, home.entry());
    QCOMPARE(asked[0].icon.image().pixelColor(16, 16), QColor(Qt::yellow));

    // OK stores as a right-click edit does.
    const QByteArray ini = home.read();
    // Read by field: command, icon file, 0, working directory /tmp, name, 0. The old line for slot
    // 1 is replaced.
    QVERIFY2(ini.contains(QByteArray(QByteArray("ProgClick1=sh -c 'exit 0',")
                                     + home.entry().toUtf8() + ",0,/tmp,Schreiber,0\n")),
             ini.constData());
    // The file's number is the slot's. If loading fails, the empty icon makes the comparison fail.
    QCOMPARE(Icon::load(home.dir() + u"qicon1.ico"_qs).valueOr(Icon()).image().pixelColor(16, 16),
             QColor(Qt::yellow));
    QCOMPARE(bar->state().Items[1].Name, u"Schreiber"_qs);
    QCOMPARE(bar->slotImage(1)->toolTip(), u"Schreiber"_qs);
    QCOMPARE(bar->slotImage(1)->picture().image().pixelColor(16, 16), QColor(Qt::yellow));
}

void TestSlotDrop::dropCancelledChangesNothing()
{
    Home home;
    // Read before the bar exists, so the later comparison also shows that starting the bar writes
    // nothing to the settings.
    const QByteArray before = home.read();
    test::ScriptedDesktop desktop;
    const auto bar = shownBar(desktop, home);
    QList<PropsAsked> asked;
    bar->setPropertiesAsker(answerProps(asked, false));
    Drag drag { bar.get(),
                std::unique_ptr<QMimeData>(urlData({ QUrl::fromLocalFile(u"/bin/sh"_qs) })) };
    QVERIFY(drag.enter(centreOf(*bar, 1)));
    QVERIFY(drag.drop(centreOf(*bar, 1)));
    QTRY_COMPARE(asked.size(), 1);
    // A program: its path and its own icon.
    QCOMPARE(asked[0].item.Command, u"/bin/sh"_qs);
    QCOMPARE(asked[0].item.IconFile, u"/bin/sh"_qs);
    QVERIFY(!asked[0].icon.isEmpty());
    // Compared byte for byte, so even a rewrite with the same meaning would fail.
    QCOMPARE(home.read(), before);
    QCOMPARE(bar->state().Items[1].Name, u"Old"_qs);
    QVERIFY(!QFile::exists(home.dir() + u"qicon1.ico"_qs));
}

void TestSlotDrop::dropRefused_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text"); // plain text instead, when set
    // While the drag moves only its formats count: addresses are files until
    // the drop reads them.
    QTest::addColumn<bool>("taken");
    // Enter accepts it, since the format is a list of addresses. The drop then reads an address
    // that is no local file and refuses.
    QTest::newRow("web-address") << QList<QUrl> { QUrl(u"https://example.org/"_qs) } << QString()
                                 << true;
    QTest::newRow("plain-text") << QList<QUrl>() << u"/bin/sh"_qs << false;
}

void TestSlotDrop::dropRefused()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(bool, taken);
    Home home;
    test::ScriptedDesktop desktop;
    const auto bar = shownBar(desktop, home);
    QList<PropsAsked> asked;
    bar->setPropertiesAsker(answerProps(asked, true));
    auto data = std::make_unique<QMimeData>();
    // An empty text column selects the addresses, so a row fills in one of the two.
    if (text.isEmpty())
        data->setUrls(urls);
    else
        data->setText(text);
    Drag drag { bar.get(), std::move(data) };
    QCOMPARE(drag.enter(centreOf(*bar, 1)), taken);
    QCOMPARE(pressedLook(*bar, 1), taken);
    QVERIFY(!drag.drop(centreOf(*bar, 1)));
    QVERIFY(raisedLook(*bar, 1));
    // The dialog opens only after a drop has ended, so checking at once would pass even if one
    // were on its way.
    QTest::qWait(50);
    QVERIFY(asked.isEmpty());
}

void TestSlotDrop::dataReadOnceAtTheDrop_data()
{
    QTest::addColumn<bool>("onSlot");
    QTest::newRow("on-a-slot") << true;
    QTest::newRow("off-the-slots") << false;
}

void TestSlotDrop::dataReadOnceAtTheDrop()
{
    QFETCH(bool, onSlot);
    Home home;
    test::ScriptedDesktop desktop;
    const auto bar = shownBar(desktop, home);
    QList<PropsAsked> asked;
    bar->setPropertiesAsker(answerProps(asked, false));
    // The Drag owns the data; this pointer stays only to read the counter and is valid as long as
    // the drag is.
    auto *data = new CountingData({ QUrl::fromLocalFile(u"/bin/sh"_qs) });
    Drag drag { bar.get(), std::unique_ptr<QMimeData>(data) };
    QVERIFY(drag.enter(centreOf(*bar, 0)));
    for (int k = 0; k < 3; ++k)
        QVERIFY(drag.move(centreOf(*bar, k)));
    QVERIFY(!drag.move(bar->pnlTime->geometry().center()));
    // One enter and four moves, the last one off the slots, have read nothing.
    QCOMPARE(data->reads, 0);
    const QPoint at = onSlot ? centreOf(*bar, 1) : bar->pnlTime->geometry().center();
    QCOMPARE(drag.drop(at), onSlot);
    QCOMPARE(data->reads, onSlot ? 1 : 0);
    if (onSlot)
        QTRY_COMPARE(asked.size(), 1);
    // Checked again after the dialog was asked for: the deferred part has to use what the drop
    // already read. Off the slots the count stays 0.
    QCOMPARE(data->reads, onSlot ? 1 : 0);
}

void TestSlotDrop::dropThroughTheDialogChecksCommas()
{
    Home home;
    // Replaces the entry Home wrote. The name now has a comma, which separates the fields of a
    // stored line, and there is no Path, so the working directory stays empty.
    writeFile(home.entry(),
              "[Desktop Entry]\nType=Application\nName=Mail, Calendar\nExec=sh\n"
              "Icon=quorv-writer\n");
    test::ScriptedDesktop desktop;
    const auto bar = shownBar(desktop, home);
    TfrmProps props(desktop, bar.get());
    bar->setPropertiesAsker([&props](const LaunchItem &item, const Icon &icon, QPoint place) {
        return props.ask(item, icon, place);
    });
    QStringList seen;
    // Runs in place of the user while the dialog is modal, and its return value is the dialog's
    // result.
    desktop.modalHandlers.push_back([&](QDialog *) {
        auto *name = test::part<QLineEdit>(props, u"edtName");
        auto *ok = test::part<QPushButton>(props, u"btnOK");
        seen << name->text() << test::part<QLineEdit>(props, u"edtCommand")->text()
             << test::part<QLineEdit>(props, u"edtWrkDir")->text()
             << test::part<QLineEdit>(props, u"edtIconFile")->text();
        [&] { QVERIFY(!test::part<ImageBox>(props, u"imgIcon")->picture().isEmpty()); }();
        // The prefilled comma is refused as a typed one, naming the field.
        ok->click();
        // The first OK was refused, so the dialog has to be open still for the name to be
        // corrected.
        [&] { QVERIFY(props.isVisible()); }();
        name->setText(u"Mail"_qs);
        ok->click();
        return props.result();
    });
    Drag drag { bar.get(),
                std::unique_ptr<QMimeData>(urlData({ QUrl::fromLocalFile(home.entry()) })) };
    QVERIFY(drag.enter(centreOf(*bar, 2)));
    QVERIFY(drag.drop(centreOf(*bar, 2)));
    // The handler can be gone from the queue before the edit is stored, so the settings are waited
    // for separately.
    QTRY_VERIFY(desktop.modalHandlers.empty());
    QTRY_VERIFY(home.read().contains("ProgClick2="));
    QCOMPARE(seen, (QStringList { u"Mail, Calendar"_qs, u"sh"_qs, QString(), home.entry() }));
    // Exactly one message: the second OK, with the name Mail, raised none.
    QCOMPARE(desktop.messageTexts(), QStringList(u"The Name must not contain a comma"_qs));
    QVERIFY(home.read().contains(
        QByteArray(QByteArray("ProgClick2=sh,") + home.entry().toUtf8() + ",0,,Mail,0\n")));
}

// The test class is declared in a .cpp file, so its moc code has to be included after it.
QTEST_MAIN(TestSlotDrop)
#include "tst_slotdrop.moc"
