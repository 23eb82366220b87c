// The options of mimalloc for a program linked with it (kivhost, and the benchmarks that stand in
// for it), chosen before anything allocates.

#include <algorithm>

#include <mimalloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

// 2 MiB pages where the system has them, and for a large input one reserve of them that every
// block of the run comes from: a record of a million entries then costs a few hundred page
// faults instead of tens of thousands. mimalloc takes both only before it sets its first memory
// up, which the libraries' constructors already use, so this runs from .preinit_array, ahead of
// them and of the C library's own set-up: only system calls here. The reserve is address space;
// its pages are cleared only when used. Eight times the largest file named is more than any
// command's peak (--via-model holds under 6.5 times the file), and a file too small to matter
// gets none, so that a small run keeps small pages. Under a limit of address space or data
// (ulimit -v, -d) the reserve takes at most half of it, so that what is not the allocator's, the
// plug-in's own mapping among it, still finds room.
void ChooseAllocatorOptions(int argc, char** argv, char** /*environment*/)
{
    mi_option_enable(mi_option_large_os_pages);
    constexpr long long kSmallestReserved = 4LL << 20;
    long long largest = 0;
    for (int i = 1; i < argc; ++i)
    {
        struct stat status;
        if (::stat(argv[i], &status) == 0 && S_ISREG(status.st_mode) && status.st_size > largest)
            largest = status.st_size;
    }
    if (largest < kSmallestReserved)
        return;
    long long reserve = std::min(8 * largest, 64LL << 30);
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA})
    {
        struct rlimit limit;
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            reserve = std::min(reserve, static_cast<long long>(limit.rlim_cur / 2));
    }
    if (reserve >= kSmallestReserved)
        mi_option_set(mi_option_reserve_os_memory, static_cast<long>(reserve >> 10));
}

[[gnu::section(".preinit_array"),
  gnu::used]] void (*const kChooseAllocatorOptions)(int, char**, char**) = ChooseAllocatorOptions;

} // namespace
