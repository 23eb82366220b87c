// Fuzz target: the NEXUS tree reader on arbitrary bytes, whole, in short reads and with a read
// error.

#include <cstddef>
#include <cstdint>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return KivFuzz::RunFuzzTarget(KivFuzz::CheckReader, data, size);
}
