/*
 * Expands a message template by scanning it once and copying whatever is not a placeholder with a
 * value.
 */
#include "Bedrock/MsgFormat.h"

namespace Bedrock
{

MsgFormat::MsgFormat(std::wstring messageTemplate) : m_template(std::move(messageTemplate)) {}

MsgFormat::operator std::wstring() const
{
    std::wstring result;
    result.reserve(m_template.size());
    for (std::size_t i = 0; i < m_template.size(); ++i)
    {
        wchar_t next = i + 1 < m_template.size() ? m_template[i + 1] : L'\0';
        // With one value "x", "%1 of %2" gives "x of %2", and "%10" gives "x0" because only one
        // digit is read.
        if (m_template[i] == L'%' && next >= L'1' && next <= L'9' &&
            static_cast<std::size_t>(next - L'1') < m_values.size())
        {
            result += m_values[next - L'1'];
            ++i;
        }
        else
        {
            result += m_template[i];
        }
    }
    return result;
}

} // namespace Bedrock
