#include "Plx/CTree.h"

namespace Plx
{

CTree::CTree() = default;

CTree::~CTree() = default;

std::int16_t CTree::SetupFromNewick(const char*, char**, std::int32_t)
{
    return 1;
}

std::string CTree::WriteNewickTreeBlock(bool, bool) const
{
    return {};
}

} // namespace Plx
