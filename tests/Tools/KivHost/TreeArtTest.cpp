#include "Tools/KivHost/TreeArt.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Plx/CTree.h"
#include "Plx/KivData.h"

namespace
{

// A root with `groups` children of `each` leaves each; the leaves are labelled 1, 2, ... in order.
std::string Groups(std::size_t groups, std::size_t each)
{
    std::string text = "(";
    std::size_t leaf = 0;
    for (std::size_t g = 0; g < groups; ++g)
    {
        text += g == 0 ? "(" : ",(";
        for (std::size_t i = 0; i < each; ++i)
            text += (i == 0 ? "" : ",") + std::to_string(++leaf);
        text += ")";
    }
    return text + ");";
}

// A root with `leaves` leaves.
std::string Star(std::size_t leaves)
{
    std::string text = "(";
    for (std::size_t leaf = 1; leaf <= leaves; ++leaf)
        text += (leaf == 1 ? "" : ",") + std::to_string(leaf);
    return text + ");";
}

struct Drawn
{
    std::size_t lines = 0;     // after the leaf count
    std::size_t collapsed = 0; // subtrees shown as one line
    std::size_t leaves = 0;    // leaves drawn on lines of their own
    std::string last;
};

Drawn Draw(const std::string& newick, std::size_t leafCount)
{
    std::vector<std::string> labels;
    Plx::KivData::TranslateTable table;
    for (std::size_t i = 0; i < leafCount; ++i)
    {
        labels.push_back(std::to_string(i));
        table[std::to_string(i + 1)] = "L" + std::to_string(i + 1);
    }
    std::vector<char*> pointers;
    for (std::string& label : labels)
        pointers.push_back(label.data());
    Plx::CTree tree;
    EXPECT_EQ(tree.SetupFromNewick(newick.c_str(), pointers.data(),
                                   static_cast<std::int32_t>(pointers.size())),
              0);
    const std::string art = KivHost::TreeArt(tree, table).Draw();
    Drawn drawn;
    std::size_t start = art.find('\n') + 1;
    while (start < art.size())
    {
        const std::size_t end = art.find('\n', start);
        const std::string line = art.substr(start, end - start);
        ++drawn.lines;
        drawn.collapsed += line.find("┄") != std::string::npos ? 1 : 0;
        drawn.leaves += line.find("── L") != std::string::npos ? 1 : 0;
        drawn.last = line;
        start = end + 1;
    }
    return drawn;
}

// The drawing goes one level deeper exactly while the lines of that level still fit in
// kMaxLines with those above; a level of the root's children that does not fit is drawn all the
// same, cut off at the limit.
TEST(TreeArt, DrawsTheDeepestLevelThatFits)
{
    const std::size_t max = KivHost::TreeArt::kMaxLines;

    struct Case
    {
        const char* name;
        std::string newick;
        std::size_t leaves;
        std::size_t lines;
        std::size_t collapsed;
    };

    // The root's line, its one child's, then that child's leaves: max - 2 of them fill the
    // lines exactly; with one more, the child is one line for its subtree.
    const Case cases[] = {
        {"the leaves fill the lines", Groups(1, max - 2), max - 2, max, 0},
        {"one line too many", Groups(1, max - 1), max - 1, 2, 1},
        {"groups that do not fit", Groups(3, max / 3), 3 * (max / 3), 4, 3},
        {"the root's children fill the lines", Star(max - 1), max - 1, max, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Drawn drawn = Draw(c.newick, c.leaves);
        EXPECT_EQ(drawn.lines, c.lines);
        EXPECT_EQ(drawn.collapsed, c.collapsed);
        EXPECT_LE(drawn.lines, max);
    }
    // More children of the root than lines: drawn to the limit, the rest counted.
    const std::size_t wide = 3 * max;
    const Drawn drawn = Draw(Star(wide), wide);
    EXPECT_EQ(drawn.collapsed, 0u);
    EXPECT_EQ(drawn.last, "… and " + std::to_string(wide - drawn.leaves) + " more leaves");
}

} // namespace
