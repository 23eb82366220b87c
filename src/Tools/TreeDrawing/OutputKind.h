#pragma once
// What kind of file draw writes: a picture in one of its formats, or the page.

#include <optional>
#include <string_view>

namespace TreeDrawing
{

enum class OutputKind
{
    Svg,
    Png,
    Pdf,
    Page,
};

// By the extension of the path's last part, in any case: ".svg", ".png", ".pdf", ".html" or
// ".htm"; none for any other name.
std::optional<OutputKind> OutputKindOfPath(std::string_view path);

// By its name, in any case: "svg", "png", "pdf" or "html"; none for any other.
std::optional<OutputKind> OutputKindNamed(std::string_view name);

} // namespace TreeDrawing
