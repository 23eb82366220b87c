/*
 * Stores the wide message together with a UTF-8 copy converted at construction, so what() has
 * nothing left to convert and its pointer stays valid while the exception lives unchanged.
 */
#include "Bedrock/Exception.h"

#include "Bedrock/Text.h"

namespace Bedrock
{

Exception::Exception(const std::wstring& message, int code)
    : m_message(message), m_narrowMessage(NarrowUtf8(message)), m_code(code)
{
}

// A null sourceName becomes an empty string, because std::string cannot be built from a null
// pointer.
Exception::Exception(const char* sourceName, int sourceLine, const std::wstring& message, int code)
    : m_message(message), m_narrowMessage(NarrowUtf8(message)),
      m_sourceName(sourceName ? sourceName : ""), m_sourceLine(sourceLine), m_code(code)
{
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return m_narrowMessage.c_str();
}

const wchar_t* Exception::GetMessageText() const
{
    return m_message.c_str();
}

} // namespace Bedrock
