// PageCases OUT.json: trees laid out by TreeLayouter at a few sizes, with every position,
// length and text of the layouts, and the rules that PageWriter hands the page; the page's
// script is tested against them (tests/Tools/TreeDrawing/page/layout.test.mjs), so that the page
// and the pictures lay a tree out alike.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../DrawingFixtures.h"
#include "Tools/TreeDrawing/DisplayText.h"
#include "Tools/TreeDrawing/LabelStyle.h"
#include "Tools/TreeDrawing/PageWriter.h"
#include "Tools/TreeDrawing/TreeLayouter.h"
#include "Tools/TreeDrawing/TreeUnits.h"

namespace
{

using nlohmann::json;

// The script's tests measure as this does: every byte 0.6 of the font size wide.
using DrawingTest::FixedWidthMeasurer;

// The kind goes into the JSON as the name its style carries, so the page's script compares words
// and not enum numbers.
const char* KindName(TreeDrawing::LabelKind kind)
{
    return TreeDrawing::StyleOf(kind).name;
}

// Run fills this by position, so a new or moved field must be matched in every entry of its list.
struct Case
{
    const char* name;
    std::string newick;
    int width;
    int height;
    bool cladogram;
};

// Lays out one case and returns both sides of a test: the tree as plain arrays for the script to
// lay out, and under "expect" what TreeLayouter made of it.
json Write(const Case& c)
{
    const auto named = DrawingTest::MakeTree(c.newick);
    TreeDrawing::DrawingOptions options;
    options.width = c.width;
    options.height = c.height;
    options.cladogram = c.cladogram;
    options.title = c.name;
    const FixedWidthMeasurer measurer;
    const TreeDrawing::Layout layout =
        TreeDrawing::TreeLayouter(measurer).Compute(named->View(), options);
    // The units take the same cladogram flag as the layout above; with different flags the
    // recorded units and the expected positions would describe different drawings.
    const TreeDrawing::TreeUnits units = TreeDrawing::MeasureUnits(named->View(), c.cladogram);
    json tree = {{"parents", json::array()},
                 {"units", units.units},
                 {"depth", units.depth},
                 {"names", json::array()}};
    // Nodes are visited in index order, so entry i of "parents" and of "names" belongs to node i.
    // A node without children gets its name through leafIndex, any other node its own label.
    for (std::size_t i = 0; i < named->tree.GetNodeCount(); ++i)
    {
        const auto node = named->tree.GetNode(static_cast<std::int32_t>(i));
        tree["parents"].push_back(node.parent);
        tree["names"].push_back(TreeDrawing::DisplayText(
            node.children.empty() ? named->names[node.leafIndex] : std::string(node.label)));
    }
    json labels = json::array();
    // Stays -1 when no title label carries the note about wedges.
    int foldDepth = -1;
    for (const TreeDrawing::Label& label : layout.labels)
    {
        labels.push_back({{"x", label.x},
                          {"baseline", label.y},
                          {"size", label.fontSize},
                          {"anchorEnd", label.anchorEnd},
                          {"kind", KindName(label.kind)},
                          {"text", label.text}});
        std::smatch depth;
        // The depth is read back from the title's text: "subtrees below depth 4 drawn as wedges"
        // gives 4. If the layouter's wording changes, nothing fails here and foldDepth silently
        // remains -1, so change both together.
        static const std::regex note("subtrees below depth ([0-9]+) drawn as wedges");
        if (label.kind == TreeDrawing::LabelKind::Title &&
            std::regex_search(label.text, depth, note))
            foldDepth = std::stoi(depth[1]);
    }
    json segments = json::array();
    for (const auto& s : layout.segments)
        segments.push_back({s.x1, s.y1, s.x2, s.y2});
    json wedges = json::array();
    for (const auto& w : layout.wedges)
        wedges.push_back({{"tipX", w.tipX},
                          {"tipY", w.tipY},
                          {"baseX", w.baseX},
                          {"baseTop", w.baseTop},
                          {"baseBottom", w.baseBottom}});
    // Width and height are those the layout reports, not those the case asked for.
    return {{"name", c.name},
            {"width", layout.width},
            {"height", layout.height},
            {"byLength", units.byLength},
            {"foldDepth", foldDepth},
            {"baselineBelowMiddle", 0.35},
            {"tree", tree},
            {"expect",
             {{"lineWidth", layout.lineWidth},
              {"labels", labels},
              {"segments", segments},
              {"wedges", wedges}}}};
}

} // namespace

static int Run(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: PageCases OUT.json\n";
        return 2;
    }
    // Summed from the root, A lies at 2, B at 3.5, C at 2.5, D at 2.75, E at 3.25 and F at 3, so B
    // is the farthest leaf by length, while D and E are the deepest by steps.
    const std::string lengths = "((A:1,B:2.5)90:1,(C:0.5,(D:0.25,E:0.75)0.9957412139391919:0.5)"
                                "7.4065844535792326E-5:2,F:3)root;";
    const std::vector<Case> cases = {
        {"lengths, small", lengths, 300, 200, false},
        {"lengths, large", lengths, 900, 700, false},
        {"depths", lengths, 500, 300, true},
        {"several children", "(A,B,(C,D,E),F,(G,H));", 400, 260, false},
        {"a long name",
         "((Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa:1,B:1):1,C:0.01);", 300,
         150, false},
        {"short lengths", "((A:1e-7,B:3e-7):2e-7,C:5e-8);", 400, 160, false},
        {"wedges below a depth", DrawingTest::RandomNewick(80), 500, 250, false},
        {"wedges, taller", DrawingTest::RandomNewick(80), 700, 500, false},
    };
    // Rules returns JSON text; parsing it nests the rules as values instead of one quoted string,
    // and throws if the text is malformed.
    json out = {{"rules", json::parse(TreeDrawing::PageWriter::Rules(false, true))},
                {"cases", json::array()}};
    for (const Case& c : cases)
        out["cases"].push_back(Write(c));
    // The output is written beside its target and renamed at the end, so a failed write leaves an
    // earlier OUT.json as it was.
    const std::string temporary = std::string(argv[1]) + ".tmp";
    {
        std::ofstream file(temporary);
        file << out.dump(1) << '\n';
        // Flushing before the test brings out errors still held back by buffering, and a failed
        // open shows here too. The enclosing block then closes the file before the rename.
        if (!file.flush())
        {
            std::cerr << "PageCases: cannot write " << temporary << '\n';
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0)
    {
        std::cerr << "PageCases: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    // Exceptions from parsing, layout or JSON output end as a message and exit code 1, as failed
    // writes do; 2 is kept for wrong usage.
    try
    {
        return Run(argc, argv);
    }
    catch (const std::exception& e)
    {
        std::cerr << "PageCases: " << e.what() << '\n';
        return 1;
    }
}
