// The page's block of annotations, which its panel shows.
#include <string>

#include <gtest/gtest.h>

#include "DrawingFixtures.h"
#include "Tools/TreeDrawing/PageWriter.h"

namespace
{

TEST(PageWriter, KeepsEachNodesAnnotationsForItsPanel)
{
    const DrawingTest::AnnotatedTree annotated(
        "((A[&loc=\"Sierra Leone\"],B)[&posterior=0.987654321,hpd={1,2}],"
        "C[&x=\"<script>\x01</script>\"]);");
    const std::string page = TreeDrawing::PageWriter::Render(annotated, {});
    // Nodes in the order of the text: the root, the inner node, A, B, C; values exact, control
    // characters made U+FFFD, the markup only ever in base64.
    EXPECT_EQ(DrawingTest::PageBlock(page, "kiv-annotations"),
              "\nposterior=0.987654321\thpd={1,2}\nloc=Sierra Leone\n\n"
              "x=<script>\xEF\xBF\xBD</script>\n");
    EXPECT_EQ(page.find("<script>\xEF"), std::string::npos);
    EXPECT_EQ(DrawingTest::PageBlock(
                  TreeDrawing::PageWriter::Render(DrawingTest::AnnotatedTree("(A,B);"), {}),
                  "kiv-annotations"),
              "missing");
}

} // namespace
