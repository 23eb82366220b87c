#include "Plx/TextualOrder.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace
{

std::vector<std::string> Walked(std::uint64_t last)
{
    std::vector<std::string> texts;
    Plx::ForEachInTextualOrder(last, [&](std::uint64_t k) { texts.push_back(std::to_string(k)); });
    return texts;
}

// The texts as the walk gives them, each checked against its number.
std::vector<std::string> WalkedTexts(std::uint64_t last)
{
    std::vector<std::string> texts;
    Plx::ForEachTextInTextualOrder(last,
                                   [&](std::uint64_t k, std::string_view text)
                                   {
                                       EXPECT_EQ(text, std::to_string(k));
                                       texts.emplace_back(text);
                                   });
    return texts;
}

std::vector<std::string> Sorted(std::uint64_t last)
{
    std::vector<std::string> texts;
    for (std::uint64_t k = 1; k <= last; ++k)
        texts.push_back(std::to_string(k));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Every count up to past a thousand, where each power of ten and each run of 9s ends a step,
// and counts just around the larger powers.
TEST(TextualOrder, GivesOneToLastAsTheirTextsSort)
{
    std::vector<std::uint64_t> counts;
    for (std::uint64_t last = 0; last <= 1210; ++last)
        counts.push_back(last);
    for (const std::uint64_t last : {9999u, 10000u, 10001u, 99999u, 100000u, 123456u})
        counts.push_back(last);
    for (const std::uint64_t last : counts)
    {
        SCOPED_TRACE(last);
        const std::vector<std::string> sorted = Sorted(last);
        ASSERT_EQ(Walked(last), sorted);
        ASSERT_EQ(WalkedTexts(last), sorted);
    }
}

} // namespace
