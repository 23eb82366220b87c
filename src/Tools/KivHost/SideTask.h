#pragma once
// SideTask: one piece of work run on a thread of its own while the caller does another.

#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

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

} // namespace KivHost
