#include "Tools/TreeDrawing/DisplayText.h"

#include <algorithm>

#include "Bedrock/Text.h"

namespace TreeDrawing
{

void AppendDisplayText(std::string& out, std::string_view bytes, std::size_t maxCharacters)
{
    // Most names are printable ASCII, which is shown as it is: one byte a character.
    if (bytes.size() <= maxCharacters &&
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
    {
        out += bytes;
        return;
    }
    // A code point takes at most 4 bytes, so the first 4 * (maxCharacters + 1) bytes decode as
    // the whole text does for one code point more than is shown: enough to tell that it is cut.
    const std::string_view head =
        bytes.size() / 4 > maxCharacters ? bytes.substr(0, 4 * (maxCharacters + 1)) : bytes;
    std::wstring wide = Bedrock::WidenUtf8(std::string(head));
    const bool cut = wide.size() > maxCharacters;
    if (cut)
        wide.resize(maxCharacters);
    for (wchar_t& c : wide)
    {
        if (Bedrock::IsControl(static_cast<char32_t>(c)) || c == 0xFFFE || c == 0xFFFF)
            c = 0xFFFD;
    }
    out += Bedrock::NarrowUtf8(wide);
    if (cut)
        out += "…";
}

std::string DisplayText(std::string_view bytes, std::size_t maxCharacters)
{
    std::string shown;
    AppendDisplayText(shown, bytes, maxCharacters);
    return shown;
}

void AppendMarkupText(std::string& out, std::string_view text)
{
    for (const char c : text)
    {
        switch (c)
        {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace TreeDrawing
