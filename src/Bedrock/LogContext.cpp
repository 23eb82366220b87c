/*
 * Collects log entries in memory, dropping those less severe than the context's level.
 */
#include "Bedrock/LogContext.h"

namespace Bedrock
{

LogContext::LogContext(LogLevel level) : m_level(level) {}

LogContext::~LogContext() = default;

void LogContext::Log(LogLevel level, const std::wstring& message, const char* sourceName,
                     int sourceLine)
{
    // With m_level kWarning (4), kError (3) is kept and kInfo (5) is dropped.
    if (level <= m_level)
        m_entries.push_back({level, message, sourceName ? sourceName : "", sourceLine});
}

} // namespace Bedrock
