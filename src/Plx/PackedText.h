#pragma once
// Texts back to back in one block, each known by its start and a one-byte length.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Plx
{

// A tree's labels and branch lengths are mostly a few bytes each, so each is known by its start
// and a length of one byte, which a reader finds without touching the block. The rare text of
// kLong bytes or more has kLong as its short length and keeps its length in the four bytes before
// its bytes.
class PackedText final
{
public:
    static constexpr std::uint8_t kLong = 0xFF;

    // The most room that texts of `bytes` bytes in all can take: at most bytes / kLong of them
    // are long, each needing four bytes more.
    static std::size_t Room(std::size_t bytes)
    {
        return bytes + (bytes / kLong) * sizeof(std::uint32_t);
    }

    // Ends the text whose bytes were written from `at` up to `end`, sets its short length, and
    // returns where the next text begins. A long text moves its bytes to make room for its
    // length, so the block must have Room for all its texts.
    static char* End(char* at, char* end, std::uint8_t& shortLength)
    {
        const auto size = static_cast<std::size_t>(end - at);
        if (size < kLong)
        {
            shortLength = static_cast<std::uint8_t>(size);
            return end;
        }
        const auto length = static_cast<std::uint32_t>(size);
        std::memmove(at + sizeof length, at, size);
        std::memcpy(at, &length, sizeof length);
        shortLength = kLong;
        return end + sizeof length;
    }

    // The text at `at` of short length `shortLength`; the next text begins where it ends.
    static std::string_view View(const char* at, std::uint8_t shortLength)
    {
        if (shortLength != kLong)
            return std::string_view(at, shortLength);
        std::uint32_t length = 0;
        std::memcpy(&length, at, sizeof length);
        return std::string_view(at + sizeof length, length);
    }
};

} // namespace Plx
