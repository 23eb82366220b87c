/*
 * Checks the two ways of making text fit for a terminal: MaskControls puts "?" in place of a
 * control, while EscapeControls spells out its bytes. One table pairs each input with both
 * results, and a single test runs every row through both functions.
 */
#include "Tools/KivHost/TerminalText.h"

#include <gtest/gtest.h>

namespace
{

struct ControlCase
{
    const char* name;
    const char* text;
    const char* masked;
    const char* escaped;
};

// A literal is split where a hex escape would take in the next digit: in "\x9b1m" the 1 would
// count as part of the escape. The two bytes c2 9b make one control and so one "?", while c2 a0 is
// an ordinary character and stays.
const ControlCase kControlCases[] = {
    {"plain text", "Homo sapiens", "Homo sapiens", "Homo sapiens"},
    {"C0 controls and DEL", "a\tb\nc\r\x1b[2J\x7f", "a?b?c??[2J?", "a\\tb\\nc\\r\\x1b[2J\\x7f"},
    {"C1 controls in UTF-8",
     "a\xc2\x9b"
     "1m\xc2\x80",
     "a?1m?", "a\\xc2\\x9b1m\\xc2\\x80"},
    {"lone bytes 0x80 to 0x9F",
     "a\x9b"
     "1m\x80\x9f",
     "a?1m??", "a\\x9b1m\\x80\\x9f"},
    {"valid UTF-8 stays, C1 bytes inside it included",
     "\xc2\xa0\xc3\xa9\xe2\x80\x9b\xf0\x9f\x8c\xb3", "\xc2\xa0\xc3\xa9\xe2\x80\x9b\xf0\x9f\x8c\xb3",
     "\xc2\xa0\xc3\xa9\xe2\x80\x9b\xf0\x9f\x8c\xb3"},
    {"a cut sequence before a C1 byte",
     "\xe2\x9b"
     "x",
     "\xe2?x", "\\xe2\\x9bx"},
    {"an overlong form of a C1 control", "\xe0\x82\x9b", "\xe0??", "\\xe0\\x82\\x9b"},
    {"controls of text direction",
     "rtl\xe2\x80\xaegpj.nex \xe2\x81\xa6\xe2\x81\xa9\xe2\x80\x8f\xd8\x9c", "rtl?gpj.nex ????",
     "rtl\\xe2\\x80\\xaegpj.nex \\xe2\\x81\\xa6\\xe2\\x81\\xa9\\xe2\\x80\\x8f\\xd8\\x9c"},
    {"other invalid bytes stay on a terminal and are spelled out in a report",
     "\xff\xc2"
     "A",
     "\xff\xc2"
     "A",
     "\\xff\\xc2"
     "A"},
};

TEST(TerminalText, KeepsEveryControlCharacterOffTheTerminal)
{
    for (const ControlCase& c : kControlCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KivHost::MaskControls(c.text), c.masked);
        EXPECT_EQ(KivHost::EscapeControls(c.text), c.escaped);
    }
}

} // namespace
