#pragma once
// A layout painted with cairo, its texts laid out by pango: a PNG image or a one-page PDF.

#include <string>

#include "Tools/TreeDrawing/Layout.h"

namespace TreeDrawing
{

// One pixel of the layout is one pixel of the PNG and one point of the PDF. Both throw
// DrawingError, naming the file `shownName` (or `path`), when the surface cannot be made or the
// file cannot be written.
class CairoWriter final
{
public:
    static void WritePng(const Layout& layout, const std::string& path,
                         const std::string& shownName = {});
    static void WritePdf(const Layout& layout, const std::string& path,
                         const std::string& shownName = {});
};

} // namespace TreeDrawing
