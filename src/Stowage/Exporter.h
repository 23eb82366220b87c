#pragma once
// Base of the exporters that formats create: one exporter writes documents to one output stream.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Stowage/IDataObject.h"
#include "Stowage/Streams.h"

namespace Stowage
{

class STOWAGE_EXPORT Exporter
{
public:
    virtual ~Exporter();

    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;

    boost::shared_ptr<OutputStream> GetStream() const { return m_stream; }

    // Writes `document` to the stream; false when there was nothing to write.
    virtual bool Export(boost::shared_ptr<IDataObject> document, Bedrock::ILogContext& log,
                        Bedrock::IProgressMonitor& progress, std::int32_t context) = 0;

protected:
    explicit Exporter(boost::shared_ptr<OutputStream> stream);

private:
    boost::shared_ptr<OutputStream> m_stream;
};

} // namespace Stowage
