#pragma once
// How wide a text runs and where its baseline sits, in the font that the renderers use.

#include <string_view>

namespace TreeDrawing
{

// The drawings' font, which the pictures are measured and painted in and the SVG and the page ask
// for.
inline constexpr const char* kFontFamily = "DejaVu Sans";

class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;

    // The advance of UTF-8 `text` at `fontSize` pixels, in pixels.
    virtual double Width(std::string_view text, double fontSize) const = 0;

    // How far the baseline lies below the middle of a line of `fontSize` pixels.
    virtual double BaselineBelowMiddle(double fontSize) const = 0;
};

} // namespace TreeDrawing
