#include "ImportExport/KivImportExport/KivExporter.h"

#include <ostream>
#include <utility>

#include <boost/pointer_cast.hpp>

#include "Bedrock/Exception.h"
#include "Ferry/OutputStreamBuffer.h"
#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "ImportExport/KivImportExport/KivFailureReport.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "ImportExport/KivImportExport/NexusTreeWriter.h"
#include "Plx/KivData.h"

namespace KivImportExport
{

namespace
{

constexpr std::uint32_t kBufferSize = 4096;

} // namespace

KivExporter::KivExporter(boost::shared_ptr<Stowage::OutputStream> stream)
    : Stowage::Exporter(std::move(stream))
{
}

KivExporter::~KivExporter() = default;

bool KivExporter::Export(boost::shared_ptr<Stowage::IDataObject> document,
                         Bedrock::ILogContext& log, Bedrock::IProgressMonitor& progress,
                         std::int32_t context)
{
    if (!GetStream())
        return false;
    boost::shared_ptr<IKivDataObject> data = boost::dynamic_pointer_cast<IKivDataObject>(document);
    if (!data)
        return false;
    // A stream that the buffer refuses is the host's failure, not a write of ours: it passes
    // unreported.
    Ferry::OutputStreamBuffer buffer(GetStream(), log, progress, context, kBufferSize);
    std::ostream out(&buffer);
    boost::shared_ptr<Plx::KivData> record = data->GetData();
    if (!record)
        return false;

    try
    {
        {
            NexusTreeWriter writer(out);
            record->Accept(writer);
        }
        // The text stream swallows a failed write into its state, and the buffer's destructor
        // would lose one at the end: flushing here is the last point where it can be reported.
        out.flush();
        if (!out)
            throw Bedrock::Exception("KivExporter", __LINE__, KivString(kWriteFailed), 0);
    }
    catch (const Bedrock::Exception& e)
    {
        RaiseFailureReport(log, kExportFailed, GetStream()->GetURI(false), e, context,
                           "KivExporter", __LINE__);
    }
    return true;
}

} // namespace KivImportExport
