#include "Tools/KivHost/ReplacementFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Tools/KivHost/HostError.h"

namespace KivHost
{

namespace
{

// The beginning of the line for a target that cannot be written.
std::string WriteFailure(const std::string& target)
{
    return "kivhost: cannot write " + target + ": ";
}

[[noreturn]] void Fail(const std::string& target, int error)
{
    throw HostError(WriteFailure(target) + std::strerror(error));
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that the chain of symbolic links from `link` ends in, which need not exist yet.
std::string LinkedFile(const std::string& target, std::string link)
{
    // As many links as the system itself follows before it gives ELOOP.
    for (int followed = 0; followed < 40; ++followed)
    {
        struct stat info;
        if (::lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return link;
        std::vector<char> text(PATH_MAX + 1);
        const ssize_t size = ::readlink(link.c_str(), text.data(), text.size());
        if (size < 0)
            Fail(target, errno);
        if (static_cast<std::size_t>(size) == text.size())
            Fail(target, ENAMETOOLONG);
        const std::string next(text.data(), static_cast<std::size_t>(size));
        // A relative link is read from the link's own folder.
        link = !next.empty() && next[0] == '/' ? next : FolderOf(link) + "/" + next;
    }
    Fail(target, ELOOP);
}

// The open descriptor that `path` names, or a link on the way to the file names: /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N or /proc/PID/fd/N of this process; -1 for any other
// path. Opened by name, such a path would be a new opening of the file behind the descriptor,
// truncated and written from its start, where the descriptor may append or stand after what the
// shell wrote before.
int NamedDescriptor(std::string path)
{
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (int followed = 0; followed < 40; ++followed)
    {
        if (path == "/dev/stdout")
            return STDOUT_FILENO;
        if (path == "/dev/stderr")
            return STDERR_FILENO;
        for (const std::string& folder :
             {std::string("/dev/fd/"), std::string("/proc/self/fd/"), self})
        {
            if (path.compare(0, folder.size(), folder) != 0 || path.size() == folder.size() ||
                path.size() > folder.size() + 9)
                continue;
            const std::string number = path.substr(folder.size());
            if (number.find_first_not_of("0123456789") == std::string::npos)
                return std::stoi(number);
        }
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return -1;
        std::vector<char> text(PATH_MAX + 1);
        const ssize_t size = ::readlink(path.c_str(), text.data(), text.size());
        if (size < 0 || static_cast<std::size_t>(size) == text.size())
            return -1;
        const std::string next(text.data(), static_cast<std::size_t>(size));
        path = !next.empty() && next[0] == '/' ? next : FolderOf(path) + "/" + next;
    }
    return -1;
}

// Where the text for a descriptor is gathered: the folder for temporary files.
std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// What a copy between two descriptors ran into: the error number, and whether it was the read.
struct CopyFailure
{
    int error = 0;
    bool reading = false;
};

// Everything that `in` gives, to its end, written to `out` through one small buffer.
CopyFailure CopyDescriptor(int in, int out)
{
    std::vector<char> buffer(1 << 16);
    for (;;)
    {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {errno, true};
        if (got == 0)
            return {};
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t put =
                ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put > 0)
                done += put;
            else if (put < 0 && errno != EINTR)
                return {errno, false};
            else if (put == 0)
                return {EIO, false};
        }
    }
}

// The whole of the file at `path` written to `descriptor`; the error number of a failure, or 0.
int CopyToDescriptor(const std::string& path, int descriptor)
{
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int error = CopyDescriptor(in, descriptor).error;
    ::close(in);
    return error;
}

// The temporary file of the one ReplacementFile or SpooledInput alive, for the signal handler
// below, which may only call async-signal-safe functions: it removes the file and dies of the
// signal as before.
char g_temporaryPath[PATH_MAX + 1];
volatile std::sig_atomic_t g_haveTemporary = 0;
// Every signal that ends the program by default and can be caught: besides the usual ones, a
// broken pipe, timeout -s ALRM, kill -USR1 and a CPU time limit (SIGXCPU) end it as well.
const int kCleanupSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                               SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU};
struct sigaction g_previous[sizeof kCleanupSignals / sizeof kCleanupSignals[0]];
// A write past the file size limit (RLIMIT_FSIZE) raises SIGXFSZ, which would end the program
// without a report; ignored, the write fails with EFBIG and is reported as any failed write.
struct sigaction g_previousFileSize;

extern "C" void RemoveTemporaryAndDie(int signal)
{
    if (g_haveTemporary)
        ::unlink(g_temporaryPath);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void GuardTemporary(const std::string& path)
{
    if (path.size() > PATH_MAX)
        return;
    path.copy(g_temporaryPath, path.size());
    g_temporaryPath[path.size()] = '\0';
    g_haveTemporary = 1;
    struct sigaction action = {};
    action.sa_handler = RemoveTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    // A signal that the program was started with ignored (a background job's SIGINT) stays so.
    for (std::size_t i = 0; i < sizeof kCleanupSignals / sizeof kCleanupSignals[0]; ++i)
        if (::sigaction(kCleanupSignals[i], nullptr, &g_previous[i]) == 0 &&
            g_previous[i].sa_handler != SIG_IGN)
            ::sigaction(kCleanupSignals[i], &action, nullptr);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &g_previousFileSize);
}

void ReleaseTemporary()
{
    if (!g_haveTemporary)
        return;
    for (std::size_t i = 0; i < sizeof kCleanupSignals / sizeof kCleanupSignals[0]; ++i)
        ::sigaction(kCleanupSignals[i], &g_previous[i], nullptr);
    ::sigaction(SIGXFSZ, &g_previousFileSize, nullptr);
    g_haveTemporary = 0;
}

// The permissions that a newly created file gets; umask can only be read by setting it.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// What the new file keeps of the one that it replaces; no owner or group for a new target.
struct Kept
{
    mode_t mode;
    uid_t owner;
    gid_t group;
};

// A new, empty temporary file beside `finalPath`, with `kept`, guarded against signals: its path.
// A failure throws the line that begins with `failure` and ends with the system's reason.
std::string CreateTemporary(const std::string& finalPath, const std::string& failure,
                            const Kept& kept)
{
    // The target's name is cut to leave room for the dot before it and the suffix after it: a
    // target named with all of NAME_MAX bytes would otherwise have no temporary file.
    const std::string suffix = ".XXXXXX";
    const std::string name = NameOf(finalPath).substr(0, NAME_MAX - 1 - suffix.size());
    const std::string pattern = FolderOf(finalPath) + "/." + name + suffix;
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    // An interrupted conversion leaves no hidden temporary file behind: the signals that end the
    // program wait while the file is made and guarded, as one that came in between would leave it.
    sigset_t cleanup;
    sigset_t previous;
    sigemptyset(&cleanup);
    for (const int signal : kCleanupSignals)
        sigaddset(&cleanup, signal);
    ::pthread_sigmask(SIG_BLOCK, &cleanup, &previous);
    const int fd = ::mkstemp(path.data());
    const int createError = errno;
    if (fd >= 0)
        GuardTemporary(path.data());
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0)
        throw HostError(failure + std::strerror(createError));
    // Before the mode, which a change of owner may clear the set-user-ID and set-group-ID bits
    // of. Only root may give a file away; anyone may give it a group that they belong to, and
    // otherwise the new file is the user's own, as a file that they create would be.
    if (kept.owner != static_cast<uid_t>(-1) && ::fchown(fd, kept.owner, kept.group) != 0)
        static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), kept.group));
    const bool modeSet = ::fchmod(fd, kept.mode) == 0;
    const int modeError = errno;
    ::close(fd);
    if (!modeSet)
    {
        ::unlink(path.data());
        ReleaseTemporary();
        throw HostError(failure + std::strerror(modeError));
    }
    return path.data();
}

} // namespace

ReplacementFile::ReplacementFile(const std::string& target) : m_target(target), m_finalPath(target)
{
    struct stat info;
    Kept kept{NewFileMode(), static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
    m_descriptor = NamedDescriptor(target);
    if (m_descriptor >= 0)
    {
        const int flags = ::fcntl(m_descriptor, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
            Fail(m_target, EBADF);
        m_writePath = CreateTemporary(TemporaryFolder() + "/kivhost", WriteFailure(m_target),
                                      {0600, static_cast<uid_t>(-1), static_cast<gid_t>(-1)});
        m_temporary = true;
        return;
    }
    if (::stat(target.c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
            Fail(m_target, EISDIR);
        if (!S_ISREG(info.st_mode))
        {
            m_writePath = target;
            return;
        }
        // A new file in the place of one name of several would part it from the others, which
        // would go on holding the old text.
        if (info.st_nlink > 1)
            throw HostError("kivhost: cannot replace " + m_target + ": it has " +
                            std::to_string(info.st_nlink) +
                            " hard links, which a new file in its place would split");
        // Replace the file that a link points to, not the link, and keep the file's permissions,
        // owner and group.
        kept = {static_cast<mode_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
        struct stat linkInfo;
        if (::lstat(target.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode))
        {
            char* resolved = ::realpath(target.c_str(), nullptr);
            if (!resolved)
                Fail(m_target, errno);
            m_finalPath = resolved;
            std::free(resolved);
        }
    }
    else if (errno == ENOENT)
    {
        // A link to a file that does not exist yet creates that file.
        m_finalPath = LinkedFile(m_target, target);
    }
    else
    {
        // A loop of links, say: renaming over the target would replace the link by a file.
        Fail(m_target, errno);
    }
    m_writePath = CreateTemporary(m_finalPath, WriteFailure(m_target), kept);
    m_temporary = true;
}

ReplacementFile::~ReplacementFile()
{
    if (m_temporary)
        ::unlink(m_writePath.c_str());
    ReleaseTemporary();
}

void ReplacementFile::Commit()
{
    if (!m_temporary)
        return;
    if (m_descriptor >= 0)
    {
        const int error = CopyToDescriptor(m_writePath, m_descriptor);
        ::unlink(m_writePath.c_str());
        m_temporary = false;
        ReleaseTemporary();
        if (error != 0)
            Fail(m_target, error);
        return;
    }
    if (::rename(m_writePath.c_str(), m_finalPath.c_str()) != 0)
        Fail(m_target, errno);
    m_temporary = false;
    ReleaseTemporary();
    // The new name is an entry of the folder: until the folder is on the disk too, a crash may
    // bring the old file back, or none. A folder that may be written but not read (mode 0300)
    // cannot be opened to be synced; the file is in place all the same.
    const int folder = ::open(FolderOf(m_finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL || errno == EROFS;
    const int syncError = errno;
    ::close(folder);
    if (!synced)
        Fail(m_target, syncError);
}

SpooledInput::SpooledInput(const std::string& file) : m_readPath(file)
{
    // A regular file is read where it is, as often as needed; what cannot be read at all is left
    // to the readers, which report it as they report any file.
    struct stat info;
    if (::stat(file.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return;
    const std::string folder = TemporaryFolder();
    // A name for an open descriptor (/dev/stdin, as main gives "-") is read through the
    // descriptor, where the shell left it.
    const int named = NamedDescriptor(file);
    const int in = named >= 0 ? named : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    const std::string spoolFailure =
        "kivhost: cannot keep " + file + " in " + folder + " to read it: ";
    try
    {
        m_readPath = CreateTemporary(folder + "/kivhost", spoolFailure,
                                     {0600, static_cast<uid_t>(-1), static_cast<gid_t>(-1)});
    }
    catch (const HostError&)
    {
        if (named < 0)
            ::close(in);
        throw;
    }
    m_temporary = true;
    const int out = ::open(m_readPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    CopyFailure failure = out < 0 ? CopyFailure{errno, false} : CopyDescriptor(in, out);
    // A full disk may show only when the written blocks are closed.
    if (out >= 0 && ::close(out) != 0 && failure.error == 0)
        failure = {errno, false};
    if (named < 0)
        ::close(in);
    if (failure.error == 0)
        return;
    ::unlink(m_readPath.c_str());
    m_temporary = false;
    ReleaseTemporary();
    if (failure.reading)
        throw HostError("kivhost: cannot read " + file + ": " + std::strerror(failure.error));
    throw HostError(spoolFailure + std::strerror(failure.error));
}

SpooledInput::~SpooledInput()
{
    if (!m_temporary)
        return;
    ::unlink(m_readPath.c_str());
    ReleaseTemporary();
}

} // namespace KivHost
