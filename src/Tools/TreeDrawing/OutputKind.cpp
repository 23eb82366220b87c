/*
 * Maps a path's extension or a format's name to the kind of output. Both entry points share one
 * comparison in lower case; they differ in that a path may also end in "htm".
 */
#include "Tools/TreeDrawing/OutputKind.h"

#include <cctype>
#include <string>

namespace TreeDrawing
{

namespace
{

std::optional<OutputKind> KindOfExtension(std::string_view extension, bool orHtm)
{
    std::string lower(extension);
    // std::tolower needs a value in the range of unsigned char, hence the cast.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "svg")
        return OutputKind::Svg;
    if (lower == "png")
        return OutputKind::Png;
    if (lower == "pdf")
        return OutputKind::Pdf;
    if (lower == "html" || (orHtm && lower == "htm"))
        return OutputKind::Page;
    return std::nullopt;
}

} // namespace

std::optional<OutputKind> OutputKindOfPath(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // In "a.b/tree" the last dot precedes the last slash, so it belongs to a directory and there
    // is no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    return KindOfExtension(path.substr(dot + 1), true);
}

std::optional<OutputKind> OutputKindNamed(std::string_view name)
{
    return KindOfExtension(name, false);
}

} // namespace TreeDrawing
