#pragma once
// Narrow (byte) and wide text helpers of the base library.

#include <cstddef>
#include <string>
#include <string_view>

#include "Bedrock/BedrockExport.h"

namespace Bedrock
{

// The upper case of the letters a to z; every other byte as it is, whatever the locale.
constexpr char ToUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` with ToUpper applied to each byte.
BEDROCK_EXPORT std::string ToUpper(const std::string& text);

// UTF-8 to wide text; a byte that is not part of a valid sequence becomes U+FFFD.
BEDROCK_EXPORT std::wstring WidenUtf8(const std::string& text);

// Wide text to UTF-8; a value that is no Unicode scalar becomes U+FFFD.
BEDROCK_EXPORT std::string NarrowUtf8(const std::wstring& text);

// One character of UTF-8 text: its code point and the number of its bytes.
struct Utf8Character
{
    char32_t code;
    std::size_t length;
};

// The well-formed UTF-8 sequence that begins at byte `at` of `text`; a length of 0 where that
// byte begins none: a continuation byte, a lead byte without all its continuation bytes, an
// overlong form, a surrogate or a value beyond U+10FFFF. Such a byte stands alone, and the next
// one is looked at afresh.
BEDROCK_EXPORT Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at);

// Whether `c` must not reach a person as it stands where text from a file is shown, on a
// terminal, in a picture or in a page: the C0 controls, DEL, the C1 controls (U+0080 to U+009F),
// the line and paragraph separators (U+2028, U+2029), which break a line where a name is drawn
// on one, and the controls of text direction (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069), with which a name shows its letters in another order than they are stored in:
// "rtl", U+202E, "gpj.nex" looks like a name ending in ".jpg". What stands in their place is
// each display's own.
BEDROCK_EXPORT bool IsControl(char32_t c);

// The longest start of `text` of at most `maxBytes` bytes that ends at a character boundary, and
// the longest end of it that starts at one: a cut there splits no UTF-8 sequence.
BEDROCK_EXPORT std::string_view Utf8Head(std::string_view text, std::size_t maxBytes);
BEDROCK_EXPORT std::string_view Utf8Tail(std::string_view text, std::size_t maxBytes);

} // namespace Bedrock
