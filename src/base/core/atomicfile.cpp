// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/atomicfile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

namespace {

WriteFn g_write;
SyncFn g_sync;

// What the names of writeFileAtomically's new files add to the target's name.
constexpr char NewFileInfix[] = ".quorv-new-";
constexpr int NewFileLetters = 6;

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

bool fail(QString *errorString, int error)
{
    if (errorString)
        *errorString = QString::fromLocal8Bit(std::strerror(error));
    return false;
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

} // namespace

bool writeAllBytes(int fd, QByteArrayView data, int *error)
{
    const char *p = data.data();
    std::size_t left = std::size_t(data.size());
    while (left > 0) {
        const ssize_t written = doWrite(fd, p, left);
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

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *errorString,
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
            return fail(errorString, EISDIR);
        mode = old.st_mode & 07777;
    }

    QByteArray tempName = targetName + NewFileInfix + QByteArray(NewFileLetters, 'X');
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0)
        return fail(errorString, errno);

    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(tempName.constData());
        return fail(errorString, error);
    };

    if (::fchmod(fd, mode) != 0)
        return abandon(errno);

    stage(AtomicWriteFailure::Write);
    int writeError = 0;
    if (!writeAllBytes(fd, data, &writeError))
        return abandon(writeError);
    if (doSync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tempName.constData());
        return fail(errorString, error);
    }
    stage(AtomicWriteFailure::Create);
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        const int error = errno;
        ::unlink(tempName.constData());
        return fail(errorString, error);
    }
    syncDirectory(directoryOf(targetName));
    stage(AtomicWriteFailure::None);
    return true;
}

void removeStaleNewFiles(const QString &path)
{
    const QByteArray target = QFile::encodeName(resolveTarget(path));
    const QByteArray dir = directoryOf(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    DIR *stream = ::opendir(dir.constData());
    if (!stream)
        return;
    bool removed = false;
    while (const dirent *entry = ::readdir(stream)) {
        const QByteArray name(entry->d_name);
        if (!isNewFileName(name, base))
            continue;
        const QByteArray full = dir + '/' + name;
        struct stat info
        {
        };
        // Only a regular file of ours: one that this user made.
        if (::lstat(full.constData(), &info) == 0 && S_ISREG(info.st_mode)
            && info.st_uid == ::geteuid() && ::unlink(full.constData()) == 0)
            removed = true;
    }
    ::closedir(stream);
    if (removed)
        syncDirectory(dir);
}

bool writeFileInPlace(const QString &path, const QByteArray &data, QString *errorString,
                      QString *keptCopy, AtomicWriteFailure *failure)
{
    const auto stage = [failure](AtomicWriteFailure now) {
        if (failure)
            *failure = now;
    };
    stage(AtomicWriteFailure::Create);
    const QByteArray target = QFile::encodeName(resolveTarget(path));
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fail(errorString, errno);
    const auto closing = [fd](int error) {
        ::close(fd);
        return error;
    };
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return fail(errorString, closing(errno));
    if (!S_ISREG(info.st_mode))
        return fail(errorString, closing(EINVAL));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    // The copy of the old contents: beside the file when possible, else in the
    // temporary directory; readable by the owner only.
    QByteArray copyName;
    const QByteArray beside = target + ".quorv-old-XXXXXX";
    const QByteArray inTemp = QFile::encodeName(QDir::tempPath()) + "/quorvell-old-XXXXXX";
    for (QByteArray name : { beside, inTemp }) {
        const int copy = ::mkstemp(name.data());
        if (copy < 0)
            continue;
        ::fchmod(copy, 0600);
        const bool made = ::lseek(fd, 0, SEEK_SET) == 0 && copyAll(fd, copy) && doSync(copy) == 0;
        if (::close(copy) == 0 && made) {
            copyName = name;
            break;
        }
        ::unlink(name.constData());
    }
    if (copyName.isEmpty())
        return fail(errorString, closing(errno ? errno : EIO));

    stage(AtomicWriteFailure::Write);
    int error = 0;
    if (::lseek(fd, 0, SEEK_SET) == 0 && writeAllBytes(fd, data, &error)
        && ::ftruncate(fd, off_t(data.size())) == 0 && doSync(fd) == 0) {
        if (::close(fd) == 0) {
            ::unlink(copyName.constData());
            stage(AtomicWriteFailure::None);
            return true;
        }
        error = errno;
    } else {
        error = error ? error : errno;
        // Put the old contents back.
        const int copy = ::open(copyName.constData(), O_RDONLY | O_CLOEXEC);
        struct stat copied
        {
        };
        const bool restored = copy >= 0 && ::fstat(copy, &copied) == 0
            && ::lseek(fd, 0, SEEK_SET) == 0 && copyAll(copy, fd)
            && ::ftruncate(fd, copied.st_size) == 0 && doSync(fd) == 0;
        if (copy >= 0)
            ::close(copy);
        ::close(fd);
        if (restored) {
            ::unlink(copyName.constData());
            return fail(errorString, error);
        }
    }
    // The old contents could not be put back for certain: the copy stays.
    if (keptCopy)
        *keptCopy = QFile::decodeName(copyName);
    return fail(errorString, error);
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
