#pragma once
// Base of the importers that formats create: one importer reads one input stream into a document.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Stowage/IDataObject.h"
#include "Stowage/Streams.h"

namespace Stowage
{

class STOWAGE_EXPORT Importer
{
public:
    virtual ~Importer();

    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;

    // The stream given at construction, the same at every call; empty when there is none.
    boost::shared_ptr<InputStream> GetStream() const { return m_stream; }

    // Reads the stream into a new document. `target` is a document that the host may offer to
    // import into; importers are free to ignore it. `context` is the host's own integer, passed
    // on to the stream buffers and reports.
    virtual boost::shared_ptr<IDataObject> Import(boost::shared_ptr<IDataObject> target,
                                                  Bedrock::ILogContext& log,
                                                  Bedrock::IProgressMonitor& progress,
                                                  std::int32_t context) = 0;

protected:
    explicit Importer(boost::shared_ptr<InputStream> stream);

private:
    boost::shared_ptr<InputStream> m_stream;
};

} // namespace Stowage
