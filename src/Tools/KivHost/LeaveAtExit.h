#pragma once
// What a finished job leaves behind for the process's end, instead of freeing it piece by piece.

#include <memory>
#include <utility>

namespace KivHost
{

// Holds `object` (a pointer that owns the rest) until the process ends, without destroying it.
void KeepWithoutDestroying(std::shared_ptr<void> object);

// Keeps `object`, as a rule a smart pointer to a document or model, alive to the end of the
// process and never destroys it: the system takes its memory back at exit at once, where
// freeing a record of a million entries block by block costs a tenth of a run. Only for the last
// objects of a job whose output is flushed and checked, and only for ones that need nothing done
// when they go (no files, not the plug-in library). They stay reachable from a global, so a leak
// checker does not report them.
template <typename T> void LeaveAtExit(T object)
{
    KeepWithoutDestroying(std::make_shared<T>(std::move(object)));
}

} // namespace KivHost
