// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/atomicfile.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

namespace {

WriteFn g_write;
SyncFn g_sync;

// What the names of writeFileAtomically's new files add to the target's name.
constexpr char NewFileInfix[] = ".quorv-new-";
constexpr int NewFileLetters = 6;
// What the names of writeFileInPlace's copies end with.
constexpr char CopySuffix[] = ".quorv-old";
// The longest file name part that a copy's name keeps: room is left for the
// hash, the suffix and a new file's infix within NAME_MAX (255 bytes).
constexpr qsizetype CopyNameKeep = 200;

ssize_t doWrite(int fd, const void *buffer, std::size_t count)
{
    return g_write ? g_write(fd, buffer, count) : ::write(fd, buffer, count);
}

int doSync(int fd)
{
    return g_sync ? g_sync(fd) : ::fsync(fd);
}

// The directory part of an encoded path ("." for a bare name).
QByteArray directoryOf(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

// Flushes a directory, so that a rename in it survives a crash. Some file
// systems cannot flush a directory; that is no failure of the write.
void syncDirectory(const QByteArray &dir)
{
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    doSync(fd);
    ::close(fd);
}

bool isNewFileName(const QByteArray &entry, const QByteArray &base)
{
    const QByteArray prefix = base + NewFileInfix;
    if (entry.size() != prefix.size() + NewFileLetters || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry.at(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// The system's text for error.
Status fail(int error)
{
    return Error(QString::fromLocal8Bit(std::strerror(error)));
}

// The file that a write to path really replaces: the final target of a
// symbolic link, or path itself.
QString resolveTarget(const QString &path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty())
        return target;
    // A dangling link: write where it points.
    return info.symLinkTarget();
}

// Makes a new file from a mkstemp pattern and takes an exclusive flock on
// it, which it holds until it is renamed or removed: removeStaleNewFiles
// leaves a locked file alone. Where a cleaner removed the file between its
// making and the lock, another is made. -1 with errno on failure.
int makeNewFile(QByteArray &name)
{
    const QByteArray pattern = name;
    for (int tries = 0; tries < 8; ++tries) {
        name = pattern;
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat info
        {
        };
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// The home directory: HOME, else the user database's.
QByteArray homeDirectory()
{
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        if (const passwd *user = ::getpwuid(::geteuid()); user && user->pw_dir)
            home = user->pw_dir;
    }
    while (home.size() > 1 && home.endsWith('/'))
        home.chop(1);
    return home == "/" ? QByteArray() : home;
}

// The folders, other than the file's own, that hold copies of files.
QList<QByteArray> copyFolders()
{
    QList<QByteArray> folders;
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    if (state.startsWith('/'))
        folders.append(state + "/quorvell");
    else if (const QByteArray home = homeDirectory(); home.startsWith('/'))
        folders.append(home + "/.local/state/quorvell");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/'))
        folders.append(runtime + "/quorvell");
    return folders;
}

// The start of name, at most CopyNameKeep bytes, not cutting a UTF-8 sequence.
QByteArray keptNamePart(const QByteArray &name)
{
    if (name.size() <= CopyNameKeep)
        return name;
    qsizetype end = CopyNameKeep;
    while (end > 0 && (uchar(name.at(end)) & 0xC0) == 0x80)
        --end;
    return name.left(end);
}

QList<QByteArray> copyNamesOf(const QString &target)
{
    const QFileInfo info(target);
    const QString canonical = info.canonicalFilePath();
    const QByteArray full
        = QFile::encodeName(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    const QByteArray base = full.mid(full.lastIndexOf('/') + 1);
    const QByteArray hash
        = QCryptographicHash::hash(full, QCryptographicHash::Sha256).toHex().left(16);
    QList<QByteArray> names { full + CopySuffix };
    for (const QByteArray &folder : copyFolders())
        names.append(folder + '/' + keptNamePart(base) + '.' + hash + CopySuffix);
    return names;
}

// Whether name is a copy: a regular file of this user.
bool isCopy(const QByteArray &name)
{
    struct stat info
    {
    };
    return ::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_uid == ::geteuid();
}

QByteArray existingCopy(const QList<QByteArray> &names)
{
    for (const QByteArray &name : names) {
        if (isCopy(name))
            return name;
    }
    return {};
}

// Creates the folders of a copy's name that are missing, for the owner only.
void makeFolders(const QByteArray &dir)
{
    QByteArray path;
    for (const QByteArray &part : dir.split('/')) {
        if (part.isEmpty())
            continue;
        path += '/' + part;
        ::mkdir(path.constData(), 0700);
    }
}

// Gives a flushed new file its final name, never replacing a file there.
bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails where the name is taken.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

void removeStaleNewFilesOf(const QByteArray &target);

// Removes what killed writes of target left: new files beside it, of itself
// and of its copy beside it, and the new files of its copies in the folders.
void removeLeftovers(const QByteArray &target, const QList<QByteArray> &copyNames)
{
    removeStaleNewFilesOf(target);
    for (const QByteArray &name : copyNames) {
        if (directoryOf(name) != directoryOf(target))
            removeStaleNewFilesOf(name);
    }
}

// Makes the copy of fd's contents at name: written to a new file beside that
// name, flushed, then given the name and the folder flushed, so that a copy
// under its name is always complete.
bool makeCopy(int fd, const QByteArray &name)
{
    const QByteArray dir = directoryOf(name);
    makeFolders(dir);
    // The mode bits decide, also for root: a folder that nobody may write
    // holds no copy.
    struct stat folder
    {
    };
    if (::stat(dir.constData(), &folder) != 0)
        return false;
    if ((folder.st_mode & 0222) == 0) {
        errno = EACCES;
        return false;
    }
    QByteArray temp = name + NewFileInfix + QByteArray(NewFileLetters, 'X');
    const int copy = makeNewFile(temp);
    if (copy < 0)
        return false;
    const bool made = ::fchmod(copy, 0600) == 0 && ::lseek(fd, 0, SEEK_SET) == 0
        && copyAll(fd, copy) && doSync(copy) == 0 && renameNoReplace(temp, name);
    const int error = errno;
    if (!made)
        ::unlink(temp.constData());
    ::close(copy);
    if (made)
        syncDirectory(dir);
    errno = error;
    return made;
}

// Writes the contents of the copy over the file open at fd, cut to the
// copy's length and flushed.
bool putBack(const QByteArray &copyName, int fd)
{
    const int copy = ::open(copyName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (copy < 0)
        return false;
    struct stat copied
    {
    };
    const bool restored = ::fstat(copy, &copied) == 0 && ::lseek(fd, 0, SEEK_SET) == 0
        && copyAll(copy, fd) && ::ftruncate(fd, copied.st_size) == 0 && doSync(fd) == 0;
    ::close(copy);
    return restored;
}

void removeCopy(const QByteArray &name)
{
    if (::unlink(name.constData()) == 0)
        syncDirectory(directoryOf(name));
}

// Opens the file that an in-place write writes: a regular file, for reading
// and writing, without waiting in open(2).
int openForWriting(const QByteArray &target)
{
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

// Copies count bytes of from, from offset on, to to at its offset: by the
// kernel where it can, else (and for tests that fail writes) read and
// written. A source that ends early is EIO.
static bool copyRange(int from, qint64 offset, qint64 count, int to, int *error)
{
    loff_t at = offset;
    qint64 left = count;
    while (!g_write && left > 0) {
        const ssize_t n = ::copy_file_range(from, &at, to, nullptr,
                                            std::size_t(std::min<qint64>(left, 1 << 30)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            break; // not between these files: read and written below
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        left -= n;
    }
    QByteArray buffer;
    while (left > 0) {
        if (buffer.isEmpty())
            buffer.resize(qsizetype(1) << 18);
        const ssize_t got
            = ::pread(from, buffer.data(), std::size_t(std::min<qint64>(left, buffer.size())), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            *error = got < 0 ? errno : EIO;
            return false;
        }
        if (!writeAllBytes(to, QByteArrayView(buffer.constData(), got), error))
            return false;
        at += got;
        left -= got;
    }
    return true;
}

bool writeAllBytes(int fd, QByteArrayView data, int *error)
{
    // In writes of at most this much: one write of a large buffer takes
    // several times as long as the same bytes in pieces of this size (100 MiB
    // here: 140 to 440 ms against about 40 ms).
    constexpr std::size_t MaxWrite = std::size_t(256) << 10;
    const char *p = data.data();
    std::size_t left = std::size_t(data.size());
    while (left > 0) {
        const ssize_t written = doWrite(fd, p, std::min(left, MaxWrite));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        if (written == 0) {
            *error = ENOSPC;
            return false;
        }
        p += written;
        left -= std::size_t(written);
    }
    return true;
}

bool copyAll(int from, int to)
{
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), std::size_t(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        int error = 0;
        if (!writeAllBytes(to, QByteArrayView(buffer.constData(), got), &error))
            return false;
    }
}

namespace {

// Writes every piece of data to fd; false with errno's value in *error when
// a write failed.
bool writePieces(int fd, const PieceSource &data, int *error)
{
    return data([fd, error](const WritePiece &piece) {
        return piece.fd < 0 ? writeAllBytes(fd, piece.bytes, error)
                            : copyRange(piece.fd, piece.offset, piece.length, fd, error);
    });
}

} // namespace

PieceSource onePiece(QByteArray data)
{
    return [data = std::move(data)](const PieceSink &put) { return put(data); };
}

Status writeFileAtomically(const QString &path, const PieceSource &data,
                           AtomicWriteFailure *failure)
{
    const auto stage = [failure](AtomicWriteFailure at) {
        if (failure)
            *failure = at;
    };
    stage(AtomicWriteFailure::Create);
    const QString target = resolveTarget(path);
    const QByteArray targetName = QFile::encodeName(target);

    mode_t mode = 0666 & ~[] {
        mode_t m = umask(0);
        umask(m);
        return m;
    }();
    struct stat old
    {
    };
    if (::stat(targetName.constData(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return fail(EISDIR);
        mode = old.st_mode & 07777;
    }

    removeLeftovers(targetName, copyNamesOf(target));
    QByteArray tempName = targetName + NewFileInfix + QByteArray(NewFileLetters, 'X');
    const int fd = makeNewFile(tempName);
    if (fd < 0)
        return fail(errno);

    const auto abandon = [&](int error) {
        ::unlink(tempName.constData());
        ::close(fd);
        return fail(error);
    };

    stage(AtomicWriteFailure::Write);
    int writeError = 0;
    if (!writePieces(fd, data, &writeError))
        return abandon(writeError ? writeError : EIO);
    // The new file keeps mkstemp's owner-only mode while it is written, so
    // that what a killed write leaves can be opened (and removed) by its owner
    // whatever the old file's mode; it gets that mode before it is flushed.
    stage(AtomicWriteFailure::Create);
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    stage(AtomicWriteFailure::Write);
    if (doSync(fd) != 0)
        return abandon(errno);
    stage(AtomicWriteFailure::Create);
    // The new file stays open, and so locked, until it has its name.
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return abandon(errno);
    // The data is on disk already: what the close says changes nothing.
    ::close(fd);
    syncDirectory(directoryOf(targetName));
    stage(AtomicWriteFailure::None);
    return {};
}

void removeStaleNewFiles(const QString &path)
{
    removeStaleNewFilesOf(QFile::encodeName(resolveTarget(path)));
}

namespace {

void removeStaleNewFilesOf(const QByteArray &target)
{
    const QByteArray dir = directoryOf(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    DIR *stream = ::opendir(dir.constData());
    if (!stream)
        return;
    bool removed = false;
    while (const dirent *entry = ::readdir(stream)) {
        const QByteArray name(entry->d_name);
        if (!isNewFileName(name, base) && !isNewFileName(name, base + CopySuffix))
            continue;
        const QByteArray full = dir + '/' + name;
        const int fd
            = ::open(full.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat opened
        {
        };
        struct stat now
        {
        };
        // Only a regular file of ours (one that this user made) that no
        // running write holds, and still the one under that name.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(full.constData(), &now) == 0
            && now.st_ino == opened.st_ino && now.st_dev == opened.st_dev
            && ::unlink(full.constData()) == 0)
            removed = true;
        ::close(fd);
    }
    ::closedir(stream);
    if (removed)
        syncDirectory(dir);
}

} // namespace

QStringList inPlaceCopyNames(const QString &path)
{
    QStringList names;
    for (const QByteArray &name : copyNamesOf(resolveTarget(path)))
        names.append(QFile::decodeName(name));
    return names;
}

QString findInPlaceCopy(const QString &path)
{
    return QFile::decodeName(existingCopy(copyNamesOf(resolveTarget(path))));
}

Status writeFileInPlace(const QString &path, const PieceSource &data, QString *keptCopy,
                        AtomicWriteFailure *failure)
{
    const auto stage = [failure](AtomicWriteFailure now) {
        if (failure)
            *failure = now;
    };
    const auto keep = [keptCopy](const QByteArray &name) {
        if (keptCopy)
            *keptCopy = QFile::decodeName(name);
    };
    stage(AtomicWriteFailure::Create);
    keep({});
    const QString resolved = resolveTarget(path);
    const QByteArray target = QFile::encodeName(resolved);
    const QList<QByteArray> names = copyNamesOf(resolved);
    removeLeftovers(target, names);
    const int fd = openForWriting(target);
    if (fd < 0)
        return fail(errno);

    // The one copy of the old contents: the one an interrupted write left,
    // else a new one at the first of the fixed names that can be made.
    QByteArray copyName = existingCopy(names);
    const bool ownCopy = copyName.isEmpty();
    if (ownCopy) {
        int error = EIO;
        for (const QByteArray &name : names) {
            if (makeCopy(fd, name)) {
                copyName = name;
                break;
            }
            error = errno ? errno : EIO;
        }
        if (copyName.isEmpty()) {
            ::close(fd);
            return fail(error);
        }
    }

    stage(AtomicWriteFailure::Write);
    int error = 0;
    off_t written = -1;
    if (::lseek(fd, 0, SEEK_SET) == 0 && writePieces(fd, data, &error)
        && (written = ::lseek(fd, 0, SEEK_CUR)) >= 0 && ::ftruncate(fd, written) == 0
        && doSync(fd) == 0) {
        ::close(fd);
        if (ownCopy)
            removeCopy(copyName);
        else
            keep(copyName);
        stage(AtomicWriteFailure::None);
        return {};
    }
    error = error ? error : errno;
    // Put the old contents back; the copy stays where that fails, or where
    // it was there before this write.
    const bool restored = putBack(copyName, fd);
    ::close(fd);
    if (restored && ownCopy)
        removeCopy(copyName);
    else
        keep(copyName);
    return fail(error);
}

Status restoreInPlaceCopy(const QString &path)
{
    const QString resolved = resolveTarget(path);
    const QByteArray copyName = existingCopy(copyNamesOf(resolved));
    if (copyName.isEmpty())
        return {};
    const int fd = openForWriting(QFile::encodeName(resolved));
    if (fd < 0)
        return fail(errno);
    const bool restored = putBack(copyName, fd);
    const int error = errno;
    ::close(fd);
    if (!restored)
        return fail(error ? error : EIO);
    removeCopy(copyName);
    return {};
}

bool mayWrite(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    return ::stat(name.constData(), &info) == 0 && (info.st_mode & 0222) != 0
        && ::access(name.constData(), S_ISDIR(info.st_mode) ? W_OK | X_OK : W_OK) == 0;
}

WriteFn setAtomicWriteFunction(WriteFn write)
{
    WriteFn previous = std::move(g_write);
    g_write = std::move(write);
    return previous;
}

SyncFn setAtomicSyncFunction(SyncFn sync)
{
    SyncFn previous = std::move(g_sync);
    g_sync = std::move(sync);
    return previous;
}

} // namespace quorv
