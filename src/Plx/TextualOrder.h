#pragma once
// ForEachInTextualOrder, ForEachTextInTextualOrder: numbers, and their decimal texts, in the
// order of those texts, which is the order of a translation table's labels (KivData.h), for every
// writer of a table of numbered labels.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Plx
{

// Calls fn(k, text) for k = 1 to last, in the order of the bytes of their decimal texts: 1, 10,
// 100, ..., 11, ..., 2, 20, ...; `text` is k's decimal text, valid for the call. A table filled in
// this order takes each entry at its end, in linear time and with nothing sorted. From a number,
// the next is the number ten times it where that is not beyond `last` (its text and a "0"); else
// the number plus one, once the trailing 9s (and what would pass `last`) are dropped, which
// drops as many digits of its text and adds one to the last: so no text is made from a number.
template <typename Fn> void ForEachTextInTextualOrder(std::uint64_t last, Fn&& fn)
{
    char text[24] = {'1'};
    std::size_t size = 1;
    std::uint64_t number = 1;
    for (std::uint64_t i = 0; i < last; ++i)
    {
        fn(number, std::string_view(text, size));
        if (i + 1 == last)
            break;
        if (number <= last / 10)
        {
            number *= 10;
            text[size++] = '0';
            continue;
        }
        while (number % 10 == 9 || number + 1 > last)
        {
            number /= 10;
            --size;
        }
        ++number;
        ++text[size - 1];
    }
}

// Calls fn(k) for k = 1 to last, in the order of ForEachTextInTextualOrder.
template <typename Fn> void ForEachInTextualOrder(std::uint64_t last, Fn&& fn)
{
    ForEachTextInTextualOrder(last, [&fn](std::uint64_t number, std::string_view) { fn(number); });
}

} // namespace Plx
