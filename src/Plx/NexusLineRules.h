#pragma once
// The line rules of the plug-in's NEXUS reader and writer: the reader's white space, the line
// that ends a block, and the writer's form of a leaf name; for the plug-in, and for every check
// of what the plug-in makes of a record.

#include <algorithm>
#include <cstddef>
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

// The form in which the writer puts leaf name `name` on its TRANSLATE line: quotes are dropped; a
// name with an underscore is quoted so that the underscore stays one, otherwise its blanks become
// underscores. Nothing else is escaped. `put` is called with the form's runs of bytes, in order:
// most names are one run, the name itself.
template <typename Put> void PutWrittenLeafName(std::string_view name, Put&& put)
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
        put(std::string_view("'"));
    if (!quote && (underscore || !blank))
    {
        put(name);
    }
    else
    {
        std::size_t run = 0;
        for (std::size_t i = 0; i < name.size(); ++i)
        {
            const bool dropped = name[i] == '\'';
            const bool changed = !underscore && name[i] == ' ';
            if (!dropped && !changed)
                continue;
            put(name.substr(run, i - run));
            if (changed)
                put(std::string_view("_"));
            run = i + 1;
        }
        put(name.substr(run));
    }
    if (underscore)
        put(std::string_view("'"));
}

// Appends PutWrittenLeafName's form of `name` to `out`.
inline void AppendWrittenLeafName(std::string& out, std::string_view name)
{
    PutWrittenLeafName(name, [&out](std::string_view run) { out += run; });
}

// The size of what AppendWrittenLeafName appends for `name`.
inline std::size_t WrittenLeafNameSize(std::string_view name) noexcept
{
    const auto quotes = static_cast<std::size_t>(std::count(name.begin(), name.end(), '\''));
    return name.size() - quotes + (name.find('_') != std::string_view::npos ? 2 : 0);
}

} // namespace Plx
