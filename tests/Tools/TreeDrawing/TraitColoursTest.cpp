#include "Tools/TreeDrawing/TraitColours.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using TreeDrawing::ColourTrait;
using TreeDrawing::kBlack;
using TreeDrawing::TraitColours;

// `count` distinct values, value i carried by count - i nodes, so that the first is the most
// frequent; then one node without a value.
std::vector<std::string> Skewed(std::size_t count, const std::string& prefix)
{
    std::vector<std::string> values;
    for (std::size_t i = 0; i < count; ++i)
        values.insert(values.end(), count - i, prefix + std::to_string(i));
    values.emplace_back();
    return values;
}

TraitColours Coloured(const std::vector<std::string>& values)
{
    return ColourTrait(std::vector<std::string_view>(values.begin(), values.end()));
}

TEST(TraitColours, GivesCategoriesTheirOwnColoursMostFrequentFirst)
{
    struct LegendCase
    {
        std::size_t values;
        std::size_t entries;
        const char* first;
        const char* last;
    };

    const LegendCase cases[] = {
        {1, 1, "v0", "v0"},
        {12, 12, "v0", "v11"},
        {13, 12, "v0", "other (2 values)"},
        {40, 12, "v0", "other (29 values)"},
    };
    for (const LegendCase& c : cases)
    {
        SCOPED_TRACE(c.values);
        const std::vector<std::string> values = Skewed(c.values, "v");
        const TraitColours colours = Coloured(values);
        EXPECT_FALSE(colours.numeric);
        ASSERT_EQ(colours.legend.size(), c.entries);
        EXPECT_EQ(colours.legend.front().text, c.first);
        EXPECT_EQ(colours.legend.back().text, c.last);
        ASSERT_EQ(colours.ofNode.size(), values.size());
        EXPECT_EQ(colours.ofNode.back(), kBlack);
        // Each entry its own colour, and every node the colour of its entry.
        std::set<TreeDrawing::Rgb> distinct;
        for (const auto& entry : colours.legend)
            distinct.insert(entry.colour);
        EXPECT_EQ(distinct.size(), c.entries);
        EXPECT_EQ(colours.ofNode.front(), colours.legend.front().colour);
        EXPECT_EQ(colours.ofNode[values.size() - 2], colours.legend.back().colour);
    }
    // Equal counts go in byte order; names that look alike stay apart.
    const TraitColours tied = Coloured({"b", "a", "B", "a", "b"});
    ASSERT_EQ(tied.legend.size(), 3u);
    EXPECT_EQ(tied.legend[0].text, "a");
    EXPECT_EQ(tied.legend[1].text, "b");
    EXPECT_EQ(tied.legend[2].text, "B");
}

TEST(TraitColours, GivesManyNumbersAGradientOverTheirRange)
{
    std::vector<std::string> values;
    for (int i = 0; i <= 20; ++i)
        values.push_back(std::to_string(0.5 + i * 0.0125));
    values.emplace_back();
    const TraitColours colours = Coloured(values);
    EXPECT_TRUE(colours.numeric);
    EXPECT_EQ(colours.legend.front().text, "0.5");
    EXPECT_EQ(colours.legend.back().text, "0.75");
    EXPECT_EQ(colours.ofNode.front(), colours.legend.front().colour);
    EXPECT_EQ(colours.ofNode[20], colours.legend.back().colour);
    EXPECT_EQ(colours.ofNode.back(), kBlack);
    EXPECT_EQ(TreeDrawing::GradientColour(5, 5, 5), TreeDrawing::GradientColour(0.5, 0, 1));

    // A dozen numbers or fewer read as categories, and so does a mix with a word.
    EXPECT_FALSE(Coloured(Skewed(12, "")).numeric);
    values.front() = "high";
    EXPECT_FALSE(Coloured(values).numeric);
}

} // namespace
