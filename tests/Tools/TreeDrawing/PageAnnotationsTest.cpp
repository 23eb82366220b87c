// The page's block of annotations, which its panel shows.
#include <string>

#include <glib.h>
#include <gtest/gtest.h>

#include "DrawingFixtures.h"
#include "Tools/TreeDrawing/PageWriter.h"

namespace
{

// The text of data block `id`, base64 decoded; "absent" where the page has none.
std::string DecodedBlock(const std::string& page, const std::string& id)
{
    const std::string open = "id=\"" + id + "\">";
    const std::size_t at = page.find(open);
    if (at == std::string::npos)
        return "absent";
    const std::size_t from = at + open.size();
    gsize size = 0;
    guchar* decoded =
        g_base64_decode(page.substr(from, page.find('<', from) - from).c_str(), &size);
    const std::string text(reinterpret_cast<const char*>(decoded), size);
    g_free(decoded);
    return text;
}

TEST(PageWriter, KeepsEachNodesAnnotationsForItsPanel)
{
    const DrawingTest::AnnotatedTree annotated(
        "((A[&loc=\"Sierra Leone\"],B)[&posterior=0.987654321,hpd={1,2}],"
        "C[&x=\"<script>\x01</script>\"]);");
    const std::string page = TreeDrawing::PageWriter::Render(annotated, {});
    // Nodes in the order of the text: the root, the inner node, A, B, C; values exact, control
    // characters made U+FFFD, the markup only ever in base64.
    EXPECT_EQ(DecodedBlock(page, "kiv-annotations"),
              "\nposterior=0.987654321\thpd={1,2}\nloc=Sierra Leone\n\n"
              "x=<script>\xEF\xBF\xBD</script>\n");
    EXPECT_EQ(page.find("<script>\xEF"), std::string::npos);
    EXPECT_EQ(
        DecodedBlock(TreeDrawing::PageWriter::Render(DrawingTest::AnnotatedTree("(A,B);"), {}),
                     "kiv-annotations"),
        "absent");
}

} // namespace
