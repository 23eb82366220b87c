#pragma once
// The host's document interface: what the document storage framework keeps for every document.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Stowage/StowageExport.h"

namespace Stowage
{

class STOWAGE_EXPORT IDataObject
{
public:
    using SaveCallback = std::function<void(IDataObject&)>;
    using Properties = std::map<std::wstring, std::wstring>;

    virtual ~IDataObject();

    virtual const std::wstring& GetPath() const = 0;
    virtual void SetPath(const std::wstring& path) = 0;
    virtual const std::wstring& GetName() const = 0;
    virtual void SetName(const std::wstring& name) = 0;
    // Distinct for every document made in this process.
    virtual std::uint64_t GetUniqueId() const = 0;
    // The kind of document, as given by the class that made it.
    virtual const std::wstring& GetType() const = 0;
    virtual const std::wstring& GetFormatType() const = 0;
    virtual void SetFormatType(const std::wstring& formatType) = 0;
    virtual void SetSaveCallback(SaveCallback callback) = 0;
    // Seconds since the epoch; 0 when not known.
    virtual std::int64_t GetFileModificationTime() const = 0;
    virtual void SetFileModificationTime(std::int64_t seconds) = 0;
    virtual Properties& GetProperties() = 0;
};

} // namespace Stowage
