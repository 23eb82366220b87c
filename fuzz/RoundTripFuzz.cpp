// Fuzz target: import, export and import again through the plug-in module.

#include <cstddef>
#include <cstdint>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KivFuzz::LoadPluginOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return KivFuzz::RunFuzzTarget(KivFuzz::CheckRoundTrip, data, size);
}
