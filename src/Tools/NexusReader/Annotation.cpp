/*
 * Cuts an annotation's text into key and value pairs in one pass, following quotes and brace depth
 * to tell which commas separate. The views returned point into the caller's text, so that text
 * must outlive them.
 */
#include "Tools/NexusReader/Annotation.h"

#include <cstddef>

namespace NexusReader
{

namespace
{

std::string_view Trimmed(std::string_view text)
{
    const std::size_t begin = text.find_first_not_of(" \t\n\r");
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\n\r") + 1 - begin);
}

} // namespace

std::vector<std::pair<std::string_view, std::string_view>> SplitAnnotation(std::string_view text)
{
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    std::size_t start = 0;
    // A stray "}" at depth 0 is passed over: the unsigned count would wrap, and later commas would
    // no longer split.
    std::size_t depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i <= text.size(); ++i)
    {
        // One step past the end acts as a closing comma, so the last part is cut even with a quote
        // or brace still open.
        const char c = i < text.size() ? text[i] : ',';
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '{')
            ++depth;
        else if (!quoted && c == '}' && depth != 0)
            --depth;
        if (i < text.size() && (c != ',' || quoted || depth != 0))
            continue;
        const std::string_view part = text.substr(start, i - start);
        start = i + 1;
        // The first "=" divides: a=b=c gives key a and value b=c.
        const std::size_t equals = part.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = Trimmed(part.substr(0, equals));
        std::string_view value = Trimmed(part.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!key.empty())
            pairs.emplace_back(key, value);
    }
    return pairs;
}

} // namespace NexusReader
