/*
 * Checks the NEXUS tokenizer by turning what it yields into lists of short strings and comparing
 * them with expected ones. Tokens sends a text from memory through one tokenizer, follows a script
 * of one-letter operations and then reads on to the end, while Describe puts a token's position,
 * kind and text into one string. TokensAtEveryBuffer repeats that run with other buffer sizes,
 * since where a refill falls must not change the result. The case table and the byte test go
 * through it; the line-end test calls Tokens itself, with a few chosen sizes.
 */
#include "Tools/NexusReader/NexusTokenizer.h"

#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tools/NexusReader/ReadError.h"

namespace
{

using namespace std::string_literals;
using NexusReader::NexusTokenizer;
using NexusReader::ReadError;
using NexusReader::Token;
using NexusReader::TokenKind;

constexpr std::size_t kBig = NexusTokenizer::kBufferSize;

// Printable ASCII as it is, every other byte as \xNN; a long text by its ends and its size.
std::string Escaped(std::string_view text)
{
    // A text of 40 bytes is still written out whole; one of 41 gives its first 8 bytes, "...(41
    // bytes)..." and its last 8. Expected strings for long texts must pass through here too, or
    // they won't match what Describe gives.
    if (text.size() > 40)
        return Escaped(text.substr(0, 8)) + "...(" + std::to_string(text.size()) + " bytes)..." +
               Escaped(text.substr(text.size() - 8));
    std::string out;
    for (char c : text)
    {
        // Where char is signed, a byte from 0x80 up would be negative without the cast and print
        // as more than two hex digits. The backslash is escaped as well, so that the four
        // characters \x0A in a text can't be taken for one LF byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= ' ' && byte < 0x7f && c != '\\')
        {
            out += c;
            continue;
        }
        // Backslash, x, two hex digits and the closing NUL make five.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
    }
    return out;
}

// Compares the whole word, so "Beginx" doesn't match. The quoted flag isn't looked at: a quoted
// 'end' read after a stop would count, so the case with 'end' at the start of a line also shows
// that SkipStatement doesn't stop there.
bool IsCommandWord(std::string_view word)
{
    std::string upper(word);
    for (char& c : upper)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return upper == "BEGIN" || upper == "END" || upper == "ENDBLOCK" || upper == "TREE" ||
           upper == "UTREE";
}

std::string Position(std::size_t line, std::size_t column)
{
    return std::to_string(line) + ":" + std::to_string(column);
}

// "LINE:COLUMN KIND TEXT", KIND one of word, quoted, punct, end (whose text is empty).
std::string Describe(const Token& token)
{
    const std::string at = Position(token.line, token.column) + " ";
    switch (token.kind)
    {
    case TokenKind::End:
        // An end token should carry no text; if it does, the text is printed so that the
        // comparison fails.
        return at + "end" + (token.text.empty() ? "" : " " + Escaped(token.text));
    case TokenKind::Punctuation:
        return at + "punct " + Escaped(token.text);
    case TokenKind::Annotation:
        return at + "annotation " + Escaped(token.text);
    case TokenKind::Word:
        break;
    }
    return at + (token.quoted ? "quoted " : "word ") + Escaped(token.text);
}

// Runs `ops` on the tokenizer ('n' for Next, 's' for SkipStatement, 'l' for SkipStatement that
// stops at lines, on to a line's first word that is a command word, as a caller reads them, 'k'
// and 'd' to keep and drop annotations), then Next up to the end of the input. Next and
// SkipStatement give one line each: the token, "skip", "skip: line" (and then that word) or
// "skip: end"; a ReadError ends the run with "LINE:COLUMN error MESSAGE".
std::vector<std::string> Tokens(const std::string& input, std::size_t bufferSize,
                                const std::string& ops = "")
{
    std::istringstream in(input);
    NexusTokenizer tokenizer(in, bufferSize);
    std::vector<std::string> out;
    // What was pushed before a throw stays in the list, so a case shows the tokens before an error
    // too: "a [x" gives "1:1 word a" and then the error at 1:3.
    try
    {
        for (char op : ops)
        {
            if (op == 's' || op == 'l')
            {
                NexusTokenizer::Skipped skipped;
                // A stop means that a line's first word may be a command, not that it is one. Next
                // reads that word, and if it isn't a command word, skipping goes on after it with
                // nothing added to the list. In "a\nbegin\nBeginx\nEND" the first 'l' ends at
                // begin and the second at END, whether or not there was a stop at Beginx.
                while ((skipped = tokenizer.SkipStatement(op == 'l')) ==
                       NexusTokenizer::Skipped::kLine)
                {
                    const Token& word = tokenizer.Next();
                    if (IsCommandWord(word.text))
                    {
                        out.push_back("skip: line");
                        out.push_back(Describe(word));
                        break;
                    }
                }
                // After the break above, `skipped` still holds kLine and its two lines are already
                // in the list.
                if (skipped != NexusTokenizer::Skipped::kLine)
                    out.push_back(skipped == NexusTokenizer::Skipped::kSemicolon ? "skip"
                                                                                 : "skip: end");
            }
            else if (op == 'k' || op == 'd')
                tokenizer.SetKeepAnnotations(op == 'k');
            else
                out.push_back(Describe(tokenizer.Next()));
        }
        // Each token takes a byte at least, so more tokens than bytes means the end never came.
        for (std::size_t i = 0; i <= input.size(); ++i)
        {
            const Token& token = tokenizer.Next();
            out.push_back(Describe(token));
            if (token.kind == TokenKind::End)
                return out;
        }
        // Comes after input.size() + 1 tokens without an end. The 7 bytes "(),;:=]" give 7 tokens,
        // so the eighth call, with i = 7, must already give the end.
        out.push_back("no end");
    }
    catch (const ReadError& e)
    {
        out.push_back(Position(e.GetLine(), e.GetColumn()) + " error " + e.GetMessage());
    }
    return out;
}

// The same run through every buffer from the smallest to one that holds the whole input, and
// the default: each must give what the first gives.
std::vector<std::string> TokensAtEveryBuffer(const std::string& input, const std::string& ops = "")
{
    // The caller gets this run's result, and the other sizes are held against it. A text of n
    // bytes is read n + 2 times: 3 bytes take the default and sizes 1 to 4. Keep inputs short, as
    // the work grows with the square of their length.
    std::vector<std::string> tokens = Tokens(input, kBig, ops);
    for (std::size_t size = 1; size <= input.size() + 1; ++size)
    {
        SCOPED_TRACE("buffer of " + std::to_string(size));
        EXPECT_EQ(Tokens(input, size, ops), tokens);
    }
    return tokens;
}

// Follows the position of the outermost opening bracket, even when an inner comment was closed:
// "[a[b]c" fails at 1:1.
const char kUnclosedComment[] =
    "error expected \"]\" to close this comment, found the end of the file";
// Follows the position of the opening quote. A doubled quote doesn't close the word, so "'ab''" is
// still open at its end and fails at 1:1.
const char kUnclosedQuote[] =
    "error expected \"'\" to close this quoted word, found the end of the file";

struct TokenCase
{
    const char* name;
    // A std::string and not a const char*, as some inputs hold NUL bytes. Those rows need the s
    // suffix: "a\0b"s has three bytes, while the plain literal would be cut to "a" on conversion.
    std::string input;
    std::vector<std::string> tokens;
    std::string ops = "";
};

// Lines and columns start at 1, and a token stands at its first byte, a quoted word at its opening
// quote and an annotation at its bracket. Each byte is one column, a tab too, so "a \tb" has b at
// 1:4; the end stands one past the last byte. A leading byte-order mark takes no column. Some
// literals are split after \xBF because a hex escape takes in every hex digit that follows, and
// the a or d after it would become part of the number.
const TokenCase kTokenCases[] = {
    // Words, punctuation and blanks.
    {"empty input", "", {"1:1 end"}},
    {"blanks only", " \t\v\f ", {"1:6 end"}},
    {"each punctuation mark alone",
     "(),;:=]",
     {"1:1 punct (", "1:2 punct )", "1:3 punct ,", "1:4 punct ;",
      "1:5 punct :", "1:6 punct =", "1:7 punct ]", "1:8 end"}},
    {"punctuation ends a word", "ab(c", {"1:1 word ab", "1:3 punct (", "1:4 word c", "1:5 end"}},
    {"blanks of every kind between words",
     "a \tb\vc\fd",
     {"1:1 word a", "1:4 word b", "1:6 word c", "1:8 word d", "1:9 end"}},
    {"#, *, -, +, /, quotes and braces are word characters",
     "#NEXUS *a-b+c/d\\e\"f`g{h}i<j>k~l!m&n",
     {"1:1 word #NEXUS", "1:8 word *a-b+c/d\\x5Ce\"f`g{h}i<j>k~l!m&n", "1:36 end"}},
    {"underscores stay", "Homo_sapiens", {"1:1 word Homo_sapiens", "1:13 end"}},
    {"a NUL byte is a word character", "a\0b"s, {"1:1 word a\\x00b", "1:4 end"}},
    {"columns count bytes, not characters",
     "\xC3\xA9t\xC3\xA9 x",
     {"1:1 word \\xC3\\xA9t\\xC3\\xA9", "1:7 word x", "1:8 end"}},

    // Numbers stay single words, whatever their form.
    {"numbers with exponents and signs",
     "a:1.5e-3,b:-.5E+05,c:2.;",
     {"1:1 word a", "1:2 punct :", "1:3 word 1.5e-3", "1:9 punct ,", "1:10 word b",
      "1:11 punct :", "1:12 word -.5E+05", "1:19 punct ,", "1:20 word c",
      "1:21 punct :", "1:22 word 2.", "1:24 punct ;", "1:25 end"}},

    // Quoted words.
    {"quoted word keeps blanks and punctuation",
     "'a b(,);:=]' x",
     {"1:1 quoted a b(,);:=]", "1:14 word x", "1:15 end"}},
    {"doubled quote is one quote", "'O''Neil'", {"1:1 quoted O'Neil", "1:10 end"}},
    {"empty quoted word", "'' x", {"1:1 quoted ", "1:4 word x", "1:5 end"}},
    {"quoted word of one quote", "''''", {"1:1 quoted '", "1:5 end"}},
    {"doubled quote at the end of the word", "'a'''", {"1:1 quoted a'", "1:6 end"}},
    {"quoted word beside plain words",
     "a'b'c",
     {"1:1 word a", "1:2 quoted b", "1:5 word c", "1:6 end"}},
    {"comment inside a quoted word is text", "'a[b]c'", {"1:1 quoted a[b]c", "1:8 end"}},
    {"each line break in a quoted word is one LF",
     "'a\r\nb\rc\nd\r\re' f",
     {"1:1 quoted a\\x0Ab\\x0Ac\\x0Ad\\x0A\\x0Ae", "6:4 word f", "6:5 end"}},
    {"quoted word left open", "x 'abc", {"1:1 word x", "1:3 " + std::string(kUnclosedQuote)}},
    {"quoted word left open after a doubled quote",
     "'ab''",
     {"1:1 " + std::string(kUnclosedQuote)}},
    {"quoted word left open over lines", "\n 'a\nb", {"2:2 " + std::string(kUnclosedQuote)}},

    // Comments and annotations.
    {"comment between words", "a [x] b", {"1:1 word a", "1:7 word b", "1:8 end"}},
    {"comment ends a word", "a[x]b", {"1:1 word a", "1:5 word b", "1:6 end"}},
    {"nested comments", "[a[b[c]d]e]f", {"1:12 word f", "1:13 end"}},
    {"empty nested comments", "[[][[]]]x", {"1:9 word x", "1:10 end"}},
    {"a quote in a comment opens nothing", "[it's]x", {"1:7 word x", "1:8 end"}},
    {"comment over lines", "[a\nb\r\nc]d", {"3:3 word d", "3:4 end"}},
    {"\"]\" after a comment is punctuation", "[a]]", {"1:4 punct ]", "1:5 end"}},
    {"annotations are skipped like comments",
     "(a[&&NHX:S=x]:1[&rate=1.5e-3])[&R];",
     {"1:1 punct (", "1:2 word a", "1:14 punct :", "1:15 word 1", "1:30 punct )", "1:35 punct ;",
      "1:36 end"}},
    {"annotations kept",
     "(a[&R]:1[&rate=1.5e-3,x={1,2}])",
     {"1:1 punct (", "1:2 word a", "1:3 annotation R", "1:7 punct :", "1:8 word 1",
      "1:9 annotation rate=1.5e-3,x={1,2}", "1:31 punct )", "1:32 end"},
     "k"},
    {"kept annotation ends a word",
     "a[&x]b",
     {"1:1 word a", "1:2 annotation x", "1:6 word b", "1:7 end"},
     "k"},
    {"empty annotation", "[&]", {"1:1 annotation ", "1:4 end"}, "k"},
    {"annotation holding brackets",
     "[&a[b[]]c]d",
     {"1:1 annotation a[b[]]c", "1:11 word d", "1:12 end"},
     "k"},
    {"annotation holding a quote and a blank",
     "[& it's]",
     {"1:1 annotation  it's", "1:9 end"},
     "k"},
    {"annotation over lines, each line break one LF",
     "\n [&a\r\nb\rc\n]d",
     {"2:2 annotation a\\x0Ab\\x0Ac\\x0A", "5:2 word d", "5:3 end"},
     "k"},
    {"annotations one after the other",
     "[&a][x][&b]",
     {"1:1 annotation a", "1:8 annotation b", "1:12 end"},
     "k"},
    {"comments not opened by \"[&\" are still skipped",
     "[ &a][a&b][[&c]][]x",
     {"1:19 word x", "1:20 end"},
     "k"},
    {"annotation in a quoted word is text", "'[&x]'", {"1:1 quoted [&x]", "1:7 end"}, "k"},
    {"annotation in a skipped statement is skipped",
     "a [&x;] b; [&y]",
     {"skip", "1:12 annotation y", "1:16 end"},
     "ks"},
    {"annotations dropped again",
     "[&x] a [&y] b",
     {"1:1 annotation x", "1:6 word a", "1:13 word b", "1:14 end"},
     "knd"},
    {"annotation left open",
     "a\n [&x[]",
     {"1:1 word a", "2:2 " + std::string(kUnclosedComment)},
     "k"},
    {"comment left open", "a [x", {"1:1 word a", "1:3 " + std::string(kUnclosedComment)}},
    {"outer comment left open", "[a[b]c", {"1:1 " + std::string(kUnclosedComment)}},
    {"comment left open over lines", "\r\n\r\n  [a\n", {"3:3 " + std::string(kUnclosedComment)}},

    // Line breaks: CR LF, a lone CR and a lone LF each end one line.
    {"LF", "a\nb", {"1:1 word a", "2:1 word b", "2:2 end"}},
    {"CR LF", "a\r\nb", {"1:1 word a", "2:1 word b", "2:2 end"}},
    {"lone CR", "a\rb", {"1:1 word a", "2:1 word b", "2:2 end"}},
    {"CR CR LF is two line ends", "a\r\r\nb", {"1:1 word a", "3:1 word b", "3:2 end"}},
    {"LF CR is two line ends", "a\n\rb", {"1:1 word a", "3:1 word b", "3:2 end"}},
    {"CR LF LF is two line ends", "a\r\n\nb", {"1:1 word a", "3:1 word b", "3:2 end"}},
    {"mixed in one input",
     "a\rb\nc\r\nd\n\ne",
     {"1:1 word a", "2:1 word b", "3:1 word c", "4:1 word d", "6:1 word e", "6:2 end"}},
    {"line ends of every kind, met by refills in every place",
     "abc\rdefg\nhij\r\nklm\r\rn\n\ro",
     {"1:1 word abc", "2:1 word defg", "3:1 word hij", "4:1 word klm", "6:1 word n", "8:1 word o",
      "8:2 end"}},
    {"line break first", "\r\nx", {"2:1 word x", "2:2 end"}},
    {"CR as the last byte", "a\r", {"1:1 word a", "2:1 end"}},
    {"CR LF as the last bytes", "a\r\n", {"1:1 word a", "2:1 end"}},
    {"LF as the last byte", "a\n", {"1:1 word a", "2:1 end"}},
    {"column after a line break", "ab\r\n  cd", {"1:1 word ab", "2:3 word cd", "2:5 end"}},

    // A UTF-8 byte-order mark is skipped at the very start only.
    {"byte-order mark",
     "\xEF\xBB\xBF"
     "a b",
     {"1:1 word a", "1:3 word b", "1:4 end"}},
    {"byte-order mark alone", "\xEF\xBB\xBF", {"1:1 end"}},
    {"byte-order mark, then a line break", "\xEF\xBB\xBF\nx", {"2:1 word x", "2:2 end"}},
    {"second byte-order mark is a word",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "a",
     {"1:1 word \\xEF\\xBB\\xBFa", "1:5 end"}},
    {"byte-order mark later is a word",
     "a \xEF\xBB\xBF",
     {"1:1 word a", "1:3 word \\xEF\\xBB\\xBF", "1:6 end"}},
    {"byte-order mark at the start of a later read is a word",
     "abc \xEF\xBB\xBF"
     "d",
     {"1:1 word abc", "1:5 word \\xEF\\xBB\\xBFd", "1:9 end"}},
    {"the start of a byte-order mark before a word",
     "\xEF\xBBx",
     {"1:1 word \\xEF\\xBBx", "1:4 end"}},
    {"the start of a byte-order mark is a word", "\xEF\xBB", {"1:1 word \\xEF\\xBB", "1:3 end"}},

    // "#NEXUS" at the end of a line in a comment or a quoted word: a file cut there, another
    // joined after it. The comment or word ends after it; elsewhere in them it is text.
    {"a comment that runs on into \"#NEXUS\"",
     "[a#NEXUS\nb] c",
     {"2:1 word b", "2:2 punct ]", "2:4 word c", "2:5 end"}},
    {"a quoted word that runs on into \"#nexus\"",
     "'x#nexus\r\ny z",
     {"1:1 quoted x#nexus", "2:1 word y", "2:3 word z", "2:4 end"}},
    {"\"#NEXUS\" within a comment's line, or before its \"]\"",
     "[#NEXUS x\n#NEXUS] c",
     {"2:9 word c", "2:10 end"}},
    {"\"#NEXUS\" and NUL bytes after it within a comment",
     "[#NEXUS\0\0x\n] c"s,
     {"2:3 word c", "2:4 end"}},
    {"\"#NEXUS\" within a quoted word's line",
     "'#NEXUS x\ny'",
     {"1:1 quoted #NEXUS x\\x0Ay", "2:3 end"}},

    // The end of the input again and again.
    {"end token on every later call", "a", {"1:1 word a", "1:2 end", "1:2 end"}, "nn"},

    // SkipStatement: up to and including the next ";" outside comments and quoted words.
    {"statement skipped", "a b; c", {"skip", "1:6 word c", "1:7 end"}, "s"},
    {"\";\" first", ";a", {"skip", "1:2 word a", "1:3 end"}, "s"},
    {"\";\" in a comment or a quoted word does not end it",
     "a [;[;];] 'x;''y'; c",
     {"skip", "1:20 word c", "1:21 end"},
     "s"},
    {"quoted word in a comment opens nothing", "[';] ; c", {"skip", "1:8 word c", "1:9 end"}, "s"},
    {"statements one after the other",
     "a;b;;c",
     {"skip", "skip", "skip", "1:6 word c", "1:7 end"},
     "sss"},
    {"tokens between statements",
     "a;b [c] d;[e]f;g",
     {"skip", "1:3 word b", "skip", "1:14 word f", "1:15 punct ;", "1:16 word g", "1:17 end"},
     "sns"},
    {"lines counted in a statement of lone LFs",
     "a\nb\n\nc; d",
     {"skip", "4:4 word d", "4:5 end"},
     "s"},
    {"lines counted in a statement with CR",
     "a\rb\r\nc\n\rd; e",
     {"skip", "5:4 word e", "5:5 end"},
     "s"},
    {"lines counted in comments and quoted words of a statement",
     "a[\n]\r\n'b\rc'\n; d",
     {"skip", "5:3 word d", "5:4 end"},
     "s"},
    // SkipStatement at lines: before a line's first word that may begin a command, and only there.
    {"a line of each command word, in any letter case, and of words like them",
     "a\nbegin\nBeginx\nEND\nen\nEndBlock\ntree\ntrees\nUTree\nutre\n;",
     {"skip: line", "2:1 word begin", "skip: line", "4:1 word END", "skip: line",
      "6:1 word EndBlock", "skip: line", "7:1 word tree", "skip: line", "9:1 word UTree", "skip",
      "11:2 end"},
     "llllll"},
    {"blanks and empty lines before the word, any line ends",
     "a\r\n \t\r\r\n\n  end;",
     {"skip: line", "5:3 word end", "5:6 punct ;", "5:7 end"},
     "l"},
    {"command words within a line, or after other words",
     "x end\nabc\n1 tree\n(begin\n'end'\n[\nend] e;",
     {"skip", "7:8 end"},
     "l"},
    {"a line within a comment or a quoted word", "x [\nend] '\nend';", {"skip", "3:6 end"}, "l"},
    {"no stop at lines without asking", "x\nend;", {"skip", "2:5 end"}, "s"},
    {"the end after a line break", "x\n ", {"skip: end", "2:2 end"}, "l"},
    {"statement cut off by the end", "a b\n", {"skip: end", "2:1 end"}, "s"},
    {"statement cut off after a CR", "a b\r", {"skip: end", "2:1 end"}, "s"},
    {"skip at the end", "", {"skip: end", "1:1 end"}, "s"},
    {"comment of a statement left open", "a [b;", {"1:3 " + std::string(kUnclosedComment)}, "s"},
    {"quoted word of a statement left open", "a\n'b;", {"2:1 " + std::string(kUnclosedQuote)}, "s"},
};

TEST(NexusTokenizer, MakesTokens)
{
    for (const TokenCase& c : kTokenCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TokensAtEveryBuffer(c.input, c.ops), c.tokens);
    }
}

// One byte of every value between two words, inside a quoted word, a comment and an annotation.
TEST(NexusTokenizer, ClassifiesEveryByte)
{
    const std::string blanks = " \t\v\f";
    const std::string punctuation = "(),;:=]";
    // An int, as a counter of one byte would wrap from 255 to 0 and the loop would not end.
    for (int value = 0; value < 256; ++value)
    {
        const char c = static_cast<char>(value);
        const std::string byte(1, c);
        SCOPED_TRACE("byte " + Escaped(byte));
        std::vector<std::string> between;
        // find looks through the four characters and not at the closing NUL, so byte 0 isn't taken
        // for a blank and falls through to the last branch, which expects one word of three bytes
        // and the end at 1:4.
        if (blanks.find(c) != std::string::npos)
            between = {"1:1 word a", "1:3 word b", "1:4 end"};
        else if (c == '\r' || c == '\n')
            between = {"1:1 word a", "2:1 word b", "2:2 end"};
        else if (punctuation.find(c) != std::string::npos)
            between = {"1:1 word a", "1:2 punct " + byte, "1:3 word b", "1:4 end"};
        else if (c == '[')
            between = {"1:1 word a", "1:2 " + std::string(kUnclosedComment)};
        else if (c == '\'')
            between = {"1:1 word a", "1:2 " + std::string(kUnclosedQuote)};
        else
            between = {"1:1 word a" + Escaped(byte) + "b", "1:4 end"};
        EXPECT_EQ(TokensAtEveryBuffer("a" + byte + "b"), between);

        // A quote would close the word early: 'a'b' is the quoted a, the word b and a quote left
        // open.
        if (c != '\'')
        {
            // Both line breaks must come out as LF, so a CR isn't expected back as \x0D. The text
            // has five bytes, which puts the end at 1:6; with a line break, b is at 2:1, the
            // closing quote at 2:2 and the end at 2:3.
            const bool lineBreak = c == '\r' || c == '\n';
            EXPECT_EQ(
                TokensAtEveryBuffer("'a" + byte + "b'"),
                (std::vector<std::string>{"1:1 quoted a" + Escaped(lineBreak ? "\n" : byte) + "b",
                                          lineBreak ? "2:3 end" : "1:6 end"}));
        }
        // Brackets change the nesting: "[a[b]x" would stay open and "[a]b]x" would end at the
        // first "]". A quote is let in, as it opens nothing inside a comment.
        if (c != '[' && c != ']')
        {
            const bool lineBreak = c == '\r' || c == '\n';
            EXPECT_EQ(TokensAtEveryBuffer("[a" + byte + "b]x"),
                      (std::vector<std::string>{lineBreak ? "2:3 word x" : "1:6 word x",
                                                lineBreak ? "2:4 end" : "1:7 end"}));
            // The "&" moves x on from 1:6 to 1:7, but changes nothing after a line break, where
            // the columns start again.
            EXPECT_EQ(
                TokensAtEveryBuffer("[&a" + byte + "b]x", "k"),
                (std::vector<std::string>{
                    "1:1 annotation a" + Escaped(lineBreak ? "\n" : byte) + "b",
                    lineBreak ? "2:3 word x" : "1:7 word x", lineBreak ? "2:4 end" : "1:8 end"}));
        }
    }
}

struct LineEnd
{
    const char* name;
    const char* text;
    // Counts CR LF as one: "\r\r\n" is a lone CR and a CR LF, so 2, and "\n\r" is an LF and a lone
    // CR, also 2.
    std::size_t lines;
};

const LineEnd kLineEnds[] = {
    {"LF", "\n", 1},           {"CR", "\r", 1},      {"CR LF", "\r\n", 1},
    {"CR CR LF", "\r\r\n", 2}, {"LF CR", "\n\r", 2}, {"CR LF CR LF", "\r\n\r\n", 2},
    {"LF LF", "\n\n", 2},
};

// A line end after `before` bytes, in each place where the tokenizer meets one, against
// positions worked out by hand: with the buffers used, its first byte falls on each position
// around a refill, so that a CR LF is split by one in every way.
TEST(NexusTokenizer, CountsLineEndsAcrossRefills)
{
    const std::size_t kBufferSizes[] = {4, 5, 7, kBig};
    for (const std::size_t bufferSize : kBufferSizes)
    {
        // Small buffers take every length from 1 to just past two fillings, so 1 to 9 bytes for a
        // buffer of 4; the default takes six lengths, from 4 below its size to 1 above. With 3
        // bytes before it and a buffer of 4, a CR LF has its CR as the fourth byte and its LF as
        // the fifth, just past the first filling.
        const std::size_t first = bufferSize > 8 ? bufferSize - 4 : 1;
        const std::size_t last = bufferSize > 8 ? bufferSize + 1 : 2 * bufferSize + 1;
        for (const LineEnd& end : kLineEnds)
        {
            for (std::size_t before = first; before <= last; ++before)
            {
                SCOPED_TRACE(std::string(end.name) + " after " + std::to_string(before) +
                             " bytes, buffer of " + std::to_string(bufferSize));
                const std::string le = end.text;
                const std::string line = std::to_string(1 + end.lines);
                // `before` must be at least 1, or before - 1 would wrap round to a huge size. The
                // byte taken off is the a, bracket or quote put in front, so the line end begins
                // at offset `before`; "[&" puts in two bytes and moves it on by one.
                const std::string blanks(before - 1, ' ');
                const std::string xs(before - 1, 'x');
                EXPECT_EQ(
                    Tokens("a" + blanks + le + "b", bufferSize),
                    (std::vector<std::string>{"1:1 word a", line + ":1 word b", line + ":2 end"}));
                // With nothing after it, a trailing CR must be counted although no LF can follow,
                // and the end stands on the new line.
                EXPECT_EQ(Tokens("a" + blanks + le, bufferSize),
                          (std::vector<std::string>{"1:1 word a", line + ":1 end"}));
                // Here the line end is what ends the word. The expected text goes through Escaped
                // because Describe shortens a long word in the same way.
                EXPECT_EQ(Tokens("a" + xs + le + "b", bufferSize),
                          (std::vector<std::string>{"1:1 word " + Escaped("a" + xs),
                                                    line + ":1 word b", line + ":2 end"}));
                EXPECT_EQ(Tokens("[" + xs + le + "]b", bufferSize),
                          (std::vector<std::string>{line + ":2 word b", line + ":3 end"}));
                // The kept text has one LF for each line ended, not for each byte: "\r\r\n" gives
                // two.
                EXPECT_EQ(Tokens("[&" + xs + le + "]b", bufferSize, "k"),
                          (std::vector<std::string>{"1:1 annotation " +
                                                        Escaped(xs + std::string(end.lines, '\n')),
                                                    line + ":2 word b", line + ":3 end"}));
                // The y shows that text after the line end is kept too; y, the closing quote and
                // the end stand at columns 1, 2 and 3.
                EXPECT_EQ(Tokens("'" + xs + le + "y'", bufferSize),
                          (std::vector<std::string>{
                              "1:1 quoted " + Escaped(xs + std::string(end.lines, '\n') + "y"),
                              line + ":3 end"}));
                // Skipped bytes yield no token, so the position of b is what shows that lines were
                // counted in them.
                EXPECT_EQ(Tokens("a" + xs + le + ";b", bufferSize, "s"),
                          (std::vector<std::string>{"skip", line + ":2 word b", line + ":3 end"}));
                // The error comes out of SkipStatement, so no "skip" is pushed before it. The ";"
                // lies in the comment and doesn't end the statement.
                EXPECT_EQ(Tokens("a" + xs + le + "[;", bufferSize, "s"),
                          (std::vector<std::string>{line + ":1 " + kUnclosedComment}));
                EXPECT_EQ(Tokens("a" + blanks + le + "'", bufferSize),
                          (std::vector<std::string>{"1:1 word a", line + ":1 " + kUnclosedQuote}));
            }
        }
    }
}

} // namespace
