// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/text.h"
#include "base/dialogs/droplogic.h"
#include "base/dialogs/propslogic.h"
#include "base/launch/launcher.h"
#include "support/testfiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace quorv;
using namespace quorv::props;
using namespace quorv::test;

// Checks the steps that turn a file dropped on the window into a launch item. A list of URLs is
// read from text, reduced to one local path or a refusal, and the path is examined to see whether
// it is a desktop entry, a program, a folder or a document. From that answer dropItem() builds the
// item's name, command, working directory and icon file. The steps are tested apart from each
// other, with tables of rows. Where the environment matters, a test points it at a temporary
// directory first, and two tests go further than comparing text: one follows an item to the path
// it would start, the other lets a real shell read the quoting back.
Q_DECLARE_METATYPE(quorv::props::DroppedFile::Kind)

class TestDropLogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs slots by name: droppedLocalPath_data() fills a table, then droppedLocalPath()
    // runs once for each row. Renaming one without the other cuts the test off from its rows.
    void droppedLocalPath_data();
    void droppedLocalPath();
    void chooseDroppedFile_data();
    void chooseDroppedFile();
    void urisOfList_data();
    void urisOfList();
    void dropItem_data();
    void dropItem();
    void quotedArgumentsReadBack();
    void examineDroppedFile_data();
    void examineDroppedFile();
};

void TestDropLogic::droppedLocalPath_data()
{
    // The name and type given here must match the QFETCH in the test exactly, and each row must
    // stream its values in column order. Neither is checked before the test runs.
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("expected"); // null: refused

    const QUrl file = QUrl::fromLocalFile(u"/home/u/a b.txt"_qs);
    const QUrl web(u"https://example.org/app.desktop"_qs);
    QTest::newRow("local-file") << QList<QUrl> { file } << u"/home/u/a b.txt"_qs;
    QTest::newRow("several-first-one")
        << QList<QUrl> { file, QUrl::fromLocalFile(u"/bin/sh"_qs) } << u"/home/u/a b.txt"_qs;
    // An expected QString() is null, which the test tells apart from an empty string with
    // isNull().
    QTest::newRow("web-address-refused") << QList<QUrl> { web } << QString();
    // The first URL alone decides. The local file behind the web address is not searched for.
    QTest::newRow("web-address-first-refused") << QList<QUrl> { web, file } << QString();
    // The path part looks like a local one, but the scheme is not file, so /etc/x.desktop on this
    // machine must not be taken instead.
    QTest::newRow("remote-file-refused")
        << QList<QUrl> { QUrl(u"sftp://host/etc/x.desktop"_qs) } << QString();
    QTest::newRow("none-refused") << QList<QUrl>() << QString();
}

void TestDropLogic::droppedLocalPath()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, expected);
    const std::optional<QString> path = props::droppedLocalPath(urls);
    QCOMPARE(path.has_value(), !expected.isNull());
    if (path)
        QCOMPARE(*path, expected);
}

void TestDropLogic::chooseDroppedFile_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("path");
    // Null when the call must succeed. A null path together with a null refusal means that there
    // was nothing to take, which is no error.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("note");

    const QUrl file = QUrl::fromLocalFile(u"/home/u/a b.txt"_qs);
    QTest::newRow("one-file") << QList<QUrl> { file } << u"/home/u/a b.txt"_qs << QString()
                              << QString();
    // The note counts all dropped URLs, here 3, and names the one that is kept. A single file, as
    // in the row above, gives no note.
    QTest::newRow("several-files-the-first-and-a-note")
        << QList<QUrl> { file, QUrl::fromLocalFile(u"/bin/sh"_qs),
                         QUrl::fromLocalFile(u"/bin/ls"_qs) }
        << u"/home/u/a b.txt"_qs << QString()
        << u"3 files were dropped; only the first is taken: /home/u/a b.txt"_qs;
    // %E9 is a lone byte that is not valid UTF-8. The message shows U+FFFD in its place, since the
    // name has no faithful text form.
    QTest::newRow("name-not-utf8-refused-saying-why")
        << QList<QUrl> { QUrl::fromEncoded("file:///home/u/caf%E9.txt") } << QString()
        << u"The name of the dropped file /home/u/caf\uFFFD.txt is not UTF-8 text, which an "
           "item must be stored in"_qs
        << QString();
    // The counterpart of the row above: %C3%A9 is the UTF-8 form of U+00E9, so the name converts
    // without loss.
    QTest::newRow("utf8-name-taken")
        << QList<QUrl> { QUrl::fromEncoded("file:///home/u/caf%C3%A9") } << u"/home/u/caf\u00E9"_qs
        << QString() << QString();
    // No local file comes first, so the result is a success with an empty path and no refusal to
    // show, even though a usable file follows.
    QTest::newRow("web-address-nothing") << QList<QUrl> { QUrl(u"https://example.org/x"_qs), file }
                                         << QString() << QString() << QString();
}

void TestDropLogic::chooseDroppedFile()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, path);
    QFETCH(QString, refusal);
    QFETCH(QString, note);
    const Result<DropChoice> choice = props::chooseDroppedFile(urls);
    QCOMPARE(choice.ok(), refusal.isNull());
    // A refused choice holds an error and no value, so the test has to stop before it reads path
    // and note.
    if (!choice) {
        QCOMPARE(choice.error().message(), refusal);
        return;
    }
    // QString compares null and empty as equal, so this accepts either form of an empty path.
    QCOMPARE(choice->path, path);
    QCOMPARE(choice->note, note);
}

void TestDropLogic::urisOfList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QList<QUrl>>("urls");

    const QUrl file = QUrl::fromLocalFile(u"/home/u/a b.txt"_qs);
    const QUrl web(u"https://example.org/"_qs);
    // Both sides denote the same URL: %20 in the list equals the blank that fromLocalFile() was
    // given.
    QTest::newRow("crlf") << QByteArray("file:///home/u/a%20b.txt\r\nhttps://example.org/\r\n")
                          << QList<QUrl> { file, web };
    // The list has no line end at all. The last address counts even when nothing terminates it.
    QTest::newRow("lf-no-end") << QByteArray("file:///home/u/a%20b.txt") << QList<QUrl> { file };
    // Lines that begin with # and empty lines are skipped and leave no empty URLs in the result.
    QTest::newRow("comments-and-empty-lines")
        << QByteArray("# from a file manager\r\n\r\nfile:///home/u/a%20b.txt\r\n")
        << QList<QUrl> { file };
    QTest::newRow("nothing") << QByteArray() << QList<QUrl>();
}

void TestDropLogic::urisOfList()
{
    QFETCH(QByteArray, list);
    QFETCH(QList<QUrl>, urls);
    QCOMPARE(props::urisOfList(list), urls);
}

void TestDropLogic::dropItem_data()
{
    QTest::addColumn<DroppedFile::Kind>("kind");
    QTest::addColumn<QString>("path");
    // The group header and the Type key are left out here, since the test puts them in front. The
    // column stays empty for the other kinds.
    QTest::addColumn<QByteArray>("entry"); // the keys of a desktop entry
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("workDir");
    // Desktop entries and programs are their own icon file. Documents and folders take their
    // opener, or nothing when there is none.
    QTest::addColumn<QString>("iconFile");

    using K = DroppedFile::Kind;
    const QString app = u"/usr/share/applications/scriv.desktop"_qs;
    // The locale de_AT.UTF-8 loses its encoding and picks Name[de_AT] before Name[de]. In the
    // command the field codes vanish, %%x becomes %x, and -i stays because it is an ordinary
    // argument. The Icon key is not copied: the icon file is the entry itself.
    QTest::newRow("entry-country-name-field-codes-path-theme-icon")
        << K::DesktopEntry << app
        << QByteArray("Name=Writer\nName[de]=Schreiber\nName[de_AT]=Schreiberling\n"
                      "Exec=scriv --new %U %f -i %i %c %k \"two words\" %%x %u\n"
                      "Path=/srv/work\nIcon=accessories-text-editor\n")
        << QString() << u"de_AT.UTF-8"_qs << u"Schreiberling"_qs
        << u"scriv --new -i 'two words' %x"_qs << u"/srv/work"_qs << app;
    // There is no Name[de_CH], so the language alone matches Name[de]. Dropping %F leaves no blank
    // at the end of the command.
    QTest::newRow("entry-language-name-no-path")
        << K::DesktopEntry << app << QByteArray("Name=Writer\nName[de]=Schreiber\nExec=scriv %F\n")
        << QString() << u"de_CH"_qs << u"Schreiber"_qs << u"scriv"_qs << QString() << app;
    QTest::newRow("entry-unknown-language-plain-name")
        << K::DesktopEntry << app << QByteArray("Name=Writer\nName[de]=Schreiber\nExec=scriv\n")
        << QString() << u"C.UTF-8"_qs << u"Writer"_qs << u"scriv"_qs << QString() << app;
    // Arguments are unquoted by the rules of the entry and then quoted anew for a shell. The
    // escaped dollar becomes a literal one in single quotes, the doubled backslash becomes one,
    // and the empty argument survives as ''. A plain word such as --x=1 gets no quotes.
    QTest::newRow("entry-quoted-arguments-requoted")
        << K::DesktopEntry << app
        << QByteArray("Name=W\nExec=/usr/bin/scriv \"it's\" \"\\$HOME\" a\\\\b --x=1 \"\"\n")
        << QString() << QString() << u"W"_qs
        << u"/usr/bin/scriv 'it'\\''s' '$HOME' 'a\\b' --x=1 ''"_qs << QString() << app;
    // Only the folder has a blank and the entry names no Path, so the folder moves to the working
    // directory and the command keeps the bare name.
    QTest::newRow("entry-program-in-folder-with-blank")
        << K::DesktopEntry << app << QByteArray("Name=R\nExec=\"/opt/my apps/run\" -v %f\n")
        << QString() << QString() << u"R"_qs << u"run -v"_qs << u"/opt/my apps/"_qs << app;
    // The name has 27 characters and keeps 25. The directory has 45, made of 5 and 40, and keeps
    // 40.
    QTest::newRow("entry-too-long-cut-to-typing-limits")
        << K::DesktopEntry << app
        << QByteArray("Name=A name of thirty characters\nExec=scriv " + QByteArray(80, 'x')
                      + "\nPath=/srv/" + QByteArray(40, 'p') + "\n")
        << QString() << QString() << u"A name of thirty characte"_qs
        << (u"scriv "_qs + QString(74, u'x')) << (u"/srv/"_qs + QString(35, u'p')) << app;
    // A comma cannot be stored in an item, but dropItem() passes it on unchanged. Refusing it is
    // left to unstorableField().
    QTest::newRow("entry-comma-kept-for-the-dialog")
        << K::DesktopEntry << app << QByteArray("Name=Mail, Calendar\nExec=mail --x=a,b\n")
        << QString() << QString() << u"Mail, Calendar"_qs << u"mail --x=a,b"_qs << QString() << app;
    // The program's own name has a blank, so moving the folder away would not help. The whole path
    // is quoted and the working directory stays empty.
    QTest::newRow("entry-quoted-program-name-with-blank")
        << K::DesktopEntry << app << QByteArray("Name=R\nExec=\"/opt/my apps/run me\" -v %f\n")
        << QString() << QString() << u"R"_qs << u"\"/opt/my apps/run me\" -v"_qs << QString()
        << app;
    // The path has no blank, yet it is quoted, because the entry's Path is not the folder of the
    // program. In the next row Path is that folder and the same program stays unquoted.
    QTest::newRow("entry-program-outside-its-path-quoted")
        << K::DesktopEntry << app << QByteArray("Name=R\nExec=/opt/r/bin/run\nPath=/srv\n")
        << QString() << QString() << u"R"_qs << u"\"/opt/r/bin/run\""_qs << u"/srv"_qs << app;
    QTest::newRow("entry-program-in-its-path")
        << K::DesktopEntry << app << QByteArray("Name=R\nExec=/opt/r/bin/run\nPath=/opt/r/bin/\n")
        << QString() << QString() << u"R"_qs << u"/opt/r/bin/run"_qs << u"/opt/r/bin/"_qs << app;
    // The program is put in double quotes, unlike the arguments, which get single ones. Inside
    // them the dollar keeps its backslash and the apostrophe needs none.
    QTest::newRow("entry-quote-and-dollar-in-program")
        << K::DesktopEntry << app << QByteArray("Name=Q\nExec=\"/opt/it's \\$5\"\n") << QString()
        << QString() << u"Q"_qs << u"\"/opt/it's \\$5\""_qs << QString() << app;
    // The command starts with the terminal that the test puts on PATH, and vim becomes an argument
    // after -e.
    QTest::newRow("entry-terminal-runs-in-the-users-terminal")
        << K::DesktopEntry << app << QByteArray("Name=Vim\nExec=vim %F\nTerminal=true\n")
        << QString() << QString() << u"Vim"_qs << u"x-terminal-emulator -e vim"_qs << QString()
        << app;
    QTest::newRow("program") << K::Program << u"/usr/local/bin/tool"_qs << QByteArray() << QString()
                             << QString() << u"tool"_qs << u"/usr/local/bin/tool"_qs << QString()
                             << u"/usr/local/bin/tool"_qs;
    // The bare name works only together with the working directory. The test joins the two and
    // must get the dropped path back.
    QTest::newRow("program-in-folder-with-blank")
        << K::Program << u"/home/u/my tools/tool"_qs << QByteArray() << QString() << QString()
        << u"tool"_qs << u"tool"_qs << u"/home/u/my tools/"_qs << u"/home/u/my tools/tool"_qs;
    QTest::newRow("program-blank-in-name-quoted")
        << K::Program << u"/home/u/bin/my tool"_qs << QByteArray() << QString() << QString()
        << u"my tool"_qs << u"\"/home/u/bin/my tool\""_qs << QString() << u"/home/u/bin/my tool"_qs;
    // Blanks in the file name force quotes around the whole path, so the blank in the folder needs
    // no treatment of its own.
    QTest::newRow("document-blank-in-name-quoted")
        << K::Document << u"/home/u/my docs/a b.txt"_qs << QByteArray() << QString() << QString()
        << u"a b.txt"_qs << u"\"/home/u/my docs/a b.txt\""_qs << QString() << QString();
    QTest::newRow("folder-blank-in-name-quoted")
        << K::Folder << u"/home/u/My Music"_qs << QByteArray() << QString() << QString()
        << u"My Music"_qs << u"\"/home/u/My Music\""_qs << QString() << QString();
    // The line break is neither removed nor quoted, and it does not split the command either: the
    // test still finds the whole path as the program.
    QTest::newRow("document-line-break-kept-for-the-dialog")
        << K::Document << u"/tmp/new\nline.txt"_qs << QByteArray() << QString() << QString()
        << u"new\nline.txt"_qs << u"/tmp/new\nline.txt"_qs << QString() << QString();
    const QString viewer = u"/usr/share/applications/viewer.desktop"_qs;
    QTest::newRow("document-icon-of-its-opener")
        << K::Document << u"/home/u/report.pdf"_qs << QByteArray() << viewer << QString()
        << u"report.pdf"_qs << u"/home/u/report.pdf"_qs << QString() << viewer;
    QTest::newRow("document-without-opener")
        << K::Document << u"/home/u/notes.xyz"_qs << QByteArray() << QString() << QString()
        << u"notes.xyz"_qs << u"/home/u/notes.xyz"_qs << QString() << QString();
    QTest::newRow("folder") << K::Folder << u"/home/u/Music"_qs << QByteArray()
                            << u"/usr/share/applications/files.desktop"_qs << QString()
                            << u"Music"_qs << u"/home/u/Music"_qs << QString()
                            << u"/usr/share/applications/files.desktop"_qs;
    // The 42 characters of the file name are cut to 25 for the item's name. The command keeps the
    // full path, as it must still open the file.
    QTest::newRow("document-long-name-cut")
        << K::Document << u"/home/u/a-file-name-much-longer-than-the-field.txt"_qs << QByteArray()
        << QString() << QString() << u"a-file-name-much-longer-t"_qs
        << u"/home/u/a-file-name-much-longer-than-the-field.txt"_qs << QString() << QString();
}

void TestDropLogic::dropItem()
{
    QFETCH(DroppedFile::Kind, kind);
    QFETCH(QString, path);
    QFETCH(QByteArray, entry);
    QFETCH(QString, opener);
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QFETCH(QString, command);
    QFETCH(QString, workDir);
    QFETCH(QString, iconFile);

    // The user's terminal is the system's choice here, whatever is installed.
    QTemporaryDir bin;
    writeFile(bin.filePath(u"x-terminal-emulator"_qs), "#!/bin/sh\n", Exe);
    // PATH holds nothing but the temporary directory, so a terminal installed on the machine
    // cannot be picked. The overrides are named variables because an unnamed one would be
    // destroyed at the end of its statement.
    const EnvOverride searchPath("PATH", bin.path());
    const EnvOverride desktop("XDG_CURRENT_DESKTOP", u"KDE"_qs);

    DroppedFile file { path, kind, {}, opener };
    if (kind == DroppedFile::Kind::DesktopEntry) {
        const auto parsed = parseDesktopEntry("[Desktop Entry]\nType=Application\n" + entry, path);
        // QVERIFY leaves the function on failure, which keeps the next line from reading an entry
        // that is not there.
        QVERIFY(parsed);
        file.entry = *parsed;
    }
    const LaunchItem item = props::dropItem(file, locale);
    QCOMPARE(item.Name, name);
    QCOMPARE(item.Command, command);
    QCOMPARE(item.WorkDir, workDir);
    QCOMPARE(item.IconFile, iconFile);
    // A dropped file starts with its first icon and without a question for parameters, whatever
    // its kind.
    QCOMPARE(item.IconIndex, qint16(0));
    QVERIFY(!item.AskParams);
    // An entry starts the program in its Exec line, not the dropped file, so the comparison with
    // path below would not hold for it.
    if (kind == DroppedFile::Kind::DesktopEntry)
        return;
    // The launch starts the dropped file: the program that the split gives,
    // in the working directory that OK gives.
    const SplitCommand split = SplitCommandLine(item.Command);
    // okDefaults() keeps a working directory that is set and derives a missing one from the
    // program's folder, as pressing OK does.
    const QString startDir
        = okDefaults({ item.Name, item.Command, item.WorkDir, item.IconFile, 0 }).fields.workDir;
    // A program with a slash is complete. A bare one is completed by the directory: "/home/u/my
    // tools/" and "tool" give back the dropped path.
    const QString started = split.program.contains(u'/') ? split.program : startDir + split.program;
    QCOMPARE(started, path);
    // An unquoted blank would push the rest of the path into the parameters, so anything here
    // means missing quotes.
    QVERIFY(split.parameters.isEmpty());
}

void TestDropLogic::quotedArgumentsReadBack()
{
    // The launcher splits the parameters as a POSIX shell does: the words come
    // back as they were.
    const QStringList words { u"plain"_qs, u"two words"_qs, u"it's"_qs, u"$HOME"_qs,
                              u"a\\b"_qs,  u"\"q\""_qs,     QString(),  u"*;|~#"_qs };
    const QString line = joinShellWords(words);
    QProcess sh;
    // printf repeats its format for each argument, so the shell prints one word per line and an
    // empty word as an empty line.
    sh.start(u"/bin/sh"_qs, { u"-c"_qs, u"printf '%s\\n' "_qs + line });
    QVERIFY(sh.waitForFinished());
    // None of the words contains a line feed, so lines and words match one to one. The added line
    // feed is the one that printf puts after the last word.
    QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), words.join(u'\n') + u'\n');
}

void TestDropLogic::examineDroppedFile_data()
{
    QTest::addColumn<QString>("file");
    // Empty bytes tell the test to make a folder instead of a file.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<DroppedFile::Kind>("kind");
    QTest::addColumn<bool>("opened"); // a document with the test's opener

    using K = DroppedFile::Kind;
    // An application entry is launched through its own Exec line, so no opener is expected.
    QTest::newRow("application-entry")
        << u"app.desktop"_qs << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n") << false
        << K::DesktopEntry << false;
    QTest::newRow("link-entry-is-a-document")
        << u"link.desktop"_qs << QByteArray("[Desktop Entry]\nType=Link\nURL=https://x.org\n")
        << false << K::Document << true; // a desktop entry is text
    // An entry that cannot be launched is still accepted, as a document that its opener can show.
    QTest::newRow("entry-without-exec-is-a-document")
        << u"bad.desktop"_qs << QByteArray("[Desktop Entry]\nType=Application\n") << false
        << K::Document << true;
    // The executable flag makes this a program. Without it, as in the next row, a text file is a
    // document.
    QTest::newRow("executable-script")
        << u"run.sh"_qs << QByteArray("#!/bin/sh\n") << true << K::Program << false;
    QTest::newRow("text-document")
        << u"notes.txt"_qs << QByteArray("hello\n") << false << K::Document << true;
    QTest::newRow("folder") << u"folder"_qs << QByteArray() << false << K::Folder << false;
}

void TestDropLogic::examineDroppedFile()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, executable);
    QFETCH(DroppedFile::Kind, kind);
    QFETCH(bool, opened);

    QTemporaryDir dir;
    // The associations of the user who runs the tests must not take part. All three variables
    // point into the temporary directory, and its folder "none" is never made. They have to be set
    // before the file is examined.
    const EnvOverride data("XDG_DATA_HOME", dir.path() + u"/data"_qs);
    const EnvOverride config("XDG_CONFIG_HOME", dir.path() + u"/config"_qs);
    const EnvOverride configDirs("XDG_CONFIG_DIRS", dir.path() + u"/none"_qs);
    // mimeapps.list names only reader.desktop. The examined file must carry the full path to which
    // that name resolves.
    const QString opener = dir.path() + u"/data/applications/reader.desktop"_qs;
    writeFile(opener, "[Desktop Entry]\nType=Application\nExec=sh %f\nMimeType=text/plain;\n");
    // The MIME database comes from the system's data directories; the
    // configuration home's default wins over what they associate.
    writeFile(dir.path() + u"/config/mimeapps.list"_qs,
              "[Default Applications]\ntext/plain=reader.desktop\n");

    const QString path = dir.path() + u'/' + file;
    if (bytes.isEmpty())
        QVERIFY(QDir().mkpath(path));
    else
        writeFile(path, bytes, executable ? Exe : NoExe);
    const std::optional<DroppedFile> examined = props::examineDroppedFile(path);
    QVERIFY(examined);
    QCOMPARE(examined->kind, kind);
    QCOMPARE(examined->path, path);
    // The parsed entry travels with the result, so dropItem() can work from it.
    if (kind == DroppedFile::Kind::DesktopEntry)
        QCOMPARE(examined->entry.exec, u"sh"_qs);
    QCOMPARE(examined->opener, opened ? opener : QString());

    // A path where nothing exists gives no value at all, not a document.
    QVERIFY(!props::examineDroppedFile(dir.path() + u"/missing"_qs));
}

// No application object is made. The one child process is waited for by a blocking call, so no
// event loop is needed. The include after it is required because the Q_OBJECT class is defined in
// a source file.
QTEST_APPLESS_MAIN(TestDropLogic)
#include "tst_droplogic.moc"
