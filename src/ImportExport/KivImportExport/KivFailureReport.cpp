/*
 * Turns a caught exception into one logged and raised report: the path fills %1 and the reason's
 * text %2, so the order of the two insertions must match the message texts. Control does not come
 * back, which lets callers end a catch block with this call.
 */
#include "ImportExport/KivImportExport/KivFailureReport.h"

#include <cerrno>
#include <string>

#include "Bedrock/LogAndThrow.h"
#include "Bedrock/MsgFormat.h"
#include "ImportExport/KivImportExport/KivMessages.h"

namespace KivImportExport
{

void RaiseFailureReport(Bedrock::ILogContext& log, std::uint32_t reportId,
                        const Bedrock::URI& location, const Bedrock::Exception& reason,
                        std::int32_t context, const char* sourceName, int sourceLine)
{
    const std::wstring path = Bedrock::PathFromURI(location).AsString();
    const std::wstring report = Bedrock::MsgFormat(KivString(reportId))
                                << path << reason.GetMessageText();
    Bedrock::LogAndThrowImpl(log, Bedrock::ILogContext::kError, report, context, errno, sourceName,
                             sourceLine);
}

} // namespace KivImportExport
