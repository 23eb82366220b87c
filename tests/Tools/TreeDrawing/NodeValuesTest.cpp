/*
 * Parses Newick texts with bracketed annotations and checks what is read back from them: one key's
 * value at each node, the list of keys with the number of nodes that carry them, and a pair of
 * numbers in braces. The values come as one entry per node in the order of the text, with an empty
 * entry where a node lacks the key. The key list is flattened to strings by a helper so that one
 * comparison covers both names and counts. The reading of a pair needs no tree and is tested on
 * bare texts.
 */
#include "Tools/TreeDrawing/NodeValues.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawingFixtures.h"

namespace
{

using DrawingTest::AnnotatedTree;
using TreeDrawing::KeyCount;

// "key:nodes" of each key, to compare as one list.
std::vector<std::string> Counts(const std::vector<KeyCount>& keys)
{
    std::vector<std::string> counts;
    for (const KeyCount& key : keys)
        counts.push_back(key.key + ":" + std::to_string(key.nodes));
    return counts;
}

TEST(NodeValues, GivesOneKeysValuesByNodeAndTheKeysPresent)
{
    const AnnotatedTree tree("((A[&loc=\"Sierra Leone\",rate=0.5]:1,B[&loc=Guinea]:2)"
                             "[&posterior=0.9,loc=Guinea,loc=Mali,h={1,2}]:1,C:3)[&h={0,4}];");
    // Nodes in the order of the text: root, inner, A, B, C.
    EXPECT_EQ(TreeDrawing::NodeValues(tree, "loc"),
              (std::vector<std::string_view>{"", "Guinea", "Sierra Leone", "Guinea", ""}));
    // Commas inside braces belong to the value, so h={1,2} stays one value and does not start a
    // new key.
    EXPECT_EQ(TreeDrawing::NodeValues(tree, "h"),
              (std::vector<std::string_view>{"{0,4}", "{1,2}", "", "", ""}));
    // Keys match by case: "Loc" finds nothing, yet the result still has five entries, all empty.
    EXPECT_EQ(TreeDrawing::NodeValues(tree, "Loc"), std::vector<std::string_view>(5));
    // A key written twice on one node counts once for it.
    EXPECT_EQ(Counts(TreeDrawing::AnnotationKeys(tree)),
              (std::vector<std::string>{"h:2", "loc:3", "posterior:1", "rate:1"}));
    EXPECT_TRUE(TreeDrawing::AnnotationKeys(AnnotatedTree("(A,B);")).empty());
    // Many keys on one node, one of them twice.
    std::string many = "(A,B)[&";
    for (int key = 0; key < 100; ++key)
        many += "k" + std::to_string(key) + "=1,";
    // The text holds 101 entries but 100 different keys, as k7 comes again at the end; its count
    // must stay 1.
    const std::vector<KeyCount> keys = TreeDrawing::AnnotationKeys(AnnotatedTree(many + "k7=2];"));
    ASSERT_EQ(keys.size(), 100u);
    EXPECT_EQ(keys.front().key, "k0");
    EXPECT_TRUE(
        std::all_of(keys.begin(), keys.end(), [](const KeyCount& k) { return k.nodes == 1; }));
}

TEST(NodeValues, ReadsARangeOfTwoNumbers)
{
    struct RangeCase
    {
        const char* text;
        bool read;
        double low;
        double high;
    };

    // The two numbers may come in either order: { 3 , 1e-2 } gives low 0.01 and high 3. The zeros
    // of the refused texts are fillers that are not compared.
    const RangeCase cases[] = {
        {"{1.5,2.25}", true, 1.5, 2.25},
        {" { 3 , 1e-2 } ", true, 0.01, 3},
        {"{-1,+2}", true, -1, 2},
        {"{1,2,3}", false, 0, 0},
        {"{1}", false, 0, 0},
        {"1,2", false, 0, 0},
        {"{a,b}", false, 0, 0},
        {"{1,inf}", false, 0, 0},
        {"{}", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const RangeCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto range = TreeDrawing::ReadRange(c.text);
        ASSERT_EQ(range.has_value(), c.read);
        if (range)
        {
            EXPECT_EQ(range->low, c.low);
            EXPECT_EQ(range->high, c.high);
        }
    }
}

} // namespace
