#include "Plx/BranchLength.h"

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
        EXPECT_EQ(Plx::IsBranchLength(c.text), c.isLength) << '"' << c.text << '"';
}

} // namespace
