/*
 * Numbers documents from one shared counter starting at 1; the atomic increment keeps ids distinct
 * across threads.
 */
#include "Stowage/DataObject.h"

#include <atomic>

namespace Stowage
{

namespace
{

std::atomic<std::uint64_t> g_nextUniqueId{1};

} // namespace

IDataObject::~IDataObject() = default;

DataObject::DataObject(const std::wstring& type) : m_type(type), m_uniqueId(g_nextUniqueId++) {}

DataObject::~DataObject() = default;

} // namespace Stowage
