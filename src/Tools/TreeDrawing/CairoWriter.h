#pragma once
// A layout painted with cairo, its texts laid out by pango: a PNG image or a one-page PDF.

#include <string>

#include "Tools/TreeDrawing/Layout.h"

namespace TreeDrawing
{

// One pixel of the layout is one pixel of the PNG and one point of the PDF. Both throw
// DrawingError when the surface cannot be made or `path` cannot be written.
class CairoWriter final
{
public:
    static void WritePng(const Layout& layout, const std::string& path);
    static void WritePdf(const Layout& layout, const std::string& path);
};

} // namespace TreeDrawing
