#pragma once
// Streams over files, with POSIX I/O.

#include <string>

#include "Stowage/Streams.h"

namespace Stowage
{

// Reads a file. `IsOpen` tells whether the file could be opened; `GetError` gives errno then.
class STOWAGE_EXPORT FileInputStream final : public InputStream
{
public:
    // `path` is the file-system path as bytes; GetURI names it as UTF-8 text, or gives `uri`: a
    // caller that reads a temporary file back names the file that it stands for.
    explicit FileInputStream(const std::string& path);
    FileInputStream(const std::string& path, Bedrock::URI uri);
    ~FileInputStream() override;

    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    bool IsOpen() const override { return m_fd >= 0; }

    int GetError() const { return m_error; }

    std::int32_t Read(char* buffer, std::int32_t capacity, Bedrock::ILogContext& log,
                      std::int32_t mode) override;
    Bedrock::URI GetURI(bool resolved) const override;

    std::int64_t GetSize() const override { return m_size; }

private:
    std::int32_t ReadLine(char* buffer, std::int32_t capacity);
    // Reads more of the file into m_pending; 0 at the end, negative on an error.
    long Fill();

    std::string m_path;
    Bedrock::URI m_uri;
    int m_fd = -1;
    int m_error = 0;
    std::int64_t m_size = -1;
    // Read-ahead of line reads, delivered first by every later read.
    std::string m_pending;
    std::size_t m_pendingPos = 0;
    bool m_skipLineFeed = false;
};

// Writes a file, created or truncated. `uri` names the stream (GetURI): a caller that writes to
// a temporary file and renames it afterwards names the final file here, so reports name it too.
class STOWAGE_EXPORT FileOutputStream final : public OutputStream
{
public:
    explicit FileOutputStream(const std::string& path);
    FileOutputStream(const std::string& path, Bedrock::URI uri);
    ~FileOutputStream() override;

    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    bool IsOpen() const override { return m_fd >= 0; }

    int GetError() const { return m_error; }

    bool Write(const char* data, std::int32_t size, Bedrock::ILogContext& log) override;
    Bedrock::URI GetURI(bool resolved) const override;

    // Flushes to the disk and closes; false, with GetError, when any write or the close failed.
    bool Close();

private:
    std::string m_path;
    Bedrock::URI m_uri;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace Stowage
