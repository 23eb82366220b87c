#pragma once
// A new file that takes the place of another only once it is completely written, and a private
// copy of an input that can be read only once.

#include <string>

namespace KivHost
{

// Makes a temporary file in the target's folder, so that Commit can rename it over the target
// in one step: a reader of the target sees either the old file or the new one, never part of
// one. Until Commit, the target is untouched, and the temporary file is removed when the object
// is destroyed, or when the program is ended by a signal meanwhile (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2 or SIGXCPU; one ReplacementFile or SpooledInput
// at a time). Meanwhile
// SIGXFSZ is ignored, so that a write past the file size limit fails as a write to a full disk
// does. A target that exists but is no regular file (a terminal, /dev/null, a pipe) is written
// directly instead: there is nothing to keep and nothing can be renamed over it. A symbolic link
// stays a link: the file that it points to is replaced, or created. The new file keeps the
// replaced one's mode, and its owner and group where the process may set them (root may); a file
// with more than one hard link is refused, as a new file would part this name from the others.
// Commit syncs the folder after the rename, so that a crash after it cannot lose the new name.
// A target that names an open descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N, "-" as main
// gives it) is never opened by that name, which would truncate the file behind it: the text is
// gathered in a temporary file, and Commit writes it through the descriptor, where it goes after
// what the descriptor already holds (or appends, where it was opened so).
class ReplacementFile final
{
public:
    // `target` is the path as the user gave it; reports name it so. Throws HostError when no
    // file can be made beside it, or the target has other hard links.
    explicit ReplacementFile(const std::string& target);
    ~ReplacementFile();

    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The file to write: the temporary file, or the target itself when it is written directly.
    const std::string& GetWritePath() const { return m_writePath; }

    // Puts the written file in the target's place; throws HostError when that fails, and the
    // target is left as it was.
    void Commit();

private:
    std::string m_target;
    std::string m_finalPath; // the target, or the file that a symbolic link target points to
    std::string m_writePath;
    bool m_temporary = false;
    int m_descriptor = -1; // the open descriptor that the target names, or -1
};

// An input that is no regular file (a pipe, standard input as /dev/stdin, a FIFO, a device) is
// read once, to its end, into a private temporary file in $TMPDIR (or /tmp), mode 0600, so that
// more than one reader may read the same text from its start. The copy streams through a small
// buffer, and is removed when the object is destroyed, or by the same signals as a
// ReplacementFile's temporary file. A regular file, a folder or a file that cannot be opened is
// not copied: its readers open it by its name, and report it as they do.
class SpooledInput final
{
public:
    // Throws HostError with one line where the input cannot be read to its end, or its copy
    // cannot be written (a full disk).
    explicit SpooledInput(const std::string& file);
    ~SpooledInput();

    SpooledInput(const SpooledInput&) = delete;
    SpooledInput& operator=(const SpooledInput&) = delete;

    // The file to read: the copy, or the input itself; reports still name the input.
    const std::string& GetReadPath() const { return m_readPath; }

private:
    std::string m_readPath;
    bool m_temporary = false;
};

} // namespace KivHost
