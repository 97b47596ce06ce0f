// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/xdg/mimeapps.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quorv;
using quorv::test::EnvOverride;
using quorv::test::writeFile;

// Checks how the application for a MIME type is chosen from mimeapps.list files and installed
// desktop entries. The tests go from the parts to the whole: the parsing of one list, the order in
// which the list files are consulted, then complete set-ups run through defaultApplication(). The
// rows show usable defaults being taken before added associations or an entry's own MimeType key,
// with removals acting on their own and later lists. The XDG variables decide which folders are
// searched, so they are overridden before each lookup.
class TestMimeApps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse();
    void listFiles();
    void defaultApplication_data();
    void defaultApplication();
};

void TestMimeApps::parse()
{
    // The input mixes good and useless lines. The second a.desktop is dropped and the order kept,
    // the blank items after c.desktop vanish, and the lines ending in CRLF read like the others.
    const MimeAppsList list = parseMimeAppsList(
        "# comment\n[Default Applications]\ntext/plain=a.desktop;b.desktop;a.desktop\n"
        "image/png = c.desktop ; ;\n=x.desktop\nnoequals\n[Other]\ntext/plain=z.desktop\n"
        "[Added Associations]\r\ntext/plain=d.desktop;\r\n[Removed Associations]\n"
        "text/plain=e.desktop\n");
    QCOMPARE(list.defaults.value(u"text/plain"_qs),
             (QStringList { u"a.desktop"_qs, u"b.desktop"_qs }));
    QCOMPARE(list.defaults.value(u"image/png"_qs), QStringList { u"c.desktop"_qs });
    // Two keys, text/plain and image/png, show that the line with an empty key, the one without an
    // equals sign and the unknown group added nothing.
    QCOMPARE(list.defaults.size(), 2);
    QCOMPARE(list.added.value(u"text/plain"_qs), QStringList { u"d.desktop"_qs });
    QCOMPARE(list.removed.value(u"text/plain"_qs), QStringList { u"e.desktop"_qs });
    // The length is passed because the data starts with a zero byte, at which the array would
    // otherwise end.
    QVERIFY(parseMimeAppsList(QByteArray("\0\xff[\n=", 5)).defaults.isEmpty());
}

void TestMimeApps::listFiles()
{
    EnvOverride home("XDG_CONFIG_HOME", u"/c"_qs);
    EnvOverride dirs("XDG_CONFIG_DIRS", u"/e1:relative:/e2"_qs);
    EnvOverride dataHome("XDG_DATA_HOME", u"/d"_qs);
    EnvOverride dataDirs("XDG_DATA_DIRS", u"/s"_qs);
    EnvOverride desktops("XDG_CURRENT_DESKTOP", u"Qv:Other"_qs);
    // Five folders with three names each give 15 paths, config folders before data folders. In
    // each folder the desktop names come first, in lower case and in the order of the variable,
    // then the plain list. The relative entry in XDG_CONFIG_DIRS is dropped.
    QCOMPARE(mimeAppsListFiles(),
             (QStringList {
                 u"/c/qv-mimeapps.list"_qs, u"/c/other-mimeapps.list"_qs, u"/c/mimeapps.list"_qs,
                 u"/e1/qv-mimeapps.list"_qs, u"/e1/other-mimeapps.list"_qs, u"/e1/mimeapps.list"_qs,
                 u"/e2/qv-mimeapps.list"_qs, u"/e2/other-mimeapps.list"_qs, u"/e2/mimeapps.list"_qs,
                 u"/d/applications/qv-mimeapps.list"_qs, u"/d/applications/other-mimeapps.list"_qs,
                 u"/d/applications/mimeapps.list"_qs, u"/s/applications/qv-mimeapps.list"_qs,
                 u"/s/applications/other-mimeapps.list"_qs, u"/s/applications/mimeapps.list"_qs }));
}

void TestMimeApps::defaultApplication_data()
{
    // Installed entries: a (MimeType from the row), b (no MimeType), broken
    // (program missing), hidden, link (not an application) and tryexec (TryExec
    // missing); the last four claim text/plain.
    QTest::addColumn<QString>("aTypes");
    QTest::addColumn<QByteArray>("homeList"); // XDG_CONFIG_HOME/mimeapps.list
    QTest::addColumn<QByteArray>("desktopList"); // XDG_CONFIG_HOME/qv-mimeapps.list
    QTest::addColumn<QByteArray>("dirsList"); // XDG_CONFIG_DIRS/mimeapps.list
    QTest::addColumn<QByteArray>("dataList"); // XDG_DATA_HOME/applications/mimeapps.list
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("expected"); // the entry's Name; empty: none

    const QStringList plain { u"text/plain"_qs };
    // The type itself stands first and its parent after it. The caller passes the parents, so
    // these rows do not depend on a MIME database.
    const QStringList csrc { u"text/x-csrc"_qs, u"text/plain"_qs };
    const QByteArray none;
    // The four unusable entries claim text/plain in this row too, so an empty result shows that
    // each of them is passed over.
    QTest::newRow("nothing") << QString() << none << none << none << none << plain << QString();
    QTest::newRow("mimetype-key") << u"text/plain;"_qs << none << none << none << none << plain
                                  << u"A"_qs;
    QTest::newRow("mimetype-key-of-parent")
        << u"text/plain;"_qs << none << none << none << none << csrc << u"A"_qs;
    QTest::newRow("default-before-mimetype-key")
        << u"text/plain"_qs << QByteArray("[Default Applications]\ntext/plain=b.desktop\n") << none
        << none << none << plain << u"B"_qs;
    // Entry a claims the exact type and b is the default for the parent only. B wins because
    // defaults are tried for all the types before any association is looked at.
    QTest::newRow("default-of-parent-before-association-of-type")
        << u"text/x-csrc"_qs << QByteArray("[Default Applications]\ntext/plain=b.desktop\n") << none
        << none << none << csrc << u"B"_qs;
    // The first name has no file and the next four are the unusable entries, so the search has to
    // walk the whole value to reach b.
    QTest::newRow("first-usable-default")
        << QString()
        << QByteArray("[Default Applications]\ntext/plain=gone.desktop;broken.desktop;"
                      "hidden.desktop;link.desktop;tryexec.desktop;b.desktop\n")
        << none << none << none << plain << u"B"_qs;
    QTest::newRow("config-home-before-config-dirs")
        << QString() << QByteArray("[Default Applications]\ntext/plain=a.desktop\n") << none
        << QByteArray("[Default Applications]\ntext/plain=b.desktop\n") << none << plain << u"A"_qs;
    // Both lists are in the same folder, so the file name alone decides.
    QTest::newRow("desktop-specific-list-first")
        << QString() << QByteArray("[Default Applications]\ntext/plain=a.desktop\n")
        << QByteArray("[Default Applications]\ntext/plain=b.desktop\n") << none << none << plain
        << u"B"_qs;
    QTest::newRow("list-in-data-applications-folder")
        << QString() << none << none << none
        << QByteArray("[Default Applications]\ntext/plain=b.desktop\n") << plain << u"B"_qs;
    QTest::newRow("added-before-mimetype-key")
        << u"text/plain"_qs << QByteArray("[Added Associations]\ntext/plain=b.desktop\n") << none
        << none << none << plain << u"B"_qs;
    QTest::newRow("removed-mimetype-key")
        << u"text/plain"_qs << QByteArray("[Removed Associations]\ntext/plain=a.desktop\n") << none
        << none << none << plain << QString();
    // A removal also blocks additions in lists that are read later, here the one in the config
    // dirs.
    QTest::newRow("removal-covers-later-lists")
        << QString() << QByteArray("[Removed Associations]\ntext/plain=b.desktop\n") << none
        << QByteArray("[Added Associations]\ntext/plain=b.desktop\n") << none << plain << QString();
    // The same two lines the other way round: a removal does not reach back to a list read before
    // it.
    QTest::newRow("removal-in-later-list-keeps-earlier-addition")
        << QString() << QByteArray("[Added Associations]\ntext/plain=b.desktop\n") << none
        << QByteArray("[Removed Associations]\ntext/plain=b.desktop\n") << none << plain << u"B"_qs;
    // Removals act on defaults as well as on associations, again for later lists only.
    QTest::newRow("removal-hides-later-default")
        << QString() << QByteArray("[Removed Associations]\ntext/plain=b.desktop\n") << none
        << QByteArray("[Default Applications]\ntext/plain=b.desktop\n") << none << plain
        << QString();
    QTest::newRow("earlier-default-beats-removal-after-it")
        << QString() << QByteArray("[Default Applications]\ntext/plain=b.desktop\n") << none
        << QByteArray("[Removed Associations]\ntext/plain=b.desktop\n") << none << plain << u"B"_qs;
}

void TestMimeApps::defaultApplication()
{
    QFETCH(QString, aTypes);
    QFETCH(QByteArray, homeList);
    QFETCH(QByteArray, desktopList);
    QFETCH(QByteArray, dirsList);
    QFETCH(QByteArray, dataList);
    QFETCH(QStringList, types);
    QFETCH(QString, expected);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString config = tmp.filePath(u"config"_qs);
    const QString etc = tmp.filePath(u"etc"_qs);
    const QString data = tmp.filePath(u"data"_qs);
    const QString apps = data + u"/applications/"_qs;
    // This folder exists but stays empty, so entries installed on the machine cannot affect the
    // result.
    QDir().mkpath(tmp.filePath(u"share"_qs));
    EnvOverride e1("XDG_CONFIG_HOME", config);
    EnvOverride e2("XDG_CONFIG_DIRS", etc);
    EnvOverride e3("XDG_DATA_HOME", data);
    EnvOverride e4("XDG_DATA_DIRS", tmp.filePath(u"share"_qs));
    // The name is lowered when the file name is built, which is why desktopList is written to
    // qv-mimeapps.list.
    EnvOverride e5("XDG_CURRENT_DESKTOP", u"Qv"_qs);

    // PATH is not overridden, so sh must be found on the machine for a and b to count as usable.
    QByteArray a("[Desktop Entry]\nType=Application\nName=A\nExec=sh -c true\n");
    // Without types the key is left out altogether, so a can then be reached only through a list.
    if (!aTypes.isEmpty())
        a += "MimeType=" + aTypes.toUtf8() + '\n';
    writeFile(apps + u"a.desktop"_qs, a);
    writeFile(apps + u"b.desktop"_qs, "[Desktop Entry]\nType=Application\nName=B\nExec=sh %f\n");
    writeFile(apps + u"broken.desktop"_qs,
              "[Desktop Entry]\nType=Application\nName=X\nExec=quorv-missing-program %f\n"
              "MimeType=text/plain;\n");
    writeFile(apps + u"hidden.desktop"_qs,
              "[Desktop Entry]\nType=Application\nName=H\nExec=sh\nHidden=true\n"
              "MimeType=text/plain;\n");
    writeFile(apps + u"link.desktop"_qs,
              "[Desktop Entry]\nType=Link\nName=L\nExec=sh\nMimeType=text/plain;\n");
    writeFile(apps + u"tryexec.desktop"_qs,
              "[Desktop Entry]\nType=Application\nName=T\nExec=sh\n"
              "TryExec=quorv-missing-program\nMimeType=text/plain;\n");
    // An empty column means that the list file does not exist, not that it is an empty file.
    if (!homeList.isEmpty())
        writeFile(config + u"/mimeapps.list"_qs, homeList);
    if (!desktopList.isEmpty())
        writeFile(config + u"/qv-mimeapps.list"_qs, desktopList);
    if (!dirsList.isEmpty())
        writeFile(etc + u"/mimeapps.list"_qs, dirsList);
    if (!dataList.isEmpty())
        writeFile(apps + u"mimeapps.list"_qs, dataList);

    const auto entry = quorv::defaultApplication(types);
    // No entry is turned into an empty string, which matches the rows that expect none.
    QCOMPARE(entry ? entry->name : QString(), expected);
    // A chosen entry must have a program that can be found; this is what rules out broken.desktop.
    if (entry)
        QVERIFY(!desktopEntryProgram(*entry).isEmpty());
}

QTEST_APPLESS_MAIN(TestMimeApps)
#include "tst_mimeapps.moc"
