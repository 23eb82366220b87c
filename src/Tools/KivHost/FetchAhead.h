#pragma once
// FetchAhead: work on items that each touch a place of a large array, done a few items late so
// that the place is fetched meanwhile.

#include <cstddef>

namespace KivHost
{

// A walk that touches, for each item, one place of an array far larger than the caches (a leaf's
// string among a million) stalls on every item, as the next place is only known once the walk
// has moved on. Given here, an item waits while the next kAhead items are given, and its place
// is fetched in the meantime, so several fetches overlap: work(item) runs for every item, in the
// order given, kAhead items after it was given, and at Finish for the last ones.
template <typename Item, std::size_t kAhead = 8> class FetchAhead final
{
public:
    template <typename Work> void Give(const Item& item, const void* place, Work&& work)
    {
        Item& slot = m_waiting[m_given % kAhead];
        if (m_given >= kAhead)
            work(slot);
        slot = item;
        __builtin_prefetch(place, 1);
        ++m_given;
    }

    // Works on the items still waiting; the queue is empty after.
    template <typename Work> void Finish(Work&& work)
    {
        for (std::size_t i = m_given > kAhead ? m_given - kAhead : 0; i < m_given; ++i)
            work(m_waiting[i % kAhead]);
        m_given = 0;
    }

private:
    Item m_waiting[kAhead] = {};
    std::size_t m_given = 0;
};

} // namespace KivHost
