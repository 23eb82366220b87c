#pragma once
// Fills the placeholders %1 to %9 of a message template with the values inserted, in order.

#include <string>
#include <vector>

#include "Bedrock/BedrockExport.h"

namespace Bedrock
{

class BEDROCK_EXPORT MsgFormat
{
public:
    explicit MsgFormat(std::wstring messageTemplate);

    // The k-th inserted value fills every %k. The values are placed in one pass over the
    // template, so a value that itself holds "%2" is kept as it is.
    operator std::wstring() const;

    void Insert(std::wstring value) { m_values.push_back(std::move(value)); }

private:
    std::wstring m_template;
    std::vector<std::wstring> m_values;
};

template <typename T> MsgFormat& operator<<(MsgFormat& format, const T& value)
{
    format.Insert(std::wstring(value));
    return format;
}

template <typename T> MsgFormat& operator<<(MsgFormat&& format, const T& value)
{
    return format << value;
}

} // namespace Bedrock
