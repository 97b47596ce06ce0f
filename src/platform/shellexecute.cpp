#include "shellexecute.h"

#include "platform/regularfile.h"

#include "desktopentry.h"
#include "mimeapps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace quorv {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// Whether the start of a file holds a NUL byte: a binary that the kernel
// refused is not handed to /bin/sh as a script.
bool looksBinary(const QString &path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return false;
    return file.read(256).contains('\0');
}

// Everything the two child processes use. They share our memory (clone with
// CLONE_VM | CLONE_VFORK, as posix_spawn does: no copy of the address space),
// so they report a failure by writing stage and error here; we are suspended
// until both have exec'd or exited.
struct SpawnContext
{
    enum Stage : int { None = -1, Fork, Directory, Exec };

    const char *file = nullptr;
    char *const *argv = nullptr;
    char *const *shellArgv = nullptr;
    const char *directory = nullptr; // null: stay in the current one
    bool shellFallback = false;
    int maxFd = 0;
    char *programStack = nullptr; // top of the program process's stack

    volatile int stage = None;
    volatile int error = 0;
};

// Code run in the child processes must not touch the sanitizers' shadow of
// their private stacks: it runs on memory that is unmapped afterwards.
#define QUORV_CHILD_CODE __attribute__((no_sanitize("address", "undefined"), noinline))

[[noreturn]] QUORV_CHILD_CODE void failChild(SpawnContext *context, int stage, int error)
{
    context->error = error;
    context->stage = stage;
    ::_exit(127);
}

// Closes every descriptor from 3 on. Only async-signal-safe calls.
QUORV_CHILD_CODE void closeDescriptors(int maxFd)
{
    if (::close_range(3, ~0U, 0) == 0)
        return;
    for (int fd = 3; fd < maxFd; ++fd)
        ::close(fd);
}

// The program's process: default signal dispositions, the directory, only
// descriptors 0 to 2, an empty signal mask, then exec.
QUORV_CHILD_CODE int programMain(void *arg)
{
    auto *context = static_cast<SpawnContext *>(arg);
    // Every signal is blocked (the caller blocked them before the clone), so
    // no handler of ours runs here. Caught signals would be reset by exec
    // anyway; ignored ones would stay ignored.
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current = {};
        if (signal == SIGKILL || signal == SIGSTOP || ::sigaction(signal, nullptr, &current) != 0)
            continue;
        if (current.sa_handler != SIG_DFL)
            ::sigaction(signal, &defaultAction, nullptr);
    }
    if (context->directory && ::chdir(context->directory) != 0)
        failChild(context, SpawnContext::Directory, errno);
    closeDescriptors(context->maxFd);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    ::execve(context->file, context->argv, environ);
    int error = errno;
    if (error == ENOEXEC && context->shellFallback) {
        ::execve(context->shellArgv[0], context->shellArgv, environ);
        error = ENOEXEC;
    }
    failChild(context, SpawnContext::Exec, error);
}

// The middle process: a session of its own, the program's process, and gone,
// so that the program belongs to init and leaves no zombie with us.
QUORV_CHILD_CODE int middleMain(void *arg)
{
    auto *context = static_cast<SpawnContext *>(arg);
    if (::setsid() < 0)
        failChild(context, SpawnContext::Fork, errno);
    if (::clone(programMain, context->programStack, CLONE_VM | CLONE_VFORK | SIGCHLD, context) < 0)
        failChild(context, SpawnContext::Fork, errno);
    ::_exit(0);
}

// Two child stacks, each with a guard page below it.
class ChildStacks
{
public:
    static constexpr size_t Guard = 4096;
    static constexpr size_t Size = 128 * 1024;

    ChildStacks()
    {
        void *memory = ::mmap(nullptr, 2 * (Guard + Size), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED)
            return;
        m_base = static_cast<char *>(memory);
        ::mprotect(m_base, Guard, PROT_NONE);
        ::mprotect(m_base + Guard + Size, Guard, PROT_NONE);
    }
    ~ChildStacks()
    {
        if (m_base)
            ::munmap(m_base, 2 * (Guard + Size));
    }
    ChildStacks(const ChildStacks &) = delete;
    ChildStacks &operator=(const ChildStacks &) = delete;

    bool valid() const { return m_base != nullptr; }
    // Stacks grow down: the tops.
    char *first() const { return m_base + Guard + Size; }
    char *second() const { return m_base + 2 * (Guard + Size); }

private:
    char *m_base = nullptr;
};

quint32 codeForFailure(int stage, int error)
{
    if (stage == SpawnContext::Directory) {
        switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return ShellCode::PathNotFound;
        default:
            break;
        }
    }
    return launchCodeForErrno(error);
}

// The MIME type of path with its aliases and ancestors, most specific first.
QStringList mimeTypesOf(const QString &path)
{
    QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path);
    QStringList names;
    if (!type.isValid())
        return names;
    names << type.name() << type.aliases();
    for (const QString &ancestor : type.allAncestors()) {
        names << ancestor;
        names << db.mimeTypeForName(ancestor).aliases();
    }
    names.removeDuplicates();
    return names;
}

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

quint32 startEntry(const DesktopEntry &entry, const QStringList &files, const QString &directory)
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
    // A program that wants a terminal runs in one, where one is installed.
    if (entry.terminal) {
        for (const auto *name : {u"x-terminal-emulator", u"xterm"}) {
            const QString terminal = findExecutableOnPath(QString::fromUtf16(name));
            if (terminal.isEmpty())
                continue;
            arguments = QStringList{terminal, QStringLiteral("-e")} + arguments;
            return spawnDetached(terminal, arguments, *dir, true);
        }
    }
    return spawnDetached(program, arguments, *dir, true);
}

quint32 runDesktopFile(const QString &path, const QString &parameters, const QString &directory)
{
    const auto entry = readDesktopEntry(path);
    if (!entry || !(entry->type.isEmpty() || entry->type == u"Application")
        || entry->exec.isEmpty())
        return ShellCode::BadFormat;
    const auto files = splitShellWords(parameters);
    if (!files)
        return ShellCode::FileNotFound;
    return startEntry(*entry, *files, directory);
}

quint32 openDocument(const QString &path, const QString &directory)
{
    const auto entry = defaultApplication(mimeTypesOf(path));
    if (!entry)
        return ShellCode::NoAssociation;
    return startEntry(*entry, { QFileInfo(path).absoluteFilePath() }, directory);
}

} // namespace

std::optional<QStringList> splitShellWords(const QString &text)
{
    QStringList words;
    QString word;
    bool inWord = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (isBlank(c)) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype close = text.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                return std::nullopt;
            word += QStringView(text).mid(i + 1, close - i - 1);
            inWord = true;
            i = close;
        } else if (c == QLatin1Char('"')) {
            inWord = true;
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                const QChar d = text.at(i);
                if (d == QLatin1Char('"'))
                    break;
                if (d == QLatin1Char('\\') && i + 1 < n
                    && QStringView(u"$`\"\\\n").contains(text.at(i + 1))) {
                    if (text.at(++i) != QLatin1Char('\n'))
                        word += text.at(i);
                } else {
                    word += d;
                }
            }
        } else if (c == QLatin1Char('\\') && i + 1 < n) {
            // A backslash before a newline joins the lines.
            if (text.at(++i) != QLatin1Char('\n')) {
                word += text.at(i);
                inWord = true;
            }
        } else {
            word += c; // a backslash at the very end stands for itself
            inWord = true;
        }
    }
    if (inWord)
        words << word;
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
                      bool shellFallback)
{
    // Everything the children need is built here: they make only
    // async-signal-safe calls and allocate nothing.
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

    const QByteArray dir = QFile::encodeName(directory);
    rlimit limit {};
    const int maxFd = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
        ? int(limit.rlim_cur)
        : 65536;

    ChildStacks stacks;
    if (!stacks.valid())
        return ShellCode::OutOfMemory;
    SpawnContext context;
    context.file = file.constData();
    context.argv = argv.data();
    context.shellArgv = shellArgv.data();
    context.directory = dir.isEmpty() ? nullptr : dir.constData();
    context.shellFallback = shellFallback;
    context.maxFd = maxFd;
    context.programStack = stacks.second();

    // No signal handler may run in the children, which share our memory.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t middle
        = ::clone(middleMain, stacks.first(), CLONE_VM | CLONE_VFORK | SIGCHLD, &context);
    const int cloneError = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (middle < 0)
        return launchCodeForErrno(cloneError);

    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    if (context.stage != SpawnContext::None)
        return codeForFailure(context.stage, context.error);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ShellCode::OutOfMemory;
    return ShellCode::Started;
}

quint32 shellExecute(const QString &program, const QString &parameters, const QString &directory)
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
        return runDesktopFile(path, parameters, dir);
    if (S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0) {
        const auto words = splitShellWords(parameters);
        if (!words)
            return ShellCode::FileNotFound;
        return spawnDetached(path, QStringList { program } + *words, dir, !looksBinary(path));
    }
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return openDocument(path, dir);
    return ShellCode::NoAssociation; // a device, FIFO or socket
}

} // namespace quorv
