/*
 * Gives the default answers for formats that do not override these queries. They only read members
 * fixed at construction, so threads may call them at once. The filter name and extensions stay
 * empty here, and their references last as long as the format.
 */
#include "Stowage/Format.h"

namespace Stowage
{

Format::Format(bool internal) : m_internal(internal) {}

Format::~Format() = default;

// The host's signature takes the pointer by value.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
bool Format::CanExportPartially(boost::shared_ptr<IDataObject>)
{
    return false;
}

bool Format::IsInternalFormat()
{
    return m_internal;
}

bool Format::IsBinary()
{
    return false;
}

bool Format::IsNative()
{
    return false;
}

bool Format::ExporterSavesContent()
{
    return true;
}

bool Format::AlwaysCheckContentForExtension(const std::wstring&, bool& checkAlways)
{
    checkAlways = false;
    return false;
}

const std::wstring& Format::GetFilterName()
{
    return m_filterName;
}

const std::vector<std::wstring>& Format::GetSupportedExtensions()
{
    return m_extensions;
}

} // namespace Stowage
