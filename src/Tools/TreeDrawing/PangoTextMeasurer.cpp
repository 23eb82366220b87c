/*
 * Measures text by laying it out with pango on one context and one layout, which the measurer owns
 * from construction to destruction. Each measurement overwrites the font and text that the one
 * before left on that layout, although Width is const, so calls on one measurer must not overlap.
 * Font descriptions are made afresh for each call and freed at its end.
 */
#include "Tools/TreeDrawing/PangoTextMeasurer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

namespace TreeDrawing
{

PangoTextMeasurer::Font PangoTextMeasurer::MakeFont(double fontSize, bool bold)
{
    Font font(pango_font_description_new());
    pango_font_description_set_family(font.get(), kFontFamily);
    pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font.get(), fontSize * PANGO_SCALE);
    return font;
}

void PangoTextMeasurer::SetUnhinted(PangoContext* context)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // The context takes its own copy of the options, so they can be destroyed right after.
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

PangoTextMeasurer::PangoTextMeasurer()
    : m_context(pango_font_map_create_context(pango_cairo_font_map_get_default()))
{
    // Set before the layout exists, so that it never lays out a text with hinted metrics.
    SetUnhinted(m_context);
    m_layout = pango_layout_new(m_context);
}

PangoTextMeasurer::~PangoTextMeasurer()
{
    g_object_unref(m_layout);
    g_object_unref(m_context);
}

double PangoTextMeasurer::SetText(PangoLayout* layout, std::string_view text, double fontSize,
                                  bool bold)
{
    const Font font = MakeFont(fontSize, bold);
    pango_layout_set_font_description(layout, font.get());
    // The length is passed in bytes, since a string_view need not end in a null.
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    PangoRectangle logical;
    // The logical rectangle counts trailing spaces, which the ink rectangle would leave out. With
    // 1024 pango units to a pixel, a width of 51200 comes back as 50.
    pango_layout_get_extents(layout, nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

double PangoTextMeasurer::Width(std::string_view text, double fontSize) const
{
    return SetText(m_layout, text, fontSize, false);
}

double PangoTextMeasurer::BaselineBelowMiddle(double fontSize) const
{
    const Font font = MakeFont(fontSize, false);
    PangoFontMetrics* metrics = pango_context_get_metrics(m_context, font.get(), nullptr);
    const double ascent = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    const double descent =
        static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    // With ascent 13 and descent 3 the line is 16 high and its middle at 8, so the baseline, 13
    // from the top, lies 5 below it.
    return (ascent - descent) / 2;
}

} // namespace TreeDrawing

// Fontconfig, under pango's font map, keeps what it loads until the process ends; under
// LeakSanitizer that would hide every leak of ours behind it, and the count of what was left
// out would be one more line on standard error. Without the sanitizer nobody calls these.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
