#include "Tools/KivHost/SideTask.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using KivHost::SideTask;
using KivHost::SideTaskStart;

// Both starts give the work's result on the thread that their name says.
TEST(SideTaskTest, RunsTheWorkWhereItsStartSays)
{
    for (const SideTaskStart start : {SideTaskStart::kThread, SideTaskStart::kInGet})
    {
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id ranOn;
        SideTask task(
            [&]
            {
                ranOn = std::this_thread::get_id();
                return std::string("done");
            },
            start);
        EXPECT_EQ(task.OnThread(), start == SideTaskStart::kThread);
        EXPECT_EQ(task.Get(), "done");
        EXPECT_EQ(ranOn == caller, start == SideTaskStart::kInGet);
    }
}

// The caller's own work runs while the side's does: the side waits for it here, which would
// never end if the two ran one after the other.
TEST(SideTaskTest, OnAThreadItRunsBesideTheCaller)
{
    std::atomic<bool> callerWorking{false};
    SideTask task(
        [&]
        {
            while (!callerWorking.load())
                std::this_thread::yield();
            return 1;
        });
    callerWorking.store(true);
    EXPECT_EQ(task.Get(), 1);
}

TEST(SideTaskTest, GetThrowsWhatTheWorkThrew)
{
    for (const SideTaskStart start : {SideTaskStart::kThread, SideTaskStart::kInGet})
    {
        SideTask task([]() -> int { throw std::runtime_error("no room"); }, start);
        EXPECT_THROW(task.Get(), std::runtime_error);
    }
}

// A caller whose own work threw leaves without Get(): a started task is finished first, as its
// work reads what the caller held; deferred work is dropped unrun.
TEST(SideTaskTest, WithoutGetAThreadIsWaitedForAndDeferredWorkNeverRuns)
{
    std::atomic<int> runs{0};
    {
        SideTask started(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return ++runs;
            });
    }
    EXPECT_EQ(runs.load(), 1);
    {
        SideTask deferred([&] { return ++runs; }, SideTaskStart::kInGet);
    }
    EXPECT_EQ(runs.load(), 1);
}

// Every part runs, part 0 on the caller's thread and the others beside it, all at once: each part
// waits until all have started. What the parts throw comes out as the first one's in order.
TEST(SideTaskTest, RunPartsRunsEveryPartAtOnceAndThrowsTheFirstPartsException)
{
    constexpr std::size_t kParts = 4;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn(kParts);
    std::atomic<std::size_t> started{0};
    KivHost::RunParts(kParts,
                      [&](std::size_t part)
                      {
                          ranOn[part] = std::this_thread::get_id();
                          ++started;
                          while (started < kParts)
                              std::this_thread::yield();
                      });
    EXPECT_EQ(ranOn[0], caller);
    for (std::size_t part = 1; part < kParts; ++part)
        EXPECT_NE(ranOn[part], caller);

    const auto throwing = [](std::size_t part)
    {
        if (part >= 2)
            throw std::runtime_error("part " + std::to_string(part));
    };
    try
    {
        KivHost::RunParts(kParts, throwing);
        FAIL() << "nothing thrown";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "part 2");
    }
}

// A short walk stays whole; a long one takes at least two parts and at most kMostParts.
TEST(SideTaskTest, PartsOfWalkSplitsOnlyALongWalk)
{
    EXPECT_EQ(KivHost::PartsOfWalk(0), 1u);
    EXPECT_EQ(KivHost::PartsOfWalk(16383), 1u);
    const std::size_t parts = KivHost::PartsOfWalk(16384);
    EXPECT_GE(parts, 2u);
    EXPECT_LE(parts, KivHost::kMostParts);
}

} // namespace
