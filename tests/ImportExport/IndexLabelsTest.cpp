#include "ImportExport/KivImportExport/IndexLabels.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace
{

// Counts around each carry into a new digit: every label is its index in decimal, they lie back
// to back in a block of exactly their bytes, and each can be written over.
TEST(IndexLabels, AreTheDecimalIndicesBackToBackInABlockOfTheirSize)
{
    for (const std::size_t count : {1u, 2u, 9u, 10u, 11u, 99u, 100u, 101u, 1000u, 1001u, 123457u})
    {
        SCOPED_TRACE(count);
        KivImportExport::IndexLabels labels(count);
        ASSERT_EQ(labels.Count(), count);
        char** label = labels.Get();
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < count; ++i)
        {
            ASSERT_EQ(std::string(label[i]), std::to_string(i));
            if (i > 0)
            {
                ASSERT_EQ(label[i], label[i - 1] + std::strlen(label[i - 1]) + 1);
            }
            bytes += std::to_string(i).size() + 1;
        }
        EXPECT_EQ(KivImportExport::IndexLabels::BlockSize(count), bytes);
        label[count - 1][0] = 'x';
        EXPECT_EQ(label[count - 1][0], 'x');
    }
}

TEST(IndexLabels, NoneForNoLeaves)
{
    KivImportExport::IndexLabels labels(0);
    EXPECT_EQ(labels.Get(), nullptr);
    EXPECT_EQ(labels.Count(), 0u);
    EXPECT_EQ(KivImportExport::IndexLabels::BlockSize(0), 0u);
}

} // namespace
