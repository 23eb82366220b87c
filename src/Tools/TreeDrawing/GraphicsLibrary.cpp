// libKivTreeGraphics.so: the functions of Graphics, made with cairo, pango and GLib.

#include <glib.h>

#include "Tools/TreeDrawing/CairoWriter.h"
#include "Tools/TreeDrawing/Graphics.h"
#include "Tools/TreeDrawing/PangoTextMeasurer.h"

namespace
{

// Computes the digest in GLib's three steps: create the checksum, feed it the bytes with their
// explicit size, then read the result.
std::string Sha256(std::string_view text)
{
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()),
                      static_cast<gssize>(text.size()));
    guint8 digest[32];
    // Goes in as the room in `digest` and comes back as the bytes written, 32 for SHA-256.
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    // The length is passed because a digest may hold zero bytes, where a C string would end.
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::unique_ptr<TreeDrawing::TextMeasurer> MakeTextMeasurer()
{
    return std::make_unique<TreeDrawing::PangoTextMeasurer>();
}

} // namespace

// C linkage keeps the symbol's name unmangled, so it can be looked up by that name. The static
// table outlives the call, and its initialisers must follow the order of the fields in Graphics.
extern "C" __attribute__((visibility("default"))) const TreeDrawing::Graphics* KivTreeGraphics()
{
    static const TreeDrawing::Graphics graphics = {MakeTextMeasurer,
                                                   TreeDrawing::CairoWriter::WritePng,
                                                   TreeDrawing::CairoWriter::WritePdf, Sha256};
    return &graphics;
}
