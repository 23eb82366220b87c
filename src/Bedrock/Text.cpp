/*
 * Converts between UTF-8 and wide text, and cuts UTF-8 at character boundaries. Utf8CharacterAt is
 * the one decoder: WidenUtf8 steps through a text with it, and CharacterStart uses it to find the
 * character around a cut for Utf8Head and Utf8Tail. Malformed input raises no error; a length of 0
 * tells the caller to treat that byte on its own. Nothing is kept between calls.
 */
#include "Bedrock/Text.h"

namespace Bedrock
{

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        // U+20AC gives E2 82 AC: the top 4 bits go in the lead byte, then 6 bits in each
        // continuation byte.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where the well-formed character that holds the byte at `at` begins: `at` itself when that
// byte begins one or belongs to none. A character has at most three continuation bytes.
std::size_t CharacterStart(std::string_view text, std::size_t at)
{
    // Steps back over continuation bytes to a possible lead, which counts only if its character
    // reaches past `back`. In "a€b" (61 E2 82 AC 62), at 3 leads to 1; in C3 A9 A9, at 2 stays 2,
    // as the character ends before it.
    for (std::size_t back = 1; back <= 3 && back <= at && IsContinuation(text[at]); ++back)
    {
        const std::size_t start = at - back;
        if (!IsContinuation(text[start]))
            return Utf8CharacterAt(text, start).length > back ? start : at;
    }
    return at;
}

} // namespace

std::string ToUpper(const std::string& text)
{
    std::string upper(text);
    for (char& c : upper)
        c = ToUpper(c);
    return upper;
}

std::wstring WidenUtf8(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size())
    {
        // A bad byte moves the walk on by one only, so what follows is still decoded: E2 82 41
        // gives U+FFFD, U+FFFD, "A".
        const Utf8Character c = Utf8CharacterAt(text, at);
        wide += static_cast<wchar_t>(c.length > 0 ? c.code : kReplacement);
        at += c.length > 0 ? c.length : 1;
    }
    return wide;
}

std::string NarrowUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead, 1};
    // C0 and C1 could only begin overlong forms, and F5 and above only values past U+10FFFF, so
    // they count as no lead.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || text.size() - at < length)
        return {0, 0};
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
    {
        if (!IsContinuation(text[at + i]))
            return {0, 0};
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    // The smallest code that needs each length, indexed by length; E0 80 80 decodes to 0, below
    // 0x800, and is refused as overlong.
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0};
    return {code, length};
}

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string_view Utf8Head(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    return text.substr(0, CharacterStart(text, maxBytes));
}

std::string_view Utf8Tail(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    const std::size_t cut = text.size() - maxBytes;
    // A cut inside a character moves forward past it, so the result stays within maxBytes: "a€b"
    // with 2 cuts at 3, finds the start 1, and gives "b" from 4.
    const std::size_t start = CharacterStart(text, cut);
    return text.substr(start == cut ? cut : start + Utf8CharacterAt(text, start).length);
}

} // namespace Bedrock
