#pragma once
// The bytes of Newick text, and when a label must be quoted: for CTree, which reads and writes
// the text, and for every other writer of text that CTree is to read.

#include <cstdint>
#include <string>
#include <string_view>

namespace Plx
{

// Byte classes, looked up rather than tested, since every byte of a text passes through them.
enum : std::uint8_t
{
    kNewickWord = 0,        // part of an unquoted label or a branch length
    kNewickBlank = 1,       // space, tab, line feed, vertical tab, form feed, carriage return
    kNewickPunctuation = 2, // ( ) [ ] ' : ; ,
    kNewickEnd = 3,         // NUL, which ends the text
};

struct NewickByteClasses
{
    std::uint8_t of[256] = {};

    constexpr NewickByteClasses()
    {
        for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
            of[c] = kNewickBlank;
        for (unsigned char c : {'(', ')', '[', ']', '\'', ':', ';', ','})
            of[c] = kNewickPunctuation;
        of[0] = kNewickEnd;
    }
};

inline constexpr NewickByteClasses kNewickByteClasses;

inline std::uint8_t NewickClassOf(char c) noexcept
{
    return kNewickByteClasses.of[static_cast<unsigned char>(c)];
}

// Whether `label` must be quoted to be read back as it is: it holds a byte that ends an
// unquoted label. An empty label needs none.
inline bool NeedsQuotes(std::string_view label) noexcept
{
    for (const char c : label)
        if (NewickClassOf(c) != kNewickWord)
            return true;
    return false;
}

// Appends `label` to Newick text: as it is, or where it NeedsQuotes, as '...' with each quote
// inside doubled.
inline void AppendNewickLabel(std::string& out, std::string_view label)
{
    if (!NeedsQuotes(label))
    {
        out.append(label);
        return;
    }
    out += '\'';
    for (const char c : label)
    {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
}

} // namespace Plx
