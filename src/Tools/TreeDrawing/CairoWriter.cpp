/*
 * Paints a finished layout onto a cairo surface and sends it out as a PNG image or a PDF page.
 * Both writers pass a context to Paint, which lays down background, boxes, wedges, lines and texts
 * in that order, so that later shapes cover earlier ones. cairo keeps the first error in the
 * context or surface, so the drawing calls go unchecked and Check turns the kept status into a
 * DrawingError afterwards. The encoded bytes reach the OutputFile through WriteToFile.
 */
#include "Tools/TreeDrawing/CairoWriter.h"

#include <memory>

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include "Tools/TreeDrawing/DrawingError.h"
#include "Tools/TreeDrawing/LabelStyle.h"
#include "Tools/TreeDrawing/OutputFile.h"
#include "Tools/TreeDrawing/PangoTextMeasurer.h"

namespace TreeDrawing
{

namespace
{

// Drops one reference only: a context holds its own on the surface it draws to.
struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

struct ContextDeleter
{
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// cairo's stream callback: `closure` is the OutputFile given along with it, and a failed write
// goes back as a status, which cairo then keeps.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length)
{
    return static_cast<OutputFile*>(closure)->TryWrite(data, length) ? CAIRO_STATUS_SUCCESS
                                                                     : CAIRO_STATUS_WRITE_ERROR;
}

void Check(cairo_status_t status, const Layout& layout, const std::string& name)
{
    if (status != CAIRO_STATUS_SUCCESS)
        throw DrawingError("cannot draw " + name + " (" + std::to_string(layout.width) + "x" +
                           std::to_string(layout.height) + "): " + cairo_status_to_string(status));
}

void SetColour(cairo_t* cairo, LabelKind kind)
{
    const double grey = StyleOf(kind).Grey();
    cairo_set_source_rgb(cairo, grey, grey, grey);
}

void SetColour(cairo_t* cairo, Rgb colour, double opacity = 1)
{
    // Takes one byte of 0xRRGGBB and scales it to cairo's 0 to 1: for 0x4e79a7, shift 16 gives
    // 0x4e, 78 / 255 or about 0.31.
    const auto channel = [colour](int shift) { return ((colour >> shift) & 0xFF) / 255.0; };
    cairo_set_source_rgba(cairo, channel(16), channel(8), channel(0), opacity);
}

void Paint(cairo_t* cairo, const Layout& layout)
{
    // A new RGB24 image is all zero, which is black, so the white must go down first.
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    for (const Box& b : layout.boxes)
    {
        cairo_rectangle(cairo, b.x, b.y, b.width, b.height);
        SetColour(cairo, b.colour, b.opacity);
        cairo_fill(cairo);
    }
    cairo_set_line_width(cairo, layout.lineWidth);
    // The wedges are gathered as closed triangles in one path. The fill preserves that path so
    // that the stroke can outline it, and the stroke then clears it for the lines.
    for (const Wedge& w : layout.wedges)
    {
        cairo_move_to(cairo, w.tipX, w.tipY);
        cairo_line_to(cairo, w.baseX, w.baseTop);
        cairo_line_to(cairo, w.baseX, w.baseBottom);
        cairo_close_path(cairo);
    }
    cairo_set_source_rgb(cairo, 0.85, 0.85, 0.85);
    cairo_fill_preserve(cairo);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_stroke(cairo);

    // One stroke for each run of lines of one colour.
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_SQUARE);
    // The inner loop takes at least the segment whose colour it compares with, so the outer loop
    // moves on each time. Runs keep the painting order: grey, grey, black, grey makes three
    // strokes.
    for (std::size_t i = 0; i < layout.segments.size();)
    {
        const Rgb colour = layout.segments[i].colour;
        for (; i < layout.segments.size() && layout.segments[i].colour == colour; ++i)
        {
            const Segment& s = layout.segments[i];
            cairo_move_to(cairo, s.x1, s.y1);
            cairo_line_to(cairo, s.x2, s.y2);
        }
        SetColour(cairo, colour);
        cairo_stroke(cairo);
    }

    PangoContext* context = pango_cairo_create_context(cairo);
    PangoTextMeasurer::SetUnhinted(context);
    PangoLayout* text = pango_layout_new(context);
    for (const Label& label : layout.labels)
    {
        const double width =
            PangoTextMeasurer::SetText(text, label.text, label.fontSize, StyleOf(label.kind).bold);
        // pango draws from the top left corner, while a label's y is its baseline, so the
        // baseline's depth is taken off: 11264 pango units / 1024 = 11, and a label at y 100
        // starts at 89. With anchorEnd, x is the text's right end.
        const double baseline = static_cast<double>(pango_layout_get_baseline(text)) / PANGO_SCALE;
        cairo_move_to(cairo, label.anchorEnd ? label.x - width : label.x, label.y - baseline);
        SetColour(cairo, label.kind);
        pango_cairo_show_layout(cairo, text);
    }
    g_object_unref(text);
    g_object_unref(context);
}

} // namespace

void CairoWriter::WritePng(const Layout& layout, const std::string& path,
                           const std::string& shownName)
{
    const std::string& name = shownName.empty() ? path : shownName;
    const Surface surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height));
    // cairo returns a surface in an error state rather than null, so the status is what tells.
    Check(cairo_surface_status(surface.get()), layout, name);
    {
        const Context cairo(cairo_create(surface.get()));
        Paint(cairo.get(), layout);
        Check(cairo_status(cairo.get()), layout, name);
    }
    // Opened only after the painting succeeded, so a drawing that fails never gets as far as the
    // file.
    OutputFile file(path, shownName);
    const cairo_status_t status =
        cairo_surface_write_to_png_stream(surface.get(), WriteToFile, &file);
    // Closed before the check, so that a failed write is reported by Close and Check is left with
    // cairo's own failures.
    file.Close();
    Check(status, layout, name);
}

void CairoWriter::WritePdf(const Layout& layout, const std::string& path,
                           const std::string& shownName)
{
    const std::string& name = shownName.empty() ? path : shownName;
    OutputFile file(path, shownName);
    {
        // The surface writes into `file` while it lives, so it is declared after it and in an
        // inner scope: it is gone before Close, and before the file when an exception leaves.
        const Surface surface(
            cairo_pdf_surface_create_for_stream(WriteToFile, &file, layout.width, layout.height));
        Check(cairo_surface_status(surface.get()), layout, name);
        const Context cairo(cairo_create(surface.get()));
        Paint(cairo.get(), layout);
        Check(cairo_status(cairo.get()), layout, name);
        // Finishing writes out what cairo still holds, so the status read next covers the whole
        // document.
        cairo_surface_finish(surface.get());
        // A failed write shows in Close, with the system's reason.
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_WRITE_ERROR)
            Check(cairo_surface_status(surface.get()), layout, name);
    }
    file.Close();
}

} // namespace TreeDrawing
