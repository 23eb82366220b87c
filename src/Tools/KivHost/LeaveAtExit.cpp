#include "Tools/KivHost/LeaveAtExit.h"

#include <vector>

namespace KivHost
{

void KeepWithoutDestroying(std::shared_ptr<void> object)
{
    // Never deleted, so nothing in it is ever destroyed.
    static auto* const kept = new std::vector<std::shared_ptr<void>>;
    kept->push_back(std::move(object));
}

} // namespace KivHost
