/*
 * Reads small NEXUS texts with the NexusReader library and checks what KivHost::NexusTreeView
 * shows of the resulting tree. Nodes are addressed by index, in the order in which the reader
 * numbers them: the root is 0 and a node comes before its children. Each test keeps the tree in a
 * variable declared before the view, so the tree outlives the view made from it.
 */
#include "Tools/KivHost/NexusTreeView.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tools/NexusReader/NexusFileReader.h"

namespace
{

// The stream and the reader end with this call; only the returned tree is used afterwards.
NexusReader::NexusTree Read(const std::string& text)
{
    std::istringstream in(text);
    return NexusReader::NexusFileReader(in).Read({});
}

// Each node as "name:length(children)", the children by index, from the view alone.
std::vector<std::string> Nodes(const TreeDrawing::TreeView& view)
{
    std::vector<std::string> nodes;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(view.GetNodeCount()); ++i)
    {
        std::string node = std::string(view.Name(i)) + ":" + std::string(view.Length(i)) + "(";
        for (const std::int32_t child : view.Children(i))
        {
            // Checks the link upwards for each link downwards. EXPECT is needed here, as ASSERT
            // works only in functions that return void.
            EXPECT_EQ(view.Parent(child), i);
            node += std::to_string(child) + " ";
        }
        nodes.push_back(node + ")");
    }
    return nodes;
}

// The children of a node are not next to each other in the reader's order: the view finds them.
TEST(NexusTreeView, GivesTheTreeAsTheFileHasIt)
{
    // The indices are 0 root, 1 the quoted inner node, 2 Homo_sapiens, 3 Pan troglodytes and 4
    // Gorilla, so the root's children 1 and 4 have the inner node's between them. Brackets and a
    // semicolon inside quotes belong to the label, and lengths stay text: 1e-3 is not turned into
    // 0.001, and the root's missing length is empty.
    const NexusReader::NexusTree tree =
        Read("#NEXUS\nbegin trees;\n\ttranslate 1 Homo_sapiens, 2 'Pan troglodytes', 3 Gorilla;\n"
             "\ttree t = ((1:0.1,2:0.2)'x[1];y':0.05,3:1e-3)root;\nend;\n");
    const KivHost::NexusTreeView view(tree);
    EXPECT_EQ(view.GetLeafCount(), 3u);
    EXPECT_EQ(view.Parent(0), -1);
    EXPECT_EQ(Nodes(view),
              (std::vector<std::string>{"root:(1 4 )", "x[1];y:0.05(2 3 )", "Homo_sapiens:0.1()",
                                        "Pan troglodytes:0.2()", "Gorilla:1e-3()"}));
    EXPECT_TRUE(view.IsLeaf(4));
    EXPECT_FALSE(view.IsLeaf(1));
}

TEST(NexusTreeView, GivesEachNodesAnnotations)
{
    // The comment after the closing parenthesis belongs to the root, node 0; A is node 1 and B is
    // node 2.
    const NexusReader::NexusTree tree = Read(
        "#NEXUS\nbegin trees;\n\ttree t = (A[&x=1,y=\"a b\"]:0.1,B:0.2)[&posterior=0.9];\nend;\n");
    const KivHost::NexusTreeView view(tree);
    // ASSERT, because the lines after it read annotations by index and need them to exist.
    ASSERT_EQ(view.AnnotationCount(0), 1u);
    EXPECT_EQ(view.Annotation(0, 0).key, "posterior");
    EXPECT_EQ(view.Annotation(0, 0).value, "0.9");
    ASSERT_EQ(view.AnnotationCount(1), 2u);
    // Annotations keep the order of the file, so y is at index 1, and its value comes without the
    // quotes.
    EXPECT_EQ(view.Annotation(1, 1).key, "y");
    EXPECT_EQ(view.Annotation(1, 1).value, "a b");
    EXPECT_EQ(view.AnnotationCount(2), 0u);
}

} // namespace
