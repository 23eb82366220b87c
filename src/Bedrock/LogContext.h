#pragma once
// Log contexts: where operations record what went wrong, each entry with a level.

#include <string>
#include <vector>

#include "Bedrock/BedrockExport.h"

namespace Bedrock
{

class BEDROCK_EXPORT ILogContext
{
public:
    // Lower is more severe.
    enum LogLevel
    {
        kFatal = 1,
        kCritical = 2,
        kError = 3,
        kWarning = 4,
        kInfo = 5,
        kDebug = 6,
    };

    virtual ~ILogContext() = default;
    virtual void Log(LogLevel level, const std::wstring& message, const char* sourceName,
                     int sourceLine) = 0;
};

// Keeps, in order, every entry whose level is at most the context's own level. Not locked: a
// context belongs to one operation at a time, so Log and GetEntries on the same context must not
// run on two threads at once. Threads that import or export at once each use a context of their
// own.
class BEDROCK_EXPORT LogContext : public ILogContext
{
public:
    struct Entry
    {
        LogLevel level;
        std::wstring message;
        std::string sourceName;
        int sourceLine;
    };

    explicit LogContext(LogLevel level);
    ~LogContext() override;

    void Log(LogLevel level, const std::wstring& message, const char* sourceName,
             int sourceLine) override;

    LogLevel GetLevel() const { return m_level; }

    const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
    LogLevel m_level;
    std::vector<Entry> m_entries;
};

} // namespace Bedrock
