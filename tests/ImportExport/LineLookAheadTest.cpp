/*
 * Checks that a reader over a chunked stream gives the same lines wherever its chunks end. A line
 * ends at CR, LF or CR LF, and text in square brackets is dropped. ReadAll drives the reader until
 * it stops giving lines, and the tests compare the outcome with a table of cases, with the byte by
 * byte model in ReadByByte, and with very long lines. The last tests cover appending part of a
 * line to a string and telling a failed read from the end of the text.
 */
#include "ImportExport/KivImportExport/LineLookAhead.h"

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using KivImportExport::LineLookAhead;
using Result = LineLookAhead::Result;
using Lines = std::vector<std::string>;

// Every line of `in` through a look-ahead of `chunkSize` bytes, and how the reading ended.
struct Read
{
    Lines lines;
    // Never kLine once ReadAll returns, because its loop is left only on another result.
    Result end;
};

// Each view is copied into a string of its own before the next ReadLine assigns `line` anew, so
// the result stays valid after the reader and its stream are gone.
Read ReadAll(std::istream& in, std::size_t chunkSize)
{
    LineLookAhead input(in, chunkSize);
    Read read{{}, Result::kLine};
    std::string_view line;
    while ((read.end = input.ReadLine(line)) == Result::kLine)
        read.lines.emplace_back(line);
    // Once ended, it stays ended.
    EXPECT_EQ(input.ReadLine(line), read.end);
    return read;
}

Read ReadAll(const std::string& text, std::size_t chunkSize)
{
    std::istringstream in(text);
    return ReadAll(in, chunkSize);
}

struct LineCase
{
    const char* name;
    std::string text;
    Lines lines;
};

// The expected lines show two rules that are easy to miss. A last line without a break counts only
// if it has text and no open comment, so "ab\n[x]" gives one line, while "[x]\n" gives an empty
// one. A break inside a comment takes effect at the closing bracket: in "a[x\r]\nb" the ] ends
// "a", the LF then ends an empty line, and "b" follows.
const LineCase kLineCases[] = {
    {"empty input", "", {}},
    {"a lone LF", "\n", {""}},
    {"a lone CR", "\r", {""}},
    {"a lone CR LF", "\r\n", {""}},
    {"LF", "ab\ncd\n", {"ab", "cd"}},
    {"CR", "ab\rcd\r", {"ab", "cd"}},
    {"CR LF is one break", "ab\r\ncd\r\n", {"ab", "cd"}},
    {"CR CR LF is two", "ab\r\r\ncd", {"ab", "", "cd"}},
    {"LF CR is two", "ab\n\rcd", {"ab", "", "cd"}},
    {"CR LF LF is two", "ab\r\n\ncd", {"ab", "", "cd"}},
    {"mixed in one text", "a\rb\r\nc\nd\r\re", {"a", "b", "c", "d", "", "e"}},
    {"a CR as the very last byte", "ab\ncd\r", {"ab", "cd"}},
    {"a last line without a line break", "ab\ncd", {"ab", "cd"}},
    {"a last line of one byte", "ab\nc", {"ab", "c"}},
    {"blanks are kept", " a \t\n", {" a \t"}},
    {"a comment vanishes", "a[x]b\n", {"ab"}},
    {"comments do not nest", "a[x[y]z]b\n", {"az]b"}},
    {"a ] outside a comment is kept", "a]b\n", {"a]b"}},
    {"a comment at the start of a line", "[x]ab\n", {"ab"}},
    {"a line of only a comment", "[x]\nab\n", {"", "ab"}},
    {"a comment with LF ends the line at its ]", "a[x\ny]b\n", {"a", "b"}},
    {"the same with CR", "a[x\ry]b\n", {"a", "b"}},
    {"the same with CR LF", "a[x\r\ny]b\n", {"a", "b"}},
    {"a CR as the last byte of a comment", "a[x\r]\nb", {"a", "", "b"}},
    {"after a line ended by CR, a comment that ends a line",
     "a\rb[x\n]\nc[y]\n",
     {"a", "b", "", "c"}},
    {"a comment without a break does not end the line", "a[x]b[y]c\n", {"abc"}},
    {"a last line that is only a comment", "ab\n[x]", {"ab"}},
    {"a last line whose comment is open", "ab\ncd[x", {"ab"}},
    {"an open comment swallows the rest", "ab[x\ncd\nef\n", {}},
    {"a last line of blanks", "ab\n  ", {"ab", "  "}},
};

// Every chunk size from one byte up puts each byte of each text at a chunk boundary, and each
// pair of neighbours on either side of one. A chunk of no bytes is read as one of one byte.
TEST(LineLookAhead, ReadsLinesWhereverTheChunksEnd)
{
    for (const LineCase& c : kLineCases)
    {
        // The largest size is one byte more than the text, so the end of the text is also met
        // inside a chunk that is not full.
        for (std::size_t chunkSize = 0; chunkSize <= c.text.size() + 1; ++chunkSize)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", chunks of " << chunkSize);
            const Read read = ReadAll(c.text, chunkSize);
            EXPECT_EQ(read.lines, c.lines);
            EXPECT_EQ(read.end, Result::kEnd);
        }
    }
}

// The rules of a line, one byte at a time.
Lines ReadByByte(const std::string& text)
{
    Lines lines;
    std::string line;
    bool inComment = false;
    // Remembers a break seen inside the open comment until its ] is reached. Several breaks in one
    // comment still end only one line.
    bool breakInComment = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '\r' || c == '\n')
        {
            // Skips the LF of a CR LF pair so that it counts as one break, inside a comment as
            // well as outside.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (inComment)
                breakInComment = true;
            else
                lines.push_back(std::exchange(line, {}));
        }
        else if (inComment && c == ']')
        {
            // For "a[x\ny]b\n" the LF only sets the flag, this ] pushes "a", and the last LF
            // pushes "b".
            inComment = false;
            if (breakInComment)
                lines.push_back(std::exchange(line, {}));
        }
        else if (!inComment && c == '[')
        {
            inComment = true;
            breakInComment = false;
        }
        else if (!inComment)
        {
            line += c;
        }
    }
    // An open comment discards the text before it on the same line too: "ab\ncd[x" gives only
    // "ab".
    if (!inComment && !line.empty())
        lines.push_back(line);
    return lines;
}

TEST(LineLookAhead, ReadsRandomTextsAsByteByByte)
{
    std::mt19937 random(20261224);
    // Four of the seven characters are breaks or brackets, so even short texts often put them side
    // by side.
    const std::string alphabet = "ab [\r\n]";
    for (int i = 0; i < 3000; ++i)
    {
        std::string text(std::uniform_int_distribution<std::size_t>(0, 40)(random), ' ');
        for (char& c : text)
            c = alphabet[std::uniform_int_distribution<std::size_t>(0,
                                                                    alphabet.size() - 1)(random)];
        const Lines expected = ReadByByte(text);
        // The longest text has 40 bytes, so a chunk of 64 takes any of them whole.
        for (std::size_t chunkSize : {1, 2, 3, 5, 8, 64})
        {
            const Read read = ReadAll(text, chunkSize);
            ASSERT_EQ(read.lines, expected)
                << testing::PrintToString(text) << ", chunks of " << chunkSize;
        }
    }
}

TEST(LineLookAhead, ReadsALineLongerThanManyChunks)
{
    const std::string longLine(300000, 'x');
    // The comment holds a break and 300000 bytes, so its ] ends an empty line, and "b" comes out
    // only if the whole comment was skipped across the chunks.
    const std::string text = "a\r" + longLine + "\r\n[c\r\n" + longLine + "]b\n";
    for (std::size_t chunkSize : {std::size_t{7}, std::size_t{4096}, LineLookAhead::kChunkSize})
    {
        SCOPED_TRACE(chunkSize);
        const Read read = ReadAll(text, chunkSize);
        EXPECT_EQ(read.lines, (Lines{"a", longLine, "", "b"}));
    }
}

TEST(LineLookAhead, AppendsAPartOfTheLineAsItIs)
{
    const std::string text = "  (ab;c)  \n" + std::string(100, 'y') + "[z]\nnext\n";
    for (std::size_t chunkSize = 1; chunkSize <= text.size(); ++chunkSize)
    {
        SCOPED_TRACE(chunkSize);
        std::istringstream in(text);
        LineLookAhead input(in, chunkSize);
        std::string_view line;
        std::string empty;
        ASSERT_EQ(input.ReadLine(line), Result::kLine);
        // The part is used before the next ReadLine, which assigns `line` anew.
        input.AppendTo(empty, line.substr(2, 6));
        EXPECT_EQ(empty, "(ab;c)");

        std::string text = "x";
        ASSERT_EQ(input.ReadLine(line), Result::kLine);
        // The line is 100 bytes once "[z]" is gone, so the part from 90 on is 10 bytes. They go
        // after the "x" already in the target, which must be kept.
        input.AppendTo(text, line.substr(90));
        EXPECT_EQ(text, "x" + std::string(10, 'y'));
        input.AppendTo(empty, {});
        EXPECT_EQ(empty, "(ab;c)");

        ASSERT_EQ(input.ReadLine(line), Result::kLine);
        EXPECT_EQ(line, "next");
    }
}

// Delivers `text`, then fails as a stream buffer fails when its source does: by raising.
class FailingBuffer final : public std::streambuf
{
public:
    explicit FailingBuffer(std::string text) : m_text(std::move(text))
    {
        // The read pointers go into the member, not the moved-from parameter, so m_text must stay
        // unchanged while a stream reads from this buffer.
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }

protected:
    // Called once the text is used up. std::istream catches the exception and sets badbit, which
    // is how the reader can tell this from an end.
    int_type underflow() override { throw std::runtime_error("read error"); }

private:
    std::string m_text;
};

// A read error is no end: the lines before it come, the one it cuts does not.
TEST(LineLookAhead, TellsAReadErrorFromTheEnd)
{
    // These sizes are small enough that "ab\n" arrives in full chunks before the failing read.
    // With 2, the chunks are "ab" and "\nc", and the third read gets "d" and fails.
    for (std::size_t chunkSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}})
    {
        SCOPED_TRACE(chunkSize);
        FailingBuffer buffer("ab\ncd");
        std::istream in(&buffer);
        const Read read = ReadAll(in, chunkSize);
        EXPECT_EQ(read.lines, (Lines{"ab"}));
        EXPECT_EQ(read.end, Result::kReadError);
    }
    // A read that goes bad takes nothing of what it delivered.
    FailingBuffer buffer("ab\ncd");
    std::istream in(&buffer);
    // A chunk of 64 asks for more than the five bytes there are, so the very first read fails and
    // not even "ab" is given.
    const Read read = ReadAll(in, 64);
    EXPECT_EQ(read.lines, Lines{});
    EXPECT_EQ(read.end, Result::kReadError);

    std::istringstream failed("ab\n");
    // Only failbit is set, not badbit, and the reader takes that as the end rather than a read
    // error.
    failed.setstate(std::ios::failbit);
    EXPECT_EQ(ReadAll(failed, 64).end, Result::kEnd);
}

} // namespace
