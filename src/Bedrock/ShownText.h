#pragma once
// ShownText: a text from a file on one line where people read it, by the place it is shown.

#include <cstddef>
#include <string>
#include <string_view>

#include "Bedrock/BedrockExport.h"

namespace Bedrock
{

// What stands in the place of a control (IsControl) or of a byte that is no part of well-formed
// UTF-8, so that no text can break the line, act on a terminal or reorder what it shows.
enum class ShownMarks
{
    // "?" for a control and for a lone byte 0x80 to 0x9F (0x9B alone is a terminal's 8-bit
    // CSI); another lone byte stays, for the terminal to show as it does.
    Question,
    // Spelled out, so that a person can tell them apart: \t, \n, \r, or \xHH for each byte.
    Escaped,
    // U+FFFD, also for U+FFFE and U+FFFF, which a font draws as nothing.
    Replacement,
};

// How a place shows a text: its marks, and the characters it shows before it cuts the text with
// "…" (a lone byte counts as one; a cut never splits a character).
struct ShownPolicy
{
    ShownMarks marks;
    std::size_t maxCharacters;

    // The same marks, cut after `characters`.
    constexpr ShownPolicy CutAfter(std::size_t characters) const { return {marks, characters}; }
};

// A name or a length drawn by kivhost show on a terminal.
inline constexpr ShownPolicy kTerminalText{ShownMarks::Question, 100};
// A name or a token quoted in a report, a line of standard error.
inline constexpr ShownPolicy kReportText{ShownMarks::Escaped, 80};
// A name in a picture or on a page.
inline constexpr ShownPolicy kPictureText{ShownMarks::Replacement, 80};

BEDROCK_EXPORT std::string ShownText(std::string_view text, ShownPolicy policy);

// ShownText appended to `out`: a printable ASCII text short enough is copied as it is.
BEDROCK_EXPORT void AppendShownText(std::string& out, std::string_view text, ShownPolicy policy);

} // namespace Bedrock
