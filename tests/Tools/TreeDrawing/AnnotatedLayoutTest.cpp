// The layout of what the annotations of a tree's nodes say: node labels, colours, bars and time.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingFixtures.h"
#include "Tools/TreeDrawing/DrawingReport.h"
#include "Tools/TreeDrawing/NodeValues.h"
#include "Tools/TreeDrawing/SvgWriter.h"
#include "Tools/TreeDrawing/TreeLayouter.h"

namespace
{

using DrawingTest::AnnotatedTree;
using TreeDrawing::DrawingOptions;
using TreeDrawing::Label;
using TreeDrawing::LabelKind;
using TreeDrawing::Layout;
using TreeDrawing::LayoutReport;

// A tree in years, its leaves dated in their names: the root in 2010, A sampled in 2014.5, B
// in 2013, C in 2012.
const char* const kDated = "((A|2014-07-02[&loc=Guinea]:2.5,B|2013[&loc=Mali]:1)"
                           "[&posterior=0.987654,loc=Guinea,hpd={1,2.25}]:2,"
                           "C|2012[&loc=Guinea]:2)[&posterior=1,hpd={4,5}];";

// Keeps the layout and the report of one Compute call together, so that a test can compare what
// was drawn with what was said about it.
struct Drawn
{
    Layout layout;
    LayoutReport report;
};

Drawn LayOut(const TreeDrawing::TreeView& tree, const DrawingOptions& options)
{
    const DrawingTest::FixedWidthMeasurer measurer;
    Drawn drawn;
    drawn.layout = TreeDrawing::TreeLayouter(measurer).Compute(tree, options, &drawn.report);
    return drawn;
}

std::vector<std::string> TextsOf(const Layout& layout, LabelKind kind)
{
    std::vector<std::string> texts;
    for (const Label& label : layout.labels)
        if (label.kind == kind)
            texts.push_back(label.text);
    return texts;
}

// Gives the first label with exactly this text, or null. The pointer leads into `layout`, so the
// layout must outlive it.
const Label* Find(const Layout& layout, const std::string& text)
{
    for (const Label& label : layout.labels)
        if (label.text == text)
            return &label;
    return nullptr;
}

// Numbers are rounded to the form asked for, 0.987654 to 0.9877 or 98.8%, while a value that is no
// number, Africa, passes through unchanged in both forms.
TEST(AnnotatedLayout, LabelsInnerNodesWithAKeysValue)
{
    const AnnotatedTree tree("((A,B)own[&posterior=0.987654]:1,(C,D)[&posterior=Africa]:1,"
                             "(E,F):1)[&posterior=1];");
    DrawingOptions options;
    options.nodeLabelKey = "posterior";
    const Drawn rounded = LayOut(tree, options);
    // In the order of the nodes drawn last to first; the node without the key shows nothing,
    // not even its own label.
    std::vector<std::string> texts = TextsOf(rounded.layout, LabelKind::Inner);
    // Sorted as text, so that the expectation does not hang on the drawing order; "100%" therefore
    // comes before "98.8%".
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"0.9877", "1", "Africa"}));
    EXPECT_EQ(rounded.report.shown, std::vector<std::string>{"posterior as node labels"});

    options.labelForm = TreeDrawing::NumberForm::Percent;
    texts = TextsOf(LayOut(tree, options).layout, LabelKind::Inner);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"100%", "98.8%", "Africa"}));

    // A key that no node carries is no error: the layout has no inner labels and the report says
    // why.
    options.nodeLabelKey = "prob";
    const Drawn absent = LayOut(tree, options);
    EXPECT_TRUE(TextsOf(absent.layout, LabelKind::Inner).empty());
    EXPECT_EQ(absent.report.notes, std::vector<std::string>{"no node has the annotation prob"});
}

// Crowds a small page with long labels, then checks that those placed do not overlap and that the
// report counts the rest.
TEST(AnnotatedLayout, PlacesNodeLabelsOnlyWhereTheyHaveRoom)
{
    std::string newick = DrawingTest::RandomNewick(300);
    // Puts an annotation behind each closing bracket, which is where an inner node ends. The
    // inserted text holds no ")" itself, so searching on from at + 1 finds the next node and the
    // loop comes to an end.
    for (std::size_t at = newick.find(')'); at != std::string::npos; at = newick.find(')', at + 1))
        newick.insert(at + 1, "[&posterior=0.123456789]");
    const AnnotatedTree tree(newick);
    DrawingOptions options;
    options.nodeLabelKey = "posterior";
    // As written, the value keeps its 11 characters, 6.6 times the font size wide under the
    // fixed-width measurer, so that room runs out.
    options.labelForm = TreeDrawing::NumberForm::AsWritten;
    options.width = 600;
    const Drawn drawn = LayOut(tree, options);
    std::vector<const Label*> inner;
    for (const Label& label : drawn.layout.labels)
        if (label.kind == LabelKind::Inner)
            inner.push_back(&label);
    // Without at least one placed label the comparison of pairs below would pass without checking
    // anything.
    ASSERT_FALSE(inner.empty());
    ASSERT_EQ(drawn.report.notes.size(), 1u);
    // A binary tree of 300 leaves has 299 inner nodes, and each was given a value, so those not
    // placed must make up the difference.
    EXPECT_EQ(drawn.report.notes[0],
              std::to_string(299 - inner.size()) + " node labels left out for want of room");
    const DrawingTest::FixedWidthMeasurer measurer;
    // The horizontal range a label covers. With anchorEnd set, x is the right end of the text and
    // the label runs to the left of it.
    const auto extent = [&](const Label* label)
    {
        const double width = measurer.Width(label->text, label->fontSize);
        const double left = label->anchorEnd ? label->x - width : label->x;
        return std::pair{left, left + width};
    };
    for (std::size_t i = 0; i < inner.size(); ++i)
        for (std::size_t j = i + 1; j < inner.size(); ++j)
        {
            const auto [left1, right1] = extent(inner[i]);
            const auto [left2, right2] = extent(inner[j]);
            // Two labels are apart when their baselines differ by at least a font size, or when
            // one ends before the other begins; touching ends are allowed.
            const bool apart = std::fabs(inner[i]->y - inner[j]->y) >= inner[i]->fontSize ||
                               right1 <= left2 || right2 <= left1;
            EXPECT_TRUE(apart) << inner[i]->x << "," << inner[i]->y << " and " << inner[j]->x << ","
                               << inner[j]->y;
        }
}

// In this tree A, C and the inner node have the value Guinea, B has Mali and the root has none, so
// two values and black are expected.
TEST(AnnotatedLayout, ColoursBranchesByATraitWithItsLegend)
{
    const AnnotatedTree tree(kDated);
    DrawingOptions options;
    options.colourKey = "loc";
    const Drawn drawn = LayOut(tree, options);
    EXPECT_EQ(TextsOf(drawn.layout, LabelKind::Legend),
              (std::vector<std::string>{"loc", "Guinea", "Mali"}));
    EXPECT_EQ(drawn.report.shown, std::vector<std::string>{"loc as colours of 2 values"});
    // Two swatches, and the branches in their colours: the root's, which has no value, black.
    ASSERT_EQ(drawn.layout.boxes.size(), 2u);
    // A set, because the number of segments in a colour does not matter here, only which colours
    // occur: one beyond these three would fail the comparison, as would one that is absent.
    std::set<TreeDrawing::Rgb> colours;
    for (const auto& segment : drawn.layout.segments)
        colours.insert(segment.colour);
    EXPECT_EQ(colours,
              (std::set<TreeDrawing::Rgb>{TreeDrawing::kBlack, drawn.layout.boxes[0].colour,
                                          drawn.layout.boxes[1].colour}));
    // The legend stands right of the tree and its names.
    const double legendX = drawn.layout.boxes[0].x;
    for (const auto& segment : drawn.layout.segments)
        EXPECT_LT(std::max(segment.x1, segment.x2), legendX);
    const DrawingTest::FixedWidthMeasurer measurer;
    for (const Label& label : drawn.layout.labels)
    {
        // Legend labels stand to the right by design, so just the leaves' names are measured, each
        // from its x to its right end.
        if (label.kind == LabelKind::Leaf)
        {
            EXPECT_LT(label.x + measurer.Width(label.text, label.fontSize), legendX);
        }
    }
}

// Heights count back from the farthest leaf, so a height h lies at 4.5 - h from the root. The
// range {1,2.25} of the inner node thus runs from 2.25 to 3.5, with the older end on the left.
TEST(AnnotatedLayout, DrawsARangeOfHeightsAsABarOnTheTreesAxis)
{
    const AnnotatedTree tree(kDated);
    DrawingOptions options;
    options.barKey = "hpd";
    const Drawn drawn = LayOut(tree, options);
    ASSERT_EQ(drawn.layout.boxes.size(), 2u);
    EXPECT_EQ(drawn.report.shown, std::vector<std::string>{"hpd as bars at 2 nodes"});
    // The farthest leaf, A, is 4.5 from the root: its x fixes the scale.
    const Label* a = Find(drawn.layout, "A|2014-07-02");
    const Label* c = Find(drawn.layout, "C|2012");
    ASSERT_TRUE(a && c);
    const double rootX = 12;
    // The name of a leaf starts 4 to the right of its branch's end, so that gap and the root's x
    // of 12 are taken off before dividing by the 4.5 units of the tree.
    const double perUnit = (a->x - 4 - rootX) / 4.5;
    // The root's bar is drawn first here, as the joints go from the leaves up.
    const auto& inner = drawn.layout.boxes[0];
    EXPECT_NEAR(inner.x, rootX + (4.5 - 2.25) * perUnit, 1e-9);
    EXPECT_NEAR(inner.x + inner.width, rootX + (4.5 - 1) * perUnit, 1e-9);
    // The inner node's box comes at index 0 and the root's at index 1. The younger end of the
    // root's range, 4, lies 4.5 - 4 = 0.5 from the root.
    const auto& root = drawn.layout.boxes[1];
    EXPECT_NEAR(root.x + root.width, rootX + 0.5 * perUnit, 1e-9);
    // The older end, 5, lies before the root at 4.5 and would fall half a unit to its left. The
    // test asks just that the bar does not begin off the page.
    EXPECT_GE(root.x, 0);

    // One node with a range, to check the singular "node" in the report.
    const Drawn one = LayOut(AnnotatedTree("((A:1,B:1)[&hpd={0.5,1}]:1,C:2);"), options);
    EXPECT_EQ(one.report.shown, std::vector<std::string>{"hpd as bars at 1 node"});

    // Without branch lengths a height has no place on the axis, so the bars are dropped and a note
    // takes their place.
    options.cladogram = true;
    const Drawn cladogram = LayOut(tree, options);
    EXPECT_TRUE(cladogram.layout.boxes.empty());
    EXPECT_EQ(
        cladogram.report.notes,
        std::vector<std::string>{"no bars of hpd, as the tree is drawn without branch lengths"});
}

// Tries the sources a time axis can come from, and the case where there is none and a scale bar is
// drawn instead.
TEST(AnnotatedLayout, GivesATreeInYearsATimeAxis)
{
    struct TimeCase
    {
        const char* name;
        const char* newick;
        DrawingOptions options;
        std::vector<std::string> ticks; // empty: a scale bar
        // Looked for in report.shown when an axis is expected and in report.notes when it is not.
        std::string said;
    };

    DrawingOptions latest;
    // Half of 2014 is 182.5 days, which falls within 2 July. The root is 4.5 earlier, at 2010, so
    // the whole years from 2010 to 2014 get ticks.
    latest.latestDate = 2014.5;
    DrawingOptions names;
    names.datesFromNames = true;
    // Left at the defaults: the height annotation in the tree is enough to bring up the axis.
    DrawingOptions heights;
    // The root's height is present in the first case too, where the date given must win over it.
    const char* const undated = "((A:2.5,B:1):2,C:2)[&height=4.5];";
    const TimeCase cases[] = {
        {"the latest leaf's date given",
         undated,
         latest,
         {"2010", "2011", "2012", "2013", "2014"},
         "calendar time, the latest leaf on 2014-07-02"},
        {"dates in the leaves' names",
         kDated,
         names,
         {"2010", "2011", "2012", "2013", "2014"},
         "calendar time from the dates in 3 of 3 leaves' names"},
        {"heights and no date",
         undated,
         heights,
         {"4", "3", "2", "1", "0"},
         "time before the latest leaf, from the nodes' heights"},
        {"names without dates",
         "((A:2.5,B:1):2,C:2);",
         names,
         {},
         "no dates at the ends of the leaves' names"},
    };
    for (const TimeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Drawn drawn = LayOut(AnnotatedTree(c.newick), c.options);
        EXPECT_EQ(TextsOf(drawn.layout, LabelKind::Axis), c.ticks);
        // The axis and the scale bar exclude each other: the scale's labels are absent exactly
        // when ticks are expected.
        EXPECT_EQ(TextsOf(drawn.layout, LabelKind::Scale).empty(), !c.ticks.empty());
        const auto& said = c.ticks.empty() ? drawn.report.notes : drawn.report.shown;
        EXPECT_EQ(said, std::vector<std::string>{c.said});
    }
}

// Checks the whole text of a report: what was shown, the keys left over with their node counts,
// then the notes, parted by semicolons.
TEST(AnnotatedLayout, SaysWhatItShowedAndWhatItLeftOut)
{
    const AnnotatedTree dated(kDated);
    DrawingOptions options;
    options.nodeLabelKey = "posterior";
    options.datesFromNames = true;
    const Drawn drawn = LayOut(dated, options);
    EXPECT_EQ(TreeDrawing::ReportText(drawn.report, TreeDrawing::AnnotationKeys(dated), options),
              "shown: calendar time from the dates in 3 of 3 leaves' names, posterior as node "
              "labels; annotations not shown: hpd (2 nodes), loc (4 nodes)");

    std::string many = "(A,B)[&";
    // Makes 14 keys, a to n. With b asked for as bars 13 are left over, of which 12 are named and
    // the last is counted as "1 more".
    for (char key = 'a'; key <= 'n'; ++key)
        many += std::string(key == 'a' ? "" : ",") + key + "=1";
    const AnnotatedTree crowded(many + "];");
    // Clears the label key and the dates of the first half, which would otherwise change this
    // report.
    options = {};
    options.barKey = "b";
    EXPECT_EQ(TreeDrawing::ReportText(LayOut(crowded, options).report,
                                      TreeDrawing::AnnotationKeys(crowded), options),
              "annotations not shown: a (1 node), c (1 node), d (1 node), e (1 node), f (1 node), "
              "g (1 node), h (1 node), i (1 node), j (1 node), k (1 node), l (1 node), m (1 "
              "node) and 1 more; no bars of b, as the tree is drawn without branch lengths");
    // Nothing drawn and nothing left out gives an empty text, without any heading.
    EXPECT_EQ(TreeDrawing::ReportText({}, {}, {}), "");
}

// The layout must hold the value exactly as the tree gave it, since escaping is left to SvgWriter.
// The value is used as a node label and as a colour key, so both ways into the picture are
// covered.
TEST(AnnotatedLayout, KeepsAHostileValueAsText)
{
    const AnnotatedTree tree("((A,B)[&x=\"<script>alert(1)</script>\"],C);");
    DrawingOptions options;
    options.nodeLabelKey = "x";
    options.colourKey = "x";
    const Drawn drawn = LayOut(tree, options);
    EXPECT_NE(Find(drawn.layout, "<script>alert(1)</script>"), nullptr);
    const std::string svg = TreeDrawing::SvgWriter::Render(drawn.layout);
    // Searches for the opening of the tag without its ">", so that a half-escaped one would be
    // found too.
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_NE(svg.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
}

} // namespace
