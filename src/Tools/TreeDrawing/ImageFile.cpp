/*
 * Hands a finished layout to the renderer of the chosen format: SVG goes straight to SvgWriter,
 * while PNG and PDF go through Graphics::Get(), which loads the graphics library on first use.
 */
#include "Tools/TreeDrawing/ImageFile.h"

#include "Tools/TreeDrawing/Graphics.h"
#include "Tools/TreeDrawing/SvgWriter.h"

namespace TreeDrawing
{

void ImageFile::Write(const Layout& layout, ImageFormat format, const std::string& path,
                      const std::string& shownName)
{
    switch (format)
    {
    case ImageFormat::Svg:
        SvgWriter::Write(layout, path, shownName);
        break;
    case ImageFormat::Png:
        Graphics::Get().writePng(layout, path, shownName);
        break;
    case ImageFormat::Pdf:
        Graphics::Get().writePdf(layout, path, shownName);
        break;
    }
}

} // namespace TreeDrawing
