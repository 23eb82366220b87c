#include "Plx/BranchLength.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace
{

struct LengthCase
{
    const char* text;
    bool isLength;
};

const LengthCase kLengthCases[] = {
    {"3", true},      {"-0.5", true},   {"+2", true},    {".5", true},     {"2.", true},
    {"1e-05", true},  {"1.5E+3", true}, {"0", true},     {"", false},      {"-", false},
    {".", false},     {"-.", false},    {"1e", false},   {"1e+", false},   {"e5", false},
    {"1.2.3", false}, {"1e5.0", false}, {"0x10", false}, {"1 ", false},    {"inf", false},
    {"nan", false},   {"1,5", false},   {"--1", false},  {"1e--5", false},
};

TEST(BranchLength, AcceptsSignedDecimalsWithExponents)
{
    for (const LengthCase& c : kLengthCases)
    {
        EXPECT_EQ(Plx::IsBranchLength(c.text), c.isLength) << '"' << c.text << '"';
        // Again at the very end of its memory, with no NUL after it, as in a reader's buffer:
        // a look past the text is a heap overflow that the sanitizer build reports.
        const std::string_view text(c.text);
        const auto copy = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), copy.get());
        EXPECT_EQ(Plx::IsBranchLength(std::string_view(copy.get(), text.size())), c.isLength)
            << '"' << c.text << "\" at the end of its memory";
    }
}

// Read where a length starts in Newick text: the end of the word of Newick bytes there exactly
// when that word is a length, for each case followed by each kind of byte that ends a word.
TEST(BranchLength, EndOfBranchLengthAgreesWithTheGrammarOfTheWord)
{
    for (const LengthCase& c : kLengthCases)
    {
        for (const char* after : {"", ",", ")", ";", " ", "[c]", "'"})
        {
            const std::string text = std::string(c.text) + after;
            std::size_t word = 0;
            while (word < text.size() && Plx::NewickClassOf(text[word]) == Plx::kNewickWord)
                ++word;
            const bool isLength = Plx::IsBranchLength(std::string_view(text).substr(0, word));
            const char* end = Plx::EndOfBranchLength(text.c_str());
            SCOPED_TRACE('"' + text + '"');
            if (isLength)
                EXPECT_EQ(end, text.c_str() + word);
            else
                EXPECT_EQ(end, nullptr);
        }
    }
}

} // namespace
