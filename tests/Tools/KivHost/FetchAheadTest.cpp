#include "Tools/KivHost/FetchAhead.h"

#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Every item is worked on once, in the order given: each kAhead items after it was given, and
// the rest at Finish, after which the queue starts again empty.
TEST(FetchAhead, WorksOnEveryItemInOrderAFewItemsLate)
{
    constexpr std::size_t kAhead = 8;
    const std::vector<int> places(200);
    for (const std::size_t count : {0u, 1u, 7u, 8u, 9u, 100u})
    {
        SCOPED_TRACE(count);
        KivHost::FetchAhead<int, kAhead> queue;
        std::vector<int> done;
        const auto work = [&](int item) { done.push_back(item); };
        for (std::size_t i = 0; i < count; ++i)
        {
            queue.Give(static_cast<int>(i), &places[i], work);
            ASSERT_EQ(done.size(), i + 1 > kAhead ? i + 1 - kAhead : 0);
        }
        queue.Finish(work);
        std::vector<int> given(count);
        for (std::size_t i = 0; i < count; ++i)
            given[i] = static_cast<int>(i);
        EXPECT_EQ(done, given);
        queue.Finish(work);
        EXPECT_EQ(done.size(), count);
    }
}

} // namespace
