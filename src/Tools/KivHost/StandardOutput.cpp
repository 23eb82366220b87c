/*
 * Passes results to stdio's stdout and turns a failed write or flush into a HostError.
 */
#include "Tools/KivHost/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Tools/KivHost/HostError.h"

namespace KivHost
{

namespace
{

[[noreturn]] void Fail()
{
    // Saved first, since the calls below may change errno.
    const int error = errno;
    std::clearerr(stdout);
    throw HostError(std::string("kivhost: cannot write to standard output: ") +
                    std::strerror(error));
}

} // namespace

StandardOutput::~StandardOutput()
{
    // A destructor must not throw, so a failure here goes unreported.
    std::fflush(stdout);
}

void StandardOutput::Write(const char* data, std::size_t size)
{
    if (std::fwrite(data, 1, size, stdout) != size)
        Fail();
}

void StandardOutput::Flush()
{
    // ferror also catches a failure that an earlier write left flagged.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        Fail();
}

} // namespace KivHost
