/*
 * Drives the tree builder by hand, in the order a parser would call it, and compares the finished
 * tree node by node. A label can come as text, from an entry of the indexed TRANSLATE table, or
 * from a stretch of the string of taxon names given to Begin. Begin starts a tree and Finish hands
 * it over, after which the same builder serves again.
 */
#include "Tools/NexusReader/NewickBuilder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using NexusReader::NewickBuilder;
using NexusReader::NexusNode;
using NexusReader::NexusTree;
using NexusReader::TranslateTable;

// A node with its label and length as strings of its own, so that nodes compare by their text.
struct NodeView
{
    std::uint32_t parent;
    std::uint32_t childCount;
    std::string label;
    std::string length;

    bool operator==(const NodeView& other) const
    {
        return parent == other.parent && childCount == other.childCount && label == other.label &&
               length == other.length;
    }
};

std::vector<NodeView> Nodes(const NexusTree& tree)
{
    std::vector<NodeView> nodes;
    for (const NexusNode& node : tree.nodes)
        nodes.push_back({node.parent, node.childCount, std::string(tree.GetLabel(node)),
                         std::string(tree.GetLength(node))});
    return nodes;
}

constexpr std::uint32_t kRoot = NexusNode::kNoParent;

// ((table 2, taxon Y)x:1, plain:2, table 1);
TEST(NewickBuilder, BuildsNodesInOrderWithNamesFromEachSource)
{
    TranslateTable table;
    table.Add("1", "Alpha");
    table.Add("2", "Beta");
    table.Index();
    NewickBuilder builder;
    builder.Begin(&table, "XY", 0);
    EXPECT_TRUE(builder.CanOpen());
    builder.Open();
    builder.Open();
    builder.Leaf();
    builder.SetLabelFromTable(table.Find("2"));
    builder.Leaf();
    // Start 1 and length 1 in "XY" give "Y".
    builder.SetLabelFromTaxa(1, 1);
    builder.Close();
    // After Close, label and length go to the node just closed, here node 1.
    builder.SetLabel("x");
    builder.SetLength("1");
    builder.Leaf();
    builder.SetLabel("plain");
    builder.SetLength("2");
    builder.Leaf();
    builder.SetLabelFromTable(table.Find("1"));
    EXPECT_TRUE(builder.IsOpen());
    builder.Close();
    EXPECT_FALSE(builder.IsOpen());
    EXPECT_FALSE(builder.CanOpen());

    const NexusTree tree = builder.Finish();
    EXPECT_EQ(tree.leafCount, 4u);
    // Nodes stand in the order they were begun, a parent before its children: node 1 is x, and its
    // leaves, nodes 2 and 3, give 1 as their parent.
    const std::vector<NodeView> expected = {{kRoot, 3, "", ""},   {0, 2, "x", "1"},
                                            {1, 0, "Beta", ""},   {1, 0, "Y", ""},
                                            {0, 0, "plain", "2"}, {0, 0, "Alpha", ""}};
    EXPECT_EQ(Nodes(tree), expected);
}

TEST(NewickBuilder, StartsAnewAfterFinish)
{
    NewickBuilder builder;
    builder.Begin(nullptr, "", 0);
    builder.Open();
    builder.Leaf();
    builder.SetLabel("a");
    builder.Finish();

    builder.Begin(nullptr, "T", 4);
    builder.Leaf();
    builder.SetLabelFromTaxa(0, 1);
    const NexusTree tree = builder.Finish();
    const std::vector<NodeView> expected = {{kRoot, 0, "T", ""}};
    EXPECT_EQ(Nodes(tree), expected);
    EXPECT_EQ(tree.leafCount, 1u);
}

// The deferred names of a large table in no order, fetched ahead of the walk over them.
TEST(NewickBuilder, NamesManyLeavesFromTheTableInAnyOrder)
{
    TranslateTable table;
    const std::uint32_t count = 1000;
    for (std::uint32_t i = 1; i <= count; ++i)
        table.Add(std::to_string(i), "n" + std::to_string(i));
    table.Index();
    NewickBuilder builder;
    builder.Begin(&table, "", 2 * std::size_t{count});
    builder.Open();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        builder.Leaf();
        // 7919 shares no factor with 1000, so each entry comes up once, in scattered order: leaf 1
        // takes entry 919, named n920, as entries count from 0.
        builder.SetLabelFromTable((i * 7919) % count);
    }
    builder.Close();
    const NexusTree tree = builder.Finish();
    ASSERT_EQ(tree.nodes.size(), count + 1);
    for (std::uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(tree.GetLabel(tree.nodes[i + 1]), "n" + std::to_string((i * 7919) % count + 1));
}

} // namespace
