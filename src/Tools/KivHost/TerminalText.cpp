#include "Tools/KivHost/TerminalText.h"

#include <cstddef>
#include <cstdio>

namespace KivHost
{

namespace
{

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at`, or 0 where the byte there starts none.
std::size_t SequenceLength(std::string_view text, std::size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        // No overlong forms, no surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 0 || text.size() - at < length)
        return 0;
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[at + i])))
            return 0;
    return length;
}

void AppendEscaped(std::string& out, std::string_view bytes)
{
    static const char kHex[] = "0123456789abcdef";
    for (const char c : bytes)
    {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
        {
            const unsigned char byte = static_cast<unsigned char>(c);
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
}

// Copies `text`, handing each control character (as its bytes) to `control`.
template <typename Control> std::string Filter(std::string_view text, Control control)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size())
    {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F)
        {
            control(out, text.substr(at, 1));
            ++at;
            continue;
        }
        if (byte < 0x80)
        {
            out += text[at++];
            continue;
        }
        const std::size_t length = SequenceLength(text, at);
        // U+0080 to U+009F are 0xC2 0x80 to 0xC2 0x9F.
        if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F)
        {
            control(out, text.substr(at, 2));
            at += 2;
        }
        else if (length > 0)
        {
            out.append(text.substr(at, length));
            at += length;
        }
        else
        {
            if (byte <= 0x9F)
                control(out, text.substr(at, 1));
            else
                out += text[at];
            ++at;
        }
    }
    return out;
}

} // namespace

std::string MaskControls(std::string_view text)
{
    return Filter(text, [](std::string& out, std::string_view) { out += '?'; });
}

std::string EscapeControls(std::string_view text)
{
    return Filter(text, AppendEscaped);
}

void ReportLine(std::string_view line)
{
    std::fprintf(stderr, "%s\n", EscapeControls(line).c_str());
}

} // namespace KivHost
