#pragma once
// A std::streambuf that reads a host input stream through a buffer of its own.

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

// Reads raw bytes (InputStream::kReadBytes), `bufferSize` at a time (a larger read of the text
// stream at once), and reports the bytes read so far to `progress` after every read, with the
// stream's size as the total (0 if unknown).
// A read error of the stream (a negative count, or more bytes than asked for) raises
// Bedrock::Exception from underflow; a std::istream over this buffer takes that as a bad state
// (badbit), distinct from the end of input. The buffer keeps `log` and `progress` by reference
// and the stream shared; `context` is the host's integer and changes nothing here.
class FERRY_EXPORT InputStreamBuffer : public std::streambuf
{
public:
    // Throws Bedrock::Exception when the stream is empty or not open, or `bufferSize` is 0.
    InputStreamBuffer(const boost::shared_ptr<Stowage::InputStream>& stream,
                      Bedrock::ILogContext& log, Bedrock::IProgressMonitor& progress,
                      std::int32_t context, std::uint32_t bufferSize);
    ~InputStreamBuffer() override;

    InputStreamBuffer(const InputStreamBuffer&) = delete;
    InputStreamBuffer& operator=(const InputStreamBuffer&) = delete;

protected:
    int_type underflow() override;
    // A read of more than the buffer holds (a reader's look-ahead of 64 KiB) takes what the
    // buffer holds and then reads the stream straight into the caller's bytes, reporting progress
    // after every read of the stream as underflow does: the bytes are not copied through the
    // buffer a few thousand at a time. Stops short at the end of the stream.
    std::streamsize xsgetn(char_type* bytes, std::streamsize count) override;
    // What the stream's size says is left past the buffer, or 0 when that is unknown: a hint
    // for sizing, which a shorter stream may belie (std::streambuf::in_avail asks for it once
    // the buffer is used up).
    std::streamsize showmanyc() override;

private:
    // One read of the stream into `bytes`, counted and reported; raises the read error.
    std::int32_t ReadStream(char* bytes, std::int32_t capacity);

    boost::shared_ptr<Stowage::InputStream> m_stream;
    Bedrock::ILogContext& m_log;
    Bedrock::IProgressMonitor& m_progress;
    std::vector<char> m_buffer;
    std::uint64_t m_total;
    std::uint64_t m_done = 0;
};

} // namespace Ferry
