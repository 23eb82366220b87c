#pragma once
// The host's exception: a wide message, an integer code and, when raised by a named source, the
// source name and line for the log.

#include <exception>
#include <string>

#include "Bedrock/BedrockExport.h"

namespace Bedrock
{

class BEDROCK_EXPORT Exception : public std::exception
{
public:
    Exception(const std::wstring& message, int code);
    Exception(const char* sourceName, int sourceLine, const std::wstring& message, int code);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    // The message as UTF-8.
    const char* what() const noexcept override;
    virtual const wchar_t* GetMessageText() const;

    int GetCode() const { return m_code; }

    // Empty, and 0, for an exception raised without a source.
    const std::string& GetSourceName() const { return m_sourceName; }

    int GetSourceLine() const { return m_sourceLine; }

private:
    std::wstring m_message;
    std::string m_narrowMessage;
    std::string m_sourceName;
    int m_sourceLine = 0;
    int m_code = 0;
};

} // namespace Bedrock
