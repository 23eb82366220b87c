/*
 * Collects characters in m_buffer and passes them on to a host stream in the order they were
 * written. overflow, sync, the destructor and any xsputn that does not fit empty the put area
 * through FlushBuffer, which relies on Deliver, the one place that calls the stream's Write.
 * Deliver also sets m_failed, which is never cleared, so after one failure nothing more is sent.
 */
#include "Ferry/OutputStreamBuffer.h"

#include <cstring>
#include <limits>

#include "Bedrock/Exception.h"

namespace Ferry
{

OutputStreamBuffer::OutputStreamBuffer(const boost::shared_ptr<Stowage::OutputStream>& stream,
                                       Bedrock::ILogContext& log,
                                       Bedrock::IProgressMonitor& progress, std::int32_t,
                                       std::uint32_t bufferSize)
    : m_stream(stream), m_log(log), m_progress(progress)
{
    if (!m_stream || !m_stream->IsOpen())
        throw Bedrock::Exception("OutputStreamBuffer", __LINE__, L"The stream is not open.", 0);
    if (bufferSize == 0)
        throw Bedrock::Exception("OutputStreamBuffer", __LINE__, L"The buffer size is 0.", 0);
    m_buffer.resize(bufferSize);
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

OutputStreamBuffer::~OutputStreamBuffer()
{
    try
    {
        FlushBuffer();
    }
    catch (...)
    {
        // A destructor must not throw; a caller that needs to know syncs first.
    }
}

bool OutputStreamBuffer::Deliver(const char* data, std::size_t count)
{
    constexpr std::size_t kMaxWrite = std::numeric_limits<std::int32_t>::max();
    while (count > 0 && !m_failed)
    {
        // Write takes a signed 32-bit count, so a larger block goes out in pieces: 3,000,000,000
        // bytes become 2,147,483,647 and then 852,516,353.
        std::size_t piece = count < kMaxWrite ? count : kMaxWrite;
        if (!m_stream->Write(data, static_cast<std::int32_t>(piece), m_log))
        {
            // No put area is left, so that every later character reaches overflow and fails
            // instead of being taken into the buffer and dropped.
            m_failed = true;
            setp(nullptr, nullptr);
            break;
        }
        data += piece;
        count -= piece;
        m_done += piece;
        m_progress.ReportProgress(m_done, 0);
    }
    return !m_failed;
}

bool OutputStreamBuffer::FlushBuffer()
{
    if (m_failed)
        return false;
    // With nothing buffered the count is 0, and Deliver succeeds without touching the stream.
    if (!Deliver(pbase(), static_cast<std::size_t>(pptr() - pbase())))
        return false;
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return true;
}

OutputStreamBuffer::int_type OutputStreamBuffer::overflow(int_type c)
{
    if (!FlushBuffer())
        return traits_type::eof();
    // Called with eof there is no character to store, only the flush; not_eof gives a value that
    // the caller cannot mistake for failure.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    // There is room for this character, because the flush has just emptied the buffer and the
    // constructor refuses a size of 0.
    pbump(1);
    return c;
}

std::streamsize OutputStreamBuffer::xsputn(const char_type* data, std::streamsize count)
{
    if (m_failed || count <= 0)
        return 0;
    auto room = static_cast<std::streamsize>(epptr() - pptr());
    if (count <= room)
    {
        std::memcpy(pptr(), data, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    // Older bytes must leave before the new ones, or the output would be out of order. With a
    // 4096-byte buffer holding 4000, a write of 200 finds room for 96: the 4000 are flushed and
    // the 200 buffered, while a write of 5000 goes straight to Deliver after the flush.
    if (!FlushBuffer())
        return 0;
    if (count >= static_cast<std::streamsize>(m_buffer.size()))
        return Deliver(data, static_cast<std::size_t>(count)) ? count : 0;
    std::memcpy(pptr(), data, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
}

int OutputStreamBuffer::sync()
{
    return FlushBuffer() ? 0 : -1;
}

} // namespace Ferry
