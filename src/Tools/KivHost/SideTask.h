#pragma once
// SideTask: one piece of work run on a thread of its own while the caller does another.

#include <algorithm>
#include <cstddef>
#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include <sched.h>

namespace KivHost
{

// Where a SideTask's work runs. kInGet is what a failure to start a thread falls back to; a
// caller may choose it too, as the tests do to try that path.
enum class SideTaskStart
{
    kThread,
    kInGet,
};

// The work starts on a new thread at once; Get() waits for it, then gives its result or throws
// what it threw. Where no thread can be had (a limit of processes), the work runs inside Get(),
// on the caller's thread, so that the two pieces of work still both get done, one after the
// other. A SideTask that goes without Get() (the caller's own work threw) first waits for a
// running thread, as the work may read what the caller holds, and never starts deferred work.
template <typename Result> class SideTask final
{
public:
    template <typename Work>
    explicit SideTask(Work work, SideTaskStart start = SideTaskStart::kThread)
        : m_result(Launch(std::move(work), start))
    {
    }

    SideTask(const SideTask&) = delete;
    SideTask& operator=(const SideTask&) = delete;

    ~SideTask()
    {
        if (m_onThread && m_result.valid())
            m_result.wait();
    }

    // Once only.
    Result Get() { return m_result.get(); }

    // False when the work waits for Get() to run it.
    bool OnThread() const { return m_onThread; }

private:
    template <typename Work> std::future<Result> Launch(Work work, SideTaskStart start)
    {
        if (start == SideTaskStart::kThread)
        {
            try
            {
                return std::async(std::launch::async, work);
            }
            catch (const std::system_error&)
            {
            }
        }
        m_onThread = false;
        return std::async(std::launch::deferred, std::move(work));
    }

    bool m_onThread = true;
    std::future<Result> m_result;
};

template <typename Work> SideTask(Work) -> SideTask<std::invoke_result_t<Work&>>;

template <typename Work> SideTask(Work, SideTaskStart) -> SideTask<std::invoke_result_t<Work&>>;

// The most parts of a walk that is split among SideTasks: past eight, the threads cost about what
// they take off.
constexpr std::size_t kMostParts = 8;

// The number of parts that a walk of `items` items, each of which waits on memory, is split into
// to run at once: one a processor that the process may run on, at least two, and at most
// kMostParts; a walk shorter than 16384 items stays whole, as a thread costs it more than it
// takes off.
inline std::size_t PartsOfWalk(std::size_t items)
{
    if (items < 16384)
        return 1;
    std::size_t processors = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        processors = static_cast<std::size_t>(CPU_COUNT(&allowed));
    return std::clamp<std::size_t>(processors, 2, kMostParts);
}

// Runs work(part) for each part of `parts` (at most kMostParts) at once: part 0 on the caller's
// thread, each other on a SideTask of its own. Returns once every part is done, or throws what
// the first part to throw, in the parts' order, threw.
template <typename Work> void RunParts(std::size_t parts, const Work& work)
{
    std::optional<SideTask<void>> others[kMostParts];
    for (std::size_t part = 1; part < parts; ++part)
        others[part].emplace([&work, part] { work(part); });
    work(0);
    for (std::size_t part = 1; part < parts; ++part)
        others[part]->Get();
}

} // namespace KivHost
