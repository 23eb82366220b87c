/*
 * Feeds a std::istream from a host stream, either through m_buffer or straight into the caller's
 * memory. underflow and large xsgetn calls both read through ReadStream, which checks the count,
 * adds it to m_done and reports progress. m_done therefore counts bytes taken from the stream,
 * including those still waiting in the buffer.
 */
#include "Ferry/InputStreamBuffer.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "Bedrock/Exception.h"

namespace Ferry
{

InputStreamBuffer::InputStreamBuffer(const boost::shared_ptr<Stowage::InputStream>& stream,
                                     Bedrock::ILogContext& log, Bedrock::IProgressMonitor& progress,
                                     std::int32_t, std::uint32_t bufferSize)
    : m_stream(stream), m_log(log), m_progress(progress)
{
    if (!m_stream || !m_stream->IsOpen())
        throw Bedrock::Exception("InputStreamBuffer", __LINE__, L"The stream is not open.", 0);
    if (bufferSize == 0)
        throw Bedrock::Exception("InputStreamBuffer", __LINE__, L"The buffer size is 0.", 0);
    m_buffer.resize(bufferSize);
    std::int64_t size = m_stream->GetSize();
    m_total = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    // An empty get area, so the first read goes to underflow.
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
}

InputStreamBuffer::~InputStreamBuffer() = default;

InputStreamBuffer::int_type InputStreamBuffer::underflow()
{
    // Unread bytes must not be overwritten by a refill.
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const std::int32_t got =
        ReadStream(m_buffer.data(), static_cast<std::int32_t>(m_buffer.size()));
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + got);
    if (got == 0)
        return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

std::int32_t InputStreamBuffer::ReadStream(char* bytes, std::int32_t capacity)
{
    const std::int32_t got =
        m_stream->Read(bytes, capacity, m_log, Stowage::InputStream::kReadBytes);
    // Checked before the count is used, so the get area cannot run past the buffer. errno is taken
    // only for a negative count; an excessive one is given EIO.
    if (got < 0 || got > capacity)
        throw Bedrock::Exception("InputStreamBuffer", __LINE__, L"Failed to read from the stream.",
                                 got < 0 ? errno : EIO);
    if (got > 0)
    {
        m_done += static_cast<std::uint64_t>(got);
        m_progress.ReportProgress(m_done, m_total);
    }
    return got;
}

std::streamsize InputStreamBuffer::xsgetn(char_type* bytes, std::streamsize count)
{
    // The base version serves small reads from the get area and refills it as needed.
    if (count <= static_cast<std::streamsize>(m_buffer.size()))
        return std::streambuf::xsgetn(bytes, count);
    // held is at most the buffer size and so below count. With 1000 bytes held of 4096 and 65536
    // asked for, 1000 are copied and 64536 are asked of the stream.
    const std::streamsize held = egptr() - gptr();
    std::copy(gptr(), egptr(), bytes);
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
    std::streamsize done = held;
    while (done < count)
    {
        const auto capacity = static_cast<std::int32_t>(
            std::min<std::streamsize>(count - done, std::numeric_limits<std::int32_t>::max()));
        const std::int32_t got = ReadStream(bytes + done, capacity);
        // A short read is not the end; only a count of 0 is.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::streamsize InputStreamBuffer::showmanyc()
{
    // Comparing first keeps the unsigned difference from wrapping when the stream outruns its
    // stated size. 0 promises nothing, whereas -1 would announce the end.
    return m_total > m_done ? static_cast<std::streamsize>(m_total - m_done) : 0;
}

} // namespace Ferry
