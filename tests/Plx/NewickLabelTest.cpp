#include "Plx/NewickLabel.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace
{

// Every byte value, the high ones among them: a byte of 0x80 or more is part of a word (UTF-8
// names), and its look-up stays within the table, which the sanitizer build checks.
TEST(NewickLabel, ClassifiesEveryByte)
{
    const std::string_view blanks(" \t\n\v\f\r");
    const std::string_view punctuation("()[]':;,");
    for (int value = 0; value < 256; ++value)
    {
        SCOPED_TRACE(value);
        const char c = static_cast<char>(value);
        std::uint8_t expected = Plx::kNewickWord;
        if (value == 0)
            expected = Plx::kNewickEnd;
        else if (blanks.find(c) != std::string_view::npos)
            expected = Plx::kNewickBlank;
        else if (punctuation.find(c) != std::string_view::npos)
            expected = Plx::kNewickPunctuation;
        EXPECT_EQ(Plx::NewickClassOf(c), expected);
        EXPECT_EQ(Plx::NeedsQuotes(std::string_view(&c, 1)), expected != Plx::kNewickWord);
    }
}

struct QuoteCase
{
    const char* name;
    std::string label;
    std::string written;
};

const QuoteCase kQuoteCases[] = {
    {"a word", "Homo_sapiens", "Homo_sapiens"},
    {"empty", "", ""},
    {"a length-like word", "0.95", "0.95"},
    {"high bytes", "caf\xc3\xa9\xff", "caf\xc3\xa9\xff"},
    {"a blank", "a b", "'a b'"},
    {"a quote is doubled", "it's", "'it''s'"},
    {"punctuation", "x:1", "'x:1'"},
    {"a NUL", std::string("a\0b", 3), std::string("'a\0b'", 5)},
};

TEST(NewickLabel, QuotesALabelOnlyWhereItNeedsIt)
{
    for (const QuoteCase& c : kQuoteCases)
    {
        SCOPED_TRACE(c.name);
        std::string out = "(";
        Plx::AppendNewickLabel(out, c.label);
        EXPECT_EQ(out, "(" + c.written);
    }
}

} // namespace
