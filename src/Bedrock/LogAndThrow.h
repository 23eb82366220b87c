#pragma once
// Records a failure in a log context and raises it.

#include <string>

#include "Bedrock/BedrockExport.h"
#include "Bedrock/LogContext.h"

namespace Bedrock
{

// Logs `message` at `level` in `log`, then throws Bedrock::Exception carrying `message`, the
// source and line, and `errorNumber` as its code. `context` is the caller's own integer, which
// the log does not use. The exception is the logged report: callers do not log it again.
[[noreturn]] BEDROCK_EXPORT void LogAndThrowImpl(ILogContext& log, ILogContext::LogLevel level,
                                                 const std::wstring& message, int context,
                                                 int errorNumber, const char* sourceName,
                                                 int sourceLine);

} // namespace Bedrock
