#pragma once
// IsBranchLength: the grammar of a branch length in Newick text, for every reader of it.

#include <cstddef>
#include <string_view>

#include "Plx/NewickLabel.h"

namespace Plx
{

// An optional sign, digits with an optional point (at least one digit in all), an optional
// exponent with an optional sign and at least one digit: 3, -0.5, .5, 2., 1e-05, 1.5E+3.
inline bool IsBranchLength(std::string_view text) noexcept
{
    std::size_t i = 0;
    const auto digits = [&]
    {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

// The same grammar read where a branch length starts in NUL-terminated Newick text, in one
// pass for a reader that would otherwise find the word's end first and read it again: where the
// word of Newick bytes at `p` (kNewickWord) is a branch length, the end of that word; else null.
// The longest prefix of the grammar ends a word that is a length exactly when the byte after it
// ends the word too, so nothing is read twice.
inline const char* EndOfBranchLength(const char* p) noexcept
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (*p == '-' || *p == '+')
        ++p;
    const char* const digits = p;
    while (isDigit(*p))
        ++p;
    bool mantissa = p != digits;
    if (*p == '.')
    {
        ++p;
        const char* const fraction = p;
        while (isDigit(*p))
            ++p;
        mantissa = mantissa || p != fraction;
    }
    if (!mantissa)
        return nullptr;
    if (*p == 'e' || *p == 'E')
    {
        const char* exponent = p + 1;
        if (*exponent == '-' || *exponent == '+')
            ++exponent;
        if (!isDigit(*exponent))
            return nullptr;
        while (isDigit(*exponent))
            ++exponent;
        p = exponent;
    }
    return NewickClassOf(*p) == kNewickWord ? nullptr : p;
}

} // namespace Plx
