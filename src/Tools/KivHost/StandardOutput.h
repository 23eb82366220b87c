#pragma once
// Standard output for kivhost's results, where a failed write is a failed job.

#include <cstddef>
#include <string>

namespace KivHost
{

// Writes through stdio, in large writes; a failed write (a full disk, a closed pipe) throws
// HostError. Flush before a job reports success: data left in stdio's buffer has not been written.
class StandardOutput final
{
public:
    // Callers gather about this much before a Write.
    static constexpr std::size_t kChunk = 1 << 20;

    ~StandardOutput();

    void Write(const char* data, std::size_t size);

    void Write(const std::string& text) { Write(text.data(), text.size()); }

    void Flush();
};

} // namespace KivHost
