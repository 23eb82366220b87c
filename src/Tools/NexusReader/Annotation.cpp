/*
 * Splits annotations and brace lists into views of the caller's text, which must outlive the
 * results. Both splitters rely on ForEachPart to break only outside quotes and braces, then trim
 * and unquote what it hands them.
 */
#include "Tools/NexusReader/Annotation.h"

namespace NexusReader
{

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

namespace Detail
{

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view Unquoted(std::string_view value)
{
    value = Trimmed(value);
    // Needs two characters, or a lone quote would count as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

std::pair<std::string_view, std::string_view> PairOf(std::string_view part)
{
    // The first "=" divides, so "a=b=c" gives key a and value b=c.
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {Trimmed(part.substr(0, equals)), Unquoted(part.substr(equals + 1))};
}

} // namespace Detail

std::vector<std::pair<std::string_view, std::string_view>> SplitAnnotation(std::string_view text)
{
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    ForEachAnnotationPair(text, [&pairs](std::string_view key, std::string_view value)
                          { pairs.emplace_back(key, value); });
    return pairs;
}

std::vector<std::string_view> SplitList(std::string_view value)
{
    value = Detail::Trimmed(value);
    // The size test comes first, as front() needs a non-empty view.
    if (value.size() < 2 || value.front() != '{' || value.back() != '}')
        return {value};
    const std::string_view inner = value.substr(1, value.size() - 2);
    std::vector<std::string_view> items;
    // ForEachPart passes on even an empty last part, so without this "{ }" would give one empty
    // item.
    if (Detail::Trimmed(inner).empty())
        return items;
    Detail::ForEachPart(
        inner, ',', [&items](std::string_view item) { items.push_back(Detail::Unquoted(item)); });
    return items;
}

} // namespace NexusReader
