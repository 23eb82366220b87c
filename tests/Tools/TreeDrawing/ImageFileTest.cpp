/*
 * Writes one small tree as SVG, PNG and PDF and examines the files with means other than the
 * writer: text search and xmllint, cairo's PNG reader, and the poppler tools. Each test gets its
 * own temporary folder and a layout computed with the real text measurer. Where an outside program
 * is not installed, its check is left out with a message. The last tests make writing fail and
 * compare the error text for each format.
 */
#include "Tools/TreeDrawing/ImageFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "DrawingFixtures.h"
#include "Tools/TreeDrawing/DisplayText.h"
#include "Tools/TreeDrawing/Graphics.h"
#include "Tools/TreeDrawing/TreeLayouter.h"

namespace
{

using TreeDrawing::ImageFile;
using TreeDrawing::ImageFormat;
using TreeDrawing::Layout;

// Names that XML must escape, that are not UTF-8, that run right to left, and plain ones.
const std::vector<std::string> kNames = {"Homo <sapiens>", "Pan & co", "bad\xFFname", "שלום עולם",
                                         "Gorilla gorilla"};

// GoogleTest makes a new fixture object for each test, so no test sees another's folder or files.
class ImageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the X's, so it needs a string it can change.
        std::string pattern = ::testing::TempDir() + "/treedrawing.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // The leaves a to e are drawn under kNames, in that order; 99 is the label of an inner
        // node.
        m_tree = DrawingTest::MakeTree("(((a:1,b:1)99:1,c:2):0.5,(d:1,e:3));", kNames);
        TreeDrawing::DrawingOptions options;
        options.width = 400;
        options.height = 300;
        options.title = "apes.nex";
        m_layout = TreeDrawing::TreeLayouter(*m_measurer).Compute(m_tree->View(), options);
    }

    void TearDown() override { std::system(("rm -rf '" + m_folder + "'").c_str()); }

    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    std::string Written(ImageFormat format, const std::string& name) const
    {
        std::string path = Path(name);
        ImageFile::Write(m_layout, format, path);
        return path;
    }

    const std::unique_ptr<TreeDrawing::TextMeasurer> m_measurer =
        TreeDrawing::Graphics::Get().makeTextMeasurer();
    std::string m_folder;
    std::unique_ptr<DrawingTest::NamedTree> m_tree;
    Layout m_layout;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Standard output of `command`, or nothing when the program is not installed.
std::optional<std::string> Output(const std::string& program, const std::string& arguments)
{
    // `command -v` fails for a program that the shell cannot find, which keeps "not installed"
    // apart from "ran and failed".
    if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) != 0)
        return std::nullopt;
    std::string text;
    // Error output is joined to the text, so that a failed run shows its message in the test's
    // report.
    FILE* pipe = popen((program + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    // Comes after the pipe is read to its end, as closing it earlier could stop the program while
    // it still writes. A status of 0 means it exited normally with success.
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << program << " " << arguments << ": " << text;
    return text;
}

// The ampersand goes last: if it went first, "&amp;lt;" would turn into "&lt;" and then wrongly
// into "<".
std::string Unescaped(std::string text)
{
    for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::string(entity).size(), c);
    return text;
}

TEST_F(ImageFileTest, SvgIsXmlWithEveryNameOnceInLeafOrder)
{
    const std::string path = Written(ImageFormat::Svg, "apes.svg");
    // Output itself reports a failure if xmllint rejects the file. If the program is absent, the
    // checks below still run.
    const auto lint = Output("xmllint", "--noout '" + path + "'");
    if (!lint)
        std::printf("xmllint is not installed: the SVG is not checked as XML\n");

    const std::string svg = ReadAll(path);
    // Captures the y position and the text up to the next "<", which in an escaped name can only
    // be the closing tag.
    const std::regex leafText("<text class=\"leaf\" x=\"[0-9.]+\" y=\"([0-9.]+)\"[^>]*>([^<]*)<");
    std::vector<std::string> names;
    double lastY = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), leafText);
         it != std::sregex_iterator(); ++it)
    {
        names.push_back(Unescaped((*it)[2]));
        const double y = std::stod((*it)[1]);
        // Strictly growing, so the leaves stand from top to bottom in the order of the file and no
        // two share a line.
        EXPECT_GT(y, lastY);
        lastY = y;
    }
    std::vector<std::string> expected;
    // Names are compared in their display form, because the one that is not UTF-8 cannot stand in
    // the file as it is.
    for (const std::string& name : kNames)
        expected.push_back(TreeDrawing::DisplayText(name));
    EXPECT_EQ(names, expected);
    // The raw text is searched too, as Unescaped would pass a bare "&" through and hide that it
    // was not escaped.
    EXPECT_NE(svg.find("&lt;sapiens&gt;"), std::string::npos);
    EXPECT_NE(svg.find("Pan &amp; co"), std::string::npos);
}

TEST_F(ImageFileTest, PngHasTheSizeAskedForAndInkWhereBranchesRun)
{
    const std::string path = Written(ImageFormat::Png, "apes.png");
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 400);
    EXPECT_EQ(cairo_image_surface_get_height(image), 300);
    // Cairo asks for a flush before the pixels are read directly.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // A pixel takes 4 bytes and a row `stride` bytes; on a little-endian machine byte 1 is green.
    // With a stride of 1600, x 10 and y 2 give 2 * 1600 + 10 * 4 + 1 = 3241.
    const auto green = [&](double x, double y)
    { return data[static_cast<int>(y) * stride + static_cast<int>(x) * 4 + 1]; };
    ASSERT_FALSE(m_layout.segments.empty());
    // The middle of each branch must be darker than half grey, so thin lines softened at their
    // edges still count as ink.
    for (const TreeDrawing::Segment& s : m_layout.segments)
        EXPECT_LT(green((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2), 128)
            << "no ink at " << s.x1 << "," << s.y1 << " to " << s.x2 << "," << s.y2;
    // The last column of pixels, half way down, must be plain white background.
    EXPECT_EQ(green(399, 150), 255);
    cairo_surface_destroy(image);
}

TEST_F(ImageFileTest, PdfHasOnePageThatHoldsTheNames)
{
    const std::string path = Written(ImageFormat::Pdf, "apes.pdf");
    const auto info = Output("pdfinfo", "'" + path + "'");
    const auto text = Output("pdftotext", "'" + path + "' -");
    // Skipping ends the test here, so both results hold a value below.
    if (!info || !text)
        GTEST_SKIP() << "pdfinfo or pdftotext (poppler-utils) is not installed";
    EXPECT_TRUE(std::regex_search(*info, std::regex("Pages: +1\n"))) << *info;
    // Names outside plain ASCII are not looked for, but the title is.
    for (const char* name : {"Homo <sapiens>", "Pan & co", "Gorilla gorilla", "apes.nex"})
        EXPECT_NE(text->find(name), std::string::npos) << name << " not in:\n" << *text;
}

TEST_F(ImageFileTest, ReportsAFileThatCannotBeWritten)
{
    for (const auto format : {ImageFormat::Svg, ImageFormat::Png, ImageFormat::Pdf})
    {
        // The folder "missing" is never made, so opening the file must fail in each format, with
        // the system's own reason in the text.
        const std::string path = Path("missing/tree");
        DrawingTest::ExpectDrawingError([&] { ImageFile::Write(m_layout, format, path); },
                                        "cannot write " + path + ": No such file or directory");
    }
}

// On Linux /dev/full can be opened, but writing to it fails for lack of space. The error therefore
// shows up after the opening, and the writer has to notice it in each format.
TEST_F(ImageFileTest, ReportsAFullDisk)
{
    if (std::ifstream("/dev/full").fail())
        GTEST_SKIP() << "no /dev/full";
    for (const auto format : {ImageFormat::Svg, ImageFormat::Png, ImageFormat::Pdf})
        DrawingTest::ExpectDrawingError([&] { ImageFile::Write(m_layout, format, "/dev/full"); },
                                        "cannot write /dev/full: No space left on device");
}

} // namespace
