/*
 * Feeds Newick texts to Plx::CTree and checks the nodes, counts and rewritten text that come back.
 * A leaf has two labels here: its own, read from the text and seen in GetNode, and the one bound
 * to it from the caller's array in leaf order, which WriteNewickTreeBlock puts out. Tests
 * therefore set a tree up through SetUpTree, where 0 means success, and then compare one side or
 * both. Nodes are numbered in the order they begin in the text, the root being 0, and many
 * expectations rest on that. Tables of cases drive the grammar tests, while generated texts cover
 * irregular, one-child and very deep trees; the tests share no mutable state.
 */
#include "Plx/CTree.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Writable, NUL-terminated copies of `labels`, the way the tree document hands them over.
class LabelArray
{
public:
    // The pointers are taken once all copies are in place. A later change to m_copies could move
    // the strings, and with them the short texts that a string may hold inside itself.
    explicit LabelArray(const std::vector<std::string>& labels) : m_copies(labels)
    {
        for (std::string& copy : m_copies)
            m_pointers.push_back(copy.data());
    }

    // An empty array gives a null pointer, so a call with no labels passes null together with a
    // count of 0.
    char** Get() { return m_pointers.empty() ? nullptr : m_pointers.data(); }

    std::int32_t Count() const { return static_cast<std::int32_t>(m_pointers.size()); }

private:
    // Owns the bytes that m_pointers points to, so it must live as long as those pointers are
    // used.
    std::vector<std::string> m_copies;
    std::vector<char*> m_pointers;
};

// A count of 3 gives "0", "1", "2", so a leaf written back shows its place among the leaves.
std::vector<std::string> IndexLabels(std::size_t count)
{
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < count; ++i)
        labels.push_back(std::to_string(i));
    return labels;
}

// The label array is gone when this returns, and the text is often a temporary too. Tests that
// query the tree afterwards thus also depend on it having kept what it needs of both.
std::int16_t SetUpTree(Plx::CTree& tree, const std::string& newick,
                       const std::vector<std::string>& labels)
{
    LabelArray array(labels);
    return tree.SetupFromNewick(newick.c_str(), array.Get(), array.Count());
}

// Binds the leaves to their indices, for tests that care about the tree's shape rather than about
// the bound labels.
std::int16_t SetUpTree(Plx::CTree& tree, const std::string& newick, std::size_t leafCount)
{
    return SetUpTree(tree, newick, IndexLabels(leafCount));
}

struct WellFormedCase
{
    const char* name;
    const char* newick;
    // The number of labels handed over; it must equal the number of leaves in the text, or the
    // setup is refused.
    std::size_t leaves;
    const char* written; // with branch lengths and internal labels, leaves bound to "0", "1", ...
};

// Lengths are expected back byte for byte: ".5e-3" stays ".5e-3" and is not normalised as a number
// would be. In "([a [b] A,B);" the comment is "[a [b]", which leaves the two leaves A and B. "();"
// has a root with one unlabelled leaf below it, hence one label.
const WellFormedCase kWellFormedCases[] = {
    {"plain", "(A,B,(C,D));", 4, "(0,1,(2,3));"},
    {"blanks between tokens", " (\tA ,\r\nB\v)\f; \n", 2, "(0,1);"},
    {"comments anywhere", "[&R]([a]A[b]:[c]0.5[d],B)[e];[after]", 2, "(0:0.5,1);"},
    {"a comment ends at its first ]", "([a [b] A,B);", 2, "(0,1);"},
    {"quoted labels", "('A B','it''s','(x);',C);", 4, "(0,1,2,3);"},
    {"brackets inside quotes are no comment", "('[A',B);", 2, "(0,1);"},
    {"an empty comment and an empty quoted label", "([]A,'':1[]);", 2, "(0,1:1);"},
    {"numbers in every form", "(A:1,B:-2.5,C:.5e-3,D:+3.E+2,E:0.000001)R:0;", 5,
     "(0:1,1:-2.5,2:.5e-3,3:+3.E+2,4:0.000001)R:0;"},
    {"internal labels", "((A,B)x,(C,D)'y z')'r''s';", 4, "((0,1)x,(2,3)'y z')'r''s';"},
    {"leaves without labels", "(,(,));", 3, "(0,(1,2));"},
    {"a lone leaf", "A;", 1, "0;"},
    {"a lone leaf without a label", ";", 1, "0;"},
    {"an inner node of one child", "((A));", 1, "((0));"},
    {"an empty pair of parentheses holds a leaf", "();", 1, "(0);"},
    {"many children", "(A,B,C,D,E,F);", 6, "(0,1,2,3,4,5);"},
};

TEST(CTree, ReadsWellFormedTexts)
{
    for (const WellFormedCase& c : kWellFormedCases)
    {
        SCOPED_TRACE(c.name);
        Plx::CTree tree;
        // An assertion, not an expectation: the checks below mean nothing on a tree that was not
        // set up.
        ASSERT_EQ(SetUpTree(tree, c.newick, c.leaves), 0);
        EXPECT_EQ(tree.GetLeafCount(), c.leaves);
        EXPECT_EQ(tree.WriteNewickTreeBlock(true, true), c.written);
    }
}

// The text numbers its nodes r = 0, 'A B' = 1, x = 2, C = 3 and 'it''s' = 4. The bound labels p,
// q, r differ from the leaves' own ones, so a mix-up of the two shows.
TEST(CTree, GivesNodesWithTheirOwnLabelsAndLengths)
{
    Plx::CTree tree;
    ASSERT_EQ(SetUpTree(tree, "('A B':1,(C,'it''s':2.5)x)r;", {"p", "q", "r"}), 0);

    ASSERT_EQ(tree.GetNodeCount(), 5u);
    ASSERT_EQ(tree.GetRoot(), 0);
    const auto nodes = tree.GetNodes();
    ASSERT_EQ(nodes.size(), 5u);

    const Plx::CTree::Node root = nodes[0];
    EXPECT_EQ(root.parent, -1);
    EXPECT_EQ(std::vector<std::int32_t>(root.children.begin(), root.children.end()),
              (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(root.label, "r");
    EXPECT_FALSE(root.hasBranchLength);
    EXPECT_EQ(root.leafIndex, -1);

    const Plx::CTree::Node first = nodes[1];
    EXPECT_EQ(first.parent, 0);
    EXPECT_TRUE(first.children.empty());
    EXPECT_EQ(first.label, "A B");
    EXPECT_TRUE(first.hasBranchLength);
    EXPECT_EQ(first.branchLength, "1");
    EXPECT_EQ(first.leafIndex, 0);
    // Bound labels go by leaf index, not by node number.
    EXPECT_EQ(tree.GetBoundLabel(0), "p");

    const Plx::CTree::Node inner = nodes[2];
    EXPECT_EQ(inner.parent, 0);
    EXPECT_EQ(inner.label, "x");
    EXPECT_EQ(inner.children.size(), 2u);
    EXPECT_EQ(inner.children.front(), 3);
    EXPECT_EQ(inner.children.back(), 4);

    EXPECT_EQ(nodes[3].label, "C");
    EXPECT_EQ(nodes[3].leafIndex, 1);
    EXPECT_FALSE(nodes[3].hasBranchLength);
    // A missing length reads as empty text, and hasBranchLength is what tells of its absence.
    EXPECT_EQ(nodes[3].branchLength, "");
    EXPECT_EQ(nodes[4].label, "it's");
    EXPECT_EQ(nodes[4].branchLength, "2.5");
    EXPECT_EQ(nodes[4].leafIndex, 2);
    // Leaf 2 is node 4; its bound "r" merely happens to equal the root's own label.
    EXPECT_EQ(tree.GetBoundLabel(2), "r");

    std::vector<std::string> labels;
    for (const auto& node : tree.GetNodes())
        labels.emplace_back(node.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"r", "A B", "x", "C", "it's"}));
}

// Labels and branch lengths on both sides of the length that the tree keeps in one byte.
TEST(CTree, KeepsLabelsAndLengthsOfAnyLength)
{
    // 302 bytes, so the branch length is a long text in each round, even where the label is still
    // a short one.
    const std::string digits = "1." + std::string(300, '5');
    // 254 is the largest size that fits the one-byte length, 255 the first that does not, and
    // 70000 also exceeds 16 bits.
    for (const std::size_t size : {254, 255, 256, 70000})
    {
        SCOPED_TRACE(size);
        const std::string label(size, 'a');
        // A quoted label holding a quote: its text is one byte shorter than what was read.
        const std::string quoted = "'" + std::string(size - 1, 'q') + "'''";
        Plx::CTree tree;
        ASSERT_EQ(SetUpTree(tree, "(" + label + ":" + digits + "," + quoted + ")" + label + ";",
                            {"x", "y"}),
                  0);
        EXPECT_EQ(tree.GetNode(0).label, label);
        EXPECT_EQ(tree.GetNode(1).label, label);
        EXPECT_EQ(tree.GetNode(1).branchLength, digits);
        EXPECT_EQ(tree.GetNode(2).label, std::string(size - 1, 'q') + "'");
        EXPECT_FALSE(tree.GetNode(2).hasBranchLength);
        // The long leaf labels are replaced by the bound x and y, while the root, having no bound
        // label, writes its own long one.
        EXPECT_EQ(tree.WriteNewickTreeBlock(true, true), "(x:" + digits + ",y)" + label + ";");
    }
}

// The first flag selects branch lengths, the second the labels of inner nodes. Leaf labels appear
// whatever the flags are, and the root's length "0" counts as a length like the others.
TEST(CTree, WritesWhatTheFlagsSelect)
{
    Plx::CTree tree;
    ASSERT_EQ(SetUpTree(tree, "((A:1,B:2)x:0.5,C:3)r:0;", 3), 0);
    EXPECT_EQ(tree.WriteNewickTreeBlock(false, false), "((0,1),2);");
    EXPECT_EQ(tree.WriteNewickTreeBlock(true, false), "((0:1,1:2):0.5,2:3):0;");
    EXPECT_EQ(tree.WriteNewickTreeBlock(false, true), "((0,1)x,2)r;");
    EXPECT_EQ(tree.WriteNewickTreeBlock(true, true), "((0:1,1:2)x:0.5,2:3)r:0;");
}

TEST(CTree, QuotesBoundLabelsThatNeedItAndReadsThemBack)
{
    const std::vector<std::string> labels = {"a b", "it's", "x(y)", "[z]", "u,v:w;", "plain_1", ""};
    Plx::CTree tree;
    ASSERT_EQ(SetUpTree(tree, "(A,B,C,D,E,F,G);", labels), 0);
    const std::string written = tree.WriteNewickTreeBlock(true, true);
    // A label with blanks, quotes or Newick punctuation is quoted and its inner quotes are
    // doubled. The empty label writes nothing, which is why the text ends in ",)".
    EXPECT_EQ(written, "('a b','it''s','x(y)','[z]','u,v:w;',plain_1,);");

    Plx::CTree reread;
    // Index labels are bound this time, so what is compared below are the labels parsed from the
    // written text. Leaf i is node i + 1, as the root comes first.
    ASSERT_EQ(SetUpTree(reread, written, labels.size()), 0);
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(reread.GetNode(static_cast<std::int32_t>(i) + 1).label, labels[i]);
}

// The leaves' own labels, in text order, so that binding them gives back the text as read.
std::vector<std::string> LeafLabels(const Plx::CTree& tree)
{
    // The labels are copied into strings, so the result stays usable when the same tree is set up
    // anew with it.
    std::vector<std::string> labels;
    for (const auto& node : tree.GetNodes())
        if (node.children.empty())
            labels.emplace_back(node.label);
    return labels;
}

struct RoundTripCase
{
    const char* name;
    const char* newick;
    std::size_t leaves;
    const char* written; // with branch lengths and inner labels, leaves bound to their own labels
};

// One-byte labels and lengths side by side, where an offset or a length one off shows.
const RoundTripCase kRoundTripCases[] = {
    {"one-byte labels and lengths", "(a:1,b:2)x:3;", 2, "(a:1,b:2)x:3;"},
    {"an inner label right after )", "((a,b)x,c)y;", 3, "((a,b)x,c)y;"},
    {"a length right after )", "((a,b):1,c):2;", 3, "((a,b):1,c):2;"},
    {"nested", "(a:1,(b:2,(c:3,d:4)e:5)f:6)g:7;", 4, "(a:1,(b:2,(c:3,d:4)e:5)f:6)g:7;"},
    {"a lone leaf with a length", "a:1;", 1, "a:1;"},
    {"leaves without labels", "(:1,:2):3;", 2, "(:1,:2):3;"},
    {"quoted one-byte labels", "(' ':1,'''':2)'x':3;", 2, "(' ':1,'''':2)x:3;"},
    {"cut at its end: blanks and a comment after ;", "(a:1,b)x; [c]\n", 2, "(a:1,b)x;"},
};

// Reads a text, writes it, reads the result and writes again. The second text must equal the first
// even where the input is not reproduced exactly, as with 'x', which loses quotes it does not
// need.
TEST(CTree, WritesWhatItReadsAndReadsWhatItWrites)
{
    for (const RoundTripCase& c : kRoundTripCases)
    {
        SCOPED_TRACE(c.name);
        Plx::CTree tree;
        // The first setup serves to learn the leaves' own labels; the second binds the leaves to
        // them, so that the writer puts those out instead of indices.
        ASSERT_EQ(SetUpTree(tree, c.newick, c.leaves), 0);
        ASSERT_EQ(SetUpTree(tree, c.newick, LeafLabels(tree)), 0);
        const std::string written = tree.WriteNewickTreeBlock(true, true);
        EXPECT_EQ(written, c.written);

        Plx::CTree reread;
        ASSERT_EQ(SetUpTree(reread, written, LeafLabels(tree)), 0);
        EXPECT_EQ(reread.WriteNewickTreeBlock(true, true), written);
        ASSERT_EQ(reread.GetNodeCount(), tree.GetNodeCount());
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(tree.GetNodeCount()); ++i)
        {
            // Compared node by node as well, since equal texts alone would not show an own label
            // or length that is stored wrongly but not written.
            EXPECT_EQ(reread.GetNode(i).label, tree.GetNode(i).label) << "node " << i;
            EXPECT_EQ(reread.GetNode(i).branchLength, tree.GetNode(i).branchLength) << "node " << i;
        }
    }
}

struct MalformedCase
{
    const char* name;
    const char* newick;
    // Fits the text unless the count itself is the fault, so that a refusal comes from the syntax:
    // "(A B,C);" is given 2 labels, not 3.
    std::size_t leaves;
};

// In "([a [b] c] A,B);" the comment ends after "[b]", so "c" becomes a label and the next "]"
// stands outside any comment.
const MalformedCase kMalformedCases[] = {
    {"empty text", "", 1},
    {"blanks only", "  \n", 1},
    {"missing ;", "(A,B)", 2},
    {"an open parenthesis left", "((A,B);", 2},
    {"a parenthesis too many", "(A,B));", 2},
    {"closing first", ")A,B(;", 2},
    {"closing the root early", "(A,B))(;", 2},
    {"the end inside a parenthesis", "((A,B);)", 2},
    {"a comma at the top level", "A,B;", 2},
    {"trailing garbage", "(A,B);x", 2},
    {"a second tree", "(A,B);(C,D);", 2},
    {"a comment left open at the end", "(A,B);[open", 2},
    {"a comment left open inside", "([A,B);", 2},
    {"comments do not nest", "([a [b] c] A,B);", 2},
    {"a stray ]", "(A,B]);", 2},
    {"a quote left open", "('A,B);", 2},
    {"a blank inside an unquoted label", "(A B,C);", 2},
    {"a quote after an unquoted label", "(A'B',C);", 2},
    {"two labels on an inner node", "((A,B)x y,C);", 3},
    {"a colon without length", "(A:,B);", 2},
    {"a length that is no number", "(A:x,B);", 2},
    {"a length with a dangling exponent", "(A:1e,B);", 2},
    {"a length of a sign only", "(A:-,B);", 2},
    {"two lengths", "(A:1:2,B);", 2},
    {"a quoted length", "(A:'1',B);", 2},
    {"fewer leaves than labels", "(A,B,C);", 4},
    {"more leaves than labels", "(A,B,C);", 2},
    {"no labels for a tree", "(A,B);", 0},
};

// A refused setup must leave the earlier tree as it was: its shape, lengths, bound labels and own
// labels. Each case starts from a fresh tree, so one case cannot spoil the next.
TEST(CTree, RefusesMalformedTextsAndKeepsTheTree)
{
    for (const MalformedCase& c : kMalformedCases)
    {
        SCOPED_TRACE(c.name);
        Plx::CTree tree;
        ASSERT_EQ(SetUpTree(tree, "(A:1,(B,C)x);", {"p", "q", "r"}), 0);
        EXPECT_NE(SetUpTree(tree, c.newick, c.leaves), 0);
        EXPECT_EQ(tree.WriteNewickTreeBlock(true, true), "(p:1,(q,r)x);");
        EXPECT_EQ(tree.GetLeafCount(), 3u);
        EXPECT_EQ(tree.GetNode(1).label, "A");
    }
}

// Each call has one bad argument and is otherwise valid, so the refusal can be traced to that
// argument.
TEST(CTree, RefusesNullPointersAndNegativeCounts)
{
    Plx::CTree tree;
    ASSERT_EQ(SetUpTree(tree, "(A,B);", 2), 0);
    LabelArray labels({"0", "1"});
    EXPECT_NE(tree.SetupFromNewick(nullptr, labels.Get(), 2), 0);
    EXPECT_NE(tree.SetupFromNewick("(A,B);", nullptr, 2), 0);
    EXPECT_NE(tree.SetupFromNewick("(A,B);", labels.Get(), -1), 0);
    char first[] = "0";
    // The null comes second, after a usable label, so looking at the first entry alone would not
    // find it.
    char* withNull[] = {first, nullptr};
    EXPECT_NE(tree.SetupFromNewick("(A,B);", withNull, 2), 0);
    EXPECT_EQ(tree.WriteNewickTreeBlock(true, true), "(0,1);");
}

// An empty tree writes no text at all, not even the ";" that ends a tree.
TEST(CTree, TreeNeverSetUpWritesNothing)
{
    Plx::CTree tree;
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_EQ(tree.GetRoot(), -1);
    EXPECT_EQ(tree.GetLeafCount(), 0u);
    EXPECT_TRUE(tree.GetNodes().empty());
    EXPECT_EQ(tree.WriteNewickTreeBlock(true, true), "");
    EXPECT_EQ(tree.WriteNewickTreeBlock(false, false), "");

    // A failed first setup leaves the tree empty, with no half-read nodes behind.
    EXPECT_NE(SetUpTree(tree, "(A,B", 2), 0);
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_EQ(tree.WriteNewickTreeBlock(true, false), "");

    // A node made by hand belongs to no tree: no parent, no children, no leaf index.
    const Plx::CTree::Node node;
    EXPECT_EQ(node.parent, -1);
    EXPECT_TRUE(node.children.empty());
    EXPECT_EQ(node.children.begin(), node.children.end());
    EXPECT_EQ(node.leafIndex, -1);
    EXPECT_FALSE(node.hasBranchLength);
}

// The second tree is smaller, 3 nodes after 5, so anything left over from the first would show in
// the counts or the text.
TEST(CTree, SetupReplacesTheWholeTree)
{
    Plx::CTree tree;
    ASSERT_EQ(SetUpTree(tree, "((A,B)x:1,C);", 3), 0);
    ASSERT_EQ(SetUpTree(tree, "(D,E);", {"d", "e"}), 0);
    EXPECT_EQ(tree.GetNodeCount(), 3u);
    EXPECT_EQ(tree.GetLeafCount(), 2u);
    EXPECT_EQ(tree.WriteNewickTreeBlock(true, true), "(d,e);");
}

// A tree of a few hundred nodes whose inner nodes and leaves mix irregularly, with labels and
// lengths on some leaves: its Newick text, and each node's label and length in text order.
class MixedTree
{
public:
    // The root is added before its subtrees, as is each inner node below it, so entry n of labels
    // and lengths belongs to node n of the tree read from the text.
    MixedTree()
    {
        text += "(";
        Add("");
        for (int child = 0; child < 80; ++child)
        {
            text += child == 0 ? "" : ",";
            AddSubtree(5);
        }
        text += ");";
    }

    std::string text;
    // Parallel to lengths, with one entry per node; inner nodes have empty entries in both.
    std::vector<std::string> labels;
    std::vector<std::string> lengths;

private:
    // A linear congruential generator with a fixed start, so each run builds the same tree.
    // Unsigned overflow wraps, as the method needs. The result comes from the upper 16 bits
    // because the low bits of such a generator repeat after few steps. It lies in 0 to below - 1,
    // and below must not be 0.
    std::uint32_t Next(std::uint32_t below)
    {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 16) % below;
    }

    // Pushes to both lists at once, which keeps them parallel and makes labels.size() the number
    // of the next node.
    void Add(std::string label, std::string length = "")
    {
        labels.push_back(std::move(label));
        lengths.push_back(std::move(length));
    }

    void AddSubtree(int depth)
    {
        // At depth 0 the node is a leaf without a draw, which bounds the nesting; above that,
        // about half of the nodes become inner nodes with one to three children.
        if (depth > 0 && Next(2) == 0)
        {
            text += "(";
            Add("");
            const std::uint32_t children = 1 + Next(3);
            for (std::uint32_t child = 0; child < children; ++child)
            {
                text += child == 0 ? "" : ",";
                AddSubtree(depth - 1);
            }
            text += ")";
            return;
        }
        // Taken before Add, so it is this leaf's own node number. Leaf 12 of kind 1 has the label
        // n:12, written 'n:12', and, if it gets a length, 12 % 7 = 5 makes it "5.5".
        const std::string number = std::to_string(labels.size());
        const std::uint32_t kind = Next(4);
        // No label, a plain one, and a quoted one that holds ":".
        const std::string label = kind == 0 ? "" : kind == 1 ? "n:" + number : "n" + number;
        const std::string length = Next(3) == 0 ? "" : std::to_string(labels.size() % 7) + ".5";
        text += kind == 1 ? "'" + label + "'" : label;
        text += length.empty() ? "" : ":" + length;
        Add(label, length);
    }

    std::uint32_t m_state = 12345;
};

// Checks the child lists and leaf indices against what the parent links imply, and the leaves'
// labels and lengths against the generator's record.
TEST(CTree, ChildrenAndLeafIndicesFollowTheText)
{
    const MixedTree mixed;
    std::size_t leafCount = 0;
    // An inner node of k children adds k - 1 commas and turns one place for a leaf into k, so the
    // leaves number one more than the commas: "((a),b,c)" has 2 commas and 3 leaves. This holds
    // because no label or length here contains a comma.
    for (char c : mixed.text)
        leafCount += c == ',' ? 1 : 0;
    ++leafCount;
    Plx::CTree tree;
    ASSERT_EQ(SetUpTree(tree, mixed.text, leafCount), 0) << mixed.text;
    ASSERT_EQ(tree.GetNodeCount(), mixed.labels.size());

    // What the parent links say: each node's children in order, and the leaves in order.
    std::vector<std::vector<std::int32_t>> children(tree.GetNodeCount());
    // Starts at 1 because the root's parent is -1, which is no index. Going up in node number puts
    // each list of children in text order.
    for (std::size_t n = 1; n < tree.GetNodeCount(); ++n)
        children[static_cast<std::size_t>(tree.GetNode(static_cast<std::int32_t>(n)).parent)]
            .push_back(static_cast<std::int32_t>(n));
    std::int32_t leaves = 0;
    std::size_t inner = 0;
    for (std::size_t n = 0; n < tree.GetNodeCount(); ++n)
    {
        SCOPED_TRACE("node " + std::to_string(n));
        const Plx::CTree::Node node = tree.GetNode(static_cast<std::int32_t>(n));
        EXPECT_EQ(std::vector<std::int32_t>(node.children.begin(), node.children.end()),
                  children[n]);
        // The counter moves on at leaves alone, so leaves must be numbered 0, 1, 2 and so on in
        // text order, and inner nodes must give -1.
        EXPECT_EQ(node.leafIndex, node.children.empty() ? leaves++ : -1);
        EXPECT_EQ(tree.IsLeaf(static_cast<std::int32_t>(n)), node.children.empty());
        EXPECT_EQ(tree.Parent(static_cast<std::int32_t>(n)), node.parent);
        inner += node.children.empty() ? 0 : 1;
        if (node.children.empty())
        {
            EXPECT_EQ(node.label, mixed.labels[n]);
            EXPECT_EQ(node.branchLength, mixed.lengths[n]);
            EXPECT_EQ(node.hasBranchLength, !mixed.lengths[n].empty());
        }
    }
    // More than a few words of either kind, so that the counts cross word ends.
    EXPECT_GT(inner, 130u);
    EXPECT_GT(leafCount, 130u);
    EXPECT_EQ(static_cast<std::size_t>(leaves), leafCount);
}

// Inner nodes of one child, more of them than leaves: more nodes than a tree of two children
// a node, for which the tables are sized, and children counted for every inner node.
TEST(CTree, ReadsAndWritesTreesOfMoreInnerNodesThanLeaves)
{
    // A thousand one-child nodes around the leaf A. The innermost is n0 with length 0, the
    // outermost, which is the root, n999 with length 999.
    std::string chain;
    for (int i = 0; i < 1000; ++i)
        chain += "(";
    chain += "A:1";
    for (int i = 0; i < 1000; ++i)
        chain += ")n" + std::to_string(i) + ":" + std::to_string(i);
    chain += ";";

    struct Case
    {
        std::string newick;
        std::size_t leaves;
        std::size_t nodes;
    };

    // The first text has 4 inner nodes over 2 leaves, 6 nodes where a tree of two children a node
    // would have 3. The chain has 1001 nodes over a single leaf.
    for (const Case& c : {Case{"((((1:1):1):1):1,2:1);", 2, 6}, Case{chain, 1, 1001}})
    {
        SCOPED_TRACE(c.newick.substr(0, 40));
        Plx::CTree tree;
        ASSERT_EQ(SetUpTree(tree, c.newick, c.leaves), 0);
        ASSERT_EQ(SetUpTree(tree, c.newick, LeafLabels(tree)), 0);
        ASSERT_EQ(tree.GetNodeCount(), c.nodes);
        EXPECT_EQ(tree.WriteNewickTreeBlock(true, true), c.newick);
        // Finds each node among its parent's children, so the links down agree with the links up;
        // the root, having no parent, is left out.
        for (std::int32_t i = 1; i < static_cast<std::int32_t>(c.nodes); ++i)
        {
            const Plx::CTree::Node parent = tree.GetNode(tree.Parent(i));
            EXPECT_NE(std::find(parent.children.begin(), parent.children.end(), i),
                      parent.children.end());
        }
    }
}

// Both nestings of a million leaves: a million "(" in a row, and a million ")" in a row.
std::string Caterpillar(std::size_t leaves, bool deepOnTheRight)
{
    // For 3 leaves the right-hand form is "(0:1,(1:1,2:1):2):2;" and the left-hand one
    // "((0:1,1:1):2,2:1):2;". leaves must be at least 1, since leaves - 1 is unsigned and would
    // wrap at 0.
    std::string text;
    if (deepOnTheRight)
    {
        for (std::size_t i = 0; i + 1 < leaves; ++i)
            text += "(" + std::to_string(i) + ":1,";
        text += std::to_string(leaves - 1) + ":1";
        for (std::size_t i = 0; i + 1 < leaves; ++i)
            text += "):2";
    }
    else
    {
        text.append(leaves - 1, '(');
        text += "0:1";
        for (std::size_t i = 1; i < leaves; ++i)
            text += "," + std::to_string(i) + ":1):2";
    }
    return text + ";";
}

// At this depth, reading or writing with one nested call per level could exhaust the stack.
TEST(CTree, ReadsAndWritesAMillionDeepCaterpillar)
{
    const std::size_t leaves = 1000000;
    const std::vector<std::string> labels = IndexLabels(leaves);
    for (bool deepOnTheRight : {true, false})
    {
        SCOPED_TRACE(deepOnTheRight ? "deep on the right" : "deep on the left");
        const std::string text = Caterpillar(leaves, deepOnTheRight);
        Plx::CTree tree;
        ASSERT_EQ(SetUpTree(tree, text, labels), 0);
        ASSERT_EQ(tree.GetLeafCount(), leaves);
        // With two children a node, n leaves need n - 1 inner nodes.
        ASSERT_EQ(tree.GetNodeCount(), 2 * leaves - 1);

        // The deepest leaf lies a million minus one steps below the root.
        std::int32_t deepest = static_cast<std::int32_t>(tree.GetNodeCount()) - 1;
        // Deep on the right, the deepest leaf is the last node of the text. Deep on the left, the
        // leaves - 1 inner nodes all open first, so the first leaf after them has the number
        // leaves - 1: for 3 leaves, nodes 0 and 1 are inner and node 2 is the deepest leaf.
        if (!deepOnTheRight)
            deepest = static_cast<std::int32_t>(leaves) - 1;
        // Climbs by parent links and counts the steps until the root, whose parent is -1.
        std::size_t depth = 0;
        for (std::int32_t node = deepest; tree.GetNode(node).parent != -1;
             node = tree.GetNode(node).parent)
            ++depth;
        EXPECT_EQ(depth, leaves - 1);

        // The leaves are bound to their own labels, so the text comes back unchanged.
        EXPECT_EQ(tree.WriteNewickTreeBlock(true, false), text);
    }
}

} // namespace
