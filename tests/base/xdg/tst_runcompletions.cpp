// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/text.h"
#include "base/launch/shellexecute.h"
#include "base/xdg/desktopentry.h"
#include "base/xdg/runcompletions.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quorv;
using namespace quorv::test;

namespace {

using Source = RunCompletion::Source;

// A fixture tree: bin/ and sbin/ for PATH, home/ and share/ as data directories.
class Tree
{
public:
    QString path(const QString &relative) const { return m_dir.path() + u'/' + relative; }
    // The content is a bare script header because nothing here runs it; the mode alone, Exe or
    // NoExe, tells a program from a plain file.
    void program(const QString &relative, bool executable = true) const
    {
        writeFile(path(relative), "#!/bin/sh\n", executable ? Exe : NoExe);
    }
    // The group header and the Type line are supplied here, so body starts with its first key. It
    // has to end in a line feed if a caller appends further keys, as the left-out rows do with
    // editor + hidden.
    void entry(const QString &relative, const QByteArray &body) const
    {
        writeFile(path(relative), "[Desktop Entry]\nType=Application\n" + body);
    }

private:
    // Deleted with its contents when the Tree goes out of scope, so each data row starts from an
    // empty directory.
    QTemporaryDir m_dir;
};

// Folds text and command line into one string, so a single QCOMPARE checks both along with the
// order. The source is not part of it and needs a check of its own.
QStringList texts(const std::vector<RunCompletion> &found)
{
    QStringList out;
    for (const RunCompletion &c : found)
        out << c.text + u" => "_qs + c.commandLine;
    return out;
}

} // namespace

class TestRunCompletions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sources_data();
    void sources();
    void applicationsAndProgramsAreFound();
    void joinShellWordsSplitsBack_data();
    void joinShellWordsSplitsBack();
    void pathDirectories_data();
    void pathDirectories();
};

// The rows vary the history, one desktop entry and the length limit. The programs come from the
// tree that sources() builds, so alpha, Beta and editor reappear in each expected list.
void TestRunCompletions::sources_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QByteArray>("entry"); // the body of share/applications/app.desktop
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QStringList>("expected");

    const QByteArray editor = "Name=Editor\nExec=editor --new %U\n";
    // Programs from bin and sbin merge into one list ordered without regard to case: alpha from
    // sbin comes before Beta from bin. The history keeps its given order, zed before ant.
    QTest::newRow("history-first-then-applications-then-programs")
        << QStringList { u"zed -x"_qs, u"ant"_qs } << editor << 0
        << QStringList { u"zed -x => zed -x"_qs, u"ant => ant"_qs,   u"Editor => editor --new"_qs,
                         u"alpha => alpha"_qs,   u"Beta => Beta"_qs, u"editor => editor"_qs };
    QTest::newRow("program-in-history-offered-once")
        << QStringList { u"alpha"_qs } << editor << 0
        << QStringList { u"alpha => alpha"_qs, u"Editor => editor --new"_qs, u"Beta => Beta"_qs,
                         u"editor => editor"_qs };
    // The command line is split and joined again, so the double quotes around a b come back as
    // single ones. %f vanishes as a word, while %c inside a word is replaced by the entry's Name,
    // giving --name=Viewer.
    QTest::newRow("field-codes-removed-quoting-kept")
        << QStringList() << QByteArray("Name=Viewer\nExec=viewer \"a b\" %f --name=%c\n") << 0
        << QStringList { u"Viewer => viewer 'a b' --name=Viewer"_qs, u"alpha => alpha"_qs,
                         u"Beta => Beta"_qs, u"editor => editor"_qs };
    // Each key is appended to the editor entry that other rows offer, so its absence here is down
    // to that key. TryExec is tried as an absolute path and as a bare name to be looked up in the
    // PATH directories.
    for (const char *hidden : { "NoDisplay=true\n", "Hidden=true\n", "Terminal=true\n",
                                "TryExec=/nonexistent/editor\n", "TryExec=missing-program\n" }) {
        QTest::newRow(qPrintable(u"left-out-"_qs + QString::fromLatin1(hidden).trimmed()))
            << QStringList() << editor + hidden << 0
            << QStringList { u"alpha => alpha"_qs, u"Beta => Beta"_qs, u"editor => editor"_qs };
    }
    QTest::newRow("tryexec-on-path-kept")
        << QStringList() << editor + "TryExec=editor\n"
        << 0
        << QStringList { u"Editor => editor --new"_qs, u"alpha => alpha"_qs, u"Beta => Beta"_qs,
                         u"editor => editor"_qs };
    QTest::newRow("malformed-exec-left-out")
        << QStringList() << QByteArray("Name=Broken\nExec=broken \"open\n") << 0
        << QStringList { u"alpha => alpha"_qs, u"Beta => Beta"_qs, u"editor => editor"_qs };
    // A blank inside the program word drops the entry, whereas a blank in an argument, as in the
    // viewer row, is kept by quoting.
    QTest::newRow("program-with-blank-left-out")
        << QStringList() << QByteArray("Name=Spaced\nExec=\"/opt/my app/run\"\n") << 0
        << QStringList { u"alpha => alpha"_qs, u"Beta => Beta"_qs, u"editor => editor"_qs };
    // With a limit of 6 the history line of 10 characters and "editor --new" with 12 are dropped,
    // while "editor" with exactly 6 stays. A limit of 0, as in the other rows, lets longer lines
    // through.
    QTest::newRow("longer-than-the-box-left-out")
        << QStringList { u"0123456789"_qs } << editor << 6
        << QStringList { u"alpha => alpha"_qs, u"Beta => Beta"_qs, u"editor => editor"_qs };
}

void TestRunCompletions::sources()
{
    QFETCH(QStringList, history);
    QFETCH(QByteArray, entry);
    QFETCH(int, maxLength);
    QFETCH(QStringList, expected);

    Tree tree;
    tree.program(u"bin/editor"_qs);
    tree.program(u"bin/Beta"_qs);
    tree.program(u"sbin/alpha"_qs);
    tree.program(u"sbin/editor"_qs); // hidden by bin/editor
    // Neither a file without the executable bit nor a directory may be offered as a program; no
    // expected list names them.
    tree.program(u"bin/notes.txt"_qs, false);
    QDir().mkpath(tree.path(u"bin/folder"_qs));
    tree.entry(u"share/applications/app.desktop"_qs, entry);

    RunCompletionSources sources;
    sources.history = history;
    sources.pathDirs = { tree.path(u"bin"_qs), tree.path(u"sbin"_qs) };
    sources.dataDirs = { tree.path(u"share"_qs) };
    sources.maxLength = maxLength;
    QCOMPARE(texts(runCompletions(sources)), expected);
}

void TestRunCompletions::applicationsAndProgramsAreFound()
{
    Tree tree;
    tree.program(u"bin/tool"_qs);
    // The same desktop-file id in a later data directory is hidden, in a
    // subfolder ("kde-calc.desktop") too.
    tree.entry(u"home/applications/viewer.desktop"_qs, "Name=Own Viewer\nExec=own-viewer\n");
    tree.entry(u"share/applications/viewer.desktop"_qs, "Name=Viewer\nExec=viewer\n");
    // The id is the path below applications with slashes turned into dashes: kde/calc.desktop in
    // share becomes kde-calc.desktop, which home already holds, so Other Calc stays out.
    tree.entry(u"home/applications/kde-calc.desktop"_qs, "Name=Calc\nExec=calc %F\n");
    tree.entry(u"share/applications/kde/calc.desktop"_qs, "Name=Other Calc\nExec=other\n");
    // The locale de_DE falls back to the plain [de] name and must not pick [de_AT]. The entry is
    // therefore listed as Malen and sorted under M.
    tree.entry(u"share/applications/de.desktop"_qs,
               "Name=Paint\nName[de]=Malen\nName[de_AT]=Zeichnen\nExec=paint\n");
    // A link and a file without the .desktop suffix lie beside the valid entries; neither may
    // appear in the result.
    writeFile(tree.path(u"share/applications/link.desktop"_qs),
              "[Desktop Entry]\nType=Link\nName=Site\nURL=http://example.org/\n");
    writeFile(tree.path(u"share/applications/readme.txt"_qs),
              "[Desktop Entry]\nType=Application\nName=Text\nExec=text\n");

    RunCompletionSources sources;
    // The second directory is not created: a PATH part that does not exist must not stop the
    // search.
    sources.pathDirs = { tree.path(u"bin"_qs), tree.path(u"missing"_qs) };
    sources.dataDirs = { tree.path(u"home"_qs), tree.path(u"share"_qs) };
    sources.locale = u"de_DE.UTF-8"_qs;
    const std::vector<RunCompletion> found = runCompletions(sources);
    QCOMPARE(texts(found),
             (QStringList { u"Calc => calc"_qs, u"Malen => paint"_qs,
                            u"Own Viewer => own-viewer"_qs, u"tool => tool"_qs }));
    QCOMPARE(found.front().source, Source::Application);
    QCOMPARE(found.back().source, Source::Program);
}

void TestRunCompletions::joinShellWordsSplitsBack_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("joined");

    QTest::newRow("plain") << QStringList { u"app"_qs, u"-x"_qs, u"--a=b"_qs }
                           << u"app -x --a=b"_qs;
    QTest::newRow("blank") << QStringList { u"app"_qs, u"a b"_qs } << u"app 'a b'"_qs;
    // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting opened again.
    QTest::newRow("single-quote") << QStringList { u"app"_qs, u"it's"_qs } << u"app 'it'\\''s'"_qs;
    QTest::newRow("shell-characters")
        << QStringList { u"app"_qs, u"$HOME"_qs, u"a\"b"_qs, u"c\\d"_qs }
        << u"app '$HOME' 'a\"b' 'c\\d'"_qs;
    // Without the pair of quotes an empty word would vanish when the line is split again.
    QTest::newRow("empty-word") << QStringList { u"app"_qs, QString() } << u"app ''"_qs;
}

void TestRunCompletions::joinShellWordsSplitsBack()
{
    QFETCH(QStringList, words);
    QFETCH(QString, joined);
    QCOMPARE(joinShellWords(words), joined);
    // The launcher splits the parameters back into the same words.
    const std::optional<QStringList> split = splitShellWords(joined);
    // The optional has to hold a value before the next line dereferences it.
    QVERIFY(split);
    QCOMPARE(*split, words);
}

void TestRunCompletions::pathDirectories_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("dirs");

    QTest::newRow("in-order") << u"/usr/local/bin:/usr/bin/"_qs
                              << QStringList { u"/usr/local/bin"_qs, u"/usr/bin"_qs };
    // The path splits into an empty part, /bin, another empty part, a dot, bin and /sbin; the two
    // absolute ones remain.
    QTest::newRow("empty-and-relative-parts-left-out")
        << u":/bin::.:bin:/sbin"_qs << QStringList { u"/bin"_qs, u"/sbin"_qs };
    // The trailing slash is cut before the comparison, so /bin/ counts as a second /bin.
    QTest::newRow("duplicates-once") << u"/bin:/bin/"_qs << QStringList { u"/bin"_qs };
    QTest::newRow("unset") << QString() << QStringList();
}

void TestRunCompletions::pathDirectories()
{
    QFETCH(QString, path);
    QFETCH(QStringList, dirs);
    // The qualification is needed: inside this method the plain name would find the test slot, not
    // the function under test.
    QCOMPARE(quorv::pathDirectories(path), dirs);
}

// No application object is created, so the tested code has to work without one.
QTEST_APPLESS_MAIN(TestRunCompletions)
#include "tst_runcompletions.moc"
