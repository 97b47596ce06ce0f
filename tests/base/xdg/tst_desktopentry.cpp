// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/xdg/desktopentry.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quorv;
using namespace quorv::test;

// Checks how desktop entries are read and used: how bytes become an entry, how its Exec value
// becomes an argument list, how a localized name is picked, and how entry files, programs, the
// config folder and a terminal are found. Most checks are table driven, with rows built by a _data
// slot and fetched by column name in the slot it feeds. Several lookups read the process
// environment, so their tests set the variables through EnvOverride before the call. Tests that
// need real files build them in a temporary folder. The class has no fields, so each slot sets up
// what it needs.
class TestDesktopEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs private slots as tests. A slot ending in _data is called before the slot it is
    // named after, which then runs once for each row, so the two names must change together.
    void commandLine_data();
    void commandLine();
    void parse_data();
    void parse();
    void localizedName_data();
    void localizedName();
    void readRefusesSpecialAndLargeFiles();
    void findDesktopFile_data();
    void findDesktopFile();
    void findExecutableOnPath();
    void configHome_data();
    void configHome();
    void startupKeys_data();
    void startupKeys();
    void terminalCommand_data();
    void terminalCommand();
};

// A value put in for a field code is not split again, so a path or name with blanks stays one
// argument. An empty expected list means that no command results.
void TestDesktopEntry::commandLine_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    // The blank in the first path shows whether a file name survives as one argument. The second
    // path tells codes that take one file from those that take all.
    const QStringList two { u"/d/a b.txt"_qs, u"/d/c.txt"_qs };
    QTest::newRow("blanks-and-tabs-separate")
        << u"app  -x\t-y"_qs << none << QStringList { u"app"_qs, u"-x"_qs, u"-y"_qs };
    QTest::newRow("double-quotes-group") << u"\"/opt/my app/run\" \"a b\""_qs << none
                                         << QStringList { u"/opt/my app/run"_qs, u"a b"_qs };
    // Inside quotes a backslash goes away before a backslash, dollar sign, double quote or
    // backtick. Once C++ has read the literal, the first quoted argument has two backslashes and
    // comes out with one. The escaped $HOME stays plain text and no variable is looked up.
    QTest::newRow("quoted-escapes")
        << u"app \"a\\\\b\" \"\\$HOME\" \"say \\\"hi\\\"\" \"\\`x\\`\""_qs << none
        << QStringList { u"app"_qs, u"a\\b"_qs, u"$HOME"_qs, u"say \"hi\""_qs, u"`x`"_qs };
    // Before another character, here n, the backslash is ordinary text: the argument keeps its
    // four characters and gains no line break.
    QTest::newRow("quoted-backslash-before-other-stays")
        << u"app \"a\\nb\""_qs << none << QStringList { u"app"_qs, u"a\\nb"_qs };
    // Quotes make an argument even with nothing between them; dropping it would move x from index
    // 2 to index 1. QString() compares equal to any empty string, so null and empty are not told
    // apart here.
    QTest::newRow("empty-quoted-argument-kept")
        << u"app \"\" x"_qs << none << QStringList { u"app"_qs, QString(), u"x"_qs };
    // An open quote voids the whole value. Even app, which was complete before it, is not
    // returned, so no half-read command results.
    QTest::newRow("open-quote-is-malformed") << u"app \"unclosed"_qs << none << QStringList();
    QTest::newRow("empty-exec") << QString() << none << QStringList();
    QTest::newRow("f-first-file-whole")
        << u"app %f"_qs << two << QStringList { u"app"_qs, u"/d/a b.txt"_qs };
    // A code that stands alone and has no value takes its argument with it. An empty string left
    // in its place would reach the program as a file name.
    QTest::newRow("f-without-file-dropped")
        << u"app %f -x"_qs << none << QStringList { u"app"_qs, u"-x"_qs };
    QTest::newRow("f-inside-argument")
        << u"app --open=%f"_qs << two << QStringList { u"app"_qs, u"--open=/d/a b.txt"_qs };
    QTest::newRow("F-every-file") << u"app %F"_qs << two
                                  << QStringList { u"app"_qs, u"/d/a b.txt"_qs, u"/d/c.txt"_qs };
    // For local files %u and %U give the plain path, as %f and %F do, not a file: URL.
    QTest::newRow("u-first-file") << u"app %u"_qs << two
                                  << QStringList { u"app"_qs, u"/d/a b.txt"_qs };
    QTest::newRow("U-every-file") << u"app %U"_qs << two
                                  << QStringList { u"app"_qs, u"/d/a b.txt"_qs, u"/d/c.txt"_qs };
    QTest::newRow("U-without-files") << u"app %U"_qs << none << QStringList { u"app"_qs };
    // One code becomes two arguments here: the fixed --icon and the icon name that commandLine()
    // sets.
    QTest::newRow("i-icon-two-arguments")
        << u"app %i"_qs << none << QStringList { u"app"_qs, u"--icon"_qs, u"editor"_qs };
    QTest::newRow("c-name-one-argument")
        << u"app %c"_qs << none << QStringList { u"app"_qs, u"My Editor"_qs };
    QTest::newRow("k-entry-path") << u"app %k"_qs << none
                                  << QStringList { u"app"_qs, u"/apps/ed.desktop"_qs };
    QTest::newRow("percent-percent")
        << u"app 100%%"_qs << none << QStringList { u"app"_qs, u"100%"_qs };
    QTest::newRow("deprecated-codes-dropped")
        << u"app %d %D %n %N %v %m"_qs << none << QStringList { u"app"_qs };
    // Codes are filled in once. A second pass would turn the %c in this file name into My Editor
    // and so name a different file.
    QTest::newRow("file-names-not-expanded-again")
        << u"app %F"_qs << QStringList { u"/t/%c %f.txt"_qs }
        << QStringList { u"app"_qs, u"/t/%c %f.txt"_qs };
}

void TestDesktopEntry::commandLine()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    // Setting the fields directly goes round the parser and its value escapes, so the rows test
    // Exec quoting alone. The name, icon and filePath fields supply %c, %i and %k.
    DesktopEntry entry;
    entry.exec = exec;
    entry.name = u"My Editor"_qs;
    entry.icon = u"editor"_qs;
    entry.filePath = u"/apps/ed.desktop"_qs;
    QCOMPARE(entry.commandLine(files), expected);
    // program() takes no files but must agree with the first argument. For an empty list value(0)
    // gives an empty string, which covers the malformed and the empty Exec rows.
    QCOMPARE(entry.program(), expected.value(0));
}

// Validity hangs on the [Desktop Entry] group: rows without Type, Name or Exec are still valid and
// leave those values empty. The command column is what commandLine() makes of the single file /f.
void TestDesktopEntry::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("mimeTypes");

    QTest::newRow("basic") << QByteArray("[Desktop Entry]\nType=Application\nName=Ed\n"
                                         "Exec=ed %f\nMimeType=text/plain;text/x-c;\n")
                           << true << u"Ed"_qs << QStringList { u"ed"_qs, u"/f"_qs }
                           << QStringList { u"text/plain"_qs, u"text/x-c"_qs };
    QTest::newRow("value-escapes") << QByteArray("[Desktop Entry]\nName=a\\sb\\tc\\\\d\\ne\n")
                                   << true << u"a b\tc\\d\ne"_qs << QStringList() << QStringList();
    // Four backslashes in the file are one in a quoted argument.
    QTest::newRow("exec-backslash-through-both-escapes")
        << QByteArray("[Desktop Entry]\nExec=app \"a\\\\\\\\b\"\n") << true << QString()
        << QStringList { u"app"_qs, u"a\\b"_qs } << QStringList();
    // Name[de] comes after Name and must not overwrite it.
    QTest::newRow("localized-keys-and-comments-ignored")
        << QByteArray("# c\n[Desktop Entry]\nName=Ed\nName[de]=Er\n#Name=X\nExec=ed\n") << true
        << u"Ed"_qs << QStringList { u"ed"_qs } << QStringList();
    // The blanks around the equals sign, the one after Ed and the carriage return all have to go.
    // A carriage return left on Exec would become part of the program name.
    QTest::newRow("crlf-and-blanks-around-equals")
        << QByteArray("[Desktop Entry]\r\nName = Ed \r\nExec = ed\r\n") << true << u"Ed"_qs
        << QStringList { u"ed"_qs } << QStringList();
    // The action group sets Exec again and is the one place with a Name. The command must stay ed
    // and the name empty.
    QTest::newRow("action-group-not-taken")
        << QByteArray("[Desktop Entry]\nExec=ed\n[Desktop Action new]\nExec=ed --new\nName=N\n")
        << true << QString() << QStringList { u"ed"_qs } << QStringList();
    // Keys before the first group header, or in a group of another name, do not make an entry.
    QTest::newRow("missing-group") << QByteArray("Name=Ed\nExec=ed\n[Other]\nExec=x\n") << false
                                   << QString() << QStringList() << QStringList();
    QTest::newRow("empty") << QByteArray() << false << QString() << QStringList() << QStringList();
    // The length of 22 is passed because the data starts with a zero byte. Without it the
    // constructor would stop there and this row would repeat the empty one. The group header lacks
    // its closing bracket and so does not count.
    QTest::newRow("binary-garbage") << QByteArray("\0\xff[Desktop Entry\n=\n==\n", 22) << false
                                    << QString() << QStringList() << QStringList();
}

void TestDesktopEntry::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    QFETCH(QStringList, command);
    QFETCH(QStringList, mimeTypes);
    const auto entry = parseDesktopEntry(bytes, u"/e.desktop"_qs);
    QCOMPARE(entry.has_value(), valid);
    // Rows that expect no entry end here, as the checks below dereference it.
    if (!entry)
        return;
    QCOMPARE(entry->name, name);
    QCOMPARE(entry->commandLine({ u"/f"_qs }), command);
    QCOMPARE(entry->mimeTypes, mimeTypes);
    QCOMPARE(entry->filePath, u"/e.desktop"_qs);
}

void TestDesktopEntry::startupKeys_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("notify"); // -1 unsaid, 0 false, 1 true
    QTest::addColumn<QString>("wmClass");

    QTest::newRow("unsaid") << QByteArray("Exec=ed\n") << -1 << QString();
    QTest::newRow("false") << QByteArray("StartupNotify=false\n") << 0 << QString();
    QTest::newRow("true-with-class")
        << QByteArray("StartupNotify=true\nStartupWMClass=Ed-Window\n") << 1 << u"Ed-Window"_qs;
    QTest::newRow("other-group-not-taken")
        << QByteArray("[Desktop Action a]\nStartupNotify=false\nStartupWMClass=X\n") << -1
        << QString();
}

void TestDesktopEntry::startupKeys()
{
    QFETCH(QByteArray, keys);
    QFETCH(int, notify);
    QFETCH(QString, wmClass);
    // The row's keys are appended to a complete group header, so they belong to [Desktop Entry]
    // until a row opens another group, as the last one does.
    const auto entry = parseDesktopEntry("[Desktop Entry]\nType=Application\n" + keys);
    QVERIFY(entry);
    // The optional keeps an absent key apart from an explicit false. With notify at -1 it must
    // hold no value, and the value is then not read.
    QCOMPARE(entry->startupNotify.has_value(), notify >= 0);
    if (notify >= 0)
        QCOMPARE(*entry->startupNotify, notify == 1);
    QCOMPARE(entry->startupWMClass, wmClass);
}

// The rows pin an order: x-terminal-emulator if installed, then the current desktop's own
// terminal, then xterm. The last element of each command is the option after which the program to
// run is placed, and it differs between terminals.
void TestDesktopEntry::terminalCommand_data()
{
    QTest::addColumn<QString>("desktop"); // XDG_CURRENT_DESKTOP
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("command");

    const QStringList system { u"x-terminal-emulator"_qs, u"-e"_qs };
    QTest::newRow("systems-choice-first")
        << u"GNOME"_qs << QStringList { u"gnome-terminal"_qs, u"x-terminal-emulator"_qs } << system;
    // The variable is a colon-separated list, and a later name in it counts too: GNOME matches
    // although ubuntu stands first. Its terminal is taken before xterm, which is also installed.
    QTest::newRow("gnome-terminal-takes-double-dash")
        << u"ubuntu:GNOME"_qs << QStringList { u"gnome-terminal"_qs, u"xterm"_qs }
        << QStringList { u"gnome-terminal"_qs, u"--"_qs };
    QTest::newRow("xfce-takes-x") << u"XFCE"_qs << QStringList { u"xfce4-terminal"_qs }
                                  << QStringList { u"xfce4-terminal"_qs, u"-x"_qs };
    QTest::newRow("desktop-case-ignored")
        << u"kde"_qs << QStringList { u"konsole"_qs } << QStringList { u"konsole"_qs, u"-e"_qs };
    QTest::newRow("another-desktops-terminal-not-taken")
        << u"KDE"_qs << QStringList { u"gnome-terminal"_qs, u"xterm"_qs }
        << QStringList { u"xterm"_qs, u"-e"_qs };
    // With nothing found the result is still a command and not an empty list, so a caller cannot
    // detect a missing terminal by checking for emptiness.
    QTest::newRow("none-installed-the-systems-name") << QString() << QStringList() << system;
}

void TestDesktopEntry::terminalCommand()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, command);
    const EnvOverride current("XDG_CURRENT_DESKTOP", desktop);
    // Stands in for the PATH search, so the result depends on the row and not on the programs of
    // the machine. An empty string means not found.
    const auto findOnPath = [&](const QString &name) {
        return installed.contains(name) ? u"/usr/bin/"_qs + name : QString();
    };
    // The quorv:: is needed because the slot of the same name hides the free function inside the
    // class. The expected commands hold bare names, so the path from findOnPath must not show up
    // in the result.
    QCOMPARE(quorv::terminalCommand(findOnPath), command);
}

// A locale reads language_COUNTRY.codeset@modifier. The codeset is ignored, and parts are left off
// until a key matches; plain Name is the last resort.
void TestDesktopEntry::localizedName_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");

    // Each translation repeats its key, so a failing row shows at once which key was picked.
    const QByteArray serbian = "[Desktop Entry]\nName=Plain\nName[sr]=sr\n"
                               "Name[sr@latin]=sr@latin\nName[sr_RS]=sr_RS\n"
                               "Name[sr_RS@latin]=sr_RS@latin\nName[pt_BR]=pt_BR\n"
                               "Name[]=broken\n";
    QTest::newRow("country-and-modifier")
        << serbian << u"sr_RS.UTF-8@latin"_qs << u"sr_RS@latin"_qs;
    // Without a modifier in the locale, the @latin keys are no candidates.
    QTest::newRow("country-before-modifier-of-language") << serbian << u"sr_RS"_qs << u"sr_RS"_qs;
    // No key names sr_ME, so the country is dropped but the modifier is kept: sr@latin is chosen
    // over sr.
    QTest::newRow("language-with-modifier") << serbian << u"sr_ME@latin"_qs << u"sr@latin"_qs;
    QTest::newRow("language-alone") << serbian << u"sr_ME.UTF-8"_qs << u"sr"_qs;
    // Parts are dropped from the locale but not added, so pt does not match pt_BR.
    QTest::newRow("country-only-entry-not-for-language")
        << serbian << u"pt.UTF-8"_qs << u"Plain"_qs;
    QTest::newRow("c-locale-plain") << serbian << u"C.UTF-8"_qs << u"Plain"_qs;
    // An empty locale must not match the key Name[], whose value is "broken".
    QTest::newRow("no-locale-plain") << serbian << QString() << u"Plain"_qs;

    const QByteArray german = "[Desktop Entry]\nName=Plain\nName[de]=Malen\nName[de_AT]=Zeichnen\n"
                              "Name[de_AT@euro]=Euro-Zeichnen\nName[de@euro]=Euro-Malen\n"
                              "Name[]=Empty\n";
    QTest::newRow("de-language-and-country") << german << u"de_AT.UTF-8"_qs << u"Zeichnen"_qs;
    QTest::newRow("de-language-only-entry") << german << u"de_DE.UTF-8"_qs << u"Malen"_qs;
    QTest::newRow("de-modifier-first") << german << u"de_AT.UTF-8@euro"_qs << u"Euro-Zeichnen"_qs;
    QTest::newRow("de-language-with-modifier") << german << u"de_CH@euro"_qs << u"Euro-Malen"_qs;
    QTest::newRow("de-no-translation") << german << u"fr_FR.UTF-8"_qs << u"Plain"_qs;
}

void TestDesktopEntry::localizedName()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    const auto parsed = parseDesktopEntry(entry);
    QVERIFY(parsed);
    // The name field keeps the unlocalized value; the translation is chosen by nameFor() for the
    // locale it is given.
    QCOMPARE(parsed->name, u"Plain"_qs);
    QCOMPARE(parsed->nameFor(locale), expected);
}

// A refused file gives an empty result. The readable file comes first, to show that the refusals
// are due to the files and not to the folder they are in.
void TestDesktopEntry::readRefusesSpecialAndLargeFiles()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString good = tmp.filePath(u"good.desktop"_qs);
    // Both spellings of a true value are covered, the word and the digit 1.
    writeFile(good, "[Desktop Entry]\nName=G\nTerminal=true\nHidden=1\n");
    const auto entry = readDesktopEntry(good);
    QVERIFY(entry);
    QCOMPARE(entry->name, u"G"_qs);
    QVERIFY(entry->terminal);
    QVERIFY(entry->hidden);

    QByteArray large("[Desktop Entry]\nName=L\n");
    // 2 << 20 is 2097152 bytes. They form one long comment line, so the text itself would parse as
    // an entry named L, and its size is what the refusal must rest on.
    large += QByteArray(2 << 20, '#');
    writeFile(tmp.filePath(u"large.desktop"_qs), large);
    QVERIFY(!readDesktopEntry(tmp.filePath(u"large.desktop"_qs)));

    // A FIFO would block an open for reading until a writer came.
    const QString fifo = tmp.filePath(u"fifo.desktop"_qs);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nothing writes to this FIFO, so a blocking open would hang the test here instead of failing
    // it.
    QVERIFY(!readDesktopEntry(fifo));
    QVERIFY(!readDesktopEntry(tmp.path()));
    QVERIFY(!readDesktopEntry(tmp.filePath(u"missing.desktop"_qs)));
}

void TestDesktopEntry::findDesktopFile_data()
{
    QTest::addColumn<QStringList>("homeFiles"); // below XDG_DATA_HOME/applications
    QTest::addColumn<QStringList>("dirFiles"); // below the one XDG_DATA_DIRS entry
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected"); // "home:" or "dir:" and the relative path

    const QStringList none;
    QTest::newRow("direct") << QStringList { u"ed.desktop"_qs } << none << u"ed.desktop"_qs
                            << u"home:ed.desktop"_qs;
    QTest::newRow("dash-as-subfolder") << none << QStringList { u"kde/ed.desktop"_qs }
                                       << u"kde-ed.desktop"_qs << u"dir:kde/ed.desktop"_qs;
    // This row and the next two share the id a-b-c.desktop, with the file at a-b/c, a/b/c and
    // a/b-c. Each dash therefore has to be tried both as itself and as a folder separator.
    QTest::newRow("second-dash-as-subfolder") << QStringList { u"a-b/c.desktop"_qs } << none
                                              << u"a-b-c.desktop"_qs << u"home:a-b/c.desktop"_qs;
    QTest::newRow("both-dashes-as-subfolders") << QStringList { u"a/b/c.desktop"_qs } << none
                                               << u"a-b-c.desktop"_qs << u"home:a/b/c.desktop"_qs;
    QTest::newRow("dash-kept-in-name") << QStringList { u"a/b-c.desktop"_qs } << none
                                       << u"a-b-c.desktop"_qs << u"home:a/b-c.desktop"_qs;
    QTest::newRow("home-before-data-dirs")
        << QStringList { u"ed.desktop"_qs } << QStringList { u"ed.desktop"_qs } << u"ed.desktop"_qs
        << u"home:ed.desktop"_qs;
    QTest::newRow("later-data-dir-when-home-lacks")
        << QStringList { u"other.desktop"_qs } << QStringList { u"ed.desktop"_qs }
        << u"ed.desktop"_qs << u"dir:ed.desktop"_qs;
    QTest::newRow("missing") << QStringList { u"ed.desktop"_qs } << none << u"vi.desktop"_qs
                             << QString();
    // The file exists at exactly this path, so the empty result comes from the slash in the id.
    QTest::newRow("slash-refused")
        << QStringList { u"a/b.desktop"_qs } << none << u"a/b.desktop"_qs << QString();
    // "..-x.desktop" would name applications/../x.desktop.
    QTest::newRow("dot-dot-does-not-leave-folder")
        << QStringList { u"../x.desktop"_qs } << none << u"..-x.desktop"_qs << QString();
    QTest::newRow("empty-id") << none << none << QString() << QString();
}

void TestDesktopEntry::findDesktopFile()
{
    QFETCH(QStringList, homeFiles);
    QFETCH(QStringList, dirFiles);
    QFETCH(QString, id);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString home = tmp.filePath(u"home"_qs);
    const QString dir = tmp.filePath(u"dir"_qs);
    // The lookup goes by path, so a bare group header is content enough.
    for (const QString &f : homeFiles)
        writeFile(home + u"/applications/"_qs + f, "[Desktop Entry]\n");
    for (const QString &f : dirFiles)
        writeFile(dir + u"/applications/"_qs + f, "[Desktop Entry]\n");
    QDir().mkpath(home + u"/applications/folder.desktop"_qs); // a directory never matches
    EnvOverride dataHome("XDG_DATA_HOME", home);
    EnvOverride dataDirs("XDG_DATA_DIRS", dir);
    // The home folder must come first for its entries to win over those in the data folders. The
    // extra parentheses keep the preprocessor from splitting the braced list at its comma.
    QCOMPARE(xdgDataDirs(), (QStringList { home, dir }));

    // The temporary path is not known when the rows are built, so they carry a prefix that is
    // replaced here: dir:kde/ed.desktop becomes kde/ed.desktop below the applications folder of
    // dir. With no prefix, want stays empty, which means not found.
    QString want;
    if (expected.startsWith(u"home:"))
        want = home + u"/applications/"_qs + expected.mid(5);
    else if (expected.startsWith(u"dir:"))
        want = dir + u"/applications/"_qs + expected.mid(4);
    QCOMPARE(quorv::findDesktopFile(id), want);
    QCOMPARE(quorv::findDesktopFile(u"folder.desktop"_qs), QString());
}

void TestDesktopEntry::configHome_data()
{
    QTest::addColumn<QString>("value"); // null: unset
    QTest::addColumn<QString>("expected");
    QTest::newRow("set") << u"/c"_qs << u"/c"_qs;
    QTest::newRow("trailing-slash") << u"/c/"_qs << u"/c"_qs;
    // The path is normalized, so names can be appended with one slash: /c//./x/ becomes /c/x.
    QTest::newRow("doubled-and-dot") << u"/c//./x/"_qs << u"/c/x"_qs;
    // Unset, empty and relative values all fall back to .config below HOME, which configHome()
    // sets to /home/u.
    QTest::newRow("unset") << QString() << u"/home/u/.config"_qs;
    QTest::newRow("empty") << u""_qs << u"/home/u/.config"_qs;
    QTest::newRow("relative") << u"c/x"_qs << u"/home/u/.config"_qs;
}

void TestDesktopEntry::configHome()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    EnvOverride home("HOME", u"/home/u"_qs);
    EnvOverride config("XDG_CONFIG_HOME", value);
    QCOMPARE(xdgConfigHome(), expected);
}

// Both tool and dirtool exist in both folders, but first has a file without the execute bit and a
// directory under those names. The search must go on to second and not stop at the first name that
// matches.
void TestDesktopEntry::findExecutableOnPath()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString first = tmp.filePath(u"first"_qs);
    const QString second = tmp.filePath(u"second"_qs);
    writeFile(first + u"/tool"_qs, "#!/bin/sh\n", NoExe); // not executable: skipped
    writeFile(second + u"/tool"_qs, "#!/bin/sh\n", Exe);
    QDir().mkpath(first + u"/dirtool"_qs); // a directory: skipped
    writeFile(second + u"/dirtool"_qs, "#!/bin/sh\n", Exe);
    writeFile(first + u"/only"_qs, "#!/bin/sh\n", Exe);

    // The doubled colon leaves an empty entry between the two folders, which the search has to get
    // past to reach second.
    EnvOverride path("PATH", first + u"::"_qs + second);
    QCOMPARE(quorv::findExecutableOnPath(u"tool"_qs), second + u"/tool"_qs);
    QCOMPARE(quorv::findExecutableOnPath(u"dirtool"_qs), second + u"/dirtool"_qs);
    QCOMPARE(quorv::findExecutableOnPath(u"only"_qs), first + u"/only"_qs);
    QCOMPARE(quorv::findExecutableOnPath(u"missing"_qs), QString());
    QCOMPARE(quorv::findExecutableOnPath(QString()), QString());
    // A name with "/" is taken as it stands.
    QCOMPARE(quorv::findExecutableOnPath(first + u"/tool"_qs), first + u"/tool"_qs);
    // Such a path must still exist. The tool file in first is returned although it lacks the
    // execute bit, while a missing file gives an empty string.
    QCOMPARE(quorv::findExecutableOnPath(first + u"/none"_qs), QString());

    // A relative PATH entry gives an absolute file, usable from any directory.
    const QString oldCwd = QDir::currentPath();
    // The relative entry used below names a folder inside tmp, so it resolves only from there.
    QVERIFY(QDir::setCurrent(tmp.path()));
    {
        EnvOverride relative("PATH", u"second"_qs);
        QCOMPARE(quorv::findExecutableOnPath(u"tool"_qs), second + u"/tool"_qs);
    }
    // The working directory belongs to the whole process, and tmp is deleted when this slot
    // returns. Without this step, later tests would run from a folder that is gone.
    QVERIFY(QDir::setCurrent(oldCwd));
}

// Runs the slots without creating an application object, so the code under test must not need one.
// The moc include that follows is required because a Q_OBJECT class is defined in this source
// file.
QTEST_APPLESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
