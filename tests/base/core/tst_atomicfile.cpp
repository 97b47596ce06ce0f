// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/atomicfile.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorv;
using quorv::test::readAll;

namespace {

QStringList entries(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System
                                            | QDir::Hidden);
    names.sort();
    return names;
}

QString hashOf(const QString &path)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256)
            .toHex()
            .left(16));
}

ino_t inodeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class WriteFunctionGuard
{
public:
    explicit WriteFunctionGuard(WriteFn fn) { setAtomicWriteFunction(std::move(fn)); }
    ~WriteFunctionGuard() { setAtomicWriteFunction(nullptr); }
};

const QByteArray OldContents = QByteArray("old line\n").repeated(5000);
const QByteArray NewContents = QByteArray("the new contents\n").repeated(700);

} // namespace

// The copy rules of in-place writes: one fixed name per file, in the first
// place that can hold it; made whole before the file is touched; one copy at
// most, and a copy that an interrupted write left is kept.
class TestAtomicFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void copyNames_data();
    void copyNames();
    void copyPlace_data();
    void copyPlace();
    void copyIsWholeBeforeTheFileIsTouched();
    void existingCopy_data();
    void existingCopy();
    void restore_data();
    void restore();
    void atomicWriteErrors_data();
    void atomicWriteErrors();
    void pieces_data();
    void pieces();
    void staleNewFiles_data();
    void staleNewFiles();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_state; // XDG_STATE_HOME
    QString m_runtime; // XDG_RUNTIME_DIR
    std::unique_ptr<test::EnvOverride> m_stateEnv;
    std::unique_ptr<test::EnvOverride> m_runtimeEnv;
};

void TestAtomicFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = m_dir->filePath(u"state"_qs);
    m_runtime = m_dir->filePath(u"runtime"_qs);
    QVERIFY(QDir().mkpath(m_dir->filePath(u"files"_qs)));
    m_stateEnv.reset();
    m_runtimeEnv.reset();
    m_stateEnv = std::make_unique<test::EnvOverride>("XDG_STATE_HOME", m_state);
    m_runtimeEnv = std::make_unique<test::EnvOverride>("XDG_RUNTIME_DIR", m_runtime);
}

void TestAtomicFile::copyNames_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QStringList>("folders"); // after the one beside the file
    QTest::newRow("both-set") << u"/s"_qs << u"/r"_qs << u"/h"_qs
                              << QStringList { u"/s/quorvell"_qs, u"/r/quorvell"_qs };
    QTest::newRow("state-unset") << QString() << u"/r"_qs << u"/h"_qs
                                 << QStringList { u"/h/.local/state/quorvell"_qs,
                                                  u"/r/quorvell"_qs };
    QTest::newRow("state-relative")
        << u"state"_qs << QString() << u"/h/"_qs << QStringList { u"/h/.local/state/quorvell"_qs };
    QTest::newRow("runtime-relative")
        << u"/s"_qs << u"run"_qs << u"/h"_qs << QStringList { u"/s/quorvell"_qs };
}

void TestAtomicFile::copyNames()
{
    QFETCH(QString, state);
    QFETCH(QString, runtime);
    QFETCH(QString, home);
    QFETCH(QStringList, folders);
    test::EnvOverride stateEnv("XDG_STATE_HOME", state);
    test::EnvOverride runtimeEnv("XDG_RUNTIME_DIR", runtime);
    test::EnvOverride homeEnv("HOME", home);
    const QString file = m_dir->filePath(u"files/notes.txt"_qs);
    test::writeFile(file, "x");
    const QString link = m_dir->filePath(u"link.txt"_qs);
    QVERIFY(QFile::link(file, link));
    const QString canonical = QFileInfo(file).canonicalFilePath();
    QStringList expected { canonical + u".quorv-old"_qs };
    for (const QString &folder : folders)
        expected << folder + u"/notes.txt."_qs + hashOf(canonical) + u".quorv-old"_qs;
    QCOMPARE(inPlaceCopyNames(file), expected);
    // A link's target has the copy.
    QCOMPARE(inPlaceCopyNames(link), expected);

    // A long name is cut in the folders, on a character's first byte.
    const QString longName = QString(199, u'a') + u"éé.txt"_qs;
    const QString longFile = m_dir->filePath(u"files/"_qs + longName);
    test::writeFile(longFile, "x");
    const QStringList names = inPlaceCopyNames(longFile);
    QCOMPARE(names.size(), expected.size());
    for (qsizetype i = 1; i < names.size(); ++i) {
        QCOMPARE(QFileInfo(names[i]).fileName(),
                 QString(199, u'a') + u"."_qs + hashOf(QFileInfo(longFile).canonicalFilePath())
                     + u".quorv-old"_qs);
    }
}

// Where the copy goes: the first of the names whose place can hold it; none
// that can, and the file is not touched.
void TestAtomicFile::copyPlace_data()
{
    QTest::addColumn<bool>("longName"); // too long for a name beside it
    QTest::addColumn<bool>("besideTaken"); // a folder already has the name beside
    QTest::addColumn<bool>("folderClosed"); // the file's folder: mode 0555
    QTest::addColumn<bool>("stateBroken"); // XDG_STATE_HOME below a plain file
    QTest::addColumn<bool>("runtimeBroken");
    QTest::addColumn<int>("place"); // index in inPlaceCopyNames, -1: refused
    QTest::newRow("beside") << false << false << false << false << false << 0;
    QTest::newRow("name-too-long-beside") << true << false << false << false << false << 1;
    QTest::newRow("beside-taken-by-a-folder") << false << true << false << false << false << 1;
    QTest::newRow("folder-closed") << false << false << true << false << false << 1;
    QTest::newRow("state-broken") << true << false << false << true << false << 2;
    QTest::newRow("no-place") << true << false << false << true << true << -1;
}

void TestAtomicFile::copyPlace()
{
    QFETCH(bool, longName);
    QFETCH(bool, besideTaken);
    QFETCH(bool, folderClosed);
    QFETCH(bool, stateBroken);
    QFETCH(bool, runtimeBroken);
    QFETCH(int, place);
    const QString plain = m_dir->filePath(u"plain"_qs);
    test::writeFile(plain, "not a folder");
    test::EnvOverride stateEnv("XDG_STATE_HOME", stateBroken ? plain + u"/state"_qs : m_state);
    test::EnvOverride runtimeEnv("XDG_RUNTIME_DIR",
                                 runtimeBroken ? plain + u"/runtime"_qs : m_runtime);
    const QString file
        = m_dir->filePath(u"files/"_qs + (longName ? QString(240, u'n') : u"notes.txt"_qs));
    test::writeFile(file, OldContents);
    const QStringList names = inPlaceCopyNames(file);
    if (besideTaken)
        QVERIFY(QDir().mkdir(names[0]));
    const QByteArray files = QFile::encodeName(m_dir->filePath(u"files"_qs));
    if (folderClosed)
        QCOMPARE(::chmod(files.constData(), 0555), 0);
    const auto reopen = qScopeGuard([&] { ::chmod(files.constData(), 0755); });

    // The copy as it is while the file is written, seen from the first write.
    QString copyAtWrite;
    QByteArray copied;
    bool written = false;
    QString error;
    QString kept;
    {
        WriteFunctionGuard guard([&](int fd, const void *buffer, std::size_t count) {
            struct stat info
            {
            };
            if (::fstat(fd, &info) == 0 && info.st_ino == inodeOf(file) && copyAtWrite.isEmpty()) {
                copyAtWrite = findInPlaceCopy(file);
                copied = readAll(copyAtWrite);
            }
            return ::write(fd, buffer, count);
        });
        const Status status = writeFileInPlace(file, onePiece(NewContents), &kept);
        written = status.ok();
        if (!written)
            error = status.error().message();
    }
    ::chmod(files.constData(), 0755);
    QVERIFY(kept.isEmpty());
    if (place < 0) {
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(file), OldContents);
        QVERIFY(copyAtWrite.isEmpty());
    } else {
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(readAll(file), NewContents);
        QCOMPARE(copyAtWrite, names[place]);
        QCOMPARE(copied, OldContents);
        QCOMPARE(QFileInfo(copyAtWrite).permissions() & 0x0077, QFile::Permissions());
    }
    // Nothing is left: no copy, no new file of a copy.
    QCOMPARE(findInPlaceCopy(file), QString());
    QStringList expected { QFileInfo(file).fileName() };
    if (besideTaken)
        expected << QFileInfo(names[0]).fileName();
    expected.sort();
    QCOMPARE(entries(m_dir->filePath(u"files"_qs)), expected);
    QCOMPARE(entries(m_state + u"/quorvell"_qs), QStringList());
    QCOMPARE(entries(m_runtime + u"/quorvell"_qs), QStringList());
}

// The copy is flushed before the first byte of the file is written, under its
// name; until then only its new file exists.
void TestAtomicFile::copyIsWholeBeforeTheFileIsTouched()
{
    const QString file = m_dir->filePath(u"files/notes.txt"_qs);
    test::writeFile(file, OldContents);
    const QString copy = inPlaceCopyNames(file).at(0);
    QStringList events;
    setAtomicSyncFunction([&](int fd) {
        struct stat info
        {
        };
        ::fstat(fd, &info);
        events << (info.st_ino == inodeOf(file)  ? u"sync file"_qs
                       : S_ISDIR(info.st_mode)   ? u"sync folder"_qs
                       : QFileInfo::exists(copy) ? u"sync copy?"_qs
                                                 : u"sync new copy"_qs);
        return ::fsync(fd);
    });
    WriteFunctionGuard guard([&](int fd, const void *buffer, std::size_t count) {
        struct stat info
        {
        };
        ::fstat(fd, &info);
        const QString event = info.st_ino == inodeOf(file)
            ? (QFileInfo::exists(copy) && readAll(copy) == OldContents ? u"write file"_qs
                                                                       : u"write file unsaved"_qs)
            : u"write copy"_qs;
        if (events.isEmpty() || events.last() != event)
            events << event;
        return ::write(fd, buffer, count);
    });
    QVERIFY(writeFileInPlace(file, onePiece(NewContents)));
    setAtomicSyncFunction(nullptr);
    QCOMPARE(events,
             QStringList({ u"write copy"_qs, u"sync new copy"_qs, u"sync folder"_qs,
                           u"write file"_qs, u"sync file"_qs, u"sync folder"_qs }));
    QCOMPARE(readAll(file), NewContents);
    QVERIFY(!QFileInfo::exists(copy));
}

// A copy that an interrupted write left is the one copy: no other is made, it
// is never replaced by the file's (maybe incomplete) contents, and it stays.
void TestAtomicFile::existingCopy_data()
{
    QTest::addColumn<int>("place"); // of the copy left before
    QTest::addColumn<bool>("failing"); // the write fails half-way
    QTest::newRow("beside") << 0 << false;
    QTest::newRow("in-the-state-folder") << 1 << false;
    QTest::newRow("in-the-runtime-folder") << 2 << false;
    QTest::newRow("failing-puts-the-copy-back") << 1 << true;
}

void TestAtomicFile::existingCopy()
{
    QFETCH(int, place);
    QFETCH(bool, failing);
    const QString file = m_dir->filePath(u"files/notes.txt"_qs);
    test::writeFile(file, "half new, half old");
    const QString copy = inPlaceCopyNames(file).at(place);
    test::writeFile(copy, OldContents);
    QCOMPARE(findInPlaceCopy(file), copy);

    qsizetype written = 0;
    bool faulted = false;
    QString kept;
    bool ok = false;
    {
        WriteFunctionGuard guard([&](int fd, const void *buffer, std::size_t count) -> ssize_t {
            if (failing && !faulted && written > 100) {
                faulted = true;
                errno = EIO;
                return -1;
            }
            const ssize_t n = ::write(fd, buffer, std::min<std::size_t>(count, 64));
            written += std::max<ssize_t>(n, 0);
            return n;
        });
        ok = writeFileInPlace(file, onePiece(NewContents), &kept).ok();
    }
    QCOMPARE(ok, !failing);
    QCOMPARE(kept, copy);
    QCOMPARE(readAll(copy), OldContents);
    QCOMPARE(readAll(file), failing ? OldContents : NewContents);
    // No copy of the file was made: only the data were written (and, after
    // the fault, the copy's contents).
    QCOMPARE(written, failing ? 128 + OldContents.size() : NewContents.size());
    int copies = 0;
    for (const QString &name : inPlaceCopyNames(file))
        copies += QFileInfo::exists(name) ? 1 : 0;
    QCOMPARE(copies, 1);
}

void TestAtomicFile::restore_data()
{
    QTest::addColumn<bool>("withCopy");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QString>("error"); // the system's text, when not restored
    QTest::newRow("no-copy") << false << true << true << QString();
    QTest::newRow("copy-put-back") << true << true << true << QString();
    QTest::newRow("file-gone-copy-kept")
        << true << false << false << QString::fromLocal8Bit(std::strerror(ENOENT));
}

void TestAtomicFile::restore()
{
    QFETCH(bool, withCopy);
    QFETCH(bool, fileThere);
    QFETCH(bool, restored);
    QFETCH(QString, error);
    const QString file = m_dir->filePath(u"files/quorv.ini"_qs);
    const QByteArray mixed = NewContents.left(1000) + OldContents.mid(1000);
    test::writeFile(file, mixed);
    const QString copy = inPlaceCopyNames(file).at(1);
    if (withCopy)
        test::writeFile(copy, OldContents);
    if (!fileThere)
        QVERIFY(QFile::remove(file));
    const Status status = restoreInPlaceCopy(file);
    QCOMPARE(status.ok(), restored);
    if (!restored)
        QCOMPARE(status.error().message(), error);
    if (fileThere)
        QCOMPARE(readAll(file), withCopy ? OldContents : mixed);
    else
        QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(findInPlaceCopy(file), restored ? QString() : copy);
}

// The new files that killed writes left are removed by the next write of the
// same file, atomic or in place, the new files of its copies included; other
// names, links and new files that a running write holds stay.
void TestAtomicFile::atomicWriteErrors_data()
{
    QTest::addColumn<QString>("name"); // below the files folder
    QTest::addColumn<bool>("faultWrite"); // the first write fails with EIO
    QTest::addColumn<int>("error"); // errno of the answered text
    QTest::addColumn<AtomicWriteFailure>("stage");
    QTest::newRow("folder-there") << u"sub"_qs << false << EISDIR << AtomicWriteFailure::Create;
    QTest::newRow("no-folder") << u"none/quorv.ini"_qs << false << ENOENT
                               << AtomicWriteFailure::Create;
    QTest::newRow("write-fault") << u"quorv.ini"_qs << true << EIO << AtomicWriteFailure::Write;
}

// A refused write answers the system's reason and where it stopped; the old
// file stays as it was.
void TestAtomicFile::atomicWriteErrors()
{
    QFETCH(QString, name);
    QFETCH(bool, faultWrite);
    QFETCH(int, error);
    QFETCH(AtomicWriteFailure, stage);
    const QString file = m_dir->filePath(u"files/"_qs + name);
    QVERIFY(QDir().mkpath(m_dir->filePath(u"files/sub"_qs)));
    test::writeFile(m_dir->filePath(u"files/quorv.ini"_qs), OldContents);
    AtomicWriteFailure failure = AtomicWriteFailure::None;
    Status status;
    {
        WriteFunctionGuard guard([&](int fd, const void *buffer, std::size_t count) -> ssize_t {
            if (faultWrite) {
                errno = EIO;
                return -1;
            }
            return ::write(fd, buffer, count);
        });
        status = writeFileAtomically(file, onePiece(NewContents), &failure);
    }
    QVERIFY(!status.ok());
    QCOMPARE(status.error().message(), QString::fromLocal8Bit(std::strerror(error)));
    QCOMPARE(failure, stage);
    QCOMPARE(readAll(m_dir->filePath(u"files/quorv.ini"_qs)), OldContents);
    QCOMPARE(entries(m_dir->filePath(u"files"_qs)), (QStringList { u"quorv.ini"_qs, u"sub"_qs }));
}

void TestAtomicFile::pieces_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<qint64>("length"); // of the range of the other file, which holds 10 bytes
    QTest::addColumn<bool>("whole");
    QTest::newRow("atomic") << false << qint64(5) << true;
    QTest::newRow("in-place") << true << qint64(5) << true;
    QTest::newRow("atomic-range-past-end") << false << qint64(20) << false;
    QTest::newRow("in-place-range-past-end") << true << qint64(20) << false;
}

// Both writers take their data from a source, bytes and ranges of another
// open file in turn, made once. A range that the file does not hold is a
// write failure (EIO): the old contents stay and nothing else is left.
void TestAtomicFile::pieces()
{
    QFETCH(bool, inPlace);
    QFETCH(qint64, length);
    QFETCH(bool, whole);
    const QString file = m_dir->filePath(u"files/a.ini"_qs);
    test::writeFile(file, OldContents);
    const QString otherName = m_dir->filePath(u"other.txt"_qs);
    test::writeFile(otherName, "0123456789");
    const int other = ::open(QFile::encodeName(otherName).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(other >= 0);
    const auto closeOther = qScopeGuard([other] { ::close(other); });
    int made = 0;
    const PieceSource data = [&](const PieceSink &put) {
        ++made;
        return put(QByteArrayView("head:")) && put(WritePiece(other, 2, length))
            && put(QByteArray(":tail"));
    };

    AtomicWriteFailure failure = AtomicWriteFailure::None;
    QString kept;
    const Status status = inPlace ? writeFileInPlace(file, data, &kept, &failure)
                                  : writeFileAtomically(file, data, &failure);
    QCOMPARE(made, 1);
    QCOMPARE(status.ok(), whole);
    if (whole) {
        QCOMPARE(readAll(file), QByteArray("head:23456:tail"));
        QCOMPARE(failure, AtomicWriteFailure::None);
    } else {
        QCOMPARE(status.error().message(), QString::fromLocal8Bit(std::strerror(EIO)));
        QCOMPARE(failure, AtomicWriteFailure::Write);
        QCOMPARE(readAll(file), OldContents);
    }
    QVERIFY(kept.isEmpty());
    QCOMPARE(findInPlaceCopy(file), QString());
    QCOMPARE(entries(m_dir->filePath(u"files"_qs)), QStringList { u"a.ini"_qs });
}

void TestAtomicFile::staleNewFiles_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("atomic") << false;
    QTest::newRow("in-place") << true;
}

void TestAtomicFile::staleNewFiles()
{
    QFETCH(bool, inPlace);
    const QString folder = m_dir->filePath(u"files"_qs);
    const QString file = folder + u"/a.ico"_qs;
    test::writeFile(file, OldContents);
    const QString stateCopy = inPlaceCopyNames(file).at(1);
    const QStringList stale { u"a.ico.quorv-new-a1B2c3"_qs, u"a.ico.quorv-new-zzzzzz"_qs,
                              u"a.ico.quorv-old.quorv-new-Q9q9Q9"_qs };
    const QStringList others { u"a.ico.quorv-new-a1B2c3d"_qs, u"a.ico.quorv-new-ab"_qs,
                               u"b.ico.quorv-new-a1B2c3"_qs, u"a.ico.quorv-new-held00"_qs,
                               u"a.ico.quorv-new-link00"_qs };
    for (const QString &name : stale)
        test::writeFile(folder + u'/' + name, "half a file");
    for (const QString &name : others.mid(0, 4))
        test::writeFile(folder + u'/' + name, "half a file");
    test::writeFile(stateCopy + u".quorv-new-x0x0x0"_qs, "half a copy");
    QVERIFY(QFile::link(folder + u"/b.ico.quorv-new-a1B2c3"_qs,
                        folder + u"/a.ico.quorv-new-link00"_qs));
    // A running write holds its new file locked.
    const int held = ::open(QFile::encodeName(folder + u"/a.ico.quorv-new-held00"_qs).constData(),
                            O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);

    QVERIFY(inPlace ? writeFileInPlace(file, onePiece(NewContents))
                    : writeFileAtomically(file, onePiece(NewContents)));
    ::close(held);
    QCOMPARE(readAll(file), NewContents);
    QStringList expected = others;
    expected << u"a.ico"_qs;
    expected.sort();
    QCOMPARE(entries(folder), expected);
    QCOMPARE(entries(m_state + u"/quorvell"_qs), QStringList());
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
