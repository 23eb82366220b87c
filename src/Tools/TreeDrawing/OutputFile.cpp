/*
 * Wraps a C stream and keeps the first write error in m_error, after which nothing more is
 * written. Write throws that error at once, while TryWrite only returns false and leaves it for
 * Close to throw. Callers must end with Close, since the destructor drops errors.
 */
#include "Tools/TreeDrawing/OutputFile.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "Tools/TreeDrawing/DrawingError.h"

namespace TreeDrawing
{

OutputFile::OutputFile(const std::string& path, const std::string& shownName)
    : m_shownName(shownName.empty() ? path : shownName), m_file(std::fopen(path.c_str(), "wb"))
{
    if (m_file == nullptr)
        Fail(errno);
}

OutputFile::~OutputFile()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void OutputFile::Write(const void* data, std::size_t size)
{
    if (!TryWrite(data, size))
        Fail(m_error);
}

bool OutputFile::TryWrite(const void* data, std::size_t size) noexcept
{
    if (m_error != 0)
        return false;
    // Zero in m_error means no failure, so EIO stands in when fwrite leaves errno at 0.
    if (std::fwrite(data, 1, size, m_file) != size)
        m_error = errno != 0 ? errno : EIO;
    return m_error == 0;
}

void OutputFile::Close()
{
    std::FILE* file = m_file;
    if (file == nullptr)
        return;
    // Cleared before anything can throw, so that neither the destructor nor a second Close closes
    // the stream again.
    m_file = nullptr;
    // A device or a pipe cannot be synchronised, and need not be.
    const bool flushed = std::fflush(file) == 0 &&
                         (::fsync(::fileno(file)) == 0 || errno == EINVAL || errno == EROFS);
    // Saved because fclose may overwrite errno.
    const int flushError = errno;
    const bool closed = std::fclose(file) == 0;
    if (m_error != 0)
        Fail(m_error);
    if (!flushed || !closed)
        Fail(!flushed ? flushError : errno);
}

void OutputFile::Fail(int error) const
{
    throw DrawingError("cannot write " + m_shownName + ": " + std::strerror(error));
}

} // namespace TreeDrawing
