#pragma once
// The format descriptor of NEXUS dendrogram files, and the library entry that makes it.

#include <cstdint>

#include "ImportExport/KivImportExport/KivImportExportExport.h"
#include "Stowage/Format.h"

namespace KivImportExport
{

class KivFormat final : public Stowage::Format
{
public:
    KivFormat();
    ~KivFormat() override;

    boost::shared_ptr<Stowage::Exporter>
    CreateExporter(boost::shared_ptr<Stowage::OutputStream> stream, std::uint32_t options,
                   void* hostContext) override;
    boost::shared_ptr<Stowage::Importer>
    CreateImporter(boost::shared_ptr<Stowage::InputStream> stream, std::uint32_t options,
                   void* hostContext) override;
    // True when one line read of the stream, cut at its first NUL byte and upper-cased, is
    // exactly "#NEXUS".
    bool CheckContent(boost::shared_ptr<Stowage::InputStream> stream) override;
    bool IsFormatFlagA() override;
    bool IsFormatFlagB() override;
    bool IsFormatFlagC() override;
    bool AcceptsDataObject(boost::shared_ptr<Stowage::IDataObject> document) override;
    bool IsFormatFlagD() override;
    bool IsFormatFlagE() override;
    std::wstring GetFormatNameA() override;
    std::wstring GetFormatNameB() override;
    std::wstring GetFilterText() override;
    std::wstring GetFormatNameC() override;
    std::wstring GetFormatNameD() override;
};

} // namespace KivImportExport

// A new KivFormat for 0, which the caller owns; null for any other value.
extern "C" KIVIMPORTEXPORT_EXPORT Stowage::Format* LoadFormat(std::int32_t version);
