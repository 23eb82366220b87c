#include "Stowage/MemoryStreams.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

namespace Stowage
{

MemoryInputStream::MemoryInputStream(std::string data, std::wstring name)
    : MemoryInputStream(std::make_shared<const std::string>(std::move(data)), std::move(name))
{
}

MemoryInputStream::MemoryInputStream(std::shared_ptr<const std::string> data, std::wstring name)
    : m_data(data ? std::move(data) : std::make_shared<const std::string>()),
      m_name(std::move(name))
{
}

std::int32_t MemoryInputStream::Read(char* buffer, std::int32_t capacity, Bedrock::ILogContext&,
                                     std::int32_t mode)
{
    const std::string& data = *m_data;
    ++m_reads;
    if (!m_open || m_position >= m_failAfter)
    {
        errno = EIO;
        return -1;
    }
    if (capacity < 0)
    {
        errno = EINVAL;
        return -1;
    }
    if (capacity == 0)
        return 0;
    // Checked again after the skipped line feed: reaching N there is a failure, not the end.
    if (m_skipLineFeed && m_position < data.size() && data[m_position] == '\n')
        ++m_position;
    m_skipLineFeed = false;
    if (m_position >= m_failAfter)
    {
        errno = EIO;
        return -1;
    }
    // Bytes that may be read at all; m_chunk is unlimited by default, so no sum may wrap around.
    const std::size_t readable = std::min(data.size(), m_failAfter);
    const std::size_t limit =
        m_position + std::min({readable - m_position, m_chunk, static_cast<std::size_t>(capacity)});
    std::size_t count = 0;
    if (mode == kReadBytes)
    {
        count = limit - m_position;
        data.copy(buffer, count, m_position);
        m_position = limit;
    }
    else
    {
        while (m_position < limit && data[m_position] != '\n' && data[m_position] != '\r')
            buffer[count++] = data[m_position++];
        // A line cut right before its break is whole: the break goes with it, so that the next
        // read does not deliver an empty line, which would look like the end.
        if (m_position < readable && (data[m_position] == '\n' || data[m_position] == '\r'))
            m_skipLineFeed = data[m_position++] == '\r';
    }
    return static_cast<std::int32_t>(count);
}

Bedrock::URI MemoryInputStream::GetURI(bool) const
{
    return Bedrock::URI(L"memory", m_name);
}

MemoryOutputStream::MemoryOutputStream(std::wstring name) : m_name(std::move(name)) {}

bool MemoryOutputStream::Write(const char* data, std::int32_t size, Bedrock::ILogContext&)
{
    ++m_writes;
    if (!m_open || size < 0)
    {
        errno = m_open ? EINVAL : EBADF;
        return false;
    }
    std::size_t room = m_failAfter > m_data.size() ? m_failAfter - m_data.size() : 0;
    std::size_t count = std::min(room, static_cast<std::size_t>(size));
    m_data.append(data, count);
    if (count < static_cast<std::size_t>(size))
    {
        errno = ENOSPC;
        return false;
    }
    return true;
}

Bedrock::URI MemoryOutputStream::GetURI(bool) const
{
    return Bedrock::URI(L"memory", m_name);
}

} // namespace Stowage
