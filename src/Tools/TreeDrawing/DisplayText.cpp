#include "Tools/TreeDrawing/DisplayText.h"

#include <cstdint>

namespace TreeDrawing
{

namespace
{

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at the start of `bytes` and its code point, or 0.
std::size_t SequenceLength(std::string_view bytes, std::uint32_t& codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t min = 0;
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        codePoint = lead & 0x1F;
        min = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        codePoint = lead & 0x0F;
        min = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        codePoint = lead & 0x07;
        min = 0x10000;
    }
    else
    {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < min || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

} // namespace

std::string DisplayText(std::string_view bytes, std::size_t maxCharacters)
{
    std::string shown;
    shown.reserve(bytes.size());
    std::size_t characters = 0;
    while (!bytes.empty())
    {
        if (characters == maxCharacters)
        {
            shown += "…";
            break;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = SequenceLength(bytes, codePoint);
        const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
        if (length == 0 || control || codePoint == 0xFFFE || codePoint == 0xFFFF)
            shown += kReplacement;
        else
            shown.append(bytes.substr(0, length));
        bytes.remove_prefix(length == 0 ? 1 : length);
        ++characters;
    }
    return shown;
}

} // namespace TreeDrawing
