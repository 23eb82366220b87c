#pragma once
// Text from a file made safe to show on a terminal: no control character gets through.

#include <string>
#include <string_view>

namespace KivHost
{

// `text` with every control character (Bedrock::IsControl: C0, DEL, C1 and the controls of text
// direction) as one "?", and each lone byte 0x80 to 0x9F too (0x9B alone is a terminal's 8-bit
// CSI). Other bytes, valid UTF-8 or not, stay as they are.
std::string MaskControls(std::string_view text);

// The same, but each control character written out so that a person can tell them apart: \t,
// \n, \r, or \xHH for each of its bytes (U+202E is \xe2\x80\xae), and so each byte that is no
// part of well-formed UTF-8.
std::string EscapeControls(std::string_view text);

// Prints `line` on standard error as one line whatever names it carries: its controls are
// spelled out (EscapeControls), as a line break or an escape in a file name would otherwise make
// two lines or act on the terminal.
void ReportLine(std::string_view line);

} // namespace KivHost
