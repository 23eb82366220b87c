/*
 * Reads and writes files through POSIX descriptors, keeping failures as errno values. On the input
 * side, line reads and small byte reads share one read-ahead buffer, which Fill tops up once it is
 * used up; large byte reads go straight to the caller's memory when that buffer is empty. On the
 * output side the first failed write is remembered, refuses later writes and makes Close fail.
 * Callers that must know whether the data arrived call Close, as the destructor reports nothing.
 */
#include "Stowage/FileStreams.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Bedrock/Text.h"

namespace Stowage
{

namespace
{

// Line reads and small raw reads (a stream buffer asks for 4096 bytes at a time) are served from
// reads of this size, so a large file costs hundreds of system calls, not tens of thousands.
constexpr std::size_t kReadAhead = std::size_t{64} * 1024;

// A signal may interrupt the read before any byte arrives; that is no failure, so the call is
// repeated.
long ReadSome(int fd, char* buffer, std::size_t size)
{
    ssize_t got;
    do
        got = ::read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

} // namespace

FileInputStream::FileInputStream(const std::string& path)
    : FileInputStream(path, Bedrock::URI::FromFilePath(Bedrock::WidenUtf8(path)))
{
}

FileInputStream::FileInputStream(const std::string& path, Bedrock::URI uri)
    : m_path(path), m_uri(std::move(uri))
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
    {
        m_error = errno;
        return;
    }
    struct stat info;
    if (::fstat(m_fd, &info) == 0)
    {
        // A directory opens for reading without error and only the reads would fail, so it is
        // reported as a failed open.
        if (S_ISDIR(info.st_mode))
        {
            ::close(m_fd);
            m_fd = -1;
            m_error = EISDIR;
            return;
        }
        // Pipes and devices keep the size -1, not known.
        if (S_ISREG(info.st_mode))
            m_size = info.st_size;
    }
}

FileInputStream::~FileInputStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

long FileInputStream::Fill()
{
    // Delivered bytes are dropped first, so the buffer does not grow with the file.
    m_pending.erase(0, m_pendingPos);
    m_pendingPos = 0;
    std::size_t old = m_pending.size();
    m_pending.resize(old + kReadAhead);
    long got = ReadSome(m_fd, &m_pending[old], kReadAhead);
    if (got < 0)
        m_error = errno;
    // Cuts the buffer back to what came: 100 bytes read add 100, an end or error adds none.
    m_pending.resize(old + (got > 0 ? got : 0));
    return got;
}

std::int32_t FileInputStream::Read(char* buffer, std::int32_t capacity, Bedrock::ILogContext&,
                                   std::int32_t mode)
{
    if (m_fd < 0)
    {
        errno = m_error;
        return -1;
    }
    if (capacity < 0)
    {
        errno = EINVAL;
        return -1;
    }
    if (capacity == 0)
        return 0;
    if (m_skipLineFeed)
    {
        // The carriage return may have been the last byte buffered, so its line feed shows only
        // after another read.
        if (m_pendingPos == m_pending.size() && Fill() < 0)
            return -1;
        if (m_pendingPos < m_pending.size() && m_pending[m_pendingPos] == '\n')
            ++m_pendingPos;
        m_skipLineFeed = false;
    }
    if (mode != kReadBytes)
        return ReadLine(buffer, capacity);
    if (m_pendingPos == m_pending.size() && static_cast<std::size_t>(capacity) < kReadAhead)
    {
        long got = Fill();
        if (got <= 0)
            return static_cast<std::int32_t>(got);
    }
    if (m_pendingPos < m_pending.size())
    {
        // May deliver less than asked: with 10 bytes pending and a capacity of 4096, it returns 10
        // without reading on.
        std::size_t count = std::min<std::size_t>(capacity, m_pending.size() - m_pendingPos);
        m_pending.copy(buffer, count, m_pendingPos);
        m_pendingPos += count;
        return static_cast<std::int32_t>(count);
    }
    long got = ReadSome(m_fd, buffer, static_cast<std::size_t>(capacity));
    if (got < 0)
        m_error = errno;
    return static_cast<std::int32_t>(got);
}

std::int32_t FileInputStream::ReadLine(char* buffer, std::int32_t capacity)
{
    std::int32_t count = 0;
    for (;;)
    {
        if (m_pendingPos == m_pending.size())
        {
            long got = Fill();
            // Bytes already taken are delivered; the error comes back at the next read.
            if (got < 0)
                return count > 0 ? count : -1;
            if (got == 0)
                break;
        }
        const char c = m_pending[m_pendingPos];
        if (c == '\n' || c == '\r')
        {
            // Also when the line fills the capacity exactly: its break goes with it, so that the
            // next read does not deliver an empty line, which would look like the end.
            ++m_pendingPos;
            // For "a\r\nb" this read delivers "a"; the next one, in either mode, drops the line
            // feed before it delivers "b".
            m_skipLineFeed = c == '\r';
            break;
        }
        // With a capacity of 3, the line "abcd" arrives as "abc" and then "d".
        if (count == capacity)
            break;
        buffer[count++] = c;
        ++m_pendingPos;
    }
    return count;
}

Bedrock::URI FileInputStream::GetURI(bool) const
{
    return m_uri;
}

FileOutputStream::FileOutputStream(const std::string& path)
    : FileOutputStream(path, Bedrock::URI::FromFilePath(Bedrock::WidenUtf8(path)))
{
}

FileOutputStream::FileOutputStream(const std::string& path, Bedrock::URI uri)
    : m_path(path), m_uri(std::move(uri))
{
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        m_error = errno;
}

FileOutputStream::~FileOutputStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileOutputStream::Write(const char* data, std::int32_t size, Bedrock::ILogContext&)
{
    if (m_fd < 0 || m_error != 0)
    {
        errno = m_error != 0 ? m_error : EBADF;
        return false;
    }
    // Not kept in m_error, so later writes still work.
    if (size < 0)
    {
        errno = EINVAL;
        return false;
    }
    while (size > 0)
    {
        ssize_t put = ::write(m_fd, data, static_cast<std::size_t>(size));
        if (put < 0 && errno == EINTR)
            continue;
        // A write that takes 0 bytes sets no errno, so EIO is given; going on could loop forever.
        if (put <= 0)
        {
            m_error = put < 0 ? errno : EIO;
            errno = m_error;
            return false;
        }
        // A write may take only a part: if 4 of 10 bytes went out, the next round offers the other
        // 6.
        data += put;
        size -= static_cast<std::int32_t>(put);
    }
    return true;
}

Bedrock::URI FileOutputStream::GetURI(bool) const
{
    return m_uri;
}

bool FileOutputStream::Close()
{
    if (m_fd < 0)
        return false;
    // EINVAL and EROFS come from targets that cannot be synced, such as pipes, and do not count as
    // failures.
    if (::fsync(m_fd) != 0 && m_error == 0 && errno != EINVAL && errno != EROFS)
        m_error = errno;
    if (::close(m_fd) != 0 && m_error == 0)
        m_error = errno;
    // Cleared even when close failed, so that the destructor does not close a descriptor number
    // that may be in use again.
    m_fd = -1;
    return m_error == 0;
}

} // namespace Stowage
