/*
 * Masking and escaping both go through Bedrock::ShownText and differ only in the marks they ask
 * for.
 */
#include "Tools/KivHost/TerminalText.h"

#include <cstdio>

#include "Bedrock/ShownText.h"

namespace KivHost
{

std::string MaskControls(std::string_view text)
{
    return Bedrock::ShownText(text, {Bedrock::ShownMarks::Question, std::string_view::npos});
}

std::string EscapeControls(std::string_view text)
{
    return Bedrock::ShownText(text, {Bedrock::ShownMarks::Escaped, std::string_view::npos});
}

void ReportLine(std::string_view line)
{
    // Escaped before "\n" is added, which stays the only line break.
    std::fprintf(stderr, "%s\n", EscapeControls(line).c_str());
}

} // namespace KivHost
