// Fuzz target: the tree model's Newick parser and writer on arbitrary text and label counts.

#include <cstddef>
#include <cstdint>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return KivFuzz::RunFuzzTarget(KivFuzz::CheckNewickParser, data, size);
}
