#pragma once
// The image formats that a layout is written in.

#include <string>

#include "Tools/TreeDrawing/Layout.h"

namespace TreeDrawing
{

enum class ImageFormat
{
    Svg,
    Png,
    Pdf,
};

class ImageFile final
{
public:
    // Creates or truncates `path`; throws DrawingError, naming the file `shownName` (or `path`),
    // when it cannot be written.
    static void Write(const Layout& layout, ImageFormat format, const std::string& path,
                      const std::string& shownName = {});
};

} // namespace TreeDrawing
