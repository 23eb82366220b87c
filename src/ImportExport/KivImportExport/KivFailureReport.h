#pragma once
// The report of a failed import or export, logged once and raised to the host.

#include <cstdint>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/URI.h"

namespace KivImportExport
{

// Fills the text of `reportId` ("Failed to import %1: %2" or "Failed to export %1: %2") with the
// path of `location` and the text of `reason`, and hands it to Bedrock::LogAndThrowImpl at the
// error level, with `context`, the current errno, `sourceName` and `sourceLine`: it is logged
// in `log` and raised as the host's exception.
[[noreturn]] void RaiseFailureReport(Bedrock::ILogContext& log, std::uint32_t reportId,
                                     const Bedrock::URI& location, const Bedrock::Exception& reason,
                                     std::int32_t context, const char* sourceName, int sourceLine);

} // namespace KivImportExport
