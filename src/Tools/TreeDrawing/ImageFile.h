#pragma once
// The image formats that a layout is written in, chosen by the name of the file.

#include <optional>
#include <string>
#include <string_view>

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
    // By the extension, in any case: ".svg", ".png" or ".pdf"; none for any other name.
    static std::optional<ImageFormat> FormatOf(std::string_view path);

    // Creates or truncates `path`; throws DrawingError, naming the file `shownName` (or `path`),
    // when it cannot be written.
    static void Write(const Layout& layout, ImageFormat format, const std::string& path,
                      const std::string& shownName = {});
};

} // namespace TreeDrawing
