#pragma once
// The line rules of the plug-in's NEXUS reader and writer: the reader's white space, the line
// that ends a block, and the writer's form of a leaf name; for the plug-in, and for every check
// of what the plug-in makes of a record.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace Plx
{

// The reader's white space: what separates the words of a line, and may follow END.
inline bool IsNexusSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether `line` ends a block, `at` being where its first "END" stands, or npos: that END is
// followed by nothing, white space, ";" or BLOCK. Only the first "END" counts, and what stands
// before it does not: BACKEND; ends a block, FRIENDS END; does not.
inline bool IsNexusEndLine(std::string_view line, std::size_t at) noexcept
{
    if (at == std::string_view::npos)
        return false;
    const std::size_t after = at + 3;
    if (after == line.size())
        return true;
    const char next = line[after];
    return IsNexusSpace(next) || next == ';' || line.compare(after, 5, "BLOCK") == 0;
}

inline bool IsNexusEndLine(std::string_view line) noexcept
{
    return IsNexusEndLine(line, line.find("END"));
}

// Appends the form in which the writer puts leaf name `name` on its TRANSLATE line: quotes are
// dropped; a name with an underscore is quoted so that the underscore stays one, otherwise its
// blanks become underscores. Nothing else is escaped.
inline void AppendWrittenLeafName(std::string& out, std::string_view name)
{
    bool quote = false;
    bool blank = false;
    bool underscore = false;
    for (const char c : name)
    {
        quote = quote || c == '\'';
        blank = blank || c == ' ';
        underscore = underscore || c == '_';
    }
    if (underscore)
        out += '\'';
    const std::size_t start = out.size();
    if (quote)
        std::copy_if(name.begin(), name.end(), std::back_inserter(out),
                     [](char c) { return c != '\''; });
    else
        out += name;
    if (underscore)
        out += '\'';
    else if (blank)
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), ' ', '_');
}

// The size of what AppendWrittenLeafName appends for `name`.
inline std::size_t WrittenLeafNameSize(std::string_view name) noexcept
{
    const auto quotes = static_cast<std::size_t>(std::count(name.begin(), name.end(), '\''));
    return name.size() - quotes + (name.find('_') != std::string_view::npos ? 2 : 0);
}

} // namespace Plx
