/*
 * Lays out small and very large trees and checks the resulting labels, wedges and sizes without
 * drawing a picture. Each test parses a Newick text, passes it through one helper that computes
 * the layout, and picks labels out by kind. Horizontal positions are checked as ratios, so that
 * they hold at whatever scale the layout chooses. For trees too large to show whole, the leaf
 * lines and wedge texts are read in order to prove that no leaf is lost or repeated. The last test
 * covers the cleaning of text for display, on which the labels rely.
 */
#include "Tools/TreeDrawing/TreeLayouter.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingFixtures.h"
#include "Tools/TreeDrawing/DisplayText.h"

namespace
{

using DrawingTest::MakeTree;
using TreeDrawing::DrawingOptions;
using TreeDrawing::Label;
using TreeDrawing::LabelKind;
using TreeDrawing::Layout;
using TreeDrawing::TreeLayouter;

using FixedWidthMeasurer = DrawingTest::FixedWidthMeasurer;

Layout LayOut(const DrawingTest::NamedTree& named, const DrawingOptions& options = {})
{
    const FixedWidthMeasurer measurer;
    return TreeLayouter(measurer).Compute(named.View(), options);
}

// Copies the labels, keeping their order in the layout, so callers may pass a temporary layout and
// still use the result.
std::vector<Label> LabelsOf(const Layout& layout, LabelKind kind)
{
    std::vector<Label> labels;
    for (const Label& label : layout.labels)
        if (label.kind == kind)
            labels.push_back(label);
    return labels;
}

// A name that comes twice keeps only its first label, so a check of the map's size also shows that
// the names differ.
std::map<std::string, Label> LeavesByName(const Layout& layout)
{
    std::map<std::string, Label> leaves;
    for (const Label& label : LabelsOf(layout, LabelKind::Leaf))
        leaves.emplace(label.text, label);
    return leaves;
}

TEST(TreeLayouter, PlacesLeavesByBranchLengthWithAScaleBar)
{
    const auto named = MakeTree("((A:1,B:3):1,C:2);");
    const Layout layout = LayOut(*named);
    auto leaves = LeavesByName(layout);
    // Stops here if a leaf is missing, since looking up an absent name below would add an empty
    // label to the map.
    ASSERT_EQ(leaves.size(), 3u);
    // A and C lie 2 from the root and B 4; the root at the margin, 12, and names 4 after a node.
    EXPECT_NEAR(leaves["A"].x, leaves["C"].x, 1e-9);
    // 16 is the margin of 12 plus the gap of 4, so taking it off leaves the distance from the
    // root: 4 units for B against 2 for A.
    EXPECT_NEAR(leaves["B"].x - 16, 2 * (leaves["A"].x - 16), 1e-9);
    EXPECT_LT(leaves["A"].y, leaves["B"].y);
    EXPECT_LT(leaves["B"].y, leaves["C"].y);
    // The bar, from the margin, is as long as 0.5 of the tree's length; its text follows it.
    const auto scale = LabelsOf(layout, LabelKind::Scale);
    ASSERT_EQ(scale.size(), 1u);
    EXPECT_EQ(scale[0].text, "0.5");
    // B lies 2 units beyond A, so half the difference of their positions is one unit and the bar
    // is half of that. The text starts 4 after the bar's end, hence 16 again.
    EXPECT_NEAR(scale[0].x - 16, 0.5 * (leaves["B"].x - leaves["A"].x) / 2, 1e-9);
}

TEST(TreeLayouter, PlacesLeavesByDepthWithoutLengthsOrAsACladogram)
{
    struct DepthCase
    {
        const char* name;
        const char* newick;
        bool cladogram;
    };

    // Lengths are used only if they give a finite scale. A page's width divided by 2e-320
    // overflows, and 1e308 + 1e308 passes the largest double of about 1.8e308; both fall back to
    // depth, as do lengths that are all zero.
    const DepthCase cases[] = {
        {"no lengths", "((A,B),C);", false},
        {"lengths, drawn as a cladogram", "((A:1,B:3):1,C:2);", true},
        {"only zero lengths", "((A:0,B:0):0,C:0);", false},
        {"lengths too short to scale to a page", "((A:1e-320,B:1e-320):1e-320,C:1e-320);", false},
        {"lengths that add up past the largest double", "((A:1e308,B:1e308):1e308,C:1e308);",
         false},
    };
    for (const DepthCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        DrawingOptions options;
        options.cladogram = c.cladogram;
        const Layout layout = LayOut(*MakeTree(c.newick), options);
        auto leaves = LeavesByName(layout);
        // Depth 2 for A and B, 1 for C; the root at the margin, 12, and names 4 after a node.
        EXPECT_NEAR(leaves["A"].x, leaves["B"].x, 1e-9);
        EXPECT_NEAR(leaves["A"].x - 16, 2 * (leaves["C"].x - 16), 1e-9);
        // Depths have no unit of length, so a scale bar would mean nothing.
        EXPECT_TRUE(LabelsOf(layout, LabelKind::Scale).empty());
    }
}

TEST(TreeLayouter, ShowsInnerLabelsUnlessHidden)
{
    const auto named = MakeTree("((A,B)90,(C,D)75)root;");
    std::vector<std::string> shown;
    for (const Label& label : LabelsOf(LayOut(*named), LabelKind::Inner))
        shown.push_back(label.text);
    // Sorted because the order in which inner labels are laid out is not what this test fixes.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"75", "90", "root"}));

    DrawingOptions hidden;
    hidden.innerLabels = false;
    EXPECT_TRUE(LabelsOf(LayOut(*named, hidden), LabelKind::Inner).empty());
}

TEST(TreeLayouter, TitlesWithTheNameAndTheLeafCount)
{
    DrawingOptions options;
    options.title = "mammals.nex";
    const auto titles = LabelsOf(LayOut(*MakeTree("((A,B),C);"), options), LabelKind::Title);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].text, "mammals.nex — 3 leaves");

    // The root's children in as many runs as there are rows: at the least height, with a scale
    // bar, one row.
    struct RunsCase
    {
        int height;
        const char* note;
    };

    // With 300 leaves directly under the root there is no inner node to fold, so neighbouring
    // children are grouped into runs and the title says how many.
    const RunsCase runs[] = {{100, " (the root's 300 children in 1 run)"},
                             {200, " (the root's 300 children in 11 runs)"}};
    // Each leaf has a length of 1, which makes the layout draw a scale bar and so leaves less
    // height for rows.
    std::string star = "(";
    for (int i = 0; i < 300; ++i)
        star += (i == 0 ? "t" : ",t") + std::to_string(i) + ":1";
    const auto named = MakeTree(star + ");");
    for (const RunsCase& c : runs)
    {
        SCOPED_TRACE(c.height);
        options.height = c.height;
        const auto title = LabelsOf(LayOut(*named, options), LabelKind::Title);
        ASSERT_EQ(title.size(), 1u);
        EXPECT_EQ(title[0].text, std::string("mammals.nex — 300 leaves") + c.note);
    }
}

TEST(TreeLayouter, DefaultSizeGrowsWithTheLeavesUpToACap)
{
    // Height must grow between 10 and 100 leaves, while width may stay the same. Both have reached
    // their cap by 100000 leaves.
    EXPECT_LT(TreeLayouter::DefaultHeight(10), TreeLayouter::DefaultHeight(100));
    EXPECT_LE(TreeLayouter::DefaultWidth(10), TreeLayouter::DefaultWidth(1000));
    EXPECT_EQ(TreeLayouter::DefaultHeight(1000000), TreeLayouter::DefaultHeight(100000));
    EXPECT_EQ(TreeLayouter::DefaultWidth(1000000), TreeLayouter::DefaultWidth(100000));
    // Without a width or height in the options, the layout takes the defaults for its three
    // leaves.
    const Layout layout = LayOut(*MakeTree("((A,B),C);"));
    EXPECT_EQ(layout.width, TreeLayouter::DefaultWidth(3));
    EXPECT_EQ(layout.height, TreeLayouter::DefaultHeight(3));
}

// Reads the leaf lines and wedges top to bottom, checking that together they name every leaf
// "t0", "t1", ... once, in order; a wedge says "N leaves: tA … tB" or "1 leaf: tA".
void ExpectEveryLeafOnceInOrder(const Layout& layout, std::size_t leafCount)
{
    // The number of the leaf that must come next; a leaf line moves it by one and a wedge by its
    // count.
    std::size_t next = 0;
    for (const Label& label : layout.labels)
    {
        if (label.kind == LabelKind::Leaf)
        {
            // A failed assertion leaves only this helper, not the test that called it. It stops
            // here because every later name would be off as well.
            ASSERT_EQ(label.text, "t" + std::to_string(next));
            ++next;
        }
        else if (label.kind == LabelKind::Summary)
        {
            // Reading stops at the space after the digits. With next at 5, "3 leaves: t5 … t7"
            // gives 3, the last name is t(5 + 3 - 1), and next becomes 8.
            const std::size_t count = std::stoul(label.text);
            std::string expected = std::to_string(count) + (count == 1 ? " leaf: t" : " leaves: t");
            expected += std::to_string(next);
            if (count > 1)
                expected += " … t" + std::to_string(next + count - 1);
            ASSERT_EQ(label.text, expected);
            next += count;
        }
    }
    // Catches leaves missing at the end, which the comparisons in the loop cannot see.
    EXPECT_EQ(next, leafCount);
}

TEST(TreeLayouter, SummarisesWhatDoesNotFitAsWedges)
{
    struct BigCase
    {
        const char* name;
        std::string newick;
        std::size_t leaves;
    };

    // The three shapes strain different parts: many leaves, a depth at which one nested call per
    // level could exhaust the stack, and a root whose children must be grouped in runs.
    const BigCase cases[] = {
        {"random, 100k leaves", DrawingTest::RandomNewick(100000), 100000},
        {"caterpillar a million deep", DrawingTest::CaterpillarNewick(1000001), 1000001},
        {"star of 5000 leaves, in runs", DrawingTest::StarNewick(5000), 5000},
    };
    for (const BigCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto named = MakeTree(c.newick);
        const Layout layout = LayOut(*named);
        const std::size_t lines =
            LabelsOf(layout, LabelKind::Leaf).size() + LabelsOf(layout, LabelKind::Summary).size();
        EXPECT_GT(layout.wedges.size(), 0u);
        // Each wedge has its own summary line, so the two counts must agree.
        EXPECT_EQ(layout.wedges.size(), LabelsOf(layout, LabelKind::Summary).size());
        // Lines of both kinds need at least the least row height, so together they must fit in the
        // picture.
        EXPECT_LE(lines * TreeLayouter::kMinRowHeight, static_cast<std::size_t>(layout.height));
        // Keeps a layout that folds nearly everything into a few wedges from passing.
        EXPECT_GT(lines, 100u);
        ExpectEveryLeafOnceInOrder(layout, c.leaves);
    }
}

TEST(TreeLayouter, DrawsASmallTreeWhole)
{
    const auto named = MakeTree(DrawingTest::RandomNewick(60));
    const Layout layout = LayOut(*named);
    // Sixty leaves fit at the default height, so nothing may be folded.
    EXPECT_TRUE(layout.wedges.empty());
    EXPECT_EQ(LabelsOf(layout, LabelKind::Leaf).size(), 60u);
    ExpectEveryLeafOnceInOrder(layout, 60);
}

TEST(TreeLayouter, ShowsNamesAsValidText)
{
    // The byte FF cannot occur in UTF-8 and a tab is a control character; each becomes one U+FFFD.
    const auto named = MakeTree("(A,B);", {"bad\xFFname", "tab\there"});
    const auto leaves = LabelsOf(LayOut(*named), LabelKind::Leaf);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0].text, "bad\xEF\xBF\xBDname");
    EXPECT_EQ(leaves[1].text, "tab\xEF\xBF\xBDhere");
}

TEST(TreeLayouter, RefusesTooFewNamesAndSizesOutOfRange)
{
    const auto named = MakeTree("((A,B),C);");
    const FixedWidthMeasurer measurer;
    const TreeLayouter layouter(measurer);
    // The names are counted before anything is placed by them; one name too few is enough to be
    // refused.
    DrawingTest::ExpectDrawingError(
        [&] {
            layouter.Compute(TreeDrawing::ModelTreeView(named->tree, {"A", "B"}), {});
        },
        "the tree has 3 leaves but 2 names were given");
    // Only one size is set at a time, so the message must name that one. The limits themselves are
    // allowed: another test lays out at a height of 100.
    DrawingOptions narrow;
    narrow.width = 50;
    DrawingTest::ExpectDrawingError([&] { layouter.Compute(named->View(), narrow); },
                                    "the width 50 is outside 100..10000");
    DrawingOptions tall;
    tall.height = 10001;
    DrawingTest::ExpectDrawingError([&] { layouter.Compute(named->View(), tall); },
                                    "the height 10001 is outside 100..10000");
}

TEST(DisplayText, ReplacesWhatCannotBeShown)
{
    struct TextCase
    {
        const char* name;
        std::string bytes;
        std::string shown;
    };

    // Malformed UTF-8 gives one U+FFFD per byte, so the three bytes of a surrogate give three,
    // while a well-formed but unwanted character such as U+FFFE gives one. The explicit length 3
    // keeps the text from ending at its zero byte, and the split literal keeps "b" from being read
    // as part of the hexadecimal escape.
    const TextCase cases[] = {
        {"plain and accented", "Ñandú", "Ñandú"},
        {"right to left", "שלום", "שלום"},
        {"stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
        {"overlong slash", "a\xC0\xAFz", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut sequence at the end", "ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"control character", std::string("a\0b", 3),
         "a\xEF\xBF\xBD"
         "b"},
        {"not a character in XML", "\xEF\xBF\xBE", "\xEF\xBF\xBD"},
        {"controls of text direction", "rtl\xE2\x80\xAEgpj\xE2\x81\xA7\xE2\x80\x8E.nex",
         "rtl\xEF\xBF\xBDgpj\xEF\xBF\xBD\xEF\xBF\xBD.nex"},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TreeDrawing::DisplayText(c.bytes), c.shown);
    }
    // The limit counts characters, not bytes: three letters of two bytes each remain, and the
    // ellipsis comes on top.
    EXPECT_EQ(TreeDrawing::DisplayText("ééééé", 3), "ééé…");
}

} // namespace
