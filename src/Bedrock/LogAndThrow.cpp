/*
 * Hands the failure to the log before throwing, so the log receives it even when a caller swallows
 * the exception.
 */
#include "Bedrock/LogAndThrow.h"

#include "Bedrock/Exception.h"

namespace Bedrock
{

void LogAndThrowImpl(ILogContext& log, ILogContext::LogLevel level, const std::wstring& message,
                     int /*context*/, int errorNumber, const char* sourceName, int sourceLine)
{
    log.Log(level, message, sourceName, sourceLine);
    throw Exception(sourceName, sourceLine, message, errorNumber);
}

} // namespace Bedrock
