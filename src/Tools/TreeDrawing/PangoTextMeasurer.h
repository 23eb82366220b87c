#pragma once
// Text measured with pango in the drawings' font, the same way the cairo renderer lays it out.

#include <memory>
#include <string_view>

#include <pango/pango.h>

#include "Tools/TreeDrawing/TextMeasurer.h"

namespace TreeDrawing
{

class PangoTextMeasurer final : public TextMeasurer
{
public:
    // Metrics unhinted, so that a text takes the same width on every surface and in the SVG.
    static void SetUnhinted(PangoContext* context);

    // Sets UTF-8 `text` on `layout` in the drawings' font at `fontSize` pixels and gives its
    // advance in pixels: the measure and the painting both lay a text out here, so that they agree.
    static double SetText(PangoLayout* layout, std::string_view text, double fontSize, bool bold);

    PangoTextMeasurer();
    ~PangoTextMeasurer() override;
    PangoTextMeasurer(const PangoTextMeasurer&) = delete;
    PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

    double Width(std::string_view text, double fontSize) const override;
    double BaselineBelowMiddle(double fontSize) const override;

private:
    struct FontDeleter
    {
        void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
    };

    using Font = std::unique_ptr<PangoFontDescription, FontDeleter>;

    // The drawings' font at `fontSize` pixels, whatever the resolution of the surface.
    static Font MakeFont(double fontSize, bool bold);

    PangoContext* m_context;
    PangoLayout* m_layout;
};

} // namespace TreeDrawing
