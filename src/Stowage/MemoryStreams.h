#pragma once
// Streams over memory, for tests: they can be told to fail after N bytes.

#include <cstddef>
#include <limits>
#include <memory>
#include <string>

#include "Stowage/Streams.h"

namespace Stowage
{

class STOWAGE_EXPORT MemoryInputStream final : public InputStream
{
public:
    // GetURI gives "memory:" followed by `name`.
    explicit MemoryInputStream(std::string data, std::wstring name = L"memory.nex");

    // Reads bytes that others hold too, without a copy: many streams, one after the other or at
    // once, may read the same large text.
    explicit MemoryInputStream(std::shared_ptr<const std::string> data,
                               std::wstring name = L"memory.nex");

    // Delivers the first `count` bytes, then every later read fails (returns -1, errno EIO).
    void FailReadAfter(std::size_t count) { m_failAfter = count; }

    // Delivers at most `count` bytes a read, as a pipe may.
    void LimitChunk(std::size_t count) { m_chunk = count; }

    // Pretends that nothing is behind the stream: IsOpen answers false.
    void SetOpen(bool open) { m_open = open; }

    std::size_t GetReadCount() const { return m_reads; }

    std::size_t GetPosition() const { return m_position; }

    bool IsOpen() const override { return m_open; }

    std::int32_t Read(char* buffer, std::int32_t capacity, Bedrock::ILogContext& log,
                      std::int32_t mode) override;
    Bedrock::URI GetURI(bool resolved) const override;

    std::int64_t GetSize() const override { return static_cast<std::int64_t>(m_data->size()); }

private:
    std::shared_ptr<const std::string> m_data;
    std::wstring m_name;
    std::size_t m_position = 0;
    std::size_t m_failAfter = std::numeric_limits<std::size_t>::max();
    std::size_t m_chunk = std::numeric_limits<std::size_t>::max();
    std::size_t m_reads = 0;
    bool m_open = true;
    bool m_skipLineFeed = false;
};

class STOWAGE_EXPORT MemoryOutputStream final : public OutputStream
{
public:
    explicit MemoryOutputStream(std::wstring name = L"memory.nex");

    // Accepts the first `count` bytes; the write that goes past them keeps what fits and fails,
    // and so does every later write (errno ENOSPC).
    void FailWriteAfter(std::size_t count) { m_failAfter = count; }

    void SetOpen(bool open) { m_open = open; }

    const std::string& GetData() const { return m_data; }

    std::size_t GetWriteCount() const { return m_writes; }

    bool IsOpen() const override { return m_open; }

    bool Write(const char* data, std::int32_t size, Bedrock::ILogContext& log) override;
    Bedrock::URI GetURI(bool resolved) const override;

private:
    std::string m_data;
    std::wstring m_name;
    std::size_t m_failAfter = std::numeric_limits<std::size_t>::max();
    std::size_t m_writes = 0;
    bool m_open = true;
};

} // namespace Stowage
