#pragma once
// What the drawing takes from cairo, pango and GLib: texts measured, PNG and PDF painted, the
// page's hashes. Those libraries bring some thirty shared objects, which take a program several
// milliseconds to map and set up, so they live behind a library of their own
// (libKivTreeGraphics.so, beside the host libraries) that is loaded when a drawing first needs it:
// the commands that draw nothing start without them.

#include <memory>
#include <string>
#include <string_view>

#include "Tools/TreeDrawing/Layout.h"
#include "Tools/TreeDrawing/TextMeasurer.h"

namespace TreeDrawing
{

struct Graphics
{
    // Text measured with pango in the drawings' font, as the painting lays it out.
    std::unique_ptr<TextMeasurer> (*makeTextMeasurer)();
    // The layout painted with cairo into a PNG image or a one-page PDF at `path`, named
    // `shownName` (or `path`) in the DrawingError that tells why it could not be.
    void (*writePng)(const Layout& layout, const std::string& path, const std::string& shownName);
    void (*writePdf)(const Layout& layout, const std::string& path, const std::string& shownName);
    // The 32 bytes of the SHA-256 digest of `text`.
    std::string (*sha256)(std::string_view text);

    // The library beside the running program, loaded on the first call and kept for the rest of
    // the run (its measurers' code is its own). Throws DrawingError where it cannot be loaded.
    static const Graphics& Get();

    // The library at `path`; Get's work, for a path of the caller's.
    static const Graphics& Load(const std::string& path);
};

} // namespace TreeDrawing
