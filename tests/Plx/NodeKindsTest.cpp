/*
 * Fills Plx::NodeKinds with one flag per node, inner or leaf, and checks its counts against a
 * plain running count. Nodes are added in order first and queried afterwards. The sizes and
 * patterns put changes of kind on both sides of word ends.
 */
#include "Plx/NodeKinds.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace
{

struct KindsCase
{
    const char* name;
    std::size_t size;
    // Called again for the same node while checking, so it must depend on the node number alone.
    bool (*inner)(std::size_t node);
};

// Sizes on both sides of the 64-node words; kinds all alike, alternating, and scattered.
const KindsCase kKindsCases[] = {
    {"none", 0, [](std::size_t) { return true; }},
    {"one leaf", 1, [](std::size_t) { return false; }},
    {"one inner node", 1, [](std::size_t) { return true; }},
    {"a word of inner nodes", 64, [](std::size_t) { return true; }},
    {"a word and one more", 65, [](std::size_t n) { return n == 64; }},
    {"alternating over three words", 129, [](std::size_t n) { return n % 2 == 0; }},
    {"leaves only", 200, [](std::size_t) { return false; }},
    {"inner nodes at word ends", 256, [](std::size_t n) { return n % 64 == 63 || n % 64 == 0; }},
    {"scattered", 1000, [](std::size_t n) { return (n * 2654435761u >> 7) % 3 == 0; }},
};

TEST(NodeKinds, CountsEachKindBeforeEveryNode)
{
    for (const KindsCase& c : kKindsCases)
    {
        SCOPED_TRACE(c.name);
        Plx::NodeKinds kinds;
        kinds.Reserve(c.size);
        for (std::size_t n = 0; n < c.size; ++n)
            kinds.Add(c.inner(n));
        ASSERT_EQ(kinds.Size(), c.size);
        // Inner nodes seen before node n. When alternating, node 3 has inner nodes 0 and 2 before
        // it, hence 2 inner nodes and 1 leaf.
        std::size_t inner = 0;
        for (std::size_t n = 0; n < c.size; ++n)
        {
            ASSERT_EQ(kinds.InnerBefore(n), inner) << "before node " << n;
            ASSERT_EQ(kinds.LeavesBefore(n), n - inner) << "before node " << n;
            ASSERT_EQ(kinds.IsInner(n), c.inner(n)) << "node " << n;
            inner += c.inner(n) ? 1 : 0;
        }
        EXPECT_EQ(kinds.InnerCount(), inner);
    }
}

TEST(NodeKinds, SwapExchangesWholeContents)
{
    Plx::NodeKinds many;
    // 70 nodes fill more than one word, while the other object has a single leaf, so sizes, counts
    // and flags all differ.
    for (std::size_t n = 0; n < 70; ++n)
        many.Add(n < 5);
    Plx::NodeKinds one;
    one.Add(false);

    many.Swap(one);
    EXPECT_EQ(many.Size(), 1u);
    EXPECT_EQ(many.InnerCount(), 0u);
    EXPECT_FALSE(many.IsInner(0));
    EXPECT_EQ(one.Size(), 70u);
    EXPECT_EQ(one.InnerCount(), 5u);
    // Of the 69 nodes before node 69, 5 are inner.
    EXPECT_EQ(one.LeavesBefore(69), 64u);
    EXPECT_TRUE(one.IsInner(4));
}

} // namespace
