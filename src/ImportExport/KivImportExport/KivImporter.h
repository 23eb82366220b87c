#pragma once
// Imports one NEXUS input stream as a new tree document.

#include "Stowage/Importer.h"

namespace KivImportExport
{

class KivImporter final : public Stowage::Importer
{
public:
    explicit KivImporter(boost::shared_ptr<Stowage::InputStream> stream);
    ~KivImporter() override;

    // Reads the stream into a new KivDataObject. A failure of the reader is logged at level 3 as
    // "Failed to import <path>: <reason>" and raised; every other exception passes unchanged.
    boost::shared_ptr<Stowage::IDataObject> Import(boost::shared_ptr<Stowage::IDataObject> target,
                                                   Bedrock::ILogContext& log,
                                                   Bedrock::IProgressMonitor& progress,
                                                   std::int32_t context) override;
};

} // namespace KivImportExport
