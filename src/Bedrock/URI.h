#pragma once
// Locations of documents (URI) and file-system paths (Path), as wide text.

#include <string>

#include "Bedrock/BedrockExport.h"

namespace Bedrock
{

class BEDROCK_EXPORT Path
{
public:
    Path() = default;

    explicit Path(std::wstring text) : m_text(std::move(text)) {}

    const std::wstring& AsString() const { return m_text; }

private:
    std::wstring m_text;
};

// A scheme and a path: "file" with the path as the user gave it, or "memory" with a name for
// in-memory streams. No percent-encoding is applied, so the text round-trips unchanged.
class BEDROCK_EXPORT URI
{
public:
    URI() = default;

    URI(std::wstring scheme, std::wstring path)
        : m_scheme(std::move(scheme)), m_path(std::move(path))
    {
    }

    static URI FromFilePath(const std::wstring& path) { return URI(L"file", path); }

    const std::wstring& GetScheme() const { return m_scheme; }

    const std::wstring& GetPath() const { return m_path; }

    // "scheme:path"
    std::wstring ToString() const;

private:
    std::wstring m_scheme;
    std::wstring m_path;
};

BEDROCK_EXPORT Path PathFromURI(const URI& location);

} // namespace Bedrock
