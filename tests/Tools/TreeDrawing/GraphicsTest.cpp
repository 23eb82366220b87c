/*
 * Checks that the drawing library is loaded at run time and that its text measurer and hash work
 * through the Graphics object. The second test loads from paths that must fail and compares the
 * whole error text, which has to name the library and the loader's reason.
 */
#include "Tools/TreeDrawing/Graphics.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Tools/TreeDrawing/DrawingError.h"

namespace
{

using TreeDrawing::Graphics;

// The folder of the host libraries in the build tree, beside this program's.
std::string LibraryFolder()
{
    // The link gives the program's own path whatever the working folder is. Two steps up and "lib"
    // turn /build/tests/program into /build/lib.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    return (program.parent_path().parent_path() / "lib").string();
}

TEST(Graphics, LoadsTheLibraryBesideTheProgram)
{
    const Graphics& graphics = Graphics::Get();
    // Compares addresses: loading the same file by its path must give back the one object, not a
    // second.
    EXPECT_EQ(&graphics, &Graphics::Load(LibraryFolder() + "/libKivTreeGraphics.so"));

    const auto measurer = graphics.makeTextMeasurer();
    const double narrow = measurer->Width("ii", 12);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(measurer->Width("Homo sapiens", 12), narrow);

    // The digest's bytes, as a Content-Security-Policy hash is made of them.
    EXPECT_EQ(graphics.sha256("abc"),
              std::string("\xba\x78\x16\xbf\x8f\x01\xcf\xea\x41\x41\x40\xde\x5d\xae\x22\x23"
                          "\xb0\x03\x61\xa3\x96\x17\x7a\x9c\xb4\x10\xff\x61\xf2\x00\x15\xad",
                          32));
}

TEST(Graphics, NamesALibraryThatCannotBeLoaded)
{
    struct LoadCase
    {
        std::string path;
        std::string report;
    };

    const std::string missing = LibraryFolder() + "/gone/libKivTreeGraphics.so";
    // A library that does exist but lacks the entry symbol, so that loading gets past opening the
    // file and fails at the lookup.
    const std::string other = LibraryFolder() + "/libPlx.so";
    const LoadCase cases[] = {
        {missing, "cannot load the drawing library " + missing +
                      ": cannot open shared object file: No such file or directory"},
        {other, "cannot load the drawing library " + other + ": undefined symbol: KivTreeGraphics"},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        try
        {
            Graphics::Load(c.path);
            ADD_FAILURE() << "loaded";
        }
        catch (const TreeDrawing::DrawingError& e)
        {
            EXPECT_EQ(e.what(), c.report);
        }
    }
}

} // namespace
