/*
 * Makes names fit to show by handing them to Bedrock's shown-text rules with a length limit, and
 * separately escapes text for markup.
 */
#include "Tools/TreeDrawing/DisplayText.h"

#include <algorithm>

#include "Bedrock/ShownText.h"

namespace TreeDrawing
{

void AppendDisplayText(std::string& out, std::string_view bytes, std::size_t maxCharacters)
{
    Bedrock::AppendShownText(out, bytes, Bedrock::kPictureText.CutAfter(maxCharacters));
}

std::string DisplayText(std::string_view bytes, std::size_t maxCharacters)
{
    std::string shown;
    AppendDisplayText(shown, bytes, maxCharacters);
    return shown;
}

void AppendMarkupText(std::string& out, std::string_view text)
{
    // Going byte by byte is sound in UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above, so none equals one of these three.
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
