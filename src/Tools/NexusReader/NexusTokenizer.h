#pragma once
// NexusTokenizer: the words and punctuation of a NEXUS file, each with its line and column.

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace NexusReader
{

enum class TokenKind
{
    Word,        // a run of word characters, or a quoted word with its quotes taken off
    Punctuation, // one of ( ) , ; : =, or a "]" outside any comment
    Annotation,  // a comment that begins "[&", while annotations are kept: its text after "&"
    End          // the end of the input
};

struct Token
{
    TokenKind kind = TokenKind::End;
    bool quoted = false;
    // Nothing but blanks and comments before it on its line.
    bool first = false;
    std::size_t line = 0;
    std::size_t column = 0;
    // Valid until the next call to the tokenizer (it may point into the read buffer).
    std::string_view text;

    bool Is(char punctuation) const
    {
        return kind == TokenKind::Punctuation && text.front() == punctuation;
    }
};

// Reads `in` forwards through a buffer of `bufferSize` bytes. White space is blank, tab, CR, LF,
// vertical tab and form feed; CR LF, a lone CR and a lone LF each end a line. Comments [...] nest
// and end a word, and are skipped wherever they stand, [&R] and other annotations included. A
// quoted word '...' takes '' for one quote, and any line break in it becomes one LF. Columns count
// bytes from 1. A UTF-8 byte-order mark at the very start is skipped. Throws ReadError for a
// comment or quoted word that the input leaves open, and for a stream that fails to read. A
// comment or quoted word in which "#NEXUS" ends a line is a file cut inside it with another
// joined after it by cat: it ends after that "#NEXUS", and DescribeRunOn names it.
// `text` ends with "#NEXUS" (in any letter case) and blanks: a line after which another file
// was joined.
bool EndsWithNexus(std::string_view text);

class NexusTokenizer final
{
public:
    // Small enough to stay in the processor's cache: the read's copy out of the page cache then
    // costs little more than cat does, where a megabyte-sized buffer costs four times that.
    static constexpr std::size_t kBufferSize = 1 << 16;

    explicit NexusTokenizer(std::istream& in, std::size_t bufferSize = kBufferSize);

    // The next token; an End token at the end of the input, again on every later call.
    const Token& Next();

    // A token kept past the next call.
    struct Saved
    {
        Token token;
        std::string text;
    };

    static Saved Save(const Token& token) { return {token, std::string(token.text)}; }

    // Tokens read ahead, given back: the current token is `tokens.front()` again, and Next
    // gives the others in their order before it reads on.
    void GiveBack(std::vector<Saved> tokens);

    // While set, a comment that begins "[&" ([&prob=0.98], [&U]) is a token of its own, kind
    // Annotation, its text what follows the "&" up to the comment's "]" (nested brackets and
    // all, line breaks as LF); every other comment is still skipped. Off at first.
    void SetKeepAnnotations(bool keep) { m_keepAnnotations = keep; }

    // How SkipStatement ended: at its ";", before the first word of a line (kLine), or at the end
    // of the input.
    enum class Skipped
    {
        kSemicolon,
        kLine,
        kEnd
    };

    // Skips everything up to and including the next ";" outside comments and quoted words,
    // without making tokens. With `atLines`, stops also before the first word of a line (blanks
    // before it passed) that may be BEGIN, END, ENDBLOCK, TREE or UTREE in any letter case, so
    // that the caller can tell a statement whose ";" was left off, and which runs on into the
    // next command there; the caller reads that word with Next and may skip on. It stops at each
    // such word, and at others only where the word runs on past the buffer.
    Skipped SkipStatement(bool atLines = false);

    // "the comment begun at 7:30 is cut short: it runs on into "#NEXUS" at 7:38" (and how many
    // more), or empty.
    std::string DescribeRunOn() const;

    // How many files joined after another one with cat the tokenizer met so far: comments and
    // quoted words that ran on into "#NEXUS", and lines of a skipped statement that "#NEXUS"
    // ends.
    std::size_t GetJoins() const { return m_joins; }

    // After the end of the input inside a comment or quoted word: "the comment begun at 7:30";
    // empty otherwise.
    const std::string& GetOpenAtEnd() const { return m_open; }

    // Where the next token would start if it started here, for errors at the end of the input.
    std::size_t GetLine() const { return m_line; }

    std::size_t GetColumn() const;

private:
    bool Fill();
    void SkipBlanksAndComments();
    void NoteRunOn(const char* what, std::size_t line, std::size_t column, std::size_t nexusColumn);
    [[noreturn]] void FailOpen(const char* what, const char* close, std::size_t line,
                               std::size_t column);
    void SkipComment(std::string* text = nullptr);
    void ReadQuoted();
    void ReadWord();
    void CountLineBreaks(const char* begin, const char* end);
    void LineBreakAt(const char*& p);
    std::size_t OffsetOf(const char* p) const;

    std::istream& m_in;
    std::vector<char> m_buffer;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    // Offset in the input of m_buffer's first byte, and of the current line's first byte.
    std::size_t m_bufferOffset = 0;
    std::size_t m_lineOffset = 0;
    std::size_t m_line = 1;
    // A CR ended the last buffer, so an LF that starts the next one belongs to it.
    bool m_pendingLineFeed = false;
    bool m_atEnd = false;
    bool m_keepAnnotations = false;
    bool m_atAnnotation = false;
    // What SkipStatement found ahead in the buffer that starts at offset m_foundIn.
    std::size_t m_foundIn = static_cast<std::size_t>(-1);
    const char* m_semicolon = nullptr;
    const char* m_bracket = nullptr;
    const char* m_quote = nullptr;
    const char* m_lineFeed = nullptr;
    const char* m_return = nullptr;
    std::string m_text;
    Token m_token;
    std::string m_runOn;
    std::size_t m_runOns = 0;
    std::size_t m_joins = 0;
    // The last bytes of the line that SkipStatement is in, up to a comment or quoted word.
    std::string m_lineTail;
    // Where the last SkipStatement stopped before a line's first word (kLine), and where that
    // word ended if the last Next read it; kNowhere otherwise.
    static constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);
    std::size_t m_lineStop = kNowhere;
    std::size_t m_lineWordEnd = kNowhere;
    // The line on which the last token or skipped statement ended, and tokens given back.
    std::size_t m_lastLine = 0;
    std::vector<Saved> m_givenBack;
    std::size_t m_nextGiven = 0;
    std::string m_givenText;
    std::string m_open;
};

} // namespace NexusReader
