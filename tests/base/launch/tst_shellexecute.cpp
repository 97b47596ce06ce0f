// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/launch/shellexecute.h"
#include "base/xdg/desktopentry.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorv;
using quorv::test::Exe;
using quorv::test::NoExe;
using quorv::test::writeFile;

namespace {

// The test binary run with this first argument records how it was started:
// its argv[0], its arguments after the record file, working directory, open descriptors,
// blocked and ignored signals and session, as JSON into the record file.
constexpr char RecordFlag[] = "--record-launch";

// Returns the trimmed rest of the first line that begins with key. The key carries its colon, so
// that a longer field name cannot match: with "SigBlk:" the line "SigBlk:\t0000000000000000" gives
// "0000000000000000". A missing key, or a status that could not be read, gives an empty string,
// which fails a comparison with sixteen zeros instead of passing for a clear mask.
QString statusLine(const QByteArray &status, const char *key)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(qstrlen(key)).trimmed());
    }
    return {};
}

// The started program's side of the tests. main() calls it before any application object exists,
// so that Qt's own setup adds nothing to what is recorded. The exit codes 2 (too few arguments), 3
// (record not writable) and 4 (rename failed) do not reach the tests, because the program is
// detached; a failure here shows up as waitForRecord() running into its timeout.
int recordLaunch(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    // Collected before the status file and the record are opened, so that neither of them appears
    // in the list.
    QJsonArray fds;
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        while (const dirent *entry = ::readdir(dir)) {
            // Skips "." and "..", which toInt() would turn into 0 and so report as standard input.
            if (entry->d_name[0] == '.')
                continue;
            const int fd = QByteArray(entry->d_name).toInt();
            // Reading the directory takes a descriptor that is listed too; it is ours and was not
            // inherited.
            if (fd != ::dirfd(dir))
                fds.append(fd);
        }
        ::closedir(dir);
    }
    QFile statusFile(QStringLiteral("/proc/self/status"));
    const QByteArray status = statusFile.open(QIODevice::ReadOnly) ? statusFile.readAll() : "";
    QJsonArray args;
    // argv[0] is the program, argv[1] the flag and argv[2] the record file, so the arguments under
    // test begin at 3: "self --record-launch f 'a b' c" records ["a b", "c"].
    for (int i = 3; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QJsonObject record { { u"argv0"_qs, QString::fromLocal8Bit(argv[0]) },
                         { u"args"_qs, args },
                         { u"cwd"_qs, QDir::currentPath() },
                         { u"fds"_qs, fds },
                         { u"sigblk"_qs, statusLine(status, "SigBlk:") },
                         { u"sigign"_qs, statusLine(status, "SigIgn:") },
                         { u"sid"_qs, qint64(::getsid(0)) },
                         { u"startupId"_qs, qEnvironmentVariable("DESKTOP_STARTUP_ID") },
                         { u"kept"_qs, qEnvironmentVariable("QUORV_KEPT") },
                         { u"ppid"_qs, qint64(::getppid()) } };
    // Written beside and renamed, so that the test never reads half a record.
    const QString target = QString::fromLocal8Bit(argv[2]);
    QFile out(target + u".part"_qs);
    if (!out.open(QIODevice::WriteOnly))
        return 3;
    out.write(QJsonDocument(record).toJson());
    // Flushes the buffered JSON before the rename makes the file visible under the name that the
    // test polls for.
    out.close();
    return ::rename(QFile::encodeName(out.fileName()).constData(),
                    QFile::encodeName(target).constData())
            == 0
        ? 0
        : 4;
}

// Resolved to the real file because the link means something else in every process: handed on as
// it is, /proc/self/exe would name the shell inside a script. Going through /proc also makes the
// result independent of argv[0] and of the working directory.
QString selfPath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Single-quoted for a POSIX shell.
QString shellQuote(const QString &text)
{
    QString quoted = text;
    // Inside single quotes nothing can be escaped, so a quote has to close the string, add an
    // escaped quote and open it again: it's becomes 'it'\''s'.
    quoted.replace(u"'"_qs, u"'\\''"_qs);
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Only the difference between two counts means something, since listing the directory takes a
// descriptor itself. manyLaunchesLeaveNoZombieOrDescriptor() takes both counts the same way.
int openDescriptorCount()
{
    return int(QDir(u"/proc/self/fd"_qs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Our living or unreaped children, from every thread's children list.
QStringList ourChildren()
{
    QStringList children;
    const QString tasks = u"/proc/self/task"_qs;
    // The kernel keeps a children file for each thread, holding the children which that thread
    // created, so the main thread's file alone would miss those of other threads.
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + u'/' + task + u"/children"_qs);
        // A file that cannot be opened, for instance because the thread has just ended, adds
        // nothing. The ids are separated by blanks and a blank may follow the last one: "12 34 "
        // gives two entries, not three.
        if (file.open(QIODevice::ReadOnly))
            children += QString::fromLatin1(file.readAll()).split(u' ', Qt::SkipEmptyParts);
    }
    return children;
}

} // namespace

// Qt Test runs the private slots in the order of declaration: initTestCase() once, init() before
// each test function and each data row, and a slot ending in _data to supply the rows for the slot
// of the same name. Most tests launch this very binary with RecordFlag, directly or through a
// script or desktop entry, then compare the JSON it leaves behind with what was asked for. The
// tests share m_work and m_apps, so a file left there by one is seen by the next.
class TestShellExecute : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void splitShellWords_data();
    void splitShellWords();
    void errnoCodes_data();
    void errnoCodes();
    void argumentsArriveAsTyped_data();
    void argumentsArriveAsTyped();
    void startsDetachedAndClean();
    void argumentZeroIsTheProgramAsTyped();
    void spawnCodes_data();
    void spawnCodes();
    void failureCodes_data();
    void failureCodes();
    void searchOrder();
    void scriptWithoutShebangRunsWithSh();
    void documentOpensWithAssociation();
    void directoryOpensWithAssociation();
    void desktopFileRunsItsExec();
    void terminalEntryRunsInATerminal();
    void manyLaunchesLeaveNoZombieOrDescriptor();
    void environmentReachesTheProgram_data();
    void environmentReachesTheProgram();
    void startupKeysOfTheEntry_data();
    void startupKeysOfTheEntry();

private:
    // Waits (bounded) for the record file and reads it.
    QJsonObject waitForRecord(const QString &file);
    QString recordFile();
    // A desktop entry in the data home that records into file.
    void installRecorderEntry(const QString &id, const QString &file, const QString &extra = {});

    // Holds the shared files of all tests and is deleted with its contents when the test object is
    // destroyed at the end of main().
    QTemporaryDir m_tmp;
    QString m_work; // a working directory for the launches
    QString m_config; // XDG_CONFIG_HOME
    QString m_apps; // XDG_DATA_HOME/applications
    // The number of record files named so far; see recordFile().
    int m_records = 0;
};

// The order matters: the MIME database has to be located while the XDG variables still describe
// the real system, and the directories have to exist before the variables point to them.
void TestShellExecute::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // Association lookups see only what the tests install: an empty
    // configuration and data tree, plus the system's MIME database so that
    // file types are still known.
    const QString mime = QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"mime"_qs,
                                                QStandardPaths::LocateDirectory);
    // Without the database no file type can be told, so the association tests would mean nothing.
    // A skip here skips the whole test class.
    if (mime.isEmpty())
        QSKIP("no shared MIME database installed");
    const QString share = m_tmp.filePath(u"share"_qs);
    QVERIFY(QDir().mkpath(share));
    // Links the mime directory alone, so that the applications installed beside it on the system
    // stay out of sight.
    QVERIFY(QFile::link(mime, share + u"/mime"_qs));
    m_config = m_tmp.filePath(u"config"_qs);
    m_apps = m_tmp.filePath(u"data/applications"_qs);
    m_work = m_tmp.filePath(u"work"_qs);
    QVERIFY(QDir().mkpath(m_config));
    QVERIFY(QDir().mkpath(m_apps));
    QVERIFY(QDir().mkpath(m_tmp.filePath(u"etc"_qs)));
    QVERIFY(QDir().mkpath(m_work));
    // Set for the whole process: the lookups made here read these variables, and the programs
    // started inherit them.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_tmp.filePath(u"etc"_qs)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_tmp.filePath(u"data"_qs)));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(share));
    // With a desktop named, the XDG association rules also look at that desktop's own
    // mimeapps.list variants, and the results would depend on where the tests run.
    qunsetenv("XDG_CURRENT_DESKTOP");
}

// Drops the default associations that an earlier test or row wrote. The entries in m_apps are not
// touched here; the tests that install them remove them. It makes no difference if the file does
// not exist, as the result of remove() is ignored.
void TestShellExecute::init()
{
    QFile::remove(m_config + u"/mimeapps.list"_qs);
}

// Gives a new name on each call, beginning with record-1.json. A name must not be used twice:
// waitForRecord() takes the existence of the file as the sign that the program is done, so an old
// record would be read as the new one.
QString TestShellExecute::recordFile()
{
    return m_tmp.filePath(u"record-%1.json"_qs.arg(++m_records));
}

QJsonObject TestShellExecute::waitForRecord(const QString &file)
{
    // On failure the macro does a plain return, which this function cannot do because it returns a
    // value; the lambda takes that return instead. After a timeout the test is marked as failed
    // and control goes on below, where the open fails and the caller gets an empty object.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 20000); }();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(in.readAll()).object();
}

// The text ends with a newline before extra is added, so extra must consist of whole "Key=value\n"
// lines. arg() replaces the numbered markers only and leaves %F for the launcher to fill with the
// files it opens. Since the Exec line already holds the flag and the record file, whatever %F
// yields is recorded from argument 3 on.
void TestShellExecute::installRecorderEntry(const QString &id, const QString &file,
                                            const QString &extra)
{
    writeFile(
        m_apps + u'/' + id,
        (u"[Desktop Entry]\nType=Application\nName=Recorder\nExec=\"%1\" %2 \"%3\" %F\n"_qs.arg(
             selfPath(), QString::fromLatin1(RecordFlag), file)
         + extra)
            .toUtf8());
}

// In rows where ok is false the words column is not looked at: a failed split yields no list at
// all, which is different from the successful empty list of the first two rows.
void TestShellExecute::splitShellWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("empty") << QString() << true << QStringList();
    QTest::newRow("blanks-only") << u" \t\n "_qs << true << QStringList();
    QTest::newRow("blanks-tabs-newlines-separate")
        << u"  a\tb\nc  "_qs << true << QStringList { u"a"_qs, u"b"_qs, u"c"_qs };
    // A backslash has no meaning inside single quotes, so \$x" comes through with its backslash
    // and its double quote.
    QTest::newRow("single-quotes-keep-everything")
        << u"'a  b' '\\$x\"'"_qs << true << QStringList { u"a  b"_qs, u"\\$x\""_qs };
    // Once C++ has read the literal, the text is "a \"b\" \$c \`d\` \\e". Inside double quotes a
    // backslash disappears before a double quote, a dollar sign, a backquote or another backslash;
    // the next row shows that it stays before other characters.
    QTest::newRow("double-quotes-escapes") << u"\"a \\\"b\\\" \\$c \\`d\\` \\\\e\""_qs << true
                                           << QStringList { u"a \"b\" $c `d` \\e"_qs };
    QTest::newRow("double-quotes-other-backslash-stays")
        << u"\"a\\nb\\ c\""_qs << true << QStringList { u"a\\nb\\ c"_qs };
    // Here the backslash stands before a real newline and both vanish, while the row above has a
    // backslash and the letter n, which both stay.
    QTest::newRow("double-quotes-backslash-newline-joins")
        << u"\"a\\\nb\""_qs << true << QStringList { u"ab"_qs };
    QTest::newRow("backslash-escapes-blank")
        << u"a\\ b c"_qs << true << QStringList { u"a b"_qs, u"c"_qs };
    QTest::newRow("backslash-escapes-quote")
        << u"it\\'s \\\"x"_qs << true << QStringList { u"it's"_qs, u"\"x"_qs };
    QTest::newRow("backslash-newline-joins") << u"a\\\nb"_qs << true << QStringList { u"ab"_qs };
    // A backslash with nothing after it is kept as a character and is no error, unlike a quote
    // left open.
    QTest::newRow("trailing-backslash-stays") << u"a\\"_qs << true << QStringList { u"a\\"_qs };
    // A quote does not end a word, only an unquoted blank does: a, 'b c', "d e" and f have none
    // between them and become the single word "ab cd ef".
    QTest::newRow("pieces-join-into-one-word")
        << u"a'b c'\"d e\"f"_qs << true << QStringList { u"ab cd ef"_qs };
    // A pair of quotes makes a word even with nothing inside, so '' and "" give two empty words,
    // while the pair after x adds nothing to it.
    QTest::newRow("empty-quotes-are-words")
        << u"'' \"\" x''"_qs << true << QStringList { QString(), QString(), u"x"_qs };
    // Only quoting and blanks count. Operators, variables, globs and comments are plain text, so
    // a&&b stays one word and #x does not cut off the rest.
    QTest::newRow("nothing-expanded")
        << u"$HOME * ; | ~ #x $(id) `id` a&&b >f"_qs << true
        << QStringList { u"$HOME"_qs, u"*"_qs,     u";"_qs,    u"|"_qs,    u"~"_qs,
                         u"#x"_qs,    u"$(id)"_qs, u"`id`"_qs, u"a&&b"_qs, u">f"_qs };
    QTest::newRow("unicode") << u"\"gr\u00fcn \U0001F600\""_qs << true
                             << QStringList { u"gr\u00fcn \U0001F600"_qs };
    QTest::newRow("open-single-quote") << u"a 'b c"_qs << false << QStringList();
    QTest::newRow("open-double-quote") << u"a \"b c"_qs << false << QStringList();
    // The text is "b\" and its last quote is escaped, so it counts as content and the first quote
    // is never closed.
    QTest::newRow("open-double-quote-after-escape") << u"\"b\\\""_qs << false << QStringList();
}

void TestShellExecute::splitShellWords()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QStringList, words);
    // Qualified because the test slot of the same name hides the function inside this class.
    const auto result = quorv::splitShellWords(text);
    QCOMPARE(result.has_value(), ok);
    if (result)
        QCOMPARE(*result, words);
}

// Several errors share one code, so the table has a row for each error and not just for each code.
void TestShellExecute::errnoCodes_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<quint32>("code");
    QTest::newRow("ENOENT") << ENOENT << 2u;
    QTest::newRow("ENOTDIR") << ENOTDIR << 3u;
    QTest::newRow("ELOOP") << ELOOP << 3u;
    QTest::newRow("EACCES") << EACCES << 5u;
    QTest::newRow("EPERM") << EPERM << 5u;
    QTest::newRow("ETXTBSY") << ETXTBSY << 5u;
    QTest::newRow("ENOMEM") << ENOMEM << 8u;
    QTest::newRow("EAGAIN") << EAGAIN << 8u;
    QTest::newRow("E2BIG") << E2BIG << 8u;
    QTest::newRow("ENOEXEC") << ENOEXEC << 11u;
    QTest::newRow("ELIBBAD") << ELIBBAD << 11u;
    // EXDEV stands for any error without a mapping of its own and has to give the general code 1.
    QTest::newRow("other") << EXDEV << 1u;
}

void TestShellExecute::errnoCodes()
{
    QFETCH(int, error);
    QFETCH(quint32, code);
    QCOMPARE(launchCodeForErrno(error), code);
}

// Some of these cases are in splitShellWords_data() too, but here the words have to survive the
// whole way into the argv of a real process.
void TestShellExecute::argumentsArriveAsTyped_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("args");

    QTest::newRow("none") << QString() << QStringList();
    QTest::newRow("single-quoted-whole") << u"'a  b' c"_qs << QStringList { u"a  b"_qs, u"c"_qs };
    QTest::newRow("double-quoted-whole")
        << u"\"a b\" \"say \\\"hi\\\"\""_qs << QStringList { u"a b"_qs, u"say \"hi\""_qs };
    QTest::newRow("backslash-escapes") << u"a\\ b \\'"_qs << QStringList { u"a b"_qs, u"'"_qs };
    QTest::newRow("nothing-expanded")
        << u"$HOME * ; | ~ $(id)"_qs
        << QStringList { u"$HOME"_qs, u"*"_qs, u";"_qs, u"|"_qs, u"~"_qs, u"$(id)"_qs };
    // A null QString compares equal to an empty one, so these two entries match the empty strings
    // read back from the record.
    QTest::newRow("empty-arguments-kept") << u"'' \"\""_qs << QStringList { QString(), QString() };
    QTest::newRow("unicode") << u"gr\u00fcn"_qs << QStringList { u"gr\u00fcn"_qs };
}

void TestShellExecute::argumentsArriveAsTyped()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, args);
    const QString file = recordFile();
    // The flag and the record file go first, because recordLaunch() expects them as argv[1] and
    // argv[2]. With empty parameters the line ends in a blank, which adds no argument.
    const QString all
        = QString::fromLatin1(RecordFlag) + u' ' + shellQuote(file) + u' ' + parameters;
    QCOMPARE(shellExecuteWith(selfPath(), all, m_work, {}), ShellCode::Started);
    const QJsonObject record = waitForRecord(file);
    QCOMPARE(record.value(u"args"_qs).toVariant().toStringList(), args);
}

void TestShellExecute::startsDetachedAndClean()
{
    // Descriptors without close-on-exec, a blocked and an ignored signal:
    // none of them may reach the program.
    const int leaked = ::open("/dev/null", O_RDONLY);
    QVERIFY(leaked >= 0);
    int leakedPipe[2];
    QCOMPARE(::pipe(leakedPipe), 0);
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    // The signal mask and ignored signals survive an exec, unlike handlers, so a launcher that
    // does not reset them passes them on. The old mask is kept to be put back below.
    QCOMPARE(::sigprocmask(SIG_BLOCK, &block, &old), 0);
    const auto oldUsr2 = ::signal(SIGUSR2, SIG_IGN);
    const auto oldPipe = ::signal(SIGPIPE, SIG_IGN);

    const QString file = recordFile();
    // The result is only stored here and compared after the clean-up, because a failing QCOMPARE
    // returns at once and would leave the blocked signal, the ignored signals and the open
    // descriptors to the tests that follow.
    const quint32 code = shellExecuteWith(
        selfPath(), QString::fromLatin1(RecordFlag) + u' ' + shellQuote(file), m_work, {});

    ::signal(SIGPIPE, oldPipe);
    ::signal(SIGUSR2, oldUsr2);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    ::close(leaked);
    ::close(leakedPipe[0]);
    ::close(leakedPipe[1]);
    QCOMPARE(code, ShellCode::Started);

    const QJsonObject record = waitForRecord(file);
    // The program reports its directory with symbolic links resolved, so the expected path has to
    // be resolved as well; the temporary directory may lie behind a link.
    QCOMPARE(record.value(u"cwd"_qs).toString(), QDir(m_work).canonicalPath());
    const QJsonArray fds = record.value(u"fds"_qs).toArray();
    // Standard input, output and error, 0 to 2, may be open; each descriptor above them would have
    // come from us.
    for (const QJsonValue &fd : fds)
        QVERIFY2(fd.toInt() < 3, qPrintable(u"descriptor %1 was open"_qs.arg(fd.toInt())));
    // Sixteen hexadecimal digits are one bit for each of 64 signals. All of them must be clear,
    // not just those of the signals set up above.
    QCOMPARE(record.value(u"sigblk"_qs).toString(), u"0000000000000000"_qs);
    QCOMPARE(record.value(u"sigign"_qs).toString(), u"0000000000000000"_qs);
    // A different session id shows that the program left our session, so that it does not share
    // our controlling terminal.
    QVERIFY(record.value(u"sid"_qs).toInteger() != qint64(::getsid(0)));
    QVERIFY(record.value(u"ppid"_qs).toInteger() != qint64(::getpid())); // not our child
}

void TestShellExecute::argumentZeroIsTheProgramAsTyped()
{
    // The link has a name unlike the binary's, so that a launcher which passes the resolved path
    // as argv[0] is told from one which passes what was typed.
    QVERIFY(QFile::link(selfPath(), m_work + u"/qvself"_qs));
    // Runs on each way out of the function, including the early return of a failing QCOMPARE.
    const auto removeLink = qScopeGuard([&] { QFile::remove(m_work + u"/qvself"_qs); });
    const QString file = recordFile();
    QCOMPARE(shellExecuteWith(u"qvself"_qs,
                              QString::fromLatin1(RecordFlag) + u' ' + shellQuote(file), m_work,
                              {}),
             ShellCode::Started);
    QCOMPARE(waitForRecord(file).value(u"argv0"_qs).toString(), u"qvself"_qs);
}

void TestShellExecute::spawnCodes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shellFallback");
    QTest::addColumn<quint32>("code");

    QTest::newRow("started-in-directory") << u"started"_qs << false << 42u;
    QTest::newRow("missing-program") << u"missing-program"_qs << false << 2u;
    // A missing directory and a missing program are both ENOENT to the system, which
    // launchCodeForErrno() maps to 2. The 3 expected here means that the spawner has to know which
    // step failed and cannot go by the error number alone.
    QTest::newRow("missing-directory") << u"missing-directory"_qs << false << 3u;
    QTest::newRow("directory-is-a-file") << u"directory-is-a-file"_qs << false << 3u;
    QTest::newRow("not-executable") << u"not-executable"_qs << false << 5u;
    // This row and the next use the same file, executable but without a "#!" line. The kernel
    // refuses it; only with the fallback is it handed to a shell.
    QTest::newRow("script-without-fallback") << u"script"_qs << false << 11u;
    QTest::newRow("script-with-fallback") << u"script"_qs << true << 42u;
}

// The spawner alone, past the checks of the lookup.
void TestShellExecute::spawnCodes()
{
    QFETCH(QString, kind);
    QFETCH(bool, shellFallback);
    QFETCH(quint32, code);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString d = dir.path();
    const QString file = recordFile();
    QString program = selfPath();
    // The list includes argv[0], so the flag and the file arrive as argv[1] and argv[2]. It is
    // filled before the branches below change program, and stays the same for each kind.
    QStringList arguments { program, QString::fromLatin1(RecordFlag), file };
    QString directory = d;

    // The defaults above already describe this case; the empty branch only keeps it from ending in
    // "unknown kind".
    if (kind == u"started") {
    } else if (kind == u"missing-program") {
        program = d + u"/none"_qs;
    } else if (kind == u"missing-directory") {
        directory = d + u"/none"_qs;
    } else if (kind == u"directory-is-a-file") {
        writeFile(d + u"/file"_qs, "x");
        directory = d + u"/file"_qs;
    } else if (kind == u"not-executable") {
        program = d + u"/plain"_qs;
        writeFile(program, "true\n", NoExe);
    } else if (kind == u"script") {
        program = d + u"/script"_qs;
        // The shell gets the flag and the record file as "$@" and passes them on, so the script
        // leaves the same record as a direct start.
        writeFile(program, "exec " + QFile::encodeName(shellQuote(selfPath())) + " \"$@\"\n", Exe);
    } else {
        QFAIL("unknown kind");
    }
    QCOMPARE(spawnDetached(program, arguments, directory, shellFallback), code);
    // Only a program that really started writes a record; waiting in the other rows would run into
    // the timeout.
    if (code == ShellCode::Started) {
        const QJsonObject record = waitForRecord(file);
        QCOMPARE(record.value(u"cwd"_qs).toString(), QDir(d).canonicalPath());
    }
}

void TestShellExecute::failureCodes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quint32>("code");

    QTest::newRow("empty-program") << u"empty-program"_qs << 2u;
    QTest::newRow("not-on-path") << u"not-on-path"_qs << 2u;
    // Compare with the next row: if the folder exists and the file in it does not, the code is 2;
    // if the folder itself is missing, it is 3.
    QTest::newRow("missing-file-with-slash") << u"missing-file-with-slash"_qs << 2u;
    QTest::newRow("missing-folder-of-program") << u"missing-folder-of-program"_qs << 3u;
    QTest::newRow("missing-directory") << u"missing-directory"_qs << 3u;
    QTest::newRow("directory-is-a-file") << u"directory-is-a-file"_qs << 3u;
    QTest::newRow("parameters-with-open-quote") << u"open-quote"_qs << 2u;
    // The kernel refuses a script whose interpreter has no execute bit, for
    // root too.
    QTest::newRow("interpreter-not-executable") << u"interpreter-not-executable"_qs << 5u;
    QTest::newRow("interpreter-missing") << u"interpreter-missing"_qs << 2u;
    // Not handed to /bin/sh: it holds NUL bytes.
    QTest::newRow("corrupt-binary") << u"corrupt-binary"_qs << 11u;
    QTest::newRow("desktop-file-without-exec") << u"desktop-without-exec"_qs << 11u;
    QTest::newRow("desktop-file-of-a-link") << u"desktop-link"_qs << 11u;
    QTest::newRow("desktop-file-program-missing") << u"desktop-program-missing"_qs << 2u;
    // This row and the next rely on the empty configuration and data tree of initTestCase(), on
    // init() and on other tests having removed their entries. A matching association left behind
    // would start a program instead of giving 31.
    QTest::newRow("document-without-association") << u"document"_qs << 31u;
    QTest::newRow("directory-without-association") << u"directory"_qs << 31u;
    QTest::newRow("fifo") << u"fifo"_qs << 31u;
}

void TestShellExecute::failureCodes()
{
    QFETCH(QString, kind);
    QFETCH(quint32, code);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString d = dir.path();
    QString program, parameters, directory = d;

    if (kind == u"empty-program") {
    } else if (kind == u"not-on-path") {
        program = u"quorv-no-such-program"_qs;
        // With no directory to look in, the name can only be searched for on PATH.
        directory.clear();
    } else if (kind == u"missing-file-with-slash") {
        program = d + u"/none"_qs;
    } else if (kind == u"missing-folder-of-program") {
        // A relative name with a slash is resolved against the directory, here to a folder that
        // does not exist.
        program = u"none/prog"_qs;
    } else if (kind == u"missing-directory") {
        // sh is present, so the directory is the only thing that can fail in this case and in the
        // next but one step below.
        program = u"sh"_qs;
        directory = d + u"/none"_qs;
    } else if (kind == u"directory-is-a-file") {
        writeFile(d + u"/file"_qs, "x");
        program = u"sh"_qs;
        directory = d + u"/file"_qs;
    } else if (kind == u"open-quote") {
        program = u"sh"_qs;
        // The quote is never closed, so the parameters cannot be split and sh must not be started.
        parameters = u"-c 'true"_qs;
    } else if (kind == u"interpreter-not-executable") {
        writeFile(d + u"/interp"_qs, "#!/bin/sh\n", NoExe);
        // The script may be executed but its interpreter may not, so the refusal comes from the
        // kernel and not from a check of the script's own permissions.
        writeFile(d + u"/script"_qs, "#!" + QFile::encodeName(d) + "/interp\n", Exe);
        program = u"script"_qs;
    } else if (kind == u"interpreter-missing") {
        // The script exists, yet the kernel reports ENOENT for its missing interpreter, hence the
        // same code as for a missing program.
        writeFile(d + u"/script"_qs, "#!" + QFile::encodeName(d) + "/none\n", Exe);
        program = u"script"_qs;
    } else if (kind == u"corrupt-binary") {
        // The literal is split because E is a hexadecimal digit and would otherwise be read as
        // part of \x7f. The length is given because the text holds NUL bytes: 4 bytes, 4 NULs and
        // the 7 letters of "garbage" make 15.
        writeFile(d + u"/bin"_qs,
                  QByteArray("\x7f"
                             "ELF\0\0\0\0garbage",
                             15),
                  Exe);
        program = u"bin"_qs;
    } else if (kind == u"desktop-without-exec") {
        writeFile(d + u"/a.desktop"_qs, "[Desktop Entry]\nType=Application\nName=A\n");
        program = u"a.desktop"_qs;
    } else if (kind == u"desktop-link") {
        // The entry has an Exec line that could run, so the refusal must come from its Type.
        writeFile(d + u"/a.desktop"_qs, "[Desktop Entry]\nType=Link\nURL=file:///\nExec=sh\n");
        program = u"a.desktop"_qs;
    } else if (kind == u"desktop-program-missing") {
        writeFile(d + u"/a.desktop"_qs, "[Desktop Entry]\nType=Application\nExec=quorv-none\n");
        program = u"a.desktop"_qs;
    } else if (kind == u"document") {
        writeFile(d + u"/notes.txt"_qs, "some text\n", NoExe);
        program = u"notes.txt"_qs;
    } else if (kind == u"directory") {
        QVERIFY(QDir(d).mkdir(u"sub"_qs));
        program = u"sub"_qs;
    } else if (kind == u"fifo") {
        // A plain open of a FIFO for reading blocks until a writer appears, and none does here, so
        // a lookup that read the file to find its type would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(d + u"/fifo"_qs).constData(), 0600), 0);
        program = u"fifo"_qs;
    } else {
        QFAIL("unknown kind");
    }
    QCOMPARE(shellExecuteWith(program, parameters, directory, {}), code);
}

void TestShellExecute::searchOrder()
{
    // The same name in the directory and on PATH, each recording where it was.
    const QString pathDir = m_tmp.filePath(u"pathdir"_qs);
    // $1 is the record file, passed as the only parameter below. The %1 at the end is replaced
    // with a different word for each copy, and that word comes back as the one recorded argument
    // and tells which copy ran.
    const QByteArray body = "#!/bin/sh\nexec " + QFile::encodeName(shellQuote(selfPath()))
        + " --record-launch \"$1\" %1\n";
    writeFile(m_work + u"/qvtool"_qs, QByteArray(body).replace("%1", "dir"), Exe);
    writeFile(pathDir + u"/qvtool"_qs, QByteArray(body).replace("%1", "path"), Exe);
    writeFile(m_work + u"/sub/qvtool"_qs, QByteArray(body).replace("%1", "sub"), Exe);
    const QByteArray oldPath = qgetenv("PATH");
    // Put in front of the old value and not in its place, so that the copy in pathDir is found
    // first and the system's programs can still be found.
    qputenv("PATH", QFile::encodeName(pathDir) + ':' + oldPath);
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });

    struct Case
    {
        QString program, directory, where;
    };
    // A bare name is looked for in the directory first and then on PATH, which also serves when no
    // directory is given or when it lacks the program, as etc does. A name with a slash is taken
    // relative to the directory.
    const Case cases[] = {
        { u"qvtool"_qs, m_work, u"dir"_qs },
        { u"qvtool"_qs, QString(), u"path"_qs },
        { u"qvtool"_qs, m_tmp.filePath(u"etc"_qs), u"path"_qs },
        { u"sub/qvtool"_qs, m_work, u"sub"_qs },
        { u"./qvtool"_qs, m_work, u"dir"_qs },
    };
    for (const Case &c : cases) {
        const QString file = recordFile();
        QCOMPARE(shellExecuteWith(c.program, shellQuote(file), c.directory, {}),
                 ShellCode::Started);
        const QJsonObject record = waitForRecord(file);
        QCOMPARE(record.value(u"args"_qs).toVariant().toStringList(), QStringList { c.where });
    }
}

void TestShellExecute::scriptWithoutShebangRunsWithSh()
{
    // "$@" hands on each parameter unsplit, so 'a b' must arrive as one argument. The first
    // parameter, the record file, follows the flag.
    writeFile(m_work + u"/plain-script"_qs,
              "exec " + QFile::encodeName(shellQuote(selfPath())) + " --record-launch \"$@\"\n",
              Exe);
    const QString file = recordFile();
    QCOMPARE(shellExecuteWith(u"plain-script"_qs, shellQuote(file) + u" 'a b' c"_qs, m_work, {}),
             ShellCode::Started);
    const QJsonObject record = waitForRecord(file);
    // The parentheses keep the preprocessor from taking the comma inside the braces as one that
    // separates macro arguments.
    QCOMPARE(record.value(u"args"_qs).toVariant().toStringList(),
             (QStringList { u"a b"_qs, u"c"_qs }));
    QCOMPARE(record.value(u"cwd"_qs).toString(), QDir(m_work).canonicalPath());
}

void TestShellExecute::documentOpensWithAssociation()
{
    const QString file = recordFile();
    // The entry has no MimeType key, so the link between it and text files comes from
    // mimeapps.list alone.
    installRecorderEntry(u"quorv-recorder.desktop"_qs, file);
    writeFile(m_config + u"/mimeapps.list"_qs,
              "[Default Applications]\ntext/plain=quorv-recorder.desktop\n");
    writeFile(m_work + u"/my notes.txt"_qs, "some text\n", NoExe);
    // Parameters do not go to a document's program.
    QCOMPARE(shellExecuteWith(u"my notes.txt"_qs, u"-x"_qs, m_work, {}), ShellCode::Started);
    const QJsonObject record = waitForRecord(file);
    // The name was typed relative to the directory but arrives as a full path, as one argument in
    // spite of its blank, and without the -x.
    QCOMPARE(record.value(u"args"_qs).toVariant().toStringList(),
             QStringList { m_work + u"/my notes.txt"_qs });
    QCOMPARE(record.value(u"cwd"_qs).toString(), QDir(m_work).canonicalPath());

    // A source file goes by its parent type, text/plain.
    const QString second = recordFile();
    // The same id with a new record file: the association written above stays valid and now leads
    // to the second record.
    installRecorderEntry(u"quorv-recorder.desktop"_qs, second);
    writeFile(m_work + u"/main.c"_qs, "int main(void) { return 0; }\n", NoExe);
    // A full path with no directory given, unlike the first launch, which needed the directory to
    // find the document.
    QCOMPARE(shellExecuteWith(m_work + u"/main.c"_qs, QString(), QString(), {}),
             ShellCode::Started);
    QCOMPARE(waitForRecord(second).value(u"args"_qs).toVariant().toStringList(),
             QStringList { m_work + u"/main.c"_qs });
    // init() does not clear the installed entries, so this one has to go here.
    QFile::remove(m_apps + u"/quorv-recorder.desktop"_qs);
}

void TestShellExecute::directoryOpensWithAssociation()
{
    const QString file = recordFile();
    // By the entry's own MimeType key, without any mimeapps.list.
    installRecorderEntry(u"quorv-files.desktop"_qs, file, u"MimeType=inode/directory;\n"_qs);
    QVERIFY(QDir().mkpath(m_work + u"/folder"_qs));
    QCOMPARE(shellExecuteWith(u"folder"_qs, QString(), m_work, {}), ShellCode::Started);
    QCOMPARE(waitForRecord(file).value(u"args"_qs).toVariant().toStringList(),
             QStringList { m_work + u"/folder"_qs });
    // If it stayed, it would go on claiming directories in later lookups.
    QFile::remove(m_apps + u"/quorv-files.desktop"_qs);
}

void TestShellExecute::desktopFileRunsItsExec()
{
    const QString file = recordFile();
    const QString entry = m_work + u"/run.desktop"_qs;
    const QString path = m_tmp.filePath(u"etc"_qs);
    // The entry has no execute bit and runs all the same, because it is read and not executed. Its
    // Path points to etc, a folder other than the entry's own, so that the working directory
    // checked below can only come from that key.
    writeFile(
        entry,
        u"[Desktop Entry]\nType=Application\nName=Run\nPath=%1\nExec=\"%2\" %3 \"%4\" %c %F\n"_qs
            .arg(path, selfPath(), QString::fromLatin1(RecordFlag), file)
            .toUtf8(),
        NoExe);
    QCOMPARE(shellExecuteWith(entry, u"'a b' c"_qs, QString(), {}), ShellCode::Started);
    const QJsonObject record = waitForRecord(file);
    // %c becomes the entry's Name, "Run", and %F takes the parameters as separate arguments. Here
    // they are passed on, while a document's program does not get them.
    QCOMPARE(record.value(u"args"_qs).toVariant().toStringList(),
             (QStringList { u"Run"_qs, u"a b"_qs, u"c"_qs }));
    QCOMPARE(record.value(u"cwd"_qs).toString(), QDir(path).canonicalPath()); // its Path
}

void TestShellExecute::terminalEntryRunsInATerminal()
{
    // A terminal of our own on PATH records how it is asked to run the program.
    const QString bin = m_work + u"/termbin"_qs;
    QVERIFY(QDir().mkpath(bin));
    const QString seen = m_work + u"/terminal-args"_qs;
    QFile terminal(bin + u"/x-terminal-emulator"_qs);
    QVERIFY(terminal.open(QIODevice::WriteOnly));
    // echo joins its arguments with blanks, so the file holds the command line in one line; the
    // program named in it is not run.
    terminal.write((u"#!/bin/sh\necho \"$@\" > \""_qs + seen + u"\"\n"_qs).toUtf8());
    terminal.close();
    // QFile creates files without the execute bit, and the script could not be started without it.
    QVERIFY(terminal.setPermissions(terminal.permissions() | QFileDevice::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    // In front of the old value, so that this script is found before a terminal of the same name
    // that the system may have.
    qputenv("PATH", bin.toUtf8() + ':' + oldPath);

    const QString entry = m_work + u"/top.desktop"_qs;
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Top\nExec=top -d 5\nTerminal=true\n",
              NoExe);
    const quint32 code = shellExecuteWith(entry, QString(), QString(), {});
    // PATH is put back before the first check that could return, as the later tests need the old
    // value.
    qputenv("PATH", oldPath);
    QCOMPARE(code, ShellCode::Started);
    // The shell creates the file for the redirection before echo writes to it, so existence alone
    // would be too early a sign. Each try makes a new QFileInfo, so no stale size is used.
    QTRY_VERIFY(QFileInfo(seen).size() > 0);
    QFile args(seen);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(args.readAll().trimmed(), QByteArray("-e top -d 5"));
}

void TestShellExecute::manyLaunchesLeaveNoZombieOrDescriptor()
{
    // Looked up once, so that the launches get a full path and need no search on PATH.
    const QString truePath = findExecutableOnPath(u"true"_qs);
    QVERIFY(!truePath.isEmpty());
    const int descriptors = openDescriptorCount();
    // With this many launches, even one descriptor or zombie left behind by each of them adds up
    // to a clear difference.
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(shellExecuteWith(truePath, QString(), QString(), {}), ShellCode::Started);
    QCOMPARE(openDescriptorCount(), descriptors);
    // Checked at once, without waiting: any helper process must have been reaped by the time
    // shellExecuteWith() returns.
    QCOMPARE(ourChildren(), QStringList());
    errno = 0;
    // With -1 and WNOHANG the call returns 0 if a child still runs and its id if one is waiting to
    // be reaped. Only -1 with ECHILD means that there are no children at all.
    QCOMPARE(::waitpid(-1, nullptr, WNOHANG), -1);
    QCOMPARE(errno, ECHILD);
}

void TestShellExecute::environmentReachesTheProgram_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name"); // what the launch told before starting
    QTest::addColumn<QString>("icon");

    // The first two rows expect no name and no icon, because no desktop entry takes part in the
    // start; the other two take both from the entry that runs.
    QTest::newRow("executable") << u"executable"_qs << QString() << QString();
    QTest::newRow("script-without-shebang") << u"script"_qs << QString() << QString();
    QTest::newRow("desktop-entry") << u"entry"_qs << u"Run"_qs << u"run-icon"_qs;
    QTest::newRow("document-by-association") << u"document"_qs << u"Recorder"_qs << u"rec"_qs;
}

// The startup id (and whatever else the caller sets) reaches every kind of
// start in the program's environment, over a value of our own; the rest of
// our environment stays; the caller is told what starts before it starts.
void TestShellExecute::environmentReachesTheProgram()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    const QString file = recordFile();
    const QString record = QString::fromLatin1(RecordFlag) + u' ' + shellQuote(file);
    QString program = selfPath();
    QString parameters = record;
    // For an entry or a document the caller is told the program from the Exec line, not the file
    // that was asked for. A script without a "#!" line is reported under its own path and not as
    // the shell.
    QString expectedProgram = selfPath();
    if (kind == u"script") {
        program = m_work + u"/env-script"_qs;
        writeFile(program, (shellQuote(selfPath()) + u" \"$@\"\n"_qs).toUtf8(), Exe);
        expectedProgram = program;
    } else if (kind == u"entry") {
        program = m_work + u"/env.desktop"_qs;
        writeFile(
            program,
            u"[Desktop Entry]\nType=Application\nName=Run\nIcon=run-icon\nExec=\"%1\" %2 \"%3\"\n"_qs
                .arg(selfPath(), QString::fromLatin1(RecordFlag), file)
                .toUtf8(),
            NoExe);
        // The Exec line already carries the flag and the record file; the same holds for the
        // document below.
        parameters.clear();
    } else if (kind == u"document") {
        installRecorderEntry(u"quorv-env.desktop"_qs, file, u"Icon=rec\n"_qs);
        writeFile(m_config + u"/mimeapps.list"_qs,
                  "[Default Applications]\ntext/plain=quorv-env.desktop\n");
        program = m_work + u"/env notes.txt"_qs;
        writeFile(program, "text\n", NoExe);
        parameters.clear();
    }
    const auto restore = qScopeGuard([&] {
        QFile::remove(m_apps + u"/quorv-env.desktop"_qs);
        qunsetenv("DESKTOP_STARTUP_ID");
        qunsetenv("QUORV_KEPT");
    });
    // A value that differs from the one in the options, so that the record shows which of the two
    // won.
    qputenv("DESKTOP_STARTUP_ID", "ours");
    qputenv("QUORV_KEPT", "kept value");

    LaunchOptions options;
    options.environment = QStringList { u"DESKTOP_STARTUP_ID=quorvell-test_TIME42"_qs };
    QList<LaunchTarget> told;
    options.beforeStart = [&](const LaunchTarget &target) {
        told << target;
        // An empty answer adds nothing to the environment, so the startup id seen below can only
        // come from options.environment.
        return QStringList();
    };
    QCOMPARE(shellExecuteWith(program, parameters, m_work, options), ShellCode::Started);
    const QJsonObject seen = waitForRecord(file);
    QCOMPARE(seen.value(u"startupId"_qs).toString(), u"quorvell-test_TIME42"_qs);
    QCOMPARE(seen.value(u"kept"_qs).toString(), u"kept value"_qs);
    // The caller must be told exactly once. The size is also checked before told[0] is used.
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].program, expectedProgram);
    QCOMPARE(told[0].name, name);
    QCOMPARE(told[0].icon, icon);

    // Without options the program has our environment as it is.
    const QString plain = recordFile();
    // Since our own variable still reads "ours" here, the launch above changed the environment of
    // its program only and not that of this process.
    QCOMPARE(shellExecuteWith(selfPath(),
                              QString::fromLatin1(RecordFlag) + u' ' + shellQuote(plain), m_work,
                              {}),
             ShellCode::Started);
    QCOMPARE(waitForRecord(plain).value(u"startupId"_qs).toString(), u"ours"_qs);
}

void TestShellExecute::startupKeysOfTheEntry_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sourceExec"); // of the item's source entry; empty: none
    QTest::addColumn<int>("notify"); // told: -1 unsaid, 0 false, 1 true
    QTest::addColumn<QString>("wmClass");

    QTest::newRow("desktop-file") << u"entry"_qs << QString() << 0 << u"Rec-Window"_qs;
    QTest::newRow("document-by-association")
        << u"document"_qs << QString() << 0 << u"Rec-Window"_qs;
    // "self" stands for the path of this binary, which is known only at run time. The source entry
    // names the same program as the launch, so its keys apply.
    QTest::newRow("program-of-its-source-entry")
        << u"program"_qs << u"self"_qs << 0 << u"Rec-Window"_qs;
    // The source entry has the same keys but names another program, so they must not be taken
    // over.
    QTest::newRow("program-of-another-entry-unsaid")
        << u"program"_qs << u"/bin/true"_qs << -1 << QString();
    QTest::newRow("program-without-source-unsaid") << u"program"_qs << QString() << -1 << QString();
}

// What the entry that starts a program says of startup notification reaches
// the caller, and the environment the caller answers reaches the program.
void TestShellExecute::startupKeysOfTheEntry()
{
    QFETCH(QString, kind);
    QFETCH(QString, sourceExec);
    QFETCH(int, notify);
    QFETCH(QString, wmClass);
    const QString file = recordFile();
    // Both values differ from what an entry without these keys would give, so they can only have
    // been read from it.
    const QString keys = u"StartupNotify=false\nStartupWMClass=Rec-Window\n"_qs;
    const auto restore = qScopeGuard([&] {
        QFile::remove(m_apps + u"/quorv-keys.desktop"_qs);
        QFile::remove(m_config + u"/mimeapps.list"_qs);
    });
    QString program;
    QString parameters;
    LaunchOptions options;
    if (kind == u"entry") {
        program = m_work + u"/keys.desktop"_qs;
        writeFile(program,
                  (u"[Desktop Entry]\nType=Application\nName=K\nExec=\"%1\" %2 \"%3\"\n"_qs.arg(
                       selfPath(), QString::fromLatin1(RecordFlag), file)
                   + keys)
                      .toUtf8(),
                  NoExe);
    } else if (kind == u"document") {
        installRecorderEntry(u"quorv-keys.desktop"_qs, file, keys);
        writeFile(m_config + u"/mimeapps.list"_qs,
                  "[Default Applications]\ntext/plain=quorv-keys.desktop\n");
        program = m_work + u"/keys notes.txt"_qs;
        writeFile(program, "text\n", NoExe);
    } else {
        program = selfPath();
        parameters = QString::fromLatin1(RecordFlag) + u' ' + shellQuote(file);
        if (!sourceExec.isEmpty()) {
            // The source entry is only consulted and not run: its Exec has -x where the launch has
            // the flag and the record file, so a record can come only from the parameters.
            options.sourceEntry = m_work + u"/source.desktop"_qs;
            writeFile(options.sourceEntry,
                      (u"[Desktop Entry]\nType=Application\nName=S\nExec=\"%1\" -x\n"_qs.arg(
                           sourceExec == u"self" ? selfPath() : sourceExec)
                       + keys)
                          .toUtf8(),
                      NoExe);
        }
    }
    QList<LaunchTarget> told;
    // Notes the target and answers with a variable, so that the one launch tests both directions:
    // what the caller is told and what its answer does.
    options.beforeStart = [&](const LaunchTarget &target) {
        told << target;
        return QStringList { u"DESKTOP_STARTUP_ID=answered"_qs };
    };
    QCOMPARE(shellExecuteWith(program, parameters, m_work, options), ShellCode::Started);
    QCOMPARE(waitForRecord(file).value(u"startupId"_qs).toString(), u"answered"_qs);
    QCOMPARE(told.size(), 1);
    // Compares presence first, so that the value is read only when there is one. An entry that
    // says nothing must stay apart from one that says false.
    QCOMPARE(told[0].startupNotify.has_value(), notify >= 0);
    if (notify >= 0)
        QCOMPARE(*told[0].startupNotify, notify == 1);
    QCOMPARE(told[0].wmClass, wmClass);
}

// The flag has to be looked at first. A started copy that went on to the tests would run them all
// again, with each of those launches doing the same, and would never write its record.
int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], RecordFlag) == 0)
        return recordLaunch(argc, argv);
    QCoreApplication app(argc, argv);
    TestShellExecute test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shellexecute.moc"
