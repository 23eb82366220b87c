#pragma once
// RefuseToOverwrite: the check that a command never writes its output over the file it reads.

#include <string>

namespace KivHost
{

// Throws HostError where `out` is the file `in` itself: the same device and inode, whatever the
// names, links or hard links by which the two are reached. A missing `out` is never `in`.
// `command` names the command in the line ("normalize").
void RefuseToOverwrite(const std::string& in, const std::string& out, const char* command);

} // namespace KivHost
