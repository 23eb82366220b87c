#pragma once
// Names as they may be shown: valid UTF-8 that XML accepts, and not too long.

#include <cstddef>
#include <string>
#include <string_view>

namespace TreeDrawing
{

// `bytes` with every byte that does not begin a well-formed UTF-8 sequence, every control
// character (Bedrock::IsControl, the controls of text direction among them, so that no name is
// shown in another order than it is stored in) and every code point that XML 1.0 forbids
// (U+FFFE, U+FFFF) shown as U+FFFD; after `maxCharacters` code points the rest is cut off and
// "…" put in its place.
std::string DisplayText(std::string_view bytes, std::size_t maxCharacters = 80);

// DisplayText(bytes, maxCharacters) appended to `out`.
void AppendDisplayText(std::string& out, std::string_view bytes, std::size_t maxCharacters = 80);

// `text` appended to `out` as the content of an SVG or HTML element: `<`, `>` and `&` as
// character references, every other byte as it is.
void AppendMarkupText(std::string& out, std::string_view text);

} // namespace TreeDrawing
