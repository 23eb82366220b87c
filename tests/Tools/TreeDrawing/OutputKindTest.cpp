/*
 * Checks that the output format follows from a path's extension, whatever its case, and that other
 * paths give no kind.
 */
#include "Tools/TreeDrawing/OutputKind.h"

#include <optional>

#include <gtest/gtest.h>

namespace
{

using TreeDrawing::OutputKind;

TEST(OutputKind, TakesTheKindFromTheExtension)
{
    struct KindCase
    {
        const char* path;
        std::optional<OutputKind> kind;
    };

    // The dot must be in the last part of the path: "html" has none, and the one in "dir.svg/tree"
    // belongs to the directory.
    const KindCase cases[] = {
        {"tree.svg", OutputKind::Svg},
        {"out/tree.PNG", OutputKind::Png},
        {"a.b.pdf", OutputKind::Pdf},
        {"tree.html", OutputKind::Page},
        {"out/tree.HTM", OutputKind::Page},
        {"tree.jpg", std::nullopt},
        {"tree", std::nullopt},
        {"html", std::nullopt},
        {"dir.svg/tree", std::nullopt},
        {"/dev/stdout", std::nullopt},
    };
    for (const KindCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TreeDrawing::OutputKindOfPath(c.path), c.kind);
    }
}

} // namespace
