#include "Tools/KivHost/TerminalText.h"

#include <cstddef>
#include <cstdio>

#include "Bedrock/Text.h"

namespace KivHost
{

namespace
{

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
        const Bedrock::Utf8Character c = Bedrock::Utf8CharacterAt(text, at);
        const std::size_t length = c.length > 0 ? c.length : 1;
        // A byte 0x80 to 0x9F that is no part of a character is a C1 control to a terminal that
        // reads 8-bit controls; any other such byte stays, for the terminal to show as it does.
        const bool isControl = c.length > 0 ? Bedrock::IsControl(c.code)
                                            : static_cast<unsigned char>(text[at]) <= 0x9F;
        if (isControl)
            control(out, text.substr(at, length));
        else
            out.append(text.substr(at, length));
        at += length;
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
