#include "Tools/KivHost/StandardDescriptors.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace KivHost
{

bool HoldStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd)
    {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number, which is `fd`: the ones below it are open by now.
        if (::open("/dev/null", O_RDONLY) != fd)
            return false;
    }
    return true;
}

} // namespace KivHost
