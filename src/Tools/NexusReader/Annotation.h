#pragma once
// SplitAnnotation: the KEY=VALUE pairs of a node's annotation, as tree programs write them.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace NexusReader
{

namespace Detail
{

std::string_view Trimmed(std::string_view text);

// Bit 1: a double quote or a brace; bit 2: ","; bit 4: ":".
struct PartBreaks
{
    unsigned char of[256];

    constexpr PartBreaks() : of()
    {
        for (unsigned char c : {'"', '{', '}'})
            of[c] = 1;
        of[static_cast<unsigned char>(',')] = 2;
        of[static_cast<unsigned char>(':')] = 4;
    }
};

inline constexpr PartBreaks kPartBreaks;

// Calls `take(part)` for each part of `text` between `separator`s (',' or ':') that stand
// outside double quotes and braces.
template <typename Take> void ForEachPart(std::string_view text, char separator, Take&& take)
{
    const unsigned char mask = 1 | (separator == ',' ? 2 : 4);
    std::size_t start = 0;
    std::size_t depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if ((kPartBreaks.of[static_cast<unsigned char>(c)] & mask) == 0)
            continue;
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '{')
            ++depth;
        else if (!quoted && c == '}' && depth != 0)
            --depth;
        else if (c == separator && !quoted && depth == 0)
        {
            take(text.substr(start, i - start));
            start = i + 1;
        }
    }
    take(text.substr(start));
}

// Trimmed, and without the double quotes around it.
std::string_view Unquoted(std::string_view value);

// The pair of one part "KEY=VALUE", its value unquoted; an empty key for a part that is no pair.
std::pair<std::string_view, std::string_view> PairOf(std::string_view part);

} // namespace Detail

// Calls `take(key, value)` for each pair of an annotation's text (what follows "[&"), in the
// order written. "prob=0.98,height_95%_HPD={1.2,3.4},name=\"a,b\"" gives prob 0.98,
// height_95%_HPD {1.2,3.4} and name a,b: commas inside braces and double quotes do not split; a
// value's double quotes are taken off; blanks around keys and values are dropped. A part without
// "=" ("U", "R", "W 0.5") is no pair. NHX's "&NHX:S=human:B=100" (written [&&NHX:...]) gives S
// human and B 100. The views point into `text`.
template <typename Take> void ForEachAnnotationPair(std::string_view text, Take&& take)
{
    char separator = ',';
    if (text.substr(0, 4) == "&NHX")
    {
        text.remove_prefix(4);
        separator = ':';
    }
    Detail::ForEachPart(text, separator,
                        [&take](std::string_view part)
                        {
                            const auto [key, value] = Detail::PairOf(part);
                            if (!key.empty())
                                take(key, value);
                        });
}

// The pairs of ForEachAnnotationPair, as a list.
std::vector<std::pair<std::string_view, std::string_view>> SplitAnnotation(std::string_view text);

// The items of a list value "{1.2,3.4}" ("1.2" and "3.4"), each trimmed and unquoted as a value
// is; an item that is itself a list keeps its braces ("{{1,2},{3}}" gives "{1,2}" and "{3}"). A
// value that is no list is its only item; "{}" has none.
std::vector<std::string_view> SplitList(std::string_view value);

} // namespace NexusReader
