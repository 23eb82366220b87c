#pragma once
// ForEachInTextualOrder: numbers in the order of their decimal texts, which is the order of a
// translation table's labels (KivData.h), for every writer of a table of numbered labels.

#include <cstdint>

namespace Plx
{

// Calls fn(k) for k = 1 to last, in the order of the bytes of their decimal texts: 1, 10, 100,
// ..., 11, ..., 2, 20, ...; so a table filled in this order takes each entry at its end, in linear
// time and with nothing sorted. From a number, the next is the number ten times it where that is
// not beyond `last`; else the number plus one, once the trailing 9s (and what would pass `last`)
// are dropped.
template <typename Fn> void ForEachInTextualOrder(std::uint64_t last, Fn&& fn)
{
    std::uint64_t number = 1;
    for (std::uint64_t i = 0; i < last; ++i)
    {
        fn(number);
        if (number <= last / 10)
        {
            number *= 10;
            continue;
        }
        while (number % 10 == 9 || number + 1 > last)
            number /= 10;
        ++number;
    }
}

} // namespace Plx
