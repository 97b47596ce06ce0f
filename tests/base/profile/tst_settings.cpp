// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/atomicfile.h"
#include "base/core/errors.h"
#include "base/core/filelock.h"
#include "base/core/termination.h"
#include "base/profile/settings.h"
#include "support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorv;
using quorv::test::readAll;
using quorv::test::writeFile;

namespace {

// Hidden and system entries are listed too, so a leftover temporary file, FIFO or dangling link
// shows up when a test compares this with the names it expects. The result is sorted by name,
// which lets it be compared with a fixed list.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
}

// The message of a status's error, empty when it is ok.
QString messageOf(const Status &status)
{
    // The error is asked for only after ok() is false. Comparing the text with an empty QString
    // then prints the unexpected message when a test fails.
    return status.ok() ? QString() : status.error().message();
}

// The three flags are positional: left, top, hints. options(false, true, true, dir) stands for
// BarOnLeft=0, KeepOnTop=1, ShowHints=1 in the file, and swapping two of them still compiles.
BarOptions options(bool onLeft, bool onTop, bool hints, const QString &iconDir)
{
    BarOptions o;
    o.BarOnLeft = onLeft;
    o.KeepOnTop = onTop;
    o.ShowHints = hints;
    o.IconDir = iconDir;
    return o;
}

// A settings file after some use.
const QByteArray UsedFile = "[Quorvell]\n"
                            "BarOnLeft=0\n"
                            "IconDir=/home/ana/.config/quorvell/icons/\n"
                            "KeepOnTop=1\n"
                            "ShowHints=1\n"
                            "ProgClick0=/usr/bin/xterm,/usr/bin/xterm,0,/home/ana/,Terminal,0\n"
                            "ProgClick1=/usr/bin/gimp,/usr/share/icons/gimp.png,0,,Images,1\n"
                            "ProgClick2=/usr/bin/vi notes.txt,,0,/home/ana/,Notes,0\n"
                            "ProgClick3=/usr/bin/htop,,0,,Processes,0\n"
                            "; items after a comment\n"
                            "ProgClick4=/usr/bin/firefox,/usr/bin/firefox,2,,Web,0\n"
                            "\n"
                            "[QuorvHist]\n"
                            "CommandLine0=/usr/bin/zip -r backup.zip /home/ana/docs\n"
                            "CommandLine1=/usr/bin/vi README.TXT\n"
                            "CommandLine2=make -C /home/ana/src all\n"
                            "CommandLine3=/usr/bin/python3 -m http.server 8000\n"
                            "CommandLine4=xdg-open /home/ana/docs/report.pdf\n";

// Fails writeFileAtomically's writes at a chosen byte of the new file.
struct FaultyWrite
{
    // Error and NoSpace return -1 with errno set to EIO or ENOSPC. ZeroCount returns 0 and leaves
    // errno alone, the case a write loop could mistake for progress and repeat without end.
    enum Kind { Error, NoSpace, ZeroCount };
    // Counted in bytes over all calls together, not in calls, so the fault falls at the same place
    // however the writer splits its data.
    qsizetype failAt = 0;
    Kind kind = Error;
    // Running total that the call operator changes, so one object serves one attempt. A second
    // attempt needs a fresh object, or it would start with the count already at failAt.
    qsizetype written = 0;

    ssize_t operator()(int fd, const void *buffer, std::size_t count)
    {
        // Once the total has reached failAt it stays there, so each later call fails as well and a
        // retry cannot get past the fault. With failAt 0 the very first call fails.
        if (written >= failAt) {
            switch (kind) {
            case Error:
                errno = EIO;
                return -1;
            case NoSpace:
                errno = ENOSPC;
                return -1;
            case ZeroCount:
                return 0;
            }
        }
        // The call that would cross the limit is cut short instead of failing. With failAt 100, 60
        // bytes written and a count of 500, 40 bytes go out and the next call meets the fault. The
        // difference is above zero here because of the check before it.
        const std::size_t allowed = std::min<std::size_t>(count, std::size_t(failAt - written));
        const ssize_t n = ::write(fd, buffer, allowed); // a short write up to failAt
        // A failed real write returns -1, which must not be taken off the total.
        if (n > 0)
            written += n;
        return n;
    }
};

// Installs a replacement write function for one scope. The destructor also runs when a failing
// check returns early or an exception passes through, so the replacement cannot leak into the next
// test. It clears the function and does not bring back an earlier one, so two guards must not be
// nested.
class WriteFunctionGuard
{
public:
    explicit WriteFunctionGuard(WriteFn fn) { setAtomicWriteFunction(std::move(fn)); }
    ~WriteFunctionGuard() { setAtomicWriteFunction(nullptr); }
};

} // namespace

namespace quorv {
// QCOMPARE finds this overload by argument-dependent lookup, which is why it sits in the namespace
// of BarOptions and not in the unnamed one. The caller owns the returned array, as with
// QTest::toString itself.
char *toString(const BarOptions &o)
{
    return QTest::toString(u"{left=%1 top=%2 hints=%3 dir=%4}"_qs.arg(o.BarOnLeft)
                               .arg(o.KeepOnTop)
                               .arg(o.ShowHints)
                               .arg(o.IconDir));
}
} // namespace quorv

// Qt Test runs the private slots in the order of declaration, and a slot ending in _data supplies
// the rows for the slot of the same name without that ending. The tests use real files in a
// temporary folder, and compare whole file contents and folder listings so that unwanted side
// effects show as well.
class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function, and again before each data row, so rows never
    // see each other's files.
    void init();
    void noFileGivesDefaults();
    void readsOptions_data();
    void readsOptions();
    void readsBarStartupItems();
    void largeFileReadsAndWrites();
    void tooLargeFileGivesDefaultsAndAProblem();
    void readsRunHistory_data();
    void readsRunHistory();
    void itemValueRoundTrip();
    void closeWrites_data();
    void closeWrites();
    void closeWithNothingToWriteLeavesNoFile();
    void iconDirThatWouldReadBackElsewhere_data();
    void iconDirThatWouldReadBackElsewhere();
    void historyReadThenClosed();
    void refusedWrite_data();
    void refusedWrite();
    void writeKeepsPermissions();
    void writeReplacesSymlinkTarget();
    void failedWriteAtEveryOffsetKeepsOldFile();
    void interruptedWritesComplete();
    void concurrentWritersLoseNoKey();
    void fileNobodyMayWriteIsKept_data();
    void fileNobodyMayWriteIsKept();
    void unwritableFolderWritesInPlace();
    void failedInPlaceWriteKeepsOldFile();
    void interruptedInPlaceWriteUndoneAtStart_data();
    void interruptedInPlaceWriteUndoneAtStart();
    void copyThatCannotBePutBackIsReadAndNamed();
    void staleNewFilesRemoved();
    void directoryFlushedAfterRename();
    void refusedAtStartIsNeverWritten_data();
    void refusedAtStartIsNeverWritten();
    void lockedFolderFailsTheWriteInTime_data();
    void lockedFolderFailsTheWriteInTime();

private:
    std::unique_ptr<QTemporaryDir> m_dir; // a fresh one for each test
    // Where the settings file of the current test belongs, inside m_dir. init() only sets the
    // name: the file exists once a test has written it.
    QString m_path;
};

void TestSettings::init()
{
    // Assigning the new folder destroys the old QTemporaryDir, which deletes its folder from disk.
    // That needs a writable folder, so the tests that set mode 0555 put 0755 back before their
    // checks can return.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(SettingsFile::fileName());
}

void TestSettings::noFileGivesDefaults()
{
    // The name is pinned here because other tests spell out quorv.ini in expected listings and
    // messages.
    QCOMPARE(SettingsFile::fileName(), u"quorv.ini"_qs);
    QVERIFY(SettingsFile::defaultPath().endsWith(u"/quorvell/quorv.ini"));
    SettingsFile settings(m_path);
    // The argument is the highest item number, not a count: 29 asks for items 0 to 29, hence 30
    // values below.
    const auto startup = settings.readBarStartup(29);
    QCOMPARE(startup.options, BarOptions());
    // The defaults are also spelled out, since comparing with BarOptions() alone would hold
    // whatever its defaults were.
    QVERIFY(startup.options.BarOnLeft && !startup.options.KeepOnTop && startup.options.ShowHints);
    QCOMPARE(startup.itemValues, QStringList(30, u",,0,,"_qs));
    // A highest item of -1 means no items at all, which other tests use to read the options alone.
    QVERIFY(settings.readBarStartup(-1).itemValues.isEmpty());
    QVERIFY(settings.readRunHistory().isEmpty());
    // The largest 32-bit signed number is still a valid item number, and an item that is not
    // stored reads as the default value.
    QCOMPARE(settings.readItemValue(2147483647), u",,0,,"_qs);
    // Reading must leave no trace: neither the settings file nor a helper file may appear in the
    // folder.
    QVERIFY(entries(m_dir->path()).isEmpty());
}

void TestSettings::readsOptions_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<BarOptions>("expected");

    QTest::newRow("used-file") << UsedFile
                               << options(false, true, true,
                                          u"/home/ana/.config/quorvell/icons/"_qs);
    // The section name is matched without regard to case. KeepOnTop=2 gives true against a default
    // of false, and ShowHints=0x0 gives false against a default of true, so both values come from
    // the file. BarOnLeft=yes gives true, which is its default as well.
    QTest::newRow("words-hex-and-two")
        << QByteArray("[quorvell]\nBarOnLeft=yes\nKeepOnTop=2\nShowHints=0x0\n")
        << options(true, true, false, {});
    // Option keys under another section do not count, so both zeros are passed over and the
    // defaults remain.
    QTest::newRow("options-in-other-section")
        << QByteArray("[QuorvHist]\nBarOnLeft=0\nShowHints=0\n") << BarOptions();
    // The stored value has 100 characters, a slash and 99 letters. Reading keeps the first 80, so
    // a slash and 79 letters are expected.
    QTest::newRow("icon-dir-cut-to-80") << "[Quorvell]\nIconDir=/" + QByteArray(99, 'd')
            + "\n" << options(true, false, true, u'/' + QString(79, QLatin1Char('d')));
}

void TestSettings::readsOptions()
{
    QFETCH(QByteArray, file);
    QFETCH(BarOptions, expected);
    writeFile(m_path, file);
    // -1 leaves the items out, so the rows test nothing but the options.
    QCOMPARE(SettingsFile(m_path).readBarStartup(-1).options, expected);
}

void TestSettings::readsBarStartupItems()
{
    QByteArray file = UsedFile;
    // The key stays but loses its value, which sets this item apart from item 5, whose key does
    // not exist.
    file.replace("ProgClick3=/usr/bin/htop,,0,,Processes,0\n", "ProgClick3=\n");
    // Item 6 is stored only under a second [Quorvell] heading at the end of the file. The expected
    // default for it shows that keys in a repeated section are not read.
    writeFile(m_path, file + "[Quorvell]\nProgClick6=in a repeated section\n");
    const auto startup = SettingsFile(m_path).readBarStartup(6);
    // Items 0 to 6, seven values. Item 4 follows a comment line in the file, so a comment does not
    // end the section. Items 5 and 6 come out as the default.
    QCOMPARE(startup.itemValues,
             (QStringList { u"/usr/bin/xterm,/usr/bin/xterm,0,/home/ana/,Terminal,0"_qs,
                            u"/usr/bin/gimp,/usr/share/icons/gimp.png,0,,Images,1"_qs,
                            u"/usr/bin/vi notes.txt,,0,/home/ana/,Notes,0"_qs,
                            QString(), // present and empty: not the default
                            u"/usr/bin/firefox,/usr/bin/firefox,2,,Web,0"_qs, u",,0,,"_qs,
                            u",,0,,"_qs }));
}

void TestSettings::largeFileReadsAndWrites()
{
    // Far over 8 MiB, the options and the history after the items, as closes append them.
    constexpr int Items = 150000;
    // The return type is stated so that a real QByteArray comes back even where Qt's string
    // builder is switched on; otherwise the lambda could return an expression that refers to dead
    // temporaries.
    const auto itemValue = [](int n) -> QByteArray {
        return "/usr/bin/program" + QByteArray::number(n) + ",/usr/share/icons/program"
            + QByteArray::number(n) + ".png,0,/home/ana/,Program " + QByteArray::number(n) + ",0";
    };
    QByteArray file = "[Quorvell]\n";
    for (int n = 0; n < Items; ++n)
        file += "ProgClick" + QByteArray::number(n) + "=" + itemValue(n) + "\n";
    file += "BarOnLeft=0\nKeepOnTop=1\n[QuorvHist]\nCommandLine0=ls -l\n";
    // Guards the premise of the test. A line with a six-digit number takes 104 bytes, so 150000
    // items make roughly 15 million bytes, against the 12582912 asked for here.
    QVERIFY(file.size() > 12 * 1024 * 1024);
    writeFile(m_path, file);

    SettingsFile settings(m_path);
    const auto startup = settings.readBarStartup(2);
    // BarOnLeft and KeepOnTop stand behind all the items, so these values are right only if the
    // section was read to its end. ShowHints is absent and keeps its default, true.
    QCOMPARE(startup.options, options(false, true, true, {}));
    QCOMPARE(startup.itemValues.value(2), QString::fromLatin1(itemValue(2)));
    QCOMPARE(messageOf(startup.problem), QString());
    QCOMPARE(settings.readItemValue(Items - 1), QString::fromLatin1(itemValue(Items - 1)));
    QCOMPARE(settings.readRunHistory(), QStringList { u"ls -l"_qs });

    QVERIFY(settings.writeItemValue(Items - 1, u"/bin/true,,0,,True,0"_qs).ok());
    // The number 149999 makes this value unique in the file, so the replacement touches one place.
    // Comparing all the bytes shows that the other items, the options and the history were carried
    // over unchanged.
    QCOMPARE(readAll(m_path),
             QByteArray(file).replace(itemValue(Items - 1), "/bin/true,,0,,True,0"));
}

void TestSettings::tooLargeFileGivesDefaultsAndAProblem()
{
    writeFile(m_path, "[Quorvell]\nBarOnLeft=0\nProgClick0=/bin/true,,0,,True,0\n");
    // Truncating to a greater length extends the file with zero bytes, to 268435457 in all, one
    // more than 256 MiB. Common file systems keep the added part as a hole, so the test needs
    // little disk space.
    QCOMPARE(::truncate(QFile::encodeName(m_path).constData(), qint64(256) * 1024 * 1024 + 1), 0);
    const auto startup = SettingsFile(m_path).readBarStartup(0);
    // The file starts with BarOnLeft=0 and an item 0, both different from the defaults. Getting
    // the defaults shows that nothing was taken from the readable beginning.
    QCOMPARE(startup.options, BarOptions());
    QCOMPARE(startup.itemValues, QStringList { u",,0,,"_qs });
    QCOMPARE(messageOf(startup.problem),
             u"quorv.ini is larger than 256 MiB and cannot be read. The bar starts "
             "with its defaults and does not write the file."_qs);
}

void TestSettings::readsRunHistory_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("used-file") << UsedFile
                               << QStringList { u"/usr/bin/zip -r backup.zip /home/ana/docs"_qs,
                                                u"/usr/bin/vi README.TXT"_qs,
                                                u"make -C /home/ana/src all"_qs,
                                                u"/usr/bin/python3 -m http.server 8000"_qs,
                                                u"xdg-open /home/ana/docs/report.pdf"_qs };
    // Entries 0 and 4 are empty and the numbers between 1 and 9 have gaps. The list closes up over
    // both, so a position in the list is not the number of its key.
    QTest::newRow("empty-entries-skipped") << QByteArray(
        "[QuorvHist]\nCommandLine0=\nCommandLine1=ls\nCommandLine4=\nCommandLine9=df\n")
                                           << QStringList { u"ls"_qs, u"df"_qs };
    // A number above 9, a negative one and one with a leading zero are all ignored: key names are
    // matched as written, so CommandLine01 is not CommandLine1.
    QTest::newRow("keys-0-to-9-only")
        << QByteArray("[QuorvHist]\nCommandLine10=x\nCommandLine-1=y\nCommandLine01=z\n")
        << QStringList();
    QTest::newRow("cut-to-80") << "[QuorvHist]\nCommandLine0=" + QByteArray(100, 'c') + "\n"
                               << QStringList { QString(80, QLatin1Char('c')) };
}

void TestSettings::readsRunHistory()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    writeFile(m_path, file);
    QCOMPARE(SettingsFile(m_path).readRunHistory(), expected);
}

void TestSettings::itemValueRoundTrip()
{
    writeFile(m_path, UsedFile);
    SettingsFile settings(m_path);
    // Item 2 is in the file already and is changed where it stands, while items 17 and 2147483647
    // are new keys.
    QVERIFY(settings.writeItemValue(2, u"/usr/bin/vi todo.txt,,0,/home/ana/,Todo,1"_qs).ok());
    QVERIFY(settings.writeItemValue(17, u"/usr/bin/gedit,,0,,Editor,0"_qs).ok());
    QVERIFY(settings.writeItemValue(2147483647, u"a,b,0,,last,0"_qs).ok());
    QCOMPARE(settings.readItemValue(2), u"/usr/bin/vi todo.txt,,0,/home/ana/,Todo,1"_qs);
    QCOMPARE(settings.readItemValue(17), u"/usr/bin/gedit,,0,,Editor,0"_qs);
    QCOMPARE(settings.readItemValue(2147483647), u"a,b,0,,last,0"_qs);

    // New keys go directly after the last key of their section, in the order they were written,
    // and before the blank line that precedes [QuorvHist]. Comments, blank lines and the other
    // section keep their bytes.
    QByteArray expected = UsedFile;
    expected.replace("ProgClick2=/usr/bin/vi notes.txt,,0,/home/ana/,Notes,0\n",
                     "ProgClick2=/usr/bin/vi todo.txt,,0,/home/ana/,Todo,1\n");
    expected.replace("ProgClick4=/usr/bin/firefox,/usr/bin/firefox,2,,Web,0\n",
                     "ProgClick4=/usr/bin/firefox,/usr/bin/firefox,2,,Web,0\n"
                     "ProgClick17=/usr/bin/gedit,,0,,Editor,0\n"
                     "ProgClick2147483647=a,b,0,,last,0\n");
    QCOMPARE(readAll(m_path), expected);
}

void TestSettings::closeWrites_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("withOptions");
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QByteArray>("after");

    // With no file to start from, both sections are created, and the option keys come in this
    // fixed order.
    QTest::newRow("new-file-with-options")
        << QByteArray() << true << QStringList { u"ls -l"_qs, u"df"_qs }
        << QByteArray("[Quorvell]\nBarOnLeft=0\nIconDir=/icons/\nKeepOnTop=1\nShowHints=0\n"
                      "[QuorvHist]\nCommandLine0=ls -l\nCommandLine1=df\n");
    QTest::newRow("new-file-history-only") << QByteArray() << false << QStringList { u"ls"_qs }
                                           << QByteArray("[QuorvHist]\nCommandLine0=ls\n");
    // The new history has two entries and the file has five. Only CommandLine0 and CommandLine1
    // are replaced; CommandLine2 to CommandLine4 stay as they are, because a close does not erase
    // the keys past its list.
    QByteArray replaced = UsedFile;
    replaced.replace(
        "BarOnLeft=0\nIconDir=/home/ana/.config/quorvell/icons/\nKeepOnTop=1\nShowHints=1",
        "BarOnLeft=0\nIconDir=/icons/\nKeepOnTop=1\nShowHints=0");
    replaced.replace("CommandLine0=/usr/bin/zip -r backup.zip /home/ana/docs\n"
                     "CommandLine1=/usr/bin/vi README.TXT\n",
                     "CommandLine0=ls -l\nCommandLine1=df\n");
    QTest::newRow("used-file-with-options-later-entries-untouched")
        << UsedFile << true << QStringList { u"ls -l"_qs, u"df"_qs } << replaced;
    QByteArray historyOnly = UsedFile;
    historyOnly.replace("CommandLine0=/usr/bin/zip -r backup.zip /home/ana/docs\n",
                        "CommandLine0=ls -l\n");
    QTest::newRow("used-file-without-options")
        << UsedFile << false << QStringList { u"ls -l"_qs } << historyOnly;
    // The options passed are false, true and false, so yes becomes 0, true becomes 1 and 0x1
    // becomes 0. The file uses CRLF, and the added IconDir line follows suit. The empty history
    // adds no [QuorvHist] section.
    QTest::newRow("words-become-digits")
        << QByteArray("[Quorvell]\r\nBarOnLeft=yes\r\nKeepOnTop=true\r\nShowHints=0x1\r\n") << true
        << QStringList()
        << QByteArray("[Quorvell]\r\nBarOnLeft=0\r\nKeepOnTop=1\r\nShowHints=0\r\n"
                      "IconDir=/icons/\r\n");
    // Twelve commands go in, but the expected text is built for numbers 0 to 9 only, so cmd10 and
    // cmd11 are dropped.
    QStringList many;
    QByteArray manyKeys = "[QuorvHist]\n";
    for (int i = 0; i < 12; ++i) {
        many.append(u"cmd"_qs + QString::number(i));
        if (i < 10)
            manyKeys
                += "CommandLine" + QByteArray::number(i) + "=cmd" + QByteArray::number(i) + "\n";
    }
    QTest::newRow("at-most-ten-entries") << QByteArray() << false << many << manyKeys;
    // The cut to 80 characters is made on writing as well as on reading, so 100 characters in the
    // list leave 80 in the file.
    QTest::newRow("entry-cut-to-80")
        << QByteArray() << false << QStringList { QString(100, QLatin1Char('c')) }
        << "[QuorvHist]\nCommandLine0=" + QByteArray(80, 'c') + "\n";
}

void TestSettings::closeWrites()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, withOptions);
    QFETCH(QStringList, history);
    QFETCH(QByteArray, after);
    // An empty "before" means that no file exists, not that an empty one does.
    if (!before.isEmpty())
        writeFile(m_path, before);
    SettingsFile settings(m_path);
    // Without options the close gets std::nullopt and must leave the [Quorvell] keys alone.
    // Passing a default BarOptions instead would overwrite them.
    QVERIFY(settings
                .writeClose(withOptions ? std::optional(options(false, true, false, u"/icons/"_qs))
                                        : std::nullopt,
                            history)
                .ok());
    QCOMPARE(readAll(m_path), after);
    // The folder holds the settings file and nothing else, so no temporary file outlives a
    // successful close.
    QCOMPARE(entries(m_dir->path()), QStringList { u"quorv.ini"_qs });
}

void TestSettings::closeWithNothingToWriteLeavesNoFile()
{
    // No options and an empty history are a success with nothing to do: the close must not create
    // an empty file.
    QVERIFY(SettingsFile(m_path).writeClose(std::nullopt, {}).ok());
    QVERIFY(entries(m_dir->path()).isEmpty());
}

void TestSettings::iconDirThatWouldReadBackElsewhere_data()
{
    QTest::addColumn<QString>("iconDir");
    QTest::addColumn<bool>("written");
    // One slash, 78 letters and one slash make 80 characters, the longest value that reads back
    // whole. The next row puts one more slash in front, and reading would cut its 81 characters to
    // 80 and so name another directory.
    const QString eighty = u'/' + QString(78, QLatin1Char('d')) + u'/';
    QTest::newRow("eighty-characters") << eighty << true;
    QTest::newRow("eighty-one-characters") << u'/' + eighty << false;
    // A path below /proc/self/fd depends on a descriptor of the running process, so it would mean
    // something else, or nothing, in the next run.
    QTest::newRow("run-local-name") << u"/proc/self/fd/7/quorvell/"_qs << false;
}

// Such a directory is the settings directory taken for an empty IconDir: the
// stored value stays as it was, and the other options are written.
void TestSettings::iconDirThatWouldReadBackElsewhere()
{
    QFETCH(QString, iconDir);
    QFETCH(bool, written);
    writeFile(m_path, "[Quorvell]\nIconDir=\n");
    // Leaving out the directory is no error: the close still reports success.
    QVERIFY(SettingsFile(m_path).writeClose(options(false, true, false, iconDir), {}).ok());
    const QByteArray expected = written
        ? "[Quorvell]\nIconDir=" + iconDir.toUtf8() + "\nBarOnLeft=0\nKeepOnTop=1\nShowHints=0\n"
        : QByteArray("[Quorvell]\nIconDir=\nBarOnLeft=0\nKeepOnTop=1\nShowHints=0\n");
    QCOMPARE(readAll(m_path), expected);
}

void TestSettings::historyReadThenClosed()
{
    // Entry 0 is empty and entry 2 is longer than 80 characters, so the list that is read differs
    // from the keys both in numbering and in length.
    writeFile(m_path,
              "[QuorvHist]\nCommandLine0=\nCommandLine1=/usr/bin/vi notes\nCommandLine2="
                  + QByteArray(100, 'x') + "\n");
    SettingsFile settings(m_path);
    const QStringList history = settings.readRunHistory();
    QCOMPARE(history, (QStringList { u"/usr/bin/vi notes"_qs, QString(80, QLatin1Char('x')) }));
    QVERIFY(settings.writeClose(std::nullopt, history).ok());
    // Numbered again from 0: CommandLine2 keeps its old value, so the next start shows the
    // command twice.
    QCOMPARE(readAll(m_path),
             "[QuorvHist]\nCommandLine0=/usr/bin/vi notes\nCommandLine1=" + QByteArray(80, 'x')
                 + "\nCommandLine2=" + QByteArray(100, 'x') + "\n");
    QCOMPARE(settings.readRunHistory(),
             (QStringList { u"/usr/bin/vi notes"_qs, QString(80, QLatin1Char('x')),
                            QString(80, QLatin1Char('x')) }));
    // This applies to the next check only. The file now gives three entries against two in the
    // list, and that difference is accepted. If the sizes ever became equal, Qt Test would report
    // an unexpected pass, and this line would have to go.
    QEXPECT_FAIL("", "kept: the close neither writes nor erases the keys past the list", Continue);
    QCOMPARE(settings.readRunHistory().size(), history.size());
}

void TestSettings::refusedWrite_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("item") << u"item"_qs;
    QTest::newRow("close") << u"close"_qs;
}

void TestSettings::refusedWrite()
{
    QFETCH(QString, operation);
    // The settings directory is a regular file: refused for root too.
    const QString notADirectory = m_dir->filePath(u"quorvell"_qs);
    writeFile(notADirectory, "not a directory\n");
    SettingsFile settings(notADirectory + u"/quorv.ini");
    // Reading below a path that is not a directory is no failure for the caller; it gives the
    // default, as a missing file does.
    QCOMPARE(settings.readItemValue(0), u",,0,,"_qs);
    // orThrow() turns the returned status into an exception, so the handler checks the error's
    // type as well as its text.
    try {
        if (operation == u"item")
            settings.writeItemValue(0, u"a,,0,,,0"_qs).orThrow();
        else
            settings.writeClose(BarOptions(), { u"ls"_qs }).orThrow();
        QFAIL("written");
    } catch (const ProfileWriteError &e) {
        QCOMPARE(e.message(), u"Unable to write to quorv.ini"_qs);
    }
    QCOMPARE(readAll(notADirectory), QByteArray("not a directory\n"));
    QCOMPARE(entries(m_dir->path()), QStringList { u"quorvell"_qs });
}

void TestSettings::writeKeepsPermissions()
{
    writeFile(m_path, UsedFile);
    const QByteArray name = QFile::encodeName(m_path);
    // The new contents arrive in a new file that is renamed over the old one, so the old mode
    // survives only if it is copied. 0640 is chosen here to make a loss visible.
    QCOMPARE(::chmod(name.constData(), 0640), 0);
    QVERIFY(SettingsFile(m_path).writeItemValue(3, u"x,,0,,,0"_qs).ok());
    struct stat info
    {
    };
    QCOMPARE(::stat(name.constData(), &info), 0);
    // The mask drops the file type and keeps the permission bits together with the set-id and
    // sticky bits.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QCOMPARE(SettingsFile(m_path).readItemValue(3), u"x,,0,,,0"_qs);
}

void TestSettings::writeReplacesSymlinkTarget()
{
    QVERIFY(QDir(m_dir->path()).mkdir(u"real"_qs));
    const QString target = m_dir->filePath(u"real/quorv.ini"_qs);
    writeFile(target, UsedFile);
    // The link target is relative and is resolved from the folder of the link, not from the
    // current directory.
    QVERIFY(QFile::link(u"real/quorv.ini"_qs, m_path));
    SettingsFile settings(m_path);
    QVERIFY(settings.writeClose(std::nullopt, { u"ls"_qs }).ok());
    // Renaming a new file over m_path itself would have replaced the link with a regular file. The
    // write has to follow the link and replace what it points to.
    QVERIFY(QFileInfo(m_path).isSymLink());
    QByteArray expected = UsedFile;
    expected.replace("CommandLine0=/usr/bin/zip -r backup.zip /home/ana/docs\n",
                     "CommandLine0=ls\n");
    QCOMPARE(readAll(target), expected);
    QCOMPARE(settings.readRunHistory().first(), u"ls"_qs);
    // This folder is checked because a replacement file must be on the same file system as its
    // target to be renamed, which makes the target's folder the likely place for a leftover.
    QCOMPARE(entries(m_dir->filePath(u"real"_qs)), QStringList { u"quorv.ini"_qs });
}

void TestSettings::failedWriteAtEveryOffsetKeepsOldFile()
{
    writeFile(m_path, UsedFile);
    const BarOptions changed = options(true, false, false, u"/home/ana/icons/"_qs);
    const QStringList history { u"/usr/bin/vi README.TXT"_qs, u"make -C /home/ana/src all"_qs,
                                u"/usr/bin/zip -r backup.zip /home/ana/docs"_qs };
    // The content the close writes, found on a copy.
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(u"quorv.ini"_qs);
    writeFile(copy, UsedFile);
    QVERIFY(SettingsFile(copy).writeClose(changed, history).ok());
    const QByteArray newContent = readAll(copy);
    // Premise of the loop below: if the close produced the same bytes, an unchanged file would not
    // tell a refused write from a completed one.
    QVERIFY(newContent != UsedFile);

    int tries = 0;
    // Each kind of fault is tried at each offset, so the number of tries is three times the size
    // of the new content.
    for (const auto kind : { FaultyWrite::Error, FaultyWrite::NoSpace, FaultyWrite::ZeroCount }) {
        // The last offset leaves one byte unwritten. An offset equal to the size would let the
        // whole content through, and the fault would never strike.
        for (qsizetype offset = 0; offset < newContent.size(); ++offset) {
            {
                // A fresh FaultyWrite starts counting at 0 for each attempt, and the inner block
                // removes it before the files are examined.
                WriteFunctionGuard guard(FaultyWrite { offset, kind });
                try {
                    SettingsFile(m_path).writeClose(changed, history).orThrow();
                    QFAIL(qPrintable(u"written despite a fault at %1"_qs.arg(offset)));
                } catch (const ProfileWriteError &e) {
                    QCOMPARE(e.message(), u"Unable to write to quorv.ini"_qs);
                }
            }
            ++tries;
            if (readAll(m_path) != UsedFile)
                QFAIL(qPrintable(u"old file changed after a fault at %1"_qs.arg(offset)));
            // Checked after each fault and not once at the end, because a later write clears away
            // stale new files and would hide what an earlier one left.
            if (entries(m_dir->path()) != QStringList { u"quorv.ini"_qs })
                QFAIL(qPrintable(
                    u"left %1 after a fault at %2"_qs.arg(entries(m_dir->path()).join(u' '))
                        .arg(offset)));
        }
    }
    qInfo("%d faulty writes of %lld bytes, old file kept each time", tries,
          qlonglong(newContent.size()));

    // Without a fault the same close goes through.
    QVERIFY(SettingsFile(m_path).writeClose(changed, history).ok());
    QCOMPARE(readAll(m_path), newContent);
}

void TestSettings::interruptedWritesComplete()
{
    writeFile(m_path, UsedFile);
    // Every other call is interrupted, and the others write one byte at a time.
    bool interrupt = true;
    int interrupted = 0;
    WriteFunctionGuard guard([&](int fd, const void *buffer, std::size_t count) -> ssize_t {
        interrupt = !interrupt;
        if (!interrupt) {
            ++interrupted;
            errno = EINTR;
            return -1;
        }
        return ::write(fd, buffer, std::min<std::size_t>(count, 1));
    });
    QVERIFY(SettingsFile(m_path).writeItemValue(0, u"a,,0,,,0"_qs).ok());
    QVERIFY(interrupted > 1); // the write went through the interrupting function
    QByteArray expected = UsedFile;
    expected.replace("ProgClick0=/usr/bin/xterm,/usr/bin/xterm,0,/home/ana/,Terminal,0\n",
                     "ProgClick0=a,,0,,,0\n");
    QCOMPARE(readAll(m_path), expected);
}

// Two processes store 400 items each, all at once: every key is in the file
// afterwards. Without the lock each read-change-rename may undo the other's.
void TestSettings::concurrentWritersLoseNoKey()
{
    constexpr int Keys = 400;
    writeFile(m_path, UsedFile);
    pid_t children[2];
    for (int writer = 0; writer < 2; ++writer) {
        children[writer] = ::fork();
        QVERIFY(children[writer] >= 0);
        if (children[writer] == 0) {
            int status = 0;
            try {
                SettingsFile settings(m_path);
                // Writer 0 stores items 1000 to 1399 and writer 1 items 2000 to 2399. The ranges
                // do not overlap, so a missing key can only come from one process overwriting the
                // other's result.
                for (int i = 0; i < Keys; ++i)
                    settings
                        .writeItemValue(qint32(1000 * (writer + 1) + i),
                                        u"w%1,,0,,k%2,0"_qs.arg(writer).arg(i))
                        .orThrow();
            } catch (...) {
                // No exception may leave the child's branch, or the child would go on running the
                // parent's tests. It reports through its exit status, and _exit skips the exit
                // handlers and destructors, among them the one that would delete the folder.
                status = 1;
            }
            ::_exit(status);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status, so a normal exit is required first.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const SettingsFile settings(m_path);
    int lost = 0;
    for (int writer = 0; writer < 2; ++writer) {
        for (int i = 0; i < Keys; ++i) {
            // The value is compared, not just the presence of the key, so an item with the other
            // writer's text counts as lost too.
            if (settings.readItemValue(qint32(1000 * (writer + 1) + i))
                != u"w%1,,0,,k%2,0"_qs.arg(writer).arg(i))
                ++lost;
        }
    }
    qInfo("two writers of %d keys each: %d keys lost", Keys, lost);
    QCOMPARE(lost, 0);
    QCOMPARE(settings.readRunHistory().size(), 5); // the rest of the file is whole
    QCOMPARE(entries(m_dir->path()), QStringList { u"quorv.ini"_qs });
}

void TestSettings::fileNobodyMayWriteIsKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("read-only-for-all") << 0444;
    QTest::newRow("owner-may-only-read") << 0400;
    QTest::newRow("no-bits") << 0;
}

void TestSettings::fileNobodyMayWriteIsKept()
{
    QFETCH(int, mode);
    writeFile(m_path, UsedFile);
    const QByteArray name = QFile::encodeName(m_path);
    // The folder stays writable, so a rename over the file would succeed whatever its bits say.
    // The refusal has to come from looking at the mode.
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
    // Root ignores the bits; the program does not.
    try {
        SettingsFile(m_path).writeClose(BarOptions(), { u"ls"_qs }).orThrow();
        QFAIL("written");
    } catch (const ProfileWriteError &e) {
        QCOMPARE(e.message(), u"Unable to write to quorv.ini"_qs);
    }
    ::chmod(name.constData(), 0600);
    // Mode 0600 was set just before because the row without any bits could not be read back
    // otherwise, except by root.
    QCOMPARE(readAll(m_path), UsedFile);
    struct stat info
    {
    };
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), 0600);
    QCOMPARE(entries(m_dir->path()), QStringList { u"quorv.ini"_qs });
}

// The folder may not be written, the file may: the file is written in place,
// the same file afterwards, and no copy is left behind.
void TestSettings::unwritableFolderWritesInPlace()
{
    // TMPDIR points to a folder of the test's own, so a copy left among the temporary files would
    // be seen in the last check.
    QTemporaryDir temp;
    test::EnvOverride tmpdir("TMPDIR", temp.path());
    writeFile(m_path, UsedFile);
    const QByteArray name = QFile::encodeName(m_path);
    const QByteArray dir = QFile::encodeName(m_dir->path());
    struct stat before
    {
    };
    QCOMPARE(::stat(name.constData(), &before), 0);
    QCOMPARE(::chmod(dir.constData(), 0555), 0);
    // The exception is stored and not reported at once: the folder must get mode 0755 back before
    // a check can return from the test, or its removal would fail.
    std::exception_ptr failure;
    try {
        SettingsFile(m_path).writeItemValue(3, u"x,,0,,,0"_qs).orThrow();
    } catch (...) {
        failure = std::current_exception();
    }
    ::chmod(dir.constData(), 0755);
    QVERIFY(!failure);
    struct stat after
    {
    };
    QCOMPARE(::stat(name.constData(), &after), 0);
    // The same inode number before and after means that the existing file was rewritten; a rename
    // would have put another inode under the name.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(SettingsFile(m_path).readItemValue(3), u"x,,0,,,0"_qs);
    QByteArray expected = UsedFile;
    expected.replace("ProgClick3=/usr/bin/htop,,0,,Processes,0\n", "ProgClick3=x,,0,,,0\n");
    QCOMPARE(readAll(m_path), expected);
    QCOMPARE(entries(m_dir->path()), QStringList { u"quorv.ini"_qs });
    QCOMPARE(entries(temp.path()), QStringList());
}

void TestSettings::failedInPlaceWriteKeepsOldFile()
{
    QTemporaryDir temp;
    test::EnvOverride tmpdir("TMPDIR", temp.path());
    writeFile(m_path, UsedFile);
    const QByteArray dir = QFile::encodeName(m_dir->path());
    QCOMPARE(::chmod(dir.constData(), 0555), 0);
    // The copy is written whole (its writes come first), then one write of the
    // new contents fails half-way; putting the old contents back goes through.
    qsizetype written = 0;
    bool faulted = false;
    // The result is kept in a flag so that the check waits until the folder is writable again.
    bool failed = false;
    {
        WriteFunctionGuard guard([&](int fd, const void *buffer, std::size_t count) -> ssize_t {
            // The count covers the copy and the new contents together. The copy accounts for
            // UsedFile.size() bytes, one more call writes 40 bytes of new contents, and the call
            // after that fails. The file is then part new and part old, which is the state that
            // has to be undone.
            if (!faulted && written >= UsedFile.size() + 40) {
                // The fault strikes once. The old contents are put back through this same
                // function, so a lasting fault would block the recovery under test.
                faulted = true;
                errno = ENOSPC;
                return -1;
            }
            const ssize_t n = ::write(fd, buffer, std::min<std::size_t>(count, 40));
            written += n;
            return n;
        });
        try {
            SettingsFile(m_path).writeClose(BarOptions(), { u"ls"_qs }).orThrow();
        } catch (const ProfileWriteError &e) {
            failed = e.message() == u"Unable to write to quorv.ini";
        }
    }
    ::chmod(dir.constData(), 0755);
    // Without this the test could pass on an error that came from somewhere else, before the
    // planned fault.
    QVERIFY(faulted);
    QVERIFY(failed);
    QCOMPARE(readAll(m_path), UsedFile);
    QCOMPARE(entries(m_dir->path()), QStringList { u"quorv.ini"_qs });
    QCOMPARE(entries(temp.path()), QStringList());
}

// A write in place that was killed left the file half new, half old, and the
// copy of its old contents: the next start puts the copy back (the write was
// never confirmed) and removes it; the bar starts with the old settings.
void TestSettings::interruptedInPlaceWriteUndoneAtStart_data()
{
    QTest::addColumn<int>("place"); // of the copy, in inPlaceCopyNames
    QTest::addColumn<bool>("folderWritable");
    QTest::newRow("copy-in-the-state-folder") << 1 << false;
    QTest::newRow("copy-in-the-runtime-folder") << 2 << false;
    QTest::newRow("copy-beside-folder-writable-again") << 0 << true;
}

void TestSettings::interruptedInPlaceWriteUndoneAtStart()
{
    QFETCH(int, place);
    QFETCH(bool, folderWritable);
    QTemporaryDir folders;
    // Both variables must be set before inPlaceCopyNames() is called, because the places of the
    // copy depend on them. The overrides also keep the test away from the user's own folders.
    test::EnvOverride state("XDG_STATE_HOME", folders.filePath(u"state"_qs));
    test::EnvOverride runtime("XDG_RUNTIME_DIR", folders.filePath(u"runtime"_qs));
    const QByteArray dir = QFile::encodeName(m_dir->path());
    // Imitates a half-finished write: one value at the start is already changed and the last 20
    // bytes are missing. Neither matches the copy, so both ends of the file show whether it was
    // restored.
    QByteArray mixed = UsedFile;
    mixed.replace("[Quorvell]\nBarOnLeft=0", "[Quorvell]\nBarOnLeft=1");
    mixed.chop(20);
    writeFile(m_path, mixed);
    const QString copy = inPlaceCopyNames(m_path).at(place);
    test::writeFile(copy, UsedFile);
    if (!folderWritable)
        QCOMPARE(::chmod(dir.constData(), 0555), 0);
    // Reading at start-up is what triggers the recovery; no write is asked for. In the rows with
    // mode 0555 the file must be restored in place, since nothing can be renamed into the folder.
    const SettingsFile::BarStartup startup = SettingsFile(m_path).readBarStartup(4);
    ::chmod(dir.constData(), 0755);
    QCOMPARE(messageOf(startup.problem), QString());
    // The damaged file says 1 and the copy says 0, so false means that the options were read after
    // the copy had been put back.
    QCOMPARE(startup.options.BarOnLeft, false);
    QCOMPARE(startup.itemValues.at(3), u"/usr/bin/htop,,0,,Processes,0"_qs);
    QCOMPARE(readAll(m_path), UsedFile);
    // An empty name means that no copy is left in any of the places searched.
    QCOMPARE(findInPlaceCopy(m_path), QString());
    QCOMPARE(entries(m_dir->path()), QStringList { u"quorv.ini"_qs });
}

// A copy that cannot be put back (here the file is gone) is not removed
// unseen: the bar reads the settings from it, says where it is, and writes
// nothing while it is there.
void TestSettings::copyThatCannotBePutBackIsReadAndNamed()
{
    const QString copy = inPlaceCopyNames(m_path).at(1);
    test::writeFile(copy, UsedFile);
    // This object is kept for the later reads, which have to go on using the copy after start-up
    // has found it.
    SettingsFile settings(m_path);
    const SettingsFile::BarStartup startup = settings.readBarStartup(4);
    QCOMPARE(messageOf(startup.problem),
             u"A write of quorv.ini was interrupted and could not be undone. The bar reads its "
             u"old contents from "_qs
                 + copy + u" and does not write the file while that copy is there."_qs);
    QCOMPARE(startup.options.BarOnLeft, false);
    QCOMPARE(settings.readItemValue(3), u"/usr/bin/htop,,0,,Processes,0"_qs);
    QCOMPARE(settings.readRunHistory().value(1), u"/usr/bin/vi README.TXT"_qs);
    // A new object is used here, so the refusal comes from the copy being there and not from what
    // the first object remembers.
    QVERIFY_THROWS_EXCEPTION(ProfileWriteError,
                             SettingsFile(m_path).writeItemValue(3, u"x"_qs).orThrow());
    QVERIFY(!QFileInfo::exists(m_path));
    QCOMPARE(readAll(copy), UsedFile);
    QCOMPARE(findInPlaceCopy(m_path), copy);
}

// What a write killed midway left is removed by the next write; files of
// other names are not.
void TestSettings::staleNewFilesRemoved()
{
    writeFile(m_path, UsedFile);
    // The names to be removed are the settings file's own name, .quorv-new- and exactly six
    // characters.
    const QStringList stale { u"quorv.ini.quorv-new-a1B2c3"_qs, u"quorv.ini.quorv-new-zzzzzz"_qs };
    // Near misses, each wrong in one respect: seven characters, two characters, another ending,
    // another file, another marker, and an extra letter in front. Deleting by a loose pattern
    // would take some of them.
    const QStringList others { u"quorv.ini.quorv-new-a1B2c3d"_qs,
                               u"quorv.ini.quorv-new-ab"_qs,
                               u"quorv.ini.backup"_qs,
                               u"other.ini.quorv-new-a1B2c3"_qs,
                               u"quorv.ini.quorv-old-a1B2c3"_qs,
                               u"xquorv.ini.quorv-new-a1B2c3"_qs };
    for (const QString &name : stale + others)
        writeFile(m_dir->filePath(name), "half a file");
    QVERIFY(SettingsFile(m_path).writeItemValue(0, u"a,,0,,,0"_qs).ok());
    QStringList expected = others;
    expected << u"quorv.ini"_qs;
    // entries() lists by name, so the expected names have to be in order as well.
    expected.sort();
    QCOMPARE(entries(m_dir->path()), expected);
}

void TestSettings::directoryFlushedAfterRename()
{
    writeFile(m_path, UsedFile);
    struct stat dirInfo
    {
    };
    QCOMPARE(::stat(QFile::encodeName(m_dir->path()).constData(), &dirInfo), 0);
    QStringList syncs;
    // The hook runs in place of the flush and can look at the disk at that moment. It tells the
    // folder from a file by its inode, and while m_path still shows the old contents it knows that
    // the rename has not happened yet.
    setAtomicSyncFunction([&](int fd) {
        struct stat info
        {
        };
        ::fstat(fd, &info);
        const bool isDir = S_ISDIR(info.st_mode) && info.st_ino == dirInfo.st_ino;
        // The new file is still where it was written until the rename.
        syncs << (isDir                                                      ? u"directory"_qs
                      : QFile::exists(m_path) && readAll(m_path) == UsedFile ? u"new file"_qs
                                                                             : u"other"_qs);
        // The real flush still takes place and its result is handed on, so the writer goes on as
        // it normally would.
        return ::fsync(fd);
    });
    QVERIFY(SettingsFile(m_path).writeItemValue(0, u"a,,0,,,0"_qs).ok());
    // The hook refers to local variables of this test, so it must be removed before they go out of
    // scope.
    setAtomicSyncFunction(nullptr);
    // The order matters. Flushing the new file before the rename keeps a crash from leaving the
    // name on incomplete data, and flushing the folder afterwards makes the rename itself lasting.
    QCOMPARE(syncs, (QStringList { u"new file"_qs, u"directory"_qs }));
    QCOMPARE(SettingsFile(m_path).readItemValue(0), u"a,,0,,,0"_qs);
}

// A file that start-up could not read is not written for the rest of the run:
// the close writes nothing and goes on, an item is refused with the reason,
// and that holds even when the file has become readable meanwhile.
void TestSettings::refusedAtStartIsNeverWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("folder") << u"folder"_qs
                            << u"quorv.ini is not a regular file and cannot be read"_qs;
    QTest::newRow("fifo") << u"fifo"_qs << u"quorv.ini is not a regular file and cannot be read"_qs;
    QTest::newRow("too-large") << u"too-large"_qs
                               << u"quorv.ini is larger than 256 MiB and cannot be read"_qs;
    QTest::newRow("unreadable") << u"unreadable"_qs << u"quorv.ini cannot be read"_qs;
}

void TestSettings::refusedAtStartIsNeverWritten()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    const QByteArray name = QFile::encodeName(m_path);
    const QByteArray small = "[Quorvell]\nBarOnLeft=0\n";
    if (kind == u"folder") {
        QVERIFY(QDir().mkdir(m_path));
    } else if (kind == u"fifo") {
        // An ordinary open of a FIFO for reading waits for a writer, and none comes here. Start-up
        // has to refuse the file without getting stuck.
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == u"too-large") {
        writeFile(m_path, small);
        QCOMPARE(::truncate(name.constData(), qint64(256) * 1024 * 1024 + 1), 0);
    } else {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        writeFile(m_path, small);
        QCOMPARE(::chmod(name.constData(), 0), 0);
    }
    // lstat needs no right to read the file, so this works for all four kinds. Mode, size and
    // inode together show a replaced, resized or re-permissioned file.
    const auto describe = [&] {
        struct stat info
        {
        };
        ::lstat(name.constData(), &info);
        return u"mode %1 size %2 inode %3"_qs.arg(info.st_mode, 0, 8)
            .arg(info.st_size)
            .arg(info.st_ino);
    };
    const QString before = describe();

    SettingsFile settings(m_path);
    QVERIFY(settings.accepted().ok()); // until start-up has read it
    const auto startup = settings.readBarStartup(3);
    QCOMPARE(messageOf(settings.accepted()), refusal);
    QCOMPARE(messageOf(startup.problem),
             refusal + u". The bar starts with its defaults and does not write the file."_qs);
    QCOMPARE(startup.options, BarOptions());

    // The file becomes readable: the run still writes nothing.
    if (kind == u"too-large")
        QCOMPARE(::truncate(name.constData(), small.size()), 0);
    // The close reports success although it writes nothing, so that quitting the bar is not held
    // up by a file it has already complained about.
    QVERIFY(settings.writeClose(options(false, true, false, u"/icons/"_qs), { u"ls"_qs, u"df"_qs })
                .ok());
    const QString itemRefused = u"The item cannot be stored: "_qs + refusal
        + u", and the bar does not write the file in this run"_qs;
    // The second attempt shows that the refusal lasts and is not used up by the first one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            settings.writeItemValue(0, u"a,,0,,,0"_qs).orThrow();
            QFAIL("written");
        } catch (const ProfileWriteError &) {
            QFAIL("a write was tried");
        } catch (const Error &e) {
            QCOMPARE(e.message(), itemRefused);
        }
    }
    try {
        // Gives the same answer as the write would, without attempting one, so a caller can ask
        // beforehand.
        settings.checkItemWritable().orThrow();
        QFAIL("not refused");
    } catch (const Error &e) {
        QCOMPARE(e.message(), itemRefused);
    }
    // The too-large file was shortened by the test itself, so its size no longer matches the first
    // description. Its original bytes are compared instead: extending it had only added zeros
    // behind them.
    if (kind == u"too-large")
        QCOMPARE(readAll(m_path), small);
    else
        QCOMPARE(describe(), before);
    if (kind == u"folder")
        QCOMPARE(entries(m_path), QStringList());
    QCOMPARE(entries(m_dir->path()), QStringList { u"quorv.ini"_qs });
    ::chmod(name.constData(), 0600);
}

// Another program keeps the settings folder locked (`flock DIR sleep 600`):
// each write fails after the lock's limit with the usual error, or, once a
// termination has come, after a moment with Dismissed; the file keeps its
// bytes. Once the other lets go, writes go through.
void TestSettings::lockedFolderFailsTheWriteInTime_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("terminating");
    QTest::newRow("item") << u"item"_qs << false;
    QTest::newRow("close") << u"close"_qs << false;
    QTest::newRow("item-terminating") << u"item"_qs << true;
    QTest::newRow("close-terminating") << u"close"_qs << true;
}

void TestSettings::lockedFolderFailsTheWriteInTime()
{
    using namespace std::chrono_literals;
    QFETCH(QString, operation);
    QFETCH(bool, terminating);
    writeFile(m_path, UsedFile);
    // The old limits are returned and put back at the end. In the terminating rows the limit is 60
    // s, so finishing within the 5 s allowed below is possible only if the shorter termination
    // wait of 100 ms takes over.
    const auto wait = DirectoryLock::setWaitLimit(terminating ? 60s : 300ms);
    const auto terminationWait = DirectoryLock::setTerminationWait(100ms);
    // An flock lock belongs to the open file description, not to the process. A separate open of
    // the same folder therefore conflicts with the lock taken by SettingsFile, and no second
    // process is needed.
    const int holder
        = ::open(QFile::encodeName(m_dir->path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(holder >= 0);
    // LOCK_NB makes the test fail at once, instead of hanging, if the lock cannot be had.
    QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    setTerminating(terminating);

    SettingsFile settings(m_path);
    // Called twice with the same data, first against the lock and then after its release, so the
    // lock is the only difference between the two outcomes.
    const auto write = [&] {
        if (operation == u"item")
            settings.writeItemValue(0, u"a,,0,,,0"_qs).orThrow();
        else
            settings.writeClose(options(false, true, false, u"/icons/"_qs), { u"ls"_qs }).orThrow();
    };
    // The outcome is collected as text so that the terminating flag, which is shared by the whole
    // process, can be reset before a check can return.
    QString outcome;
    QElapsedTimer timer;
    timer.start();
    try {
        write();
        outcome = u"written"_qs;
    } catch (const Dismissed &) {
        outcome = u"dismissed"_qs;
    } catch (const Error &e) {
        outcome = e.message();
    }
    const qint64 waited = timer.elapsed();
    setTerminating(false);
    QCOMPARE(outcome, terminating ? u"dismissed"_qs : u"Unable to write to quorv.ini"_qs);
    QVERIFY2(waited < 5000, qPrintable(QString::number(waited)));
    QCOMPARE(readAll(m_path), UsedFile);
    QCOMPARE(entries(m_dir->path()), QStringList { u"quorv.ini"_qs });

    ::close(holder);
    // Closing the only descriptor of the holder has released the lock. An exception here would
    // fail the test, so the same object must be able to write after its earlier failure.
    write();
    QVERIFY(readAll(m_path) != UsedFile);
    DirectoryLock::setWaitLimit(wait);
    DirectoryLock::setTerminationWait(terminationWait);
}

// Provides main() without creating an application object. The .moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
