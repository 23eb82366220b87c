/*
 * Joins a location's scheme and path as text, and makes a Path from the path alone, whatever the
 * scheme.
 */
#include "Bedrock/URI.h"

namespace Bedrock
{

std::wstring URI::ToString() const
{
    return m_scheme + L":" + m_path;
}

Path PathFromURI(const URI& location)
{
    return Path(location.GetPath());
}

} // namespace Bedrock
