#include "ImportExport/KivImportExport/KivImporter.h"

#include <istream>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "Bedrock/Exception.h"
#include "Ferry/InputStreamBuffer.h"
#include "ImportExport/KivImportExport/KivDataObject.h"
#include "ImportExport/KivImportExport/KivFailureReport.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "ImportExport/KivImportExport/NexusTreeReader.h"
#include "Plx/KivData.h"

namespace KivImportExport
{

namespace
{

constexpr std::uint32_t kBufferSize = 4096;

} // namespace

KivImporter::KivImporter(boost::shared_ptr<Stowage::InputStream> stream)
    : Stowage::Importer(std::move(stream))
{
}

KivImporter::~KivImporter() = default;

boost::shared_ptr<Stowage::IDataObject> KivImporter::Import(boost::shared_ptr<Stowage::IDataObject>,
                                                            Bedrock::ILogContext& log,
                                                            Bedrock::IProgressMonitor& progress,
                                                            std::int32_t context)
{
    const boost::shared_ptr<IKivDataObject> document = boost::make_shared<KivDataObject>();
    if (!GetStream())
        return {};
    // A stream that the buffer refuses is the host's failure, not a read of ours: it passes
    // unreported.
    Ferry::InputStreamBuffer buffer(GetStream(), log, progress, context, kBufferSize);
    std::istream in(&buffer);

    // Only the reading is guarded, so the report always names a failure of the file's content.
    try
    {
        const auto record = boost::make_shared<Plx::KivData>();
        NexusTreeReader reader(in);
        record->Accept(reader);
        document->SetData(record);
    }
    catch (const Bedrock::Exception& e)
    {
        RaiseFailureReport(log, kImportFailed, GetStream()->GetURI(false), e, context,
                           "KivImporter", __LINE__);
    }
    return boost::dynamic_pointer_cast<Stowage::IDataObject>(document);
}

} // namespace KivImportExport
