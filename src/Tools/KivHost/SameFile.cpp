/*
 * Compares what two paths lead to, and throws when both lead to one file.
 */
#include "Tools/KivHost/SameFile.h"

#include <sys/stat.h>

#include "Tools/KivHost/HostError.h"

namespace KivHost
{

void RefuseToOverwrite(const std::string& in, const std::string& out, const char* command)
{
    struct stat inStatus
    {
    };

    struct stat outStatus
    {
    };

    // When either path cannot be examined the check passes silently, leaving the command to go on.
    if (::stat(in.c_str(), &inStatus) != 0 || ::stat(out.c_str(), &outStatus) != 0)
        return;
    if (inStatus.st_dev == outStatus.st_dev && inStatus.st_ino == outStatus.st_ino)
        throw HostError("kivhost: " + out + " is " + in + " itself; " + command +
                        " writes nothing over the file that it reads");
}

} // namespace KivHost
