#include "base/core/atomicfile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv {

namespace {

WriteFn g_write;

ssize_t doWrite(int fd, const void *buffer, std::size_t count)
{
    return g_write ? g_write(fd, buffer, count) : ::write(fd, buffer, count);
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

    QByteArray tempName = targetName + ".XXXXXX";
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
    if (::fsync(fd) != 0)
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
    stage(AtomicWriteFailure::None);
    return true;
}

WriteFn setAtomicWriteFunction(WriteFn write)
{
    WriteFn previous = std::move(g_write);
    g_write = std::move(write);
    return previous;
}

} // namespace quorv
