#pragma once
// The host's byte streams, as documents are read from and written to them.

#include <cstdint>

#include "Bedrock/LogContext.h"
#include "Bedrock/URI.h"
#include "Stowage/StowageExport.h"

namespace Stowage
{

class STOWAGE_EXPORT InputStream
{
public:
    // Read modes. kReadBytes delivers the stream's bytes as they are. Any other value reads one
    // line: the bytes up to the next carriage return or line feed, which is consumed (a carriage
    // return with its line feed as one) but not delivered; a line longer than the capacity is
    // cut there and continues at the next read (a line exactly as long takes its break with it).
    // So one line read of a file whose first line is "#NEXUS" delivers exactly those six bytes,
    // which is how a format recognises its files. An empty line delivers 0 bytes, as the end does.
    static constexpr std::int32_t kReadBytes = 0;

    virtual ~InputStream();

    // False when the stream has nothing behind it (a file that could not be opened); the stream
    // buffers refuse such a stream.
    virtual bool IsOpen() const = 0;

    // Places at most `capacity` bytes at the start of `buffer` and returns their number: 0 at the
    // end of the stream (or for a capacity of 0), negative on a read error, with errno set; a
    // negative capacity is refused so (EINVAL), as it would otherwise pass for the end. The
    // streams here log nothing: the caller reports the failure, once.
    virtual std::int32_t Read(char* buffer, std::int32_t capacity, Bedrock::ILogContext& log,
                              std::int32_t mode) = 0;

    // The location of the document behind the stream. `resolved` is reserved: the streams here
    // give the same location either way.
    virtual Bedrock::URI GetURI(bool resolved) const = 0;

    // The total number of bytes, or -1 when not known (for progress only).
    virtual std::int64_t GetSize() const { return -1; }
};

class STOWAGE_EXPORT OutputStream
{
public:
    virtual ~OutputStream();

    virtual bool IsOpen() const = 0;

    // Writes all `size` bytes, or returns false on a write error, with errno set; bytes before
    // the error may have been written. Nothing is logged, as for InputStream::Read.
    virtual bool Write(const char* data, std::int32_t size, Bedrock::ILogContext& log) = 0;

    virtual Bedrock::URI GetURI(bool resolved) const = 0;
};

} // namespace Stowage
