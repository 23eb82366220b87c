// Fuzz target: the format's content check on arbitrary first reads and counts.

#include <cstddef>
#include <cstdint>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return KivFuzz::RunFuzzTarget(KivFuzz::CheckContentCheck, data, size);
}
