/*
 * Copies a text into an output string one UTF-8 character at a time, writing a mark where the
 * policy does not let a character through. AppendShownText does the walk: Utf8CharacterAt splits
 * the text, TakesMark decides, and the policy's marks choose what is written. ShownText runs the
 * same walk into a new string.
 */
#include "Bedrock/ShownText.h"

#include <algorithm>

#include "Bedrock/Text.h"

namespace Bedrock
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
            // Unsigned first, since a negative char would give a negative index into kHex. 0x7F
            // becomes \x7f.
            const auto byte = static_cast<unsigned char>(c);
            ((out += "\\x") += kHex[byte >> 4]) += kHex[byte & 0xF];
        }
    }
}

// Whether the character `c` of `length` bytes at the start of `bytes` (0 for a lone byte) takes
// a mark under `marks`.
bool TakesMark(char32_t c, std::size_t length, std::string_view bytes, ShownMarks marks)
{
    // A lone byte comes with code 0, which IsControl would count as a control, so it is settled
    // here: under Question, 0x9B is marked and 0xE9 stays.
    if (length == 0)
        return marks != ShownMarks::Question || static_cast<unsigned char>(bytes[0]) <= 0x9F;
    if (marks == ShownMarks::Replacement && (c == 0xFFFE || c == 0xFFFF))
        return true;
    return IsControl(c);
}

} // namespace

void AppendShownText(std::string& out, std::string_view text, ShownPolicy policy)
{
    // Most names are printable ASCII, which is shown as it is: one byte a character.
    if (text.size() <= policy.maxCharacters &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
    {
        out += text;
        return;
    }
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters)
    {
        // Tested only while text remains, so a text of exactly maxCharacters gets no ellipsis.
        // Characters of the source are counted: U+202E is one, though Escaped writes twelve for
        // it.
        if (characters == policy.maxCharacters)
        {
            out += "\u2026";
            return;
        }
        const Utf8Character c = Utf8CharacterAt(text, at);
        const std::string_view bytes = text.substr(at, c.length > 0 ? c.length : 1);
        at += bytes.size();
        if (!TakesMark(c.code, c.length, bytes, policy.marks))
            out += bytes;
        else if (policy.marks == ShownMarks::Question)
            out += '?';
        else if (policy.marks == ShownMarks::Escaped)
            AppendEscaped(out, bytes);
        else
            out += "\uFFFD";
    }
}

std::string ShownText(std::string_view text, ShownPolicy policy)
{
    std::string shown;
    AppendShownText(shown, text, policy);
    return shown;
}

} // namespace Bedrock
