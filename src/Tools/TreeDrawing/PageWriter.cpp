#include "Tools/TreeDrawing/PageWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>

#include <glib.h>

#include "Tools/TreeDrawing/DisplayText.h"
#include "Tools/TreeDrawing/DrawingRules.h"
#include "Tools/TreeDrawing/LabelStyle.h"
#include "Tools/TreeDrawing/OutputFile.h"
#include "Tools/TreeDrawing/PageAssets.h"
#include "Tools/TreeDrawing/PangoTextMeasurer.h"
#include "Tools/TreeDrawing/SubtreeSummary.h"
#include "Tools/TreeDrawing/TreeLayouter.h"
#include "Tools/TreeDrawing/TreeUnits.h"

namespace TreeDrawing
{

namespace
{

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the page reads its arrays as little-endian, as they lie in memory here");

// `size` bytes at `data` as base64, appended to `out`.
void AppendBase64(std::string& out, const void* data, std::size_t size)
{
    const auto* in = static_cast<const guchar*>(data);
    // GLib writes at most 4 bytes for each 3 and 4 more for what it holds back, a step at a time.
    constexpr std::size_t kStep = 3 << 20;
    gint state = 0;
    gint save = 0;
    const std::size_t start = out.size();
    out.resize(start + (size / 3 + 2) * 4 + 8);
    auto* end = reinterpret_cast<gchar*>(&out[start]);
    for (std::size_t done = 0; done < size; done += kStep)
        end += g_base64_encode_step(in + done, std::min(kStep, size - done), FALSE, end, &state,
                                    &save);
    end += g_base64_encode_close(FALSE, end, &state, &save);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// SHA-256 of `text` in base64, as a Content-Security-Policy names a script or style sheet.
std::string Sha256(std::string_view text)
{
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()),
                      static_cast<gssize>(text.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    std::string out;
    AppendBase64(out, digest, length);
    return out;
}

// The data of the page: one array a block.
struct TreeData
{
    std::vector<std::int32_t> parents;
    std::vector<float> units;
    std::string texts;   // the leaf's name or the inner node's label, one line a node
    std::string lengths; // the branch length as written, one line a node
    bool byLength = false;
};

TreeData Collect(const TreeView& tree, const DrawingOptions& options)
{
    TreeData data;
    const TreeUnits measured = MeasureUnits(tree, options.cladogram);
    data.byLength = measured.byLength;
    const std::size_t count = tree.GetNodeCount();
    data.parents.reserve(count);
    data.units.assign(measured.units.begin(), measured.units.end());
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto node = static_cast<std::int32_t>(i);
        data.parents.push_back(tree.Parent(node));
        // DisplayText turns every control character, the line break too, into U+FFFD.
        if (options.innerLabels || tree.IsLeaf(node))
            AppendDisplayText(data.texts, tree.Name(node), PageWriter::kMaxTextCharacters);
        data.texts += '\n';
        if (tree.HasLength(node))
            AppendDisplayText(data.lengths, tree.Length(node), 40);
        data.lengths += '\n';
    }
    return data;
}

// The constants that the page's layout shares with the pictures', as JSON: numbers and fixed
// texts only, nothing of the file.
std::string Rules(bool byLength, bool innerLabels)
{
    const auto number = [](double value) { return std::to_string(value); };
    std::string json =
        "{\"minRowHeight\":" + number(TreeLayouter::kMinRowHeight) + ",\"gap\":" + number(kGap) +
        ",\"minWedgeWidth\":" + number(kMinWedgeWidth) + ",\"fontPerRow\":" + number(kFontPerRow) +
        ",\"minFont\":" + number(kMinFontSize) + ",\"maxFont\":" + number(kMaxFontSize) +
        ",\"innerFontScale\":" + number(kInnerFontScale) +
        ",\"wedgeHalfPerRow\":" + number(kWedgeHalfPerRow) +
        ",\"maxWedgeHalf\":" + number(kMaxWedgeHalf) + ",\"font\":\"" +
        PangoTextMeasurer::kFontFamily + "\",\"wedgeFill\":\"" + kWedgeFill +
        "\",\"foldedFill\":\"#a9c4eb\",\"matchFill\":\"#ffe14d\","
        "\"currentFill\":\"#ff9d2e\",\"byLength\":" +
        (byLength ? "true" : "false") + ",\"innerLabels\":" + (innerLabels ? "true" : "false") +
        ",\"styles\":{";
    for (const LabelStyle& style : LabelStyles())
        json += std::string(style.kind == LabelKind::Leaf ? "" : ",") + "\"" + style.name +
                "\":{\"colour\":\"" + style.CssColour() +
                "\",\"bold\":" + (style.bold ? "true" : "false") + "}";
    return json + "}}";
}

void AppendBlock(std::string& out, const char* id, const void* data, std::size_t size)
{
    out += "<script type=\"application/octet-stream\" id=\"";
    out += id;
    out += "\">";
    AppendBase64(out, data, size);
    out += "</script>\n";
}

std::string Head(const std::string& title)
{
    std::string titleText;
    AppendMarkupText(titleText, title);
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "script-src 'sha256-" +
           Sha256(kPageScript) + "'; style-src 'sha256-" + Sha256(kPageStyle) +
           "'; base-uri 'none'; form-action 'none'\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           titleText + "</title>\n<style>" + std::string(kPageStyle) +
           "</style>\n</head>\n<body>\n<header>\n<h1 id=\"title\"></h1>\n"
           "<input id=\"search\" type=\"search\" placeholder=\"Search the leaves ( / )\" "
           "autocomplete=\"off\" spellcheck=\"false\" aria-label=\"Search the leaves\">\n"
           "<button id=\"previous\" title=\"Previous match (Shift+Enter)\">&#9650;</button>\n"
           "<button id=\"next\" title=\"Next match (Enter)\">&#9660;</button>\n"
           "<span id=\"count\"></span>\n"
           "<button id=\"fit\" title=\"The whole tree in the window\">Fit</button>\n"
           "</header>\n<main><canvas id=\"tree\"></canvas><div id=\"tip\" hidden></div></main>\n";
}

} // namespace

std::string PageWriter::Render(const TreeView& tree, const DrawingOptions& options)
{
    const std::size_t leafCount = tree.GetLeafCount();
    const std::string title = DisplayText(options.title, kMaxTextCharacters);
    std::string page = Head((title.empty() ? "" : title + " — ") + LeafCountText(leafCount));
    {
        const TreeData data = Collect(tree, options);
        page.reserve(page.size() +
                     (data.parents.size() * 8 + data.texts.size() + data.lengths.size()) * 4 / 3 +
                     kPageScript.size() + 4096);
        page += "<script type=\"application/json\" id=\"kiv-rules\">" +
                Rules(data.byLength, options.innerLabels) + "</script>\n";
        AppendBlock(page, "kiv-title", title.data(), title.size());
        AppendBlock(page, "kiv-parents", data.parents.data(), data.parents.size() * 4);
        AppendBlock(page, "kiv-units", data.units.data(), data.units.size() * 4);
        AppendBlock(page, "kiv-texts", data.texts.data(), data.texts.size());
        AppendBlock(page, "kiv-lengths", data.lengths.data(), data.lengths.size());
    }
    // A module, so that its names stay its own rather than the window's.
    page += "<script type=\"module\">";
    page += kPageScript;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

void PageWriter::Write(const std::string& page, const std::string& path,
                       const std::string& shownName)
{
    OutputFile file(path, shownName);
    file.Write(page.data(), page.size());
    file.Close();
}

} // namespace TreeDrawing
