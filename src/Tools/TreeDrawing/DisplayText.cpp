#include "Tools/TreeDrawing/DisplayText.h"

#include "Bedrock/Text.h"

namespace TreeDrawing
{

std::string DisplayText(std::string_view bytes, std::size_t maxCharacters)
{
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
    return Bedrock::NarrowUtf8(wide) + (cut ? "…" : "");
}

} // namespace TreeDrawing
