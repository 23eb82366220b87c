/*
 * Stores a document's state in plain members behind the interface's accessors. Type and id are set
 * in the constructor and have no setter here; the rest starts empty or zero until set. Setters
 * only store: none touches a file or runs the save callback.
 */
#pragma once
// The host's base of every document: keeps the IDataObject state for the classes derived from it.

#include "Stowage/IDataObject.h"

namespace Stowage
{

class STOWAGE_EXPORT DataObject : public IDataObject
{
public:
    ~DataObject() override;

    // Returns a reference to the member, so a caller holding it sees the text change after
    // SetPath; copy it to keep the old value.
    const std::wstring& GetPath() const override { return m_path; }

    void SetPath(const std::wstring& path) override { m_path = path; }

    const std::wstring& GetName() const override { return m_name; }

    void SetName(const std::wstring& name) override { m_name = name; }

    std::uint64_t GetUniqueId() const override { return m_uniqueId; }

    const std::wstring& GetType() const override { return m_type; }

    const std::wstring& GetFormatType() const override { return m_formatType; }

    void SetFormatType(const std::wstring& formatType) override { m_formatType = formatType; }

    void SetSaveCallback(SaveCallback callback) override { m_saveCallback = std::move(callback); }

    std::int64_t GetFileModificationTime() const override { return m_modificationTime; }

    void SetFileModificationTime(std::int64_t seconds) override { m_modificationTime = seconds; }

    Properties& GetProperties() override { return m_properties; }

protected:
    explicit DataObject(const std::wstring& type);

private:
    std::wstring m_type;
    std::wstring m_path;
    std::wstring m_name;
    std::wstring m_formatType;
    SaveCallback m_saveCallback;
    Properties m_properties;
    // Has no default value: the constructor must set it.
    std::uint64_t m_uniqueId;
    std::int64_t m_modificationTime = 0;
};

} // namespace Stowage
