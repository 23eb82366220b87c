#pragma once
// Narrow (byte) and wide text helpers of the base library.

#include <string>

#include "Bedrock/BedrockExport.h"

namespace Bedrock
{

// Upper-cases the letters a to z; every other byte is kept.
BEDROCK_EXPORT std::string ToUpper(const std::string& text);

// UTF-8 to wide text; a byte that is not part of a valid sequence becomes U+FFFD.
BEDROCK_EXPORT std::wstring WidenUtf8(const std::string& text);

// Wide text to UTF-8; a value that is no Unicode scalar becomes U+FFFD.
BEDROCK_EXPORT std::string NarrowUtf8(const std::wstring& text);

} // namespace Bedrock
