/*
 * Builds one self-contained HTML page as a string and writes it to a file. Render leads: Collect
 * turns the tree into parallel arrays and line lists, Head opens the document, and the data
 * follows as base64 blocks, with the drawing rules and annotation choices as JSON. The node index
 * ties these together: entry or line i belongs to node i throughout, so nodes with nothing to say
 * still take their place. The script comes last, when the elements and blocks it may read have
 * already been parsed.
 */
#include "Tools/TreeDrawing/PageWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>

#include <absl/strings/escaping.h>
#include <nlohmann/json.hpp>

#include "Tools/TreeDrawing/DisplayText.h"
#include "Tools/TreeDrawing/DrawingRules.h"
#include "Tools/TreeDrawing/Graphics.h"
#include "Tools/TreeDrawing/LabelStyle.h"
#include "Tools/TreeDrawing/NodeValues.h"
#include "Tools/TreeDrawing/NumberLabel.h"
#include "Tools/TreeDrawing/OutputFile.h"
#include "Tools/TreeDrawing/PageAssets.h"
#include "Tools/TreeDrawing/SubtreeSummary.h"
#include "Tools/TreeDrawing/TextMeasurer.h"
#include "Tools/TreeDrawing/TraitColours.h"
#include "Tools/TreeDrawing/TreeUnits.h"

namespace TreeDrawing
{

namespace
{

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the page reads its arrays as little-endian, as they lie in memory here");

std::string Base64(const void* data, std::size_t size)
{
    return absl::Base64Escape(absl::string_view(static_cast<const char*>(data), size));
}

// SHA-256 of `text` in base64, as a Content-Security-Policy names a script or style sheet.
std::string Sha256(std::string_view text)
{
    // The raw digest bytes are encoded, not their hex form, as the policy's syntax requires. This
    // call needs the graphics library, so making a page can throw DrawingError where the library
    // cannot be loaded.
    const std::string digest = Graphics::Get().sha256(text);
    return Base64(digest.data(), digest.size());
}

// The data of the page: one array a block.
struct TreeData
{
    // The parent's index for each node, embedded as raw four-byte integers.
    std::vector<std::int32_t> parents;
    // Narrowed from the measured doubles to four bytes a node, which keeps the page smaller.
    std::vector<float> units;
    std::string texts;   // the leaf's name or the inner node's label, one line a node
    std::string labels;  // the inner label as drawn where it differs (rounded), one line a node
    std::string lengths; // the branch length as written, one line a node
    // The node's annotations as KEY=VALUE, apart by tabs (which DisplayText leaves in no text),
    // one line a node; kept only where some node has one.
    std::string annotations;
    // True once a node with an annotation is met; it decides whether the page gets the annotation
    // block, the choices and their controls.
    bool annotated = false;
    // Taken from MeasureUnits and passed on to the script through Rules.
    bool byLength = false;
};

// Adds exactly one line whatever the count, so that the line number stays the node's index.
// Annotations a=1 and b=2 give "a=1", a tab, "b=2" and a line break; a node without any gives an
// empty line.
void AppendAnnotations(TreeData& data, const TreeView& tree, std::int32_t node)
{
    const std::size_t count = tree.AnnotationCount(node);
    for (std::size_t k = 0; k < count; ++k)
    {
        const NodeAnnotation annotation = tree.Annotation(node, k);
        if (k > 0)
            data.annotations += '\t';
        AppendDisplayText(data.annotations, annotation.key, PageWriter::kMaxTextCharacters);
        data.annotations += '=';
        AppendDisplayText(data.annotations, annotation.value, PageWriter::kMaxTextCharacters);
    }
    data.annotated = data.annotated || count > 0;
    data.annotations += '\n';
}

// Walks the nodes once in index order and appends to each list in step, which is what keeps line i
// of every list on node i.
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
        const std::size_t start = data.texts.size();
        // A leaf's name is always kept, whereas an inner node's label depends on the option;
        // without it the line stays empty.
        if (options.innerLabels || tree.IsLeaf(node))
            AppendDisplayText(data.texts, tree.Name(node), PageWriter::kMaxTextCharacters);
        // The text is longer than `start` just when this node added something. An inner label
        // "0.912345" puts "0.9123" on its line of `labels`; "0.95" or a word comes back unchanged
        // and leaves that line empty.
        if (!tree.IsLeaf(node) && data.texts.size() > start)
        {
            // A view into `texts`, valid because nothing is appended to `texts` until after its
            // last use.
            const std::string_view exact = std::string_view(data.texts).substr(start);
            const std::string rounded = NumberLabel(exact, NumberForm::Rounded);
            if (rounded != exact)
                data.labels += rounded;
        }
        data.texts += '\n';
        data.labels += '\n';
        // A node without a length leaves its line empty, which keeps it apart from a length
        // written as 0.
        if (tree.HasLength(node))
            AppendDisplayText(data.lengths, tree.Length(node), 40);
        data.lengths += '\n';
        AppendAnnotations(data, tree, node);
    }
    // Without annotations the list holds nothing but line breaks, one a node.
    if (!data.annotated)
        data.annotations.clear();
    return data;
}

// "<" written as \u003c, so that no text of the JSON can end the block that holds it.
std::string ScriptSafe(const std::string& json)
{
    // In JSON a "<" can occur only inside a string, where the escape reads back as the same
    // character, so the data is unchanged.
    std::string out;
    out.reserve(json.size());
    for (const char c : json)
        if (c == '<')
            out += "\\u003c";
        else
            out += c;
    return out;
}

// One key's choices: its values as node labels (rounded as the pictures round them), the colour
// of each node's branch as an index into its palette (-1 where it has none) with the legend, and
// its ranges as bars, from and to in units from the node itself.
nlohmann::json KeyChoices(const KeyCount& key, const std::vector<std::string_view>& values,
                          NumberForm form, const std::vector<double>& units, double farthest,
                          bool byLength)
{
    // One line a node again, empty where the node lacks the key.
    std::string labels;
    for (const std::string_view value : values)
    {
        if (!value.empty())
            AppendDisplayText(labels, NumberLabel(value, form), PageWriter::kMaxTextCharacters);
        labels += '\n';
    }
    // Colours are worked out over all the key's values together, and the result is indexed by node
    // like `values`.
    const TraitColours colours = ColourTrait(values);
    // Maps a colour to its place in the palette, so each distinct colour is sent once. Nodes
    // coloured red, none, blue, red give the palette red, blue and the indices 0, -1, 1, 0.
    std::map<Rgb, int> paletteIndex;
    nlohmann::json palette = nlohmann::json::array();
    nlohmann::json ofNode = nlohmann::json::array();
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        if (values[i].empty())
        {
            ofNode.push_back(-1);
            continue;
        }
        const Rgb colour = colours.ofNode[i];
        // The palette's size before the push is the index a new colour will get, so this must come
        // before push_back. A colour already present keeps its first index, and `added` is false.
        const auto [at, added] = paletteIndex.try_emplace(colour, static_cast<int>(palette.size()));
        if (added)
            palette.push_back(HexColour(colour));
        ofNode.push_back(at->second);
    }
    nlohmann::json legend = nlohmann::json::array();
    for (const LegendEntry& entry : colours.legend)
        legend.push_back({{"colour", HexColour(entry.colour)},
                          {"text", DisplayText(entry.text, PageWriter::kMaxTextCharacters)}});
    // A flat list of triples: node index, start, end. Nodes whose value is not a range are left
    // out, so here the index has to be written explicitly.
    nlohmann::json bars = nlohmann::json::array();
    // Ranges are measured along the branch lengths, so a tree not drawn by length gets no bars.
    for (std::size_t i = 0; byLength && i < values.size(); ++i)
        if (const std::optional<Range> range = ReadRange(values[i]))
        {
            bars.push_back(i);
            // A range counts back from the farthest node, so its high end lies nearest the root
            // and comes first. With farthest 10, a node at 6 and the range {3,5}, the bar runs
            // from 10 - 5 - 6 = -1 to 10 - 3 - 6 = 1 around the node.
            bars.push_back(farthest - range->high - units[i]);
            bars.push_back(farthest - range->low - units[i]);
        }
    return {{"key", DisplayText(key.key, PageWriter::kMaxTextCharacters)},
            {"nodes", key.nodes},
            {"labels", labels},
            {"numeric", colours.numeric},
            {"palette", palette},
            {"colours", ofNode},
            {"legend", legend},
            {"bars", bars}};
}

// The type is not one a browser executes, so the element merely holds data. Base64 contains no
// "<", so the content cannot close the element early. `id` is written unescaped and must be a
// plain name.
void AppendBlock(std::string& out, const char* id, const void* data, std::size_t size)
{
    out += "<script type=\"application/octet-stream\" id=\"";
    out += id;
    out += "\">";
    out += Base64(data, size);
    out += "</script>\n";
}

// The choices of an annotated tree, filled with its keys by the script.
constexpr const char* kChoiceControls =
    "<label>Node labels <select id=\"node-labels\"></select></label>\n"
    "<label>Colour by <select id=\"colour-by\"></select></label>\n"
    "<label>Node bars <select id=\"node-bars\"></select></label>\n";

std::string Head(const std::string& title, bool annotated)
{
    // The title goes into markup here, so it is escaped first.
    std::string titleText;
    AppendMarkupText(titleText, title);
    // The policy forbids everything but the one script and one style sheet whose hashes it names,
    // so whatever the page needs must be inside it. The style element must hold exactly the bytes
    // of kPageStyle that were hashed; even an added line break would make the browser refuse it.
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
           "<button id=\"midpoint\" title=\"Root halfway along the longest path\">Midpoint "
           "root</button>\n"
           "<button id=\"ladder-down\" title=\"Smaller subtrees first\">Ladderize "
           "&#8600;</button>\n"
           "<button id=\"ladder-up\" title=\"Larger subtrees first\">Ladderize "
           "&#8599;</button>\n"
           "<button id=\"reset\" title=\"The tree as the file has it\">Reset</button>\n"
           "<button id=\"save-svg\" title=\"Save this view as SVG\">Save SVG</button>\n"
           "<button id=\"save-png\" title=\"Save this view as PNG\">Save PNG</button>\n" +
           std::string(annotated ? kChoiceControls : "") +
           "</header>\n<main><canvas id=\"tree\"></canvas><div id=\"tip\" hidden></div>\n"
           "<aside id=\"panel\"><pre id=\"panel-text\"></pre>\n<div class=\"actions\">"
           "<button id=\"copy-names\">Copy names</button><button id=\"panel-fold\">Fold</button>"
           "<button id=\"panel-rotate\">Rotate</button>"
           "<button id=\"panel-reroot\">Reroot here</button></div></aside></main>\n";
}

} // namespace

// Passes the constants of the drawing rules to the page's script as JSON, so the page can draw
// with the measures and colours defined on this side. The member names are what the script has to
// look up, so renaming one means changing both ends.
std::string PageWriter::Rules(bool byLength, bool innerLabels)
{
    // Keyed by the style's name, so the order of the table does not matter to the reader of the
    // JSON.
    nlohmann::json styles = nlohmann::json::object();
    for (const LabelStyle& style : LabelStyles())
        styles[style.name] = {{"colour", style.CssColour()}, {"bold", style.bold}};
    const nlohmann::json rules = {
        {"margin", kMargin},
        {"titleBand", kTitleBand},
        {"scaleBand", kScaleBand},
        {"scaleFont", kScaleSize},
        {"scaleTick", kScaleTick},
        {"gap", kGap},
        {"minWedgeWidth", kMinWedgeWidth},
        {"fontPerRow", kFontPerRow},
        {"minFont", kMinFontSize},
        {"maxFont", kMaxFontSize},
        {"innerFontScale", kInnerFontScale},
        {"innerLabelBack", kInnerLabelBack},
        {"innerLabelRise", kInnerLabelRise},
        {"minNameRow", kMinNameRow},
        {"thinLineBelow", kThinLineBelowRow},
        {"thinLine", kThinLine},
        {"line", kLine},
        {"wedgeHalfPerRow", kWedgeHalfPerRow},
        {"maxWedgeHalf", kMaxWedgeHalf},
        {"font", kFontFamily},
        {"wedgeFill", kWedgeFill},
        {"lineColour", kLineColour},
        {"background", kBackground},
        {"foldedFill", "#a9c4eb"},
        {"matchFill", "#ffe14d"},
        {"currentFill", "#ff9d2e"},
        {"summary",
         {{"leaf", kLeafWord},
          {"leaves", kLeavesWord},
          {"afterCount", kAfterCount},
          {"between", kBetweenEnds},
          {"labelOpen", kLabelOpen},
          {"labelClose", kLabelClose}}},
        {"styles", styles},
        {"byLength", byLength},
        {"innerLabels", innerLabels},
    };
    return ScriptSafe(rules.dump());
}

// Builds the JSON for the node label, colour and bar controls: what each annotation key offers,
// and which keys the options select at the start.
std::string PageWriter::Choices(const TreeView& tree, const DrawingOptions& options)
{
    std::vector<KeyCount> keys = AnnotationKeys(tree);
    // Tells whether one of the three options names this key; such keys go first when the list has
    // to be cut.
    const auto asked = [&](const KeyCount& k) {
        return k.key == options.nodeLabelKey || k.key == options.colourKey ||
               k.key == options.barKey;
    };
    // Each key carries data for every node, so their number is capped. With room for two and keys
    // a (1 node), b (9) and c (5), asking for a keeps a and b.
    if (keys.size() > kMaxChoiceKeys)
    {
        // The keys asked for and those that most nodes carry, shown in byte order still.
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const KeyCount& a, const KeyCount& b)
                         { return asked(a) != asked(b) ? asked(a) : a.nodes > b.nodes; });
        keys.resize(kMaxChoiceKeys);
        // The cut needed another order, so byte order is restored before the indices are given
        // out.
        std::sort(keys.begin(), keys.end(),
                  [](const KeyCount& a, const KeyCount& b) { return a.key < b.key; });
    }
    // Measured with the same option as in Collect, so the bars' offsets fit the units embedded in
    // the page.
    const TreeUnits measured = MeasureUnits(tree, options.cladogram);
    // An empty tree has no largest element to dereference, so it gets 0.
    const double farthest = measured.units.empty()
                                ? 0
                                : *std::max_element(measured.units.begin(), measured.units.end());
    nlohmann::json list = nlohmann::json::array();
    // What the options ask for is chosen when the page opens: an index into the keys, or -1.
    nlohmann::json chosen = {{"labels", -1}, {"colour", -1}, {"bars", -1}};
    for (const KeyCount& key : keys)
    {
        // Taken before the push, this is the position the key is about to have in the list.
        const int index = static_cast<int>(list.size());
        // The three choices are tested separately, so one key may serve several of them; a wanted
        // key that the tree lacks leaves its choice at -1.
        for (const auto& [choice, wanted] :
             {std::pair{"labels", &options.nodeLabelKey}, std::pair{"colour", &options.colourKey},
              std::pair{"bars", &options.barKey}})
            if (key.key == *wanted)
                chosen[choice] = index;
        // NodeValues walks the whole tree for each key, so the work grows with keys times nodes,
        // which the cap above also limits.
        list.push_back(KeyChoices(key, NodeValues(tree, key.key), options.labelForm, measured.units,
                                  farthest, measured.byLength));
    }
    const nlohmann::json choices = {
        {"bar",
         {{"colour", HexColour(kBarColour)},
          {"opacity", kBarOpacity},
          {"halfPerRow", kBarHalfPerRow},
          {"minHalf", kMinBarHalf},
          {"maxHalf", kMaxBarHalf}}},
        {"keys", list},
        {"chosen", chosen},
    };
    // Compact output, with text that is not valid UTF-8 replaced by U+FFFD; the default handler
    // would throw and no page would be made.
    return ScriptSafe(choices.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Collect has to run before Head, which needs to know whether there are annotations, and before
// Rules, which needs byLength.
std::string PageWriter::Render(const TreeView& tree, const DrawingOptions& options)
{
    const std::size_t leafCount = tree.GetLeafCount();
    const std::string title = DisplayText(options.title, kMaxTextCharacters);
    // Without a title the heading is the leaf count alone, with no dash before it.
    const std::string heading = (title.empty() ? "" : title + " — ") + LeafCountText(leafCount);
    const TreeData data = Collect(tree, options);
    std::string page = Head(heading, data.annotated);
    {
        // An estimate that spares repeated growth: eight bytes a node for parent and unit, the
        // texts, and 4/3 for base64. Annotations and choices are not counted, so the string may
        // still grow.
        page.reserve(page.size() +
                     (data.parents.size() * 8 + data.texts.size() + data.labels.size() +
                      data.lengths.size()) *
                         4 / 3 +
                     kPageScript.size() + 4096);
        // JSON goes in as plain text rather than base64, which is why Rules and Choices pass their
        // output through ScriptSafe.
        page += "<script type=\"application/json\" id=\"kiv-rules\">" +
                Rules(data.byLength, options.innerLabels) + "</script>\n";
        AppendBlock(page, "kiv-heading", heading.data(), heading.size());
        // The size is in bytes, four for each element, as for the units below.
        AppendBlock(page, "kiv-parents", data.parents.data(), data.parents.size() * 4);
        AppendBlock(page, "kiv-units", data.units.data(), data.units.size() * 4);
        AppendBlock(page, "kiv-texts", data.texts.data(), data.texts.size());
        AppendBlock(page, "kiv-labels", data.labels.data(), data.labels.size());
        AppendBlock(page, "kiv-lengths", data.lengths.data(), data.lengths.size());
        if (data.annotated)
        {
            AppendBlock(page, "kiv-annotations", data.annotations.data(), data.annotations.size());
            page += "<script type=\"application/json\" id=\"kiv-choices\">" +
                    Choices(tree, options) + "</script>\n";
        }
    }
    // One function's scope, bundled from the page's modules, so its names stay its own.
    page += "<script>";
    // Nothing may be added between the tags and the script, because the hash in the policy covers
    // exactly these bytes.
    page += kPageScript;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

// Takes a finished page, so a failure while rendering happens before the file at `path` is created
// or truncated.
void PageWriter::Write(const std::string& page, const std::string& path,
                       const std::string& shownName)
{
    OutputFile file(path, shownName);
    file.Write(page.data(), page.size());
    // Closing explicitly is what brings a late failure, such as a full disk at the flush, to the
    // caller as a DrawingError.
    file.Close();
}

} // namespace TreeDrawing
