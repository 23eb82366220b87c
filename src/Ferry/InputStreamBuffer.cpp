/*
 * Feeds a std::istream from a host stream, one chunk at a time. The constructor leaves the get
 * area empty, so the first character asked for goes through underflow, which refills m_buffer,
 * points the get area at what arrived and adds its length to m_done. showmanyc sets that running
 * count against the size taken at construction.
 */
#include "Ferry/InputStreamBuffer.h"

#include <cerrno>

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
    // A negative size must not reach the cast, which would turn it into a huge total.
    m_total = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data());
}

InputStreamBuffer::~InputStreamBuffer() = default;

InputStreamBuffer::int_type InputStreamBuffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    auto capacity = static_cast<std::int32_t>(m_buffer.size());
    std::int32_t got =
        m_stream->Read(m_buffer.data(), capacity, m_log, Stowage::InputStream::kReadBytes);
    // A count above capacity would put the end of the get area outside m_buffer; it is reported as
    // EIO because errno is consulted only for negative counts.
    if (got < 0 || got > capacity)
        throw Bedrock::Exception("InputStreamBuffer", __LINE__, L"Failed to read from the stream.",
                                 got < 0 ? errno : EIO);
    // After a read of 0 the get area is empty, so a further call asks the stream again instead of
    // serving old bytes.
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + got);
    if (got == 0)
        return traits_type::eof();
    m_done += static_cast<std::uint64_t>(got);
    m_progress.ReportProgress(m_done, m_total);
    return traits_type::to_int_type(*gptr());
}

std::streamsize InputStreamBuffer::showmanyc()
{
    return m_total > m_done ? static_cast<std::streamsize>(m_total - m_done) : 0;
}

} // namespace Ferry
