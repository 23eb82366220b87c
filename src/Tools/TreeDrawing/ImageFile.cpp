#include "Tools/TreeDrawing/ImageFile.h"

#include "Tools/TreeDrawing/CairoWriter.h"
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
        CairoWriter::WritePng(layout, path, shownName);
        break;
    case ImageFormat::Pdf:
        CairoWriter::WritePdf(layout, path, shownName);
        break;
    }
}

} // namespace TreeDrawing
