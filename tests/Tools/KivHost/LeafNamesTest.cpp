#include "Tools/KivHost/LeafNames.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImportExport/KivImportExport/IndexLabels.h"

namespace
{

struct LeafNamesCase
{
    const char* what;
    Plx::KivData::TranslateTable table;
    const char* newick;
    std::vector<std::string> names; // by leaf index
};

// Tables of numbers are looked up by number, any other by a sorted walk: both give each leaf its
// label's name, or its label where the table has none, and a label shared by leaves names each.
const LeafNamesCase kCases[] = {
    {"numbered",
     {{"1", "Alpha"}, {"10", "Gamma"}, {"2", "Beta"}},
     "(1,(2,10),2,7,01,+2,99999999999,x);",
     {"Alpha", "Beta", "Gamma", "Beta", "7", "01", "+2", "99999999999", "x"}},
    {"numbered beyond twice the table",
     {{"1", "Alpha"}, {"5000", "Far"}},
     "(5000,1,5000);",
     {"Far", "Alpha", "Far"}},
    {"words",
     {{"Homo", "Homo sapiens"}, {"Pan", "Pan troglodytes"}, {"Pongo", ""}},
     "(Pan,(Homo,Pan),Gorilla,Pongo);",
     {"Pan troglodytes", "Homo sapiens", "Pan troglodytes", "Gorilla", ""}},
    {"numbers and words",
     {{"1", "Alpha"}, {"2", "Beta"}, {"t3", "Gamma"}},
     "(t3,2,1,2,3);",
     {"Gamma", "Beta", "Alpha", "Beta", "3"}},
    {"no table", {}, "(b,a);", {"b", "a"}},
};

void SetUpTree(Plx::CTree& tree, const char* newick, std::size_t leaves)
{
    KivImportExport::IndexLabels labels(leaves);
    ASSERT_EQ(tree.SetupFromNewick(newick, labels.Get(), static_cast<std::int32_t>(leaves)), 0);
}

TEST(LeafNames, AreEachLeafsEntryOrItsLabel)
{
    for (const LeafNamesCase& c : kCases)
    {
        SCOPED_TRACE(c.what);
        Plx::CTree tree;
        SetUpTree(tree, c.newick, c.names.size());
        const std::vector<std::string_view> views = KivHost::LeafNames(tree, c.table);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.names);
        for (const Plx::CTree::Node& node : tree.GetNodes())
        {
            if (node.leafIndex >= 0)
            {
                EXPECT_EQ(KivHost::LeafName(node, c.table),
                          c.names[static_cast<std::size_t>(node.leafIndex)]);
            }
        }

        Plx::KivData::TranslateTable table = c.table;
        EXPECT_EQ(KivHost::TakeLeafNames(tree, table), c.names);
    }
}

// Many leaves, whose names are put in place some entries after they are found: every leaf of 1
// to N, in an order of their own, some numbers twice, some not in the table, and some labels that
// are no numbers, from all over the table, gets what LeafName gives it. A table of 32,000 entries
// is walked in parts at once.
TEST(LeafNames, OfManyLeavesAreEachLeafsEntryOrItsLabel)
{
    for (const int count : {500, 40000})
    {
        SCOPED_TRACE(count);
        Plx::KivData::TranslateTable table;
        for (int i = 1; i <= count * 4 / 5; ++i)
            table[std::to_string(i)] =
                "taxon_" + std::to_string(i) + (i % 7 == 0 ? "_with_a_long_name" : "");
        table["w1"] = "Word one";
        std::string newick = "(";
        std::size_t leaves = 0;
        for (int i = 0; i < count; ++i)
        {
            newick += std::to_string((i * 37) % count + 1) + ",";
            ++leaves;
            if (i % 50 == 0)
            {
                const std::string n = std::to_string(i + 1);
                // "7a" sorts among the numbers, and "07" is no number.
                table[n + "a"] = "after " + n;
                newick += std::to_string(i / 50 + 1) + ",w1,x" + n + "," + n + "a,0" + n + ",";
                leaves += 5;
            }
        }
        newick.back() = ')';
        newick += ";";
        Plx::CTree tree;
        SetUpTree(tree, newick.c_str(), leaves);
        std::vector<std::string> expected(leaves);
        for (const Plx::CTree::Node& node : tree.GetNodes())
            if (node.leafIndex >= 0)
                expected[static_cast<std::size_t>(node.leafIndex)] = KivHost::LeafName(node, table);
        const std::vector<std::string_view> views = KivHost::LeafNames(tree, table);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), expected);
        EXPECT_EQ(KivHost::TakeLeafNames(tree, table), expected);
    }
}

} // namespace
