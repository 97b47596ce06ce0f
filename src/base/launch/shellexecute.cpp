// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/launch/shellexecute.h"

#include "base/core/regularfile.h"
#include "base/core/text.h"
#include "base/xdg/desktopentry.h"
#include "base/xdg/mimeapps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char **environ;

namespace quorv {

namespace {

// Whether the start of a file holds a NUL byte: a binary that the kernel
// refused is not handed to /bin/sh as a script.
bool looksBinary(const QString &path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return false;
    return file.read(256).contains('\0');
}

// The code of a directory that cannot be opened.
quint32 codeForDirectoryErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return ShellCode::PathNotFound;
    default:
        return launchCodeForErrno(error);
    }
}

// How the program's process starts: a session of its own, the directory,
// only descriptors 0 to 2, every signal at its default and none blocked.
class SpawnSetup
{
public:
    explicit SpawnSetup(int directoryFd)
    {
        m_ok = ::posix_spawn_file_actions_init(&m_actions) == 0;
        if (!m_ok)
            return;
        m_ok = ::posix_spawnattr_init(&m_attr) == 0;
        if (!m_ok) {
            ::posix_spawn_file_actions_destroy(&m_actions);
            return;
        }
        sigset_t none, all;
        sigemptyset(&none);
        // Every bit: sigfillset leaves out the C library's own signals (32
        // and 33), which posix_spawn would then hand on ignored.
        std::memset(&all, 0xff, sizeof all);
        m_ok = (directoryFd < 0
                || ::posix_spawn_file_actions_addfchdir_np(&m_actions, directoryFd) == 0)
            && ::posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0
            && ::posix_spawnattr_setflags(
                   &m_attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)
                == 0
            && ::posix_spawnattr_setsigmask(&m_attr, &none) == 0
            && ::posix_spawnattr_setsigdefault(&m_attr, &all) == 0;
    }
    ~SpawnSetup()
    {
        if (m_ok) {
            ::posix_spawnattr_destroy(&m_attr);
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    bool ok() const { return m_ok; }
    // The errno of a failed start, 0 when the program runs.
    int spawn(const char *file, char *const *argv, char *const *envp) const
    {
        pid_t pid = 0;
        return ::posix_spawn(&pid, file, &m_actions, &m_attr, argv, envp);
    }

private:
    posix_spawn_file_actions_t m_actions {};
    posix_spawnattr_t m_attr {};
    bool m_ok = false;
};

// The directory a desktop entry's program starts in: the one given, else the
// entry's own Path.
std::optional<QString> entryDirectory(const DesktopEntry &entry, const QString &directory)
{
    if (!directory.isEmpty() || entry.workPath.isEmpty())
        return directory;
    const QFileInfo info(entry.workPath);
    if (!info.isDir())
        return std::nullopt;
    return info.absoluteFilePath();
}

// Our environment with the entries of overrides ("NAME=value") over it.
std::vector<QByteArray> environmentWith(const QStringList &overrides)
{
    std::vector<QByteArray> result;
    QList<QByteArray> names;
    for (const QString &entry : overrides) {
        const QByteArray bytes = QFile::encodeName(entry);
        names << bytes.left(bytes.indexOf('=') + 1);
    }
    for (char **each = environ; each && *each; ++each) {
        const QByteArray entry(*each);
        const bool replaced = std::any_of(names.cbegin(), names.cend(),
                                          [&](const QByteArray &n) { return entry.startsWith(n); });
        if (!replaced)
            result.push_back(entry);
    }
    for (const QString &entry : overrides)
        result.push_back(QFile::encodeName(entry));
    return result;
}

// The program's environment: the caller's entries, and those that it answers
// once told what starts.
QStringList tellStart(const LaunchOptions &options, const LaunchTarget &target)
{
    QStringList environment = options.environment;
    if (options.beforeStart)
        environment += options.beforeStart(target);
    return environment;
}

LaunchTarget entryTarget(const QString &program, const DesktopEntry &entry)
{
    return { program, entry.name, entry.icon, entry.startupNotify, entry.startupWMClass };
}

// What starts the executable path (absolute): the source entry's keys when
// that entry starts the same file.
LaunchTarget executableTarget(const QString &path, const QString &sourceEntry)
{
    if (sourceEntry.endsWith(u".desktop", Qt::CaseInsensitive)) {
        if (const auto entry = readDesktopEntry(sourceEntry)) {
            const QString program = desktopEntryProgram(*entry);
            if (!program.isEmpty()
                && QFileInfo(program).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
                return entryTarget(path, *entry);
        }
    }
    return { path, {}, {}, {}, {} };
}

quint32 startEntry(const DesktopEntry &entry, const QStringList &files, const QString &directory,
                   const LaunchOptions &options)
{
    const QString program = desktopEntryProgram(entry);
    if (program.isEmpty())
        return ShellCode::FileNotFound;
    QStringList arguments = entry.commandLine(files);
    if (arguments.isEmpty())
        return ShellCode::BadFormat;
    // An Exec without a file field code still gets the files it opens.
    if (!files.isEmpty() && arguments == entry.commandLine())
        arguments += files;
    const auto dir = entryDirectory(entry, directory);
    if (!dir)
        return ShellCode::PathNotFound;
    // A program that wants a terminal runs in the user's; the terminal's
    // window is what starts, so the entry's startup keys are not its own.
    if (entry.terminal) {
        const QStringList terminal = terminalCommand();
        const QString path = findExecutableOnPath(terminal.constFirst());
        if (path.isEmpty())
            return ShellCode::FileNotFound;
        arguments = QStringList { path, terminal.at(1) } + arguments;
        const QStringList environment
            = tellStart(options, { path, entry.name, entry.icon, {}, {} });
        return spawnDetached(path, arguments, *dir, true, environment);
    }
    const QStringList environment = tellStart(options, entryTarget(program, entry));
    return spawnDetached(program, arguments, *dir, true, environment);
}

quint32 runDesktopFile(const QString &path, const QString &parameters, const QString &directory,
                       const LaunchOptions &options)
{
    const auto entry = readDesktopEntry(path);
    if (!entry || !(entry->type.isEmpty() || entry->type == u"Application")
        || entry->exec.isEmpty())
        return ShellCode::BadFormat;
    const auto files = splitShellWords(parameters);
    if (!files)
        return ShellCode::FileNotFound;
    return startEntry(*entry, *files, directory, options);
}

quint32 openDocument(const QString &path, const QString &directory, const LaunchOptions &options)
{
    const auto entry = defaultApplication(mimeTypesOfFile(path));
    if (!entry)
        return ShellCode::NoAssociation;
    return startEntry(*entry, { QFileInfo(path).absoluteFilePath() }, directory, options);
}

} // namespace

std::optional<QStringList> splitShellWords(const QString &text)
{
    QStringList words;
    for (qsizetype at = 0; at < text.size();) {
        const auto word = readShellWord(text, at);
        if (!word)
            return std::nullopt;
        if (!word->isNull())
            words << *word;
    }
    return words;
}

quint32 launchCodeForErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ShellCode::FileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return ShellCode::PathNotFound;
    case EACCES:
    case EPERM:
    case ETXTBSY:
    case EROFS:
        return ShellCode::AccessDenied;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
    case EMFILE:
    case ENFILE:
        return ShellCode::OutOfMemory;
    case ENOEXEC:
    case EISDIR:
    case EINVAL:
    case ELIBBAD:
    case EIO:
        return ShellCode::BadFormat;
    default:
        return ShellCode::Undocumented;
    }
}

quint32 spawnDetached(const QString &path, const QStringList &arguments, const QString &directory,
                      bool shellFallback, const QStringList &environment)
{
    // Everything the middle process needs is built here: it allocates nothing.
    const QByteArray file = QFile::encodeName(path);
    std::vector<QByteArray> storage;
    storage.reserve(size_t(arguments.size()) + 1);
    for (const QString &argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    if (storage.empty())
        storage.push_back(file);
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    static char shell[] = "/bin/sh";
    QByteArray scriptFile = file;
    std::vector<char *> shellArgv { shell, scriptFile.data() };
    shellArgv.insert(shellArgv.end(), argv.begin() + 1, argv.end());

    std::vector<QByteArray> envStorage;
    std::vector<char *> envp;
    if (!environment.isEmpty()) {
        envStorage = environmentWith(environment);
        for (QByteArray &entry : envStorage)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
    char *const *env = environment.isEmpty() ? environ : envp.data();

    // Opened here so that a missing directory is told apart from a missing
    // program; the program's process changes into it, then closes it.
    const QByteArray dir = QFile::encodeName(directory);
    const int directoryFd
        = dir.isEmpty() ? -1 : ::open(dir.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (!dir.isEmpty() && directoryFd < 0)
        return codeForDirectoryErrno(errno);
    const auto closeDirectory = qScopeGuard([directoryFd] {
        if (directoryFd >= 0)
            ::close(directoryFd);
    });
    const SpawnSetup setup(directoryFd);
    if (!setup.ok())
        return ShellCode::OutOfMemory;

    // posix_spawn makes the program our child, so a short-lived middle
    // process spawns it and exits at once: the program belongs to init and
    // never becomes our zombie. The middle only calls posix_spawn and _exit
    // (no allocation), and answers the errno in its exit status. Every signal
    // stays blocked in it, so that none of our handlers runs there.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t middle = ::fork();
    if (middle == 0) {
        int error = setup.spawn(file.constData(), argv.data(), env);
        if (error == ENOEXEC && shellFallback
            && setup.spawn(shellArgv[0], shellArgv.data(), env) == 0)
            error = 0;
        ::_exit(error);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (middle < 0)
        return launchCodeForErrno(forkError);

    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    if (!WIFEXITED(status))
        return ShellCode::OutOfMemory;
    const int error = WEXITSTATUS(status);
    return error == 0 ? ShellCode::Started : launchCodeForErrno(error);
}

quint32 shellExecuteWith(const QString &program, const QString &parameters,
                         const QString &directory, const LaunchOptions &options)
{
    if (program.isEmpty())
        return ShellCode::FileNotFound;
    QString dir;
    if (!directory.isEmpty()) {
        const QFileInfo info(directory);
        if (!info.isDir())
            return ShellCode::PathNotFound;
        dir = info.absoluteFilePath();
    }

    QString path;
    struct stat st = {};
    if (program.contains(QLatin1Char('/'))) {
        path = QDir::isAbsolutePath(program) || dir.isEmpty() ? program
                                                              : dir + QLatin1Char('/') + program;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            const int error = errno;
            if (error == ENOENT && !QFileInfo(path).absoluteDir().exists())
                return ShellCode::PathNotFound;
            return launchCodeForErrno(error);
        }
    } else {
        if (!dir.isEmpty()) {
            path = dir + QLatin1Char('/') + program;
            if (::stat(QFile::encodeName(path).constData(), &st) != 0)
                path.clear();
        }
        if (path.isEmpty()) {
            path = findExecutableOnPath(program);
            if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
                return ShellCode::FileNotFound;
        }
    }
    path = QFileInfo(path).absoluteFilePath();

    if (S_ISREG(st.st_mode) && path.endsWith(u".desktop", Qt::CaseInsensitive))
        return runDesktopFile(path, parameters, dir, options);
    if (S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0) {
        const auto words = splitShellWords(parameters);
        if (!words)
            return ShellCode::FileNotFound;
        const QStringList environment
            = tellStart(options, executableTarget(path, options.sourceEntry));
        return spawnDetached(path, QStringList { program } + *words, dir, !looksBinary(path),
                             environment);
    }
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return openDocument(path, dir, options);
    return ShellCode::NoAssociation; // a device, FIFO or socket
}

} // namespace quorv
