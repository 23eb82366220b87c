#pragma once
// A layout as plain SVG, its texts as <text> elements that stay searchable and selectable.

#include <string>

#include "Tools/TreeDrawing/Layout.h"

namespace TreeDrawing
{

// Texts are set in the font that the layout measured them in, so the SVG matches the PNG where
// that font is installed. Lines go into one path and wedges into another, so that a drawing of
// a few thousand lines stays small.
class SvgWriter final
{
public:
    static std::string Render(const Layout& layout);

    // Throws DrawingError, naming the file `shownName` (or `path`), when it cannot be written.
    static void Write(const Layout& layout, const std::string& path,
                      const std::string& shownName = {});
};

} // namespace TreeDrawing
