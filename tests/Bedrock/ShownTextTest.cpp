/*
 * Runs a table of byte strings through ShownText under the terminal, report and picture policies
 * and compares each result exactly, then checks that AppendShownText extends a string already in
 * use. The policies differ in what stands in for a control or a malformed byte: a question mark, a
 * spelled-out escape or U+FFFD. CutAfter turns any of them into a policy with a length limit.
 */
#include "Bedrock/ShownText.h"

#include <string>

#include <gtest/gtest.h>

namespace
{

using Bedrock::kPictureText;
using Bedrock::kReportText;
using Bedrock::kTerminalText;
using Bedrock::ShownPolicy;

struct ShownCase
{
    const char* name;
    std::string text;
    ShownPolicy policy;
    std::string shown;
};

// The limit counts characters of the source, not of the output: three 0xFF bytes cut after 2 give
// eight output characters, then the ellipsis e2 80 a6. Some literals are split because a following
// "a" or "b" would be read as part of the \x escape.
const ShownCase kShownCases[] = {
    {"plain text stays", "Homo_sapiens", kReportText, "Homo_sapiens"},
    {"a valid character stays",
     "Ca\xc3\xb1"
     "a",
     kTerminalText,
     "Ca\xc3\xb1"
     "a"},
    {"terminal: a control is ?", "a\x1b[2Jb", kTerminalText, "a?[2Jb"},
    {"terminal: a direction control is one ?", "rtl\xe2\x80\xaegpj", kTerminalText, "rtl?gpj"},
    {"terminal: a lone C1 byte is ?",
     "a\x9b"
     "b",
     kTerminalText, "a?b"},
    {"terminal: another lone byte stays",
     "a\xff"
     "b",
     kTerminalText,
     "a\xff"
     "b"},
    {"report: controls spelled out", "a\tb\nc\rd\x01", kReportText, "a\\tb\\nc\\rd\\x01"},
    {"report: a direction control byte by byte", "rtl\xe2\x80\xae", kReportText,
     "rtl\\xe2\\x80\\xae"},
    {"report: every lone byte spelled out", "a\xff\x9b", kReportText, "a\\xff\\x9b"},
    {"picture: a control is U+FFFD",
     "a\x07"
     "b",
     kPictureText,
     "a\xef\xbf\xbd"
     "b"},
    {"picture: a lone byte is U+FFFD", "a\xff", kPictureText, "a\xef\xbf\xbd"},
    {"picture: U+FFFE is U+FFFD", "a\xef\xbf\xbe", kPictureText, "a\xef\xbf\xbd"},
    {"picture: a line separator is U+FFFD",
     "a\xe2\x80\xa8"
     "b",
     kPictureText,
     "a\xef\xbf\xbd"
     "b"},
    {"cut after the characters, with an ellipsis", "abcdef", kReportText.CutAfter(3),
     "abc\xe2\x80\xa6"},
    {"as many characters as shown is no cut", "abc", kReportText.CutAfter(3), "abc"},
    {"a character of three bytes counts as one", "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac",
     kTerminalText.CutAfter(2), "\xe2\x82\xac\xe2\x82\xac\xe2\x80\xa6"},
    {"a lone byte counts as one", "\xff\xff\xff", kReportText.CutAfter(2),
     "\\xff\\xff\xe2\x80\xa6"},
    {"an escaped control counts as one", "\n\n\n", kReportText.CutAfter(2), "\\n\\n\xe2\x80\xa6"},
};

TEST(ShownText, ShowsATextOnOneLineByItsPolicy)
{
    for (const ShownCase& c : kShownCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bedrock::ShownText(c.text, c.policy), c.shown);
    }
}

TEST(ShownText, AppendsToWhatIsThere)
{
    std::string out = "name: ";
    // The text is added behind "name: ", which must come through unchanged.
    Bedrock::AppendShownText(out, "a\nb", kReportText);
    EXPECT_EQ(out, "name: a\\nb");
}

} // namespace
