#pragma once
// IsBranchLength: the grammar of a branch length in Newick text, for every reader of it.

#include <cstddef>
#include <string_view>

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

} // namespace Plx
