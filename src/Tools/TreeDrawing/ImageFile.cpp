/*
 * Picks an image format from a path's extension and passes the layout on to the writer of that
 * format, which opens the file and throws on failure.
 */
#include "Tools/TreeDrawing/ImageFile.h"

#include <cctype>

#include "Tools/TreeDrawing/CairoWriter.h"
#include "Tools/TreeDrawing/SvgWriter.h"

namespace TreeDrawing
{

std::optional<ImageFormat> ImageFile::FormatOf(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory, so "out.d/tree" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    std::string extension(path.substr(dot + 1));
    // The cast keeps bytes above 0x7F, as in UTF-8 names, from reaching tolower as negative
    // values, for which it is undefined.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "svg")
        return ImageFormat::Svg;
    if (extension == "png")
        return ImageFormat::Png;
    if (extension == "pdf")
        return ImageFormat::Pdf;
    return std::nullopt;
}

void ImageFile::Write(const Layout& layout, ImageFormat format, const std::string& path,
                      const std::string& shownName)
{
    switch (format)
    {
    case ImageFormat::Svg:
        SvgWriter::Write(layout, path, shownName);
        break;
    case ImageFormat::Png:
        CairoWriter::WritePng(layout, path, shownName);
        break;
    case ImageFormat::Pdf:
        CairoWriter::WritePdf(layout, path, shownName);
        break;
    }
}

} // namespace TreeDrawing
