#pragma once
// A std::streambuf that writes to a host output stream through a buffer of its own.

#include <cstdint>
#include <streambuf>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Ferry/FerryExport.h"
#include "Stowage/Streams.h"

namespace Ferry
{

// Gathers what is written and hands it to the stream `bufferSize` bytes at a time; a write of at
// least a buffer's worth goes to the stream directly. Everything written has reached the stream
// once the buffer is synced (pubsync, std::ostream::flush) or destroyed. A failed write of the
// stream makes this and every later write fail (overflow gives eof, sync -1, xsputn a short
// count), which a std::ostream records as a bad state. Reports the bytes delivered so far to
// `progress` (total 0). `context` is the host's integer and changes nothing here.
class FERRY_EXPORT OutputStreamBuffer : public std::streambuf
{
public:
    // Throws Bedrock::Exception when the stream is empty or not open, or `bufferSize` is 0.
    OutputStreamBuffer(const boost::shared_ptr<Stowage::OutputStream>& stream,
                       Bedrock::ILogContext& log, Bedrock::IProgressMonitor& progress,
                       std::int32_t context, std::uint32_t bufferSize);
    // Delivers what is still buffered; a failure then is lost, so callers that care sync first.
    ~OutputStreamBuffer() override;

    OutputStreamBuffer(const OutputStreamBuffer&) = delete;
    OutputStreamBuffer& operator=(const OutputStreamBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* data, std::streamsize count) override;
    int sync() override;

private:
    bool Deliver(const char* data, std::size_t count);
    bool FlushBuffer();

    boost::shared_ptr<Stowage::OutputStream> m_stream;
    Bedrock::ILogContext& m_log;
    Bedrock::IProgressMonitor& m_progress;
    std::vector<char> m_buffer;
    std::uint64_t m_done = 0;
    bool m_failed = false;
};

} // namespace Ferry
