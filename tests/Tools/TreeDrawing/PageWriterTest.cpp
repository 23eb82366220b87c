/*
 * Renders trees to HTML pages and takes the pages apart again to check them. The tree travels as
 * base64 data blocks with one entry per node in the order of the text, so parents, positions,
 * texts, lengths and labels line up by index. Numbers are binary arrays and texts are lines ended
 * by a newline. Other tests check that texts from the input cannot become markup, that the content
 * policy names the page's one running script, and that the script gets the same drawing constants
 * as the C++ code.
 */
#include "Tools/TreeDrawing/PageWriter.h"

#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DrawingFixtures.h"
#include "Tools/TreeDrawing/DrawingRules.h"

namespace
{

using TreeDrawing::PageWriter;

// Reads a block's bytes as numbers in the machine's own byte order. Copying avoids reading through
// a misaligned pointer; bytes left over after the last whole value are dropped.
template <typename T> std::vector<T> Array(const std::string& bytes)
{
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

TEST(PageWriter, HoldsTheTreeAsDataBlocks)
{
    // The three names go to the leaves A, B and C in order. The newline inside the second must be
    // replaced, or it would add a line and shift the later nodes' texts.
    const auto named = DrawingTest::MakeTree("((A:1,B:2.5)90:1,C:+3)root;",
                                             {"Homo sapiens", "line\nbreak", "Pan"});
    TreeDrawing::DrawingOptions options;
    options.title = "apes.nex";
    const std::string page = PageWriter::Render(named->View(), options);
    // Entries are indices of parents: the root has -1, the inner node and C have 0, A and B have
    // 1.
    EXPECT_EQ(Array<std::int32_t>(DrawingTest::PageBlock(page, "kiv-parents")),
              (std::vector<std::int32_t>{-1, 0, 1, 1, 0}));
    // Distances from the root add up along the path: B lies at 1 + 2.5 = 3.5.
    EXPECT_EQ(Array<float>(DrawingTest::PageBlock(page, "kiv-units")),
              (std::vector<float>{0, 1, 2, 3.5, 3}));
    EXPECT_EQ(DrawingTest::PageBlock(page, "kiv-texts"), "root\n90\nHomo sapiens\nline\xEF\xBF\xBD"
                                                         "break\nPan\n");
    // Lengths stay as written, "+3" with its sign, and the root, which has none, still takes a
    // line.
    EXPECT_EQ(DrawingTest::PageBlock(page, "kiv-lengths"), "\n1\n1\n2.5\n+3\n");
    EXPECT_EQ(DrawingTest::PageBlock(page, "kiv-labels"), "\n\n\n\n\n");
    EXPECT_EQ(DrawingTest::PageBlock(page, "kiv-heading"), "apes.nex — 3 leaves");
    EXPECT_NE(page.find("<title>apes.nex — 3 leaves</title>"), std::string::npos);
    EXPECT_NE(page.find("\"byLength\":true"), std::string::npos);

    options.cladogram = true;
    options.innerLabels = false;
    const std::string byDepth = PageWriter::Render(named->View(), options);
    // As a cladogram the units are depths, so the lengths no longer count: A and B at 2, C at 1.
    EXPECT_EQ(Array<float>(DrawingTest::PageBlock(byDepth, "kiv-units")),
              (std::vector<float>{0, 1, 2, 2, 1}));
    EXPECT_EQ(DrawingTest::PageBlock(byDepth, "kiv-texts"), "\n\nHomo sapiens\nline\xEF\xBF\xBD"
                                                            "break\nPan\n");
}

TEST(PageWriter, KeepsTheFileOutOfTheMarkupAndRunsOnlyItsOwnScript)
{
    const std::string hostile = "</script><script>alert(1)</script>";
    const auto named = DrawingTest::MakeTree("(A,B);", {hostile, "x"});
    TreeDrawing::DrawingOptions options;
    options.title = "<b>&" + hostile;
    const std::string page = PageWriter::Render(named->View(), options);
    // The file's texts appear only in base64, and once escaped in the title.
    const std::size_t shown = page.find("alert(1)");
    EXPECT_EQ(page.find("alert(1)", shown + 1), std::string::npos);
    // The escaped tags are 29 characters long, so they must stand directly before the one visible
    // "alert(1)".
    EXPECT_EQ(page.rfind("&lt;/script&gt;&lt;script&gt;", shown), shown - 29);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("<title>&lt;b&gt;&amp;&lt;/script&gt;"), std::string::npos);
    // One script runs: the last, which the policy names by its hash; everything else is data.
    const std::regex script("<script( type=\"([^\"]*)\")?");
    // The type is empty for a tag without one, which is what the browser runs as a script.
    std::vector<std::string> types;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), script);
         it != std::sregex_iterator(); ++it)
        types.push_back((*it)[2]);
    EXPECT_EQ(types, (std::vector<std::string>{
                         "application/json", "application/octet-stream", "application/octet-stream",
                         "application/octet-stream", "application/octet-stream",
                         "application/octet-stream", "application/octet-stream", ""}));
    const std::string own = "<script>";
    // The hash covers exactly the bytes between the tags, so the text is cut out without trimming
    // anything.
    const std::size_t body = page.rfind(own) + own.size();
    const std::string bundled = page.substr(body, page.rfind("</script>") - body);
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, bundled.c_str(),
                                                  static_cast<gssize>(bundled.size()));
    guchar raw[32];
    // GLib gives the digest as 64 hexadecimal digits, while the policy wants base64 of the 32 raw
    // bytes, so each pair of digits is turned back into a byte.
    for (std::size_t i = 0; i < 32; ++i)
        raw[i] = static_cast<guchar>(std::stoi(std::string(digest + 2 * i, 2), nullptr, 16));
    g_free(digest);
    gchar* base64 = g_base64_encode(raw, sizeof raw);
    EXPECT_NE(page.find("script-src 'sha256-" + std::string(base64) + "'"), std::string::npos);
    g_free(base64);
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
}

TEST(PageWriter, DrawsNumbersOfInnerLabelsRoundedAndKeepsThemExact)
{
    const auto named = DrawingTest::MakeTree(
        "((A:1,B:1)0.9957412139391919:1,(C:1,D:1)7.4065844535792326E-5:1)98;");
    const std::string page = PageWriter::Render(named->View(), {});
    EXPECT_EQ(DrawingTest::PageBlock(page, "kiv-texts"),
              "98\n0.9957412139391919\nA\nB\n7.4065844535792326E-5\nC\nD\n");
    // A label is filled only where the drawn text differs from the exact one: "98" needs no
    // rounding and its line stays empty.
    EXPECT_EQ(DrawingTest::PageBlock(page, "kiv-labels"), "\n0.9957\n\n\n7.407e-5\n\n\n");
}

TEST(PageWriter, GivesTheScriptTheRulesOfThePictures)
{
    // The first argument comes back as byLength and the second as innerLabels; different values
    // show that they are not swapped.
    const auto rules = nlohmann::json::parse(PageWriter::Rules(true, false));
    EXPECT_EQ(rules["margin"], TreeDrawing::kMargin);
    EXPECT_EQ(rules["gap"], TreeDrawing::kGap);
    EXPECT_EQ(rules["minNameRow"], TreeDrawing::kMinNameRow);
    EXPECT_EQ(rules["wedgeFill"], TreeDrawing::kWedgeFill);
    EXPECT_EQ(rules["summary"]["between"], " … ");
    EXPECT_EQ(rules["styles"]["inner"]["colour"].get<std::string>().front(), '#');
    EXPECT_EQ(rules["byLength"], true);
    EXPECT_EQ(rules["innerLabels"], false);
}

TEST(PageWriter, RefusesTooFewNames)
{
    const auto named = DrawingTest::MakeTree("((A,B),C);");
    // The view is built inside the lambda too, so the error is caught whether building or
    // rendering raises it.
    DrawingTest::ExpectDrawingError(
        [&] { PageWriter::Render(TreeDrawing::ModelTreeView(named->tree, {"A"}), {}); },
        "the tree has 3 leaves but 1 names were given");
}

} // namespace
