#pragma once
// Exports a tree document to one output stream as a NEXUS file.

#include "Stowage/Exporter.h"

namespace KivImportExport
{

class KivExporter final : public Stowage::Exporter
{
public:
    explicit KivExporter(boost::shared_ptr<Stowage::OutputStream> stream);
    ~KivExporter() override;

    // False when there is nothing to write (no stream, another kind of document, no record).
    // A failure of the writer or of the stream is logged at level 3 as
    // "Failed to export <path>: <reason>" and raised; every other exception passes unchanged.
    bool Export(boost::shared_ptr<Stowage::IDataObject> document, Bedrock::ILogContext& log,
                Bedrock::IProgressMonitor& progress, std::int32_t context) override;
};

} // namespace KivImportExport
