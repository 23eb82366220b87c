// The base library: message tables, the exception, logging, message formatting, locations, text.

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "Bedrock/LogAndThrow.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/MsgFormat.h"
#include "Bedrock/StringLoader.h"
#include "Bedrock/Text.h"
#include "Bedrock/URI.h"
#include "Bedrock/Visitor.h"
#include "Support/KivAssertions.h"

namespace
{

using Bedrock::StaticStringTable;
using Bedrock::StringLoader;

// Modules of these tests only, so that nothing else registered in the process answers them.
const StaticStringTable::StringEntry kAlphaRows[] = {
    {0x700000, L"Alpha zero"},
    {0x700001, L"Alpha one"},
};
// The second row holds an id whose upper half is 0x70, though the table is registered for 0x71, so
// a lookup that picks tables by the id's upper half would never find it. The rows also stand out
// of id order, which a binary search could not rely on.
const StaticStringTable::StringEntry kBetaRows[] = {
    {0x710000, L"Beta zero"},
    {0x700001, L"Beta's alpha one"},
};

// Asks the one process-wide loader, so a test only has to keep a StaticStringTable alive for its
// rows to be found here; nothing passes the table along.
std::wstring Text(std::uint32_t id)
{
    return StringLoader::Instance().GetString(id);
}

TEST(StringLoader, AnswersEveryRegisteredModuleUntilWithdrawn)
{
    {
        // A table answers from its construction to the end of its scope. The scopes are nested so
        // that the later table goes first, and each stage of the withdrawal can be checked on its
        // own.
        StaticStringTable alpha(0x70, kAlphaRows, 2);
        {
            StaticStringTable beta(0x71, kBetaRows, 2);
            EXPECT_EQ(Text(0x700000), L"Alpha zero");
            EXPECT_EQ(Text(0x710000), L"Beta zero");
            // The later registration wins for an id that both hold.
            EXPECT_EQ(Text(0x700001), L"Beta's alpha one");
        }
        // With the later table gone, the earlier row answers again: a duplicate id hides a row, it
        // does not replace it.
        EXPECT_EQ(Text(0x700001), L"Alpha one");
        // An id that no table holds gives a text naming the id, not an exception or an empty
        // string.
        EXPECT_EQ(Text(0x710000), L"<no message 0x710000>");
    }
    EXPECT_EQ(Text(0x700000), L"<no message 0x700000>");
}

TEST(StringLoader, NamesAnIdThatNoTableHolds)
{
    StaticStringTable alpha(0x70, kAlphaRows, 2);
    EXPECT_EQ(Text(0x700007), L"<no message 0x700007>");
    // Three ways to miss: 0x700007 has a registered module but no row, 0xD80007 has no table for
    // its module, and 0xFFFFFFFF is the largest 32-bit id. The hexadecimal digits are written in
    // upper case.
    EXPECT_EQ(Text(0xD80007), L"<no message 0xD80007>");
    EXPECT_EQ(Text(0xFFFFFFFF), L"<no message 0xFFFFFFFF>");
}

TEST(StringLoader, RowCountBoundsTheTable)
{
    // The array has two rows but the count says 1, so the second must stay unknown: the count is
    // the bound, not the array.
    StaticStringTable alpha(0x70, kAlphaRows, 1);
    EXPECT_EQ(Text(0x700000), L"Alpha zero");
    EXPECT_EQ(Text(0x700001), L"<no message 0x700001>");
}

TEST(StringLoader, WithdrawingOneOfTwoTablesOverTheSameRowsKeepsTheOther)
{
    StaticStringTable first(0x70, kAlphaRows, 2);
    {
        // Module, rows and count all equal those of the first table. The withdrawal therefore has
        // to go by the table object; removing by module or by row address would take the first one
        // away too.
        StaticStringTable second(0x70, kAlphaRows, 2);
    }
    EXPECT_EQ(Text(0x700001), L"Alpha one");
}

TEST(Exception, KeepsMessageCodeSourceAndLineThroughACopy)
{
    // Grüße, as a wide text and as UTF-8.
    const std::wstring message = L"Gr\u00fc\u00dfe: 100%";
    // Without a source, the name reads as empty and the line as 0. The longer form takes the
    // source and line before the message, and the code last.
    const Bedrock::Exception plain(message, 7);
    const Bedrock::Exception sourced("NexusTreeReader", 42, message, 0);

    EXPECT_EQ(std::wstring(plain.GetMessageText()), message);
    // The literal is split because a \x escape takes every hexadecimal digit that follows:
    // unsplit, the "e" would be read as part of \x9f.
    EXPECT_STREQ(plain.what(), "Gr\xc3\xbc\xc3\x9f"
                               "e: 100%");
    EXPECT_EQ(plain.GetCode(), 7);
    EXPECT_EQ(plain.GetSourceName(), "");
    EXPECT_EQ(plain.GetSourceLine(), 0);

    try
    {
        // A named exception, as its copy is what is checked.
        throw sourced; // NOLINT(misc-throw-by-value-catch-by-reference)
    }
    catch (const std::exception& e)
    {
        // Catching by reference to the base keeps the whole object, so the cast finds the derived
        // type again. The assertion after it guards the dereferences below.
        auto* caught = dynamic_cast<const Bedrock::Exception*>(&e);
        ASSERT_NE(caught, nullptr);
        EXPECT_EQ(std::wstring(caught->GetMessageText()), message);
        // One exception has a source and a line and the other has neither, yet their what() texts
        // are equal: what() carries the message alone.
        EXPECT_STREQ(e.what(), plain.what());
        EXPECT_EQ(caught->GetSourceName(), "NexusTreeReader");
        EXPECT_EQ(caught->GetSourceLine(), 42);
        EXPECT_EQ(caught->GetCode(), 0);
    }
}

TEST(LogContext, KeepsInOrderTheEntriesUpToItsLevel)
{
    // A smaller number is a more serious level, with kError at 3 and kFatal at 1. Of the levels 6
    // down to 1 logged below, 3, 2 and 1 are kept, in the order in which they came.
    Bedrock::LogContext log(Bedrock::ILogContext::kError);
    for (int level = 6; level >= 1; --level)
        log.Log(static_cast<Bedrock::ILogContext::LogLevel>(level), std::to_wstring(level),
                level == 2 ? nullptr : "Source", level);

    const auto& entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, Bedrock::ILogContext::kError);
    EXPECT_EQ(entries[0].message, L"3");
    EXPECT_EQ(entries[0].sourceName, "Source");
    EXPECT_EQ(entries[0].sourceLine, 3);
    EXPECT_EQ(entries[1].message, L"2");
    // Level 2 was logged with a null source name, which is kept as an empty string.
    EXPECT_EQ(entries[1].sourceName, "");
    EXPECT_EQ(entries[2].level, Bedrock::ILogContext::kFatal);
}

// The error helper of the tests fails in three distinct ways, and hands back what it caught.
void ThrowNothing() {}

void ThrowAnotherType()
{
    throw std::runtime_error("not ours");
}

void ThrowAnotherMessage()
{
    throw Bedrock::Exception(L"another", 0);
}

TEST(ExpectKivErrorText, FailsForEachWrongOutcome)
{
    // The macro passes only if the statement gives exactly one non-fatal failure whose text
    // contains the second argument, so a helper that failed twice would be caught too.
    EXPECT_NONFATAL_FAILURE(KivTest::ExpectKivErrorText(ThrowNothing, L"wanted"), "threw nothing");
    EXPECT_NONFATAL_FAILURE(KivTest::ExpectKivErrorText(ThrowAnotherType, L"wanted"),
                            "threw another type: std::runtime_error: not ours");
    EXPECT_NONFATAL_FAILURE(KivTest::ExpectKivErrorText(ThrowAnotherMessage, L"wanted"),
                            "threw another message: \"another\"");

    // On a match the helper returns the caught exception, which callers must test before they use
    // it. This is how the other tests reach the code and the source.
    const auto error = KivTest::ExpectKivErrorText(
        [] { throw Bedrock::Exception("Source", 3, L"wanted", 5); }, L"wanted");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetSourceName(), "Source");
    EXPECT_EQ(error->GetCode(), 5);
}

TEST(LogAndThrowImpl, LogsOnceAtItsLevelThenThrows)
{
    Bedrock::LogContext log(Bedrock::ILogContext::kInfo);
    // kCritical is stricter than kError, so this log drops the entry. The exception must be thrown
    // all the same: the level decides about logging only.
    Bedrock::LogContext quiet(Bedrock::ILogContext::kCritical);
    // Pointers, because a braced list would copy the logs and the entries would land in the
    // copies.
    for (Bedrock::LogContext* context : {&log, &quiet})
    {
        const auto error = KivTest::ExpectKivErrorText(
            [&]
            {
                // The text of the exception has to equal the message exactly, so the errno value
                // shows up in GetCode() and is not spelled out in the text.
                Bedrock::LogAndThrowImpl(*context, Bedrock::ILogContext::kError,
                                         L"Failed to import x", 11, ENOENT, "KivImporter", 99);
            },
            L"Failed to import x");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetCode(), ENOENT);
        EXPECT_EQ(error->GetSourceName(), "KivImporter");
        EXPECT_EQ(error->GetSourceLine(), 99);
    }
    ASSERT_EQ(log.GetEntries().size(), 1u);
    EXPECT_EQ(log.GetEntries()[0].level, Bedrock::ILogContext::kError);
    EXPECT_EQ(log.GetEntries()[0].message, L"Failed to import x");
    EXPECT_EQ(log.GetEntries()[0].sourceName, "KivImporter");
    EXPECT_EQ(log.GetEntries()[0].sourceLine, 99);
    EXPECT_TRUE(quiet.GetEntries().empty());
}

struct FormatCase
{
    const char* name;
    const wchar_t* pattern;
    std::vector<std::wstring> values;
    const wchar_t* expected;
};

// The second row shows why one pass matters. Filling %1 first gives "50%2 and %2", and a second
// pass for %2 would then make "50b and b" of it. A placeholder without a value stays as written,
// while an empty value removes it.
const FormatCase kFormatCases[] = {
    {"in order", L"Failed to import %1: %2", {L"/a.nex", L"why"}, L"Failed to import /a.nex: why"},
    {"a value holding %2 stays", L"%1 and %2", {L"50%2", L"b"}, L"50%2 and b"},
    {"a value holding %1 stays", L"%2 then %1", {L"%1", L"%2"}, L"%2 then %1"},
    {"every occurrence", L"%1%1", {L"ab"}, L"abab"},
    {"no value for %2", L"%1: %2", {L"only"}, L"only: %2"},
    {"percent without a digit", L"100% of %", {}, L"100% of %"},
    {"empty values", L"[%1][%2]", {L"", L""}, L"[][]"},
};

TEST(MsgFormat, FillsPlaceholdersInOnePass)
{
    for (const FormatCase& c : kFormatCases)
    {
        SCOPED_TRACE(c.name);
        // A new format for each case, as the values streamed in are counted from %1 on.
        Bedrock::MsgFormat format(c.pattern);
        for (const std::wstring& value : c.values)
            format << value;
        EXPECT_EQ(std::wstring(format), c.expected);
    }
}

TEST(MsgFormat, TakesWideStringsAndWideCharactersPointersInAChain)
{
    const std::wstring path = L"/data/t.nex";
    const wchar_t* reason = L"Failed to read the file.";
    const std::wstring text = Bedrock::MsgFormat(L"Failed to import %1: %2") << path << reason;
    EXPECT_EQ(text, L"Failed to import /data/t.nex: Failed to read the file.");
}

TEST(URI, GivesThePathOfAFileLocation)
{
    // The path holds both a space and a literal %20. Neither may be encoded or decoded on the way:
    // decoding would turn a%20b into "a b", which names another file.
    const Bedrock::URI location = Bedrock::URI::FromFilePath(L"/tmp/my trees/a%20b.nex");
    EXPECT_EQ(location.GetScheme(), L"file");
    EXPECT_EQ(location.ToString(), L"file:/tmp/my trees/a%20b.nex");
    EXPECT_EQ(Bedrock::PathFromURI(location).AsString(), L"/tmp/my trees/a%20b.nex");
    // Another scheme still gives its path, and a default location gives an empty one, with no
    // error in either case.
    EXPECT_EQ(Bedrock::PathFromURI(Bedrock::URI(L"memory", L"m.nex")).AsString(), L"m.nex");
    EXPECT_EQ(Bedrock::PathFromURI(Bedrock::URI()).AsString(), L"");
}

TEST(Text, UpperCasesOnlyAsciiLetters)
{
    EXPECT_EQ(Bedrock::ToUpper("#nexus"), "#NEXUS");
    EXPECT_EQ(Bedrock::ToUpper("#NeXuS\r"), "#NEXUS\r");
    // The explicit length keeps the null byte inside the text. The characters { and ` lie just
    // outside a to z in ASCII, and 0xE9 is a letter in some single-byte encodings, so a
    // locale-aware conversion could change it.
    EXPECT_EQ(Bedrock::ToUpper(std::string("a\0b\xe9z{`", 7)), std::string("A\0B\xe9Z{`", 7));
    EXPECT_EQ(Bedrock::ToUpper(""), "");
}

TEST(Text, ConvertsBetweenUtf8AndWideText)
{
    // Characters of one, two, three and four bytes, in this order.
    EXPECT_EQ(Bedrock::WidenUtf8("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x8c\xb3"),
              L"a\u00e9\u20ac\U0001F333");
    EXPECT_EQ(Bedrock::NarrowUtf8(L"a\u00e9\u20ac\U0001F333"),
              "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x8c\xb3");
    // A stray continuation byte, a cut sequence, an overlong form and a surrogate.
    EXPECT_EQ(Bedrock::WidenUtf8("\x80x\xe2\x82"), L"\uFFFDx\uFFFD\uFFFD");
    // Each byte of a malformed sequence becomes its own U+FFFD, so this two-byte overlong form
    // gives two, and the three-byte surrogate below gives three.
    EXPECT_EQ(Bedrock::WidenUtf8("\xc0\xaf"), L"\uFFFD\uFFFD");
    EXPECT_EQ(Bedrock::WidenUtf8("\xed\xa0\x80"), L"\uFFFD\uFFFD\uFFFD");
    // Beyond U+10FFFF, by value and by lead byte.
    EXPECT_EQ(Bedrock::WidenUtf8("\xf4\x90\x80\x80\xf5"), L"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Bedrock::WidenUtf8("\xf4\x8f\xbf\xbf"), L"\U0010FFFF");
    // The neighbours of the surrogates, and the last character, whose every bit is set.
    EXPECT_EQ(Bedrock::WidenUtf8("\xed\x9f\xbf\xee\x80\x80"), L"\uD7FF\uE000");
    EXPECT_EQ(Bedrock::NarrowUtf8(L"\uD7FF\uE000\U0010FFFF"),
              "\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf");
    // A lone surrogate has no UTF-8 form, so it is written as the three bytes of U+FFFD.
    EXPECT_EQ(Bedrock::NarrowUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
    EXPECT_EQ(Bedrock::WidenUtf8("\xed\xbf\xbf"), L"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Bedrock::NarrowUtf8(std::wstring(1, static_cast<wchar_t>(0xDFFF))), "\xef\xbf\xbd");
}

TEST(Text, TellsControlsFromWhatMayBeShown)
{
    // Each range of controls with its neighbours on both sides.
    const std::vector<char32_t> controls = {0x00,   0x1F,   0x7F,   0x80,   0x9F,   0x061C, 0x200E,
                                            0x200F, 0x2028, 0x2029, 0x202A, 0x202E, 0x2066, 0x2069};
    const std::vector<char32_t> shown = {0x20,   0x7E,   0xA0,   0x061B, 0x061D, 0x200D,
                                         0x2010, 0x2027, 0x202F, 0x2065, 0x206A, 0xFEFF};
    for (const char32_t c : controls)
        EXPECT_TRUE(Bedrock::IsControl(c)) << std::hex << c;
    for (const char32_t c : shown)
        EXPECT_FALSE(Bedrock::IsControl(c)) << std::hex << c;
    // The position counts bytes. The sequence e2 80 ae gives 0x2000 + 0x2E = 0x202E.
    const Bedrock::Utf8Character rtl = Bedrock::Utf8CharacterAt("a\xe2\x80\xae", 1);
    EXPECT_EQ(rtl.code, 0x202Eu);
    EXPECT_EQ(rtl.length, 3u);
    // A length of 0 means that no valid character starts here. A caller that steps by the length
    // must handle it, or it would never advance.
    EXPECT_EQ(Bedrock::Utf8CharacterAt("a\xe2\x80", 1).length, 0u);
    // The last lead byte of two-byte sequences.
    EXPECT_EQ(Bedrock::Utf8CharacterAt("\xdf\xbf", 0).code, 0x7FFu);
    EXPECT_EQ(Bedrock::Utf8CharacterAt("\xdf\xbf", 0).length, 2u);
}

TEST(Text, CutsUtf8OnlyBetweenCharacters)
{
    struct CutCase
    {
        const char* name;
        const char* text;
        std::size_t maxBytes;
        const char* head;
        const char* tail;
    };

    // Head and tail shrink to a character boundary. In the four-byte case the text has 9 bytes:
    // the first 6 would cut the second tree, so the head ends after 5, and the last 6 would start
    // inside the first tree, so the tail also has 5. Stray continuation bytes belong to no
    // character, so they are cut at exactly 5 bytes.
    const CutCase cases[] = {
        {"short enough", "abc", 3, "abc", "abc"},
        {"ASCII", "abcdef", 4, "abcd", "cdef"},
        {"a two-byte character across the cut", "ab\xc3\xa9", 3, "ab", "b\xc3\xa9"},
        {"a four-byte character at both ends", "\xf0\x9f\x8c\xb3x\xf0\x9f\x8c\xb3", 6,
         "\xf0\x9f\x8c\xb3x", "x\xf0\x9f\x8c\xb3"},
        {"room for none of it", "\xe2\x80\xae", 2, "", ""},
        {"stray continuation bytes, cut where they stand", "a\x80\x80\x80\x80\x80\x80z", 5,
         "a\x80\x80\x80\x80", "\x80\x80\x80\x80z"},
    };
    for (const CutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bedrock::Utf8Head(c.text, c.maxBytes), c.head);
        EXPECT_EQ(Bedrock::Utf8Tail(c.text, c.maxBytes), c.tail);
    }
}

struct Shape : Bedrock::VisitableBase
{
    // This has to be written in each visitable class: here *this has the static type Shape, from
    // which AcceptVisitor can tell which visitor interface to look for.
    void Accept(Bedrock::VisitorBase& visitor) override { Bedrock::AcceptVisitor(*this, visitor); }
};

// VisitorBase lets it be passed to Accept, and Visitor<Shape> makes it answer for shapes. Both
// bases are needed for a visit.
struct ShapeCounter : Bedrock::VisitorBase, Bedrock::Visitor<Shape>
{
    void Visit(Shape& shape) override { visited.push_back(&shape); }

    std::vector<Shape*> visited;
};

struct OtherVisitor : Bedrock::VisitorBase
{
};

TEST(Visitor, VisitsOnlyVisitorsOfItsType)
{
    Shape shape;
    ShapeCounter counter;
    OtherVisitor other;
    shape.Accept(counter);
    // A visitor without the Shape interface is passed over silently; a throw here would fail the
    // test.
    shape.Accept(other);
    ASSERT_EQ(counter.visited.size(), 1u);
    EXPECT_EQ(counter.visited[0], &shape);
}

} // namespace
