#include "Plx/PackedText.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Texts of every kind of length, the short limit among them, written into a block of Room and
// read back in order.
TEST(PackedText, ReadsBackTextsOfAnyLength)
{
    const std::vector<std::string> texts = {
        "",
        "a",
        std::string(254, 'b'),
        std::string(255, 'c'),
        "d",
        std::string(256, 'e'),
        std::string(70000, 'f'),
        "",
    };
    std::size_t bytes = 0;
    for (const std::string& text : texts)
        bytes += text.size();
    std::string block(Plx::PackedText::Room(bytes), '\0');

    std::vector<std::uint8_t> shortLengths(texts.size());
    char* out = block.data();
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        char* const at = out;
        out = Plx::PackedText::End(at, std::copy(texts[i].begin(), texts[i].end(), at),
                                   shortLengths[i]);
    }
    EXPECT_LE(static_cast<std::size_t>(out - block.data()), block.size());

    const char* at = block.data();
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE("text " + std::to_string(i));
        const std::string_view text = Plx::PackedText::View(at, shortLengths[i]);
        EXPECT_EQ(text, texts[i]);
        EXPECT_EQ(shortLengths[i] == Plx::PackedText::kLong, texts[i].size() >= 255);
        at = text.data() + text.size();
    }
    EXPECT_EQ(at, out);
}

// The most room is needed where every text is exactly long: 255 bytes, four more each.
TEST(PackedText, RoomHoldsTextsThatAreAllLong)
{
    const std::string text(255, 'x');
    const std::size_t count = 9;
    std::string block(Plx::PackedText::Room(text.size() * count), '\0');
    char* out = block.data();
    std::uint8_t shortLength = 0;
    for (std::size_t i = 0; i < count; ++i)
        out = Plx::PackedText::End(out, std::copy(text.begin(), text.end(), out), shortLength);
    EXPECT_EQ(static_cast<std::size_t>(out - block.data()), block.size());
}

} // namespace
