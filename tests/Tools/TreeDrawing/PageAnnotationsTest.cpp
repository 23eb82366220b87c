// The page's block of annotations, which its panel shows.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

TEST(PageWriter, GivesEachKeysLabelsColoursLegendAndBars)
{
    // Lengths 1 throughout: the root at 0, the inner node at 1, its leaves at 2, C at 1.
    const DrawingTest::AnnotatedTree annotated(
        "((A[&loc=b]:1,B[&loc=a]:1)[&posterior=0.987654321,loc=a,hpd={0.5,0.25}]:1,"
        "C[&x=\"</script><b>\"]:1);");
    const std::string page = TreeDrawing::PageWriter::Render(annotated, {});
    const std::string open = "id=\"kiv-choices\">";
    const std::size_t from = page.find(open) + open.size();
    const std::string block = page.substr(from, page.find("</script>", from) - from);
    EXPECT_EQ(block.find('<'), std::string::npos);
    const nlohmann::json choices = nlohmann::json::parse(block);
    std::vector<std::string> keys;
    for (const auto& key : choices["keys"])
        keys.push_back(key["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"hpd", "loc", "posterior", "x"}));
    const auto& hpd = choices["keys"][0];
    // From the farthest leaf (2): heights 0.25..0.5 are units 1.5..1.75, from the node at 1.
    EXPECT_EQ(hpd["bars"], nlohmann::json::parse("[1, 0.5, 0.75]"));
    const auto& loc = choices["keys"][1];
    EXPECT_EQ(loc["legend"], nlohmann::json::parse(R"([{"colour":"#4e79a7","text":"a"},
                                                      {"colour":"#f28e2b","text":"b"}])"));
    // By node: root, inner (a), A (b), B (a), C; -1 where a node has no value.
    EXPECT_EQ(loc["colours"], nlohmann::json::parse("[-1, 0, 1, 0, -1]"));
    EXPECT_EQ(loc["palette"], nlohmann::json::parse(R"(["#4e79a7", "#f28e2b"])"));
    EXPECT_EQ(loc["bars"], nlohmann::json::array());
    EXPECT_EQ(choices["keys"][2]["labels"], "\n0.9877\n\n\n\n");
    EXPECT_EQ(choices["keys"][3]["labels"], "\n\n\n\n</script><b>\n");
    EXPECT_EQ(choices["chosen"], nlohmann::json::parse(R"({"labels":-1,"colour":-1,"bars":-1})"));
    // What the options ask for, chosen when the page opens, its labels in the form asked for.
    TreeDrawing::DrawingOptions asked;
    asked.nodeLabelKey = "posterior";
    asked.labelForm = TreeDrawing::NumberForm::Percent;
    asked.barKey = "hpd";
    const nlohmann::json chosen =
        nlohmann::json::parse(TreeDrawing::PageWriter::Choices(annotated, asked));
    EXPECT_EQ(chosen["chosen"], nlohmann::json::parse(R"({"labels":2,"colour":-1,"bars":0})"));
    EXPECT_EQ(chosen["keys"][2]["labels"], "\n98.8%\n\n\n\n");
    // Neither the block nor the menus without annotations.
    const std::string plain =
        TreeDrawing::PageWriter::Render(DrawingTest::AnnotatedTree("(A,B);"), {});
    EXPECT_EQ(plain.find(open), std::string::npos);
    EXPECT_EQ(plain.find("<select"), std::string::npos);
}

} // namespace
