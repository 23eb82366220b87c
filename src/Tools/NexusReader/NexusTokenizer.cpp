#include "Tools/NexusReader/NexusTokenizer.h"

#include <algorithm>
#include <cstring>

#include "Bedrock/Text.h"
#include "Tools/NexusReader/ReadError.h"

namespace NexusReader
{

namespace
{

enum CharClass : unsigned char
{
    kWordChar,
    kBlank,
    kLineBreak,
    kPunctuation,
    kCommentOpen,
    kQuote
};

struct CharClasses
{
    CharClass of[256];

    constexpr CharClasses() : of()
    {
        // Bytes not named below stay word characters, among them "-", "+", "." and those from 0x80
        // up, so 1e-05 is one word and UTF-8 names stay whole.
        for (CharClass& c : of)
            c = kWordChar;
        for (unsigned char c : {' ', '\t', '\v', '\f'})
            of[c] = kBlank;
        of[static_cast<unsigned char>('\r')] = kLineBreak;
        of[static_cast<unsigned char>('\n')] = kLineBreak;
        // "]" outside a comment is a token of its own, so that an error can name it.
        for (unsigned char c : {'(', ')', ',', ';', ':', '=', ']'})
            of[c] = kPunctuation;
        of[static_cast<unsigned char>('[')] = kCommentOpen;
        of[static_cast<unsigned char>('\'')] = kQuote;
    }
};

constexpr CharClasses kClasses;

// What a file joined after another with cat begins with.
constexpr std::string_view kNexus = "#NEXUS";

// How much of a line's end SkipStatement keeps to tell a "#NEXUS" there.
constexpr std::size_t kLineTail = 16;

CharClass ClassOf(char c)
{
    // Where char is signed, a byte such as 0xC3 would index before the table without the cast.
    return kClasses.of[static_cast<unsigned char>(c)];
}

// The first of `c` in [begin, end), or end.
const char* Find(const char* begin, const char* end, char c)
{
    const void* found = std::memchr(begin, c, static_cast<std::size_t>(end - begin));
    return found ? static_cast<const char*>(found) : end;
}

// A letter that a command word ending a statement whose ";" was left off may start with: BEGIN,
// END, ENDBLOCK, TREE, UTREE.
bool MayStartCommand(char c)
{
    switch (c)
    {
    case 'B':
    case 'b':
    case 'E':
    case 'e':
    case 'T':
    case 't':
    case 'U':
    case 'u':
        return true;
    default:
        return false;
    }
}

// Whether the word at `p` may be a command word that ends a statement, BEGIN, END, ENDBLOCK,
// TREE or UTREE, in any letter case: false only where the buffer shows the whole word and it is
// none of them, so that the lines of a long block (a matrix) cost no token each.
bool MayBeCommand(const char* p, const char* end)
{
    if (!MayStartCommand(*p))
        return false;
    char word[9];
    std::size_t size = 0;
    for (; p != end && ClassOf(*p) == kWordChar; ++p)
    {
        if (size == sizeof word)
            return false;
        word[size++] = Bedrock::ToUpper(*p);
    }
    if (p == end)
        return true;
    const std::string_view found(word, size);
    for (const std::string_view keyword : {"BEGIN", "END", "ENDBLOCK", "TREE", "UTREE"})
        if (found == keyword)
            return true;
    return false;
}

} // namespace

// Four bytes at least, so that a byte-order mark fits whole in the first read.
NexusTokenizer::NexusTokenizer(std::istream& in, std::size_t bufferSize)
    : m_in(in), m_buffer(std::max<std::size_t>(bufferSize, 4))
{
    m_pos = m_end = m_buffer.data();
}

std::size_t NexusTokenizer::OffsetOf(const char* p) const
{
    return m_bufferOffset + static_cast<std::size_t>(p - m_buffer.data());
}

// Both offsets count from the start of the input, so the column holds across buffers: at offset
// 10, in a line begun at offset 6, it is 10 - 6 + 1 = 5.
std::size_t NexusTokenizer::GetColumn() const
{
    return OffsetOf(m_pos) - m_lineOffset + 1;
}

bool NexusTokenizer::Fill()
{
    if (m_atEnd)
        return false;
    const bool first = m_bufferOffset == 0 && m_end == m_buffer.data();
    m_bufferOffset = OffsetOf(m_end);
    m_in.read(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    const auto count = static_cast<std::size_t>(m_in.gcount());
    m_pos = m_buffer.data();
    m_end = m_pos + count;
    if (m_in.bad())
        throw ReadError(m_line, GetColumn(), "the file could not be read");
    if (count == 0)
    {
        m_atEnd = true;
        return false;
    }
    if (first && count >= 3 && std::memcmp(m_pos, "\xEF\xBB\xBF", 3) == 0)
    {
        m_pos += 3;
        m_lineOffset = 3;
    }
    if (m_pendingLineFeed)
    {
        m_pendingLineFeed = false;
        if (*m_pos == '\n')
            m_lineOffset = OffsetOf(++m_pos);
    }
    return m_pos != m_end || Fill();
}

void NexusTokenizer::LineBreakAt(const char*& p)
{
    ++m_line;
    if (*p++ == '\r')
    {
        // Whether an LF follows is known only after the next read, where Fill drops it.
        if (p == m_end)
            m_pendingLineFeed = true;
        else if (*p == '\n')
            ++p;
    }
    m_lineOffset = OffsetOf(p);
}

void NexusTokenizer::CountLineBreaks(const char* begin, const char* end)
{
    // Without a CR, the search can jump from LF to LF, and only the last one sets where the
    // current line starts.
    if (Find(begin, end, '\r') == end)
    {
        const char* last = nullptr;
        for (const char* p = Find(begin, end, '\n'); p != end; p = Find(p + 1, end, '\n'))
        {
            ++m_line;
            last = p;
        }
        if (last)
            m_lineOffset = OffsetOf(last + 1);
        return;
    }
    // The span never ends just before an LF that is still in the buffer, so a CR LF is never
    // split by the end of the span.
    for (const char* p = begin; p != end;)
    {
        if (ClassOf(*p) == kLineBreak)
            LineBreakAt(p);
        else
            ++p;
    }
}

bool EndsWithNexus(std::string_view text)
{
    const std::size_t end = text.find_last_not_of(" \t\v\f");
    if (end == std::string_view::npos || end + 1 < kNexus.size())
        return false;
    return Bedrock::ToUpper(std::string(text.substr(end + 1 - kNexus.size(), kNexus.size()))) ==
           kNexus;
}

void NexusTokenizer::NoteRunOn(const char* what, std::size_t line, std::size_t column,
                               std::size_t nexusColumn)
{
    ++m_joins;
    if (m_runOns++ != 0)
        return;
    m_runOn = std::string("the ") + what + " begun at " + std::to_string(line) + ":" +
              std::to_string(column) + " is cut short: it runs on into \"#NEXUS\" at " +
              std::to_string(m_line) + ":" + std::to_string(nexusColumn);
}

std::string NexusTokenizer::DescribeRunOn() const
{
    if (m_runOns <= 1)
        return m_runOn;
    return m_runOn + " (and " + std::to_string(m_runOns - 1) + " more)";
}

void NexusTokenizer::FailOpen(const char* what, const char* close, std::size_t line,
                              std::size_t column)
{
    m_open = std::string("the ") + what + " begun at " + std::to_string(line) + ":" +
             std::to_string(column);
    throw ReadError(line, column,
                    std::string("expected \"") + close + "\" to close this " + what +
                        ", found the end of the file",
                    true);
}

void NexusTokenizer::SkipComment(std::string* text)
{
    const std::size_t line = m_line;
    const std::size_t column = GetColumn();
    std::size_t depth = 0;
    // How much of "#NEXUS" the comment's last bytes are, and where its "#" is.
    std::size_t nexus = 0;
    std::size_t nexusColumn = 0;
    for (;;)
    {
        if (m_pos == m_end && !Fill())
            FailOpen("comment", "]", line, column);
        const char c = *m_pos;
        if (ClassOf(c) == kLineBreak && nexus == kNexus.size())
        {
            NoteRunOn("comment", line, column, nexusColumn);
            return;
        }
        // Blanks after a whole "#NEXUS" keep it whole.
        if (nexus != kNexus.size() || ClassOf(c) != kBlank)
            nexus = nexus < kNexus.size() && Bedrock::ToUpper(c) == kNexus[nexus] ? nexus + 1
                    : c == '#'                                                    ? 1
                                                                                  : 0;
        if (nexus == 1)
            nexusColumn = GetColumn();
        if (c == '[')
        {
            if (text && depth != 0)
                *text += c;
            ++depth;
            ++m_pos;
        }
        else if (c == ']')
        {
            ++m_pos;
            if (--depth == 0)
                return;
            if (text)
                *text += c;
        }
        else if (ClassOf(c) == kLineBreak)
        {
            LineBreakAt(m_pos);
            if (text)
                *text += '\n';
        }
        else
        {
            if (text)
                *text += c;
            ++m_pos;
        }
    }
}

void NexusTokenizer::SkipBlanksAndComments()
{
    for (;;)
    {
        if (m_pos == m_end && !Fill())
            return;
        switch (ClassOf(*m_pos))
        {
        case kBlank:
            ++m_pos;
            break;
        case kLineBreak:
            LineBreakAt(m_pos);
            break;
        case kCommentOpen:
            if (!m_keepAnnotations)
            {
                SkipComment();
                break;
            }
            // The position of the "[" is stored here because Next returns an annotation without
            // setting one.
            m_token.line = m_line;
            m_token.column = GetColumn();
            m_text.clear();
            SkipComment(&m_text);
            if (!m_text.empty() && m_text.front() == '&')
            {
                m_atAnnotation = true;
                return;
            }
            break;
        default:
            return;
        }
    }
}

void NexusTokenizer::ReadQuoted()
{
    const std::size_t line = m_line;
    const std::size_t column = GetColumn();
    m_text.clear();
    ++m_pos;
    for (;;)
    {
        if (m_pos == m_end && !Fill())
            FailOpen("quoted word", "'", line, column);
        const char c = *m_pos;
        if (ClassOf(c) == kLineBreak && EndsWithNexus(m_text))
        {
            const std::size_t after = m_text.size() - m_text.rfind('#');
            NoteRunOn("quoted word", line, column, GetColumn() - after);
            return;
        }
        if (c == '\'')
        {
            ++m_pos;
            if ((m_pos == m_end && !Fill()) || *m_pos != '\'')
                return;
            m_text += '\'';
            ++m_pos;
        }
        else if (ClassOf(c) == kLineBreak)
        {
            // One LF for any line break, so that the word does not depend on where a CR LF
            // falls across two reads.
            LineBreakAt(m_pos);
            m_text += '\n';
        }
        else
        {
            const char* start = m_pos;
            while (m_pos != m_end && *m_pos != '\'' && ClassOf(*m_pos) != kLineBreak)
                ++m_pos;
            m_text.append(start, m_pos);
        }
    }
}

void NexusTokenizer::ReadWord()
{
    const char* start = m_pos;
    while (m_pos != m_end && ClassOf(*m_pos) == kWordChar)
        ++m_pos;
    if (m_pos != m_end)
    {
        // The whole word is in the buffer: no copy.
        m_token.text = std::string_view(start, static_cast<std::size_t>(m_pos - start));
        return;
    }
    // The word touches the buffer's end and may go on, so it is copied before Fill overwrites it.
    // With a 4-byte buffer, Homo_sap is gathered as Homo and _sap.
    m_text.assign(start, m_pos);
    while (Fill() && ClassOf(*m_pos) == kWordChar)
    {
        start = m_pos;
        while (m_pos != m_end && ClassOf(*m_pos) == kWordChar)
            ++m_pos;
        m_text.append(start, m_pos);
        if (m_pos != m_end)
            break;
    }
    m_token.text = m_text;
}

void NexusTokenizer::GiveBack(std::vector<Saved> tokens)
{
    m_givenBack = std::move(tokens);
    m_nextGiven = 0;
    Next();
}

const Token& NexusTokenizer::Next()
{
    m_lineWordEnd = kNowhere;
    if (m_nextGiven < m_givenBack.size())
    {
        Saved& given = m_givenBack[m_nextGiven++];
        m_givenText = std::move(given.text);
        m_token = given.token;
        m_token.text = m_givenText;
        if (m_nextGiven == m_givenBack.size())
        {
            m_givenBack.clear();
            m_nextGiven = 0;
        }
        return m_token;
    }
    SkipBlanksAndComments();
    m_token.quoted = false;
    m_token.first = m_line != m_lastLine;
    if (m_atAnnotation)
    {
        m_atAnnotation = false;
        m_token.kind = TokenKind::Annotation;
        m_token.text = std::string_view(m_text).substr(1);
        m_lastLine = m_line;
        return m_token;
    }
    m_token.line = m_line;
    m_token.column = GetColumn();
    if (m_pos == m_end)
    {
        m_token.kind = TokenKind::End;
        m_token.text = std::string_view();
    }
    else if (ClassOf(*m_pos) == kPunctuation)
    {
        m_token.kind = TokenKind::Punctuation;
        m_token.text = std::string_view(m_pos++, 1);
    }
    else if (*m_pos == '\'')
    {
        m_token.kind = TokenKind::Word;
        m_token.quoted = true;
        ReadQuoted();
        m_token.text = m_text;
    }
    else
    {
        m_token.kind = TokenKind::Word;
        const std::size_t start = OffsetOf(m_pos);
        ReadWord();
        if (start == m_lineStop)
            m_lineWordEnd = OffsetOf(m_pos);
    }
    m_lastLine = m_line;
    return m_token;
}

NexusTokenizer::Skipped NexusTokenizer::SkipStatement(bool atLines)
{
    // One loop over the buffer, kept whole: the next ";", "[", "'" and line breaks found, the
    // line's tail and the state at a line's start all move with the position and the refills.
    bool lineStart = false;
    m_lineTail.clear();
    // A line's first word that the caller took with Next where the last call stopped before it
    // (as the buffer cut it, or as it may be a command) is the start of the line's tail: a line
    // that "#NEXUS" ends counts as a join whether this scan or Next read the word.
    if (atLines && m_lineWordEnd == OffsetOf(m_pos))
        m_lineTail.assign(
            m_token.text.substr(m_token.text.size() - std::min(m_token.text.size(), kLineTail)));
    for (;;)
    {
        if (m_pos == m_end && !Fill())
            return Skipped::kEnd;
        if (lineStart)
        {
            while (m_pos != m_end && ClassOf(*m_pos) == kBlank)
                ++m_pos;
            if (m_pos == m_end)
                continue;
            if (ClassOf(*m_pos) == kLineBreak)
            {
                LineBreakAt(m_pos);
                continue;
            }
            lineStart = false;
            if (MayBeCommand(m_pos, m_end))
            {
                m_lineStop = OffsetOf(m_pos);
                return Skipped::kLine;
            }
        }
        // The next ";", "[", "'" and line breaks of the buffer are each found once and kept until
        // passed, so that statements full of comments, or many short ones, are scanned once.
        if (m_foundIn != m_bufferOffset)
        {
            m_foundIn = m_bufferOffset;
            m_semicolon = m_bracket = m_quote = m_lineFeed = m_return = nullptr;
        }
        if (!m_semicolon || m_semicolon < m_pos)
            m_semicolon = Find(m_pos, m_end, ';');
        if (!m_bracket || m_bracket < m_pos)
            m_bracket = Find(m_pos, m_end, '[');
        if (!m_quote || m_quote < m_pos)
            m_quote = Find(m_pos, m_end, '\'');
        const char* stop = std::min({m_semicolon, m_bracket, m_quote});
        if (atLines)
        {
            if (!m_lineFeed || m_lineFeed < m_pos)
                m_lineFeed = Find(m_pos, m_end, '\n');
            if (!m_return || m_return < m_pos)
                m_return = Find(m_pos, m_end, '\r');
            stop = std::min({stop, m_lineFeed, m_return});
        }
        CountLineBreaks(m_pos, stop);
        // Enough of a line's end to tell a "#NEXUS" there; what a refill would read over is
        // kept.
        const auto span = static_cast<std::size_t>(stop - m_pos);
        if (atLines && (stop == m_end || span < kLineTail))
        {
            m_lineTail.append(stop - std::min(span, kLineTail), stop);
            if (m_lineTail.size() > kLineTail)
                m_lineTail.erase(0, m_lineTail.size() - kLineTail);
        }
        const std::string_view lineEnd = span >= kLineTail
                                             ? std::string_view(stop - kLineTail, kLineTail)
                                             : std::string_view(m_lineTail);
        m_pos = stop;
        if (stop == m_end)
            continue;
        if (stop == m_semicolon)
        {
            ++m_pos;
            m_lastLine = m_line;
            return Skipped::kSemicolon;
        }
        if (stop == m_bracket)
        {
            SkipComment();
            m_lineTail.clear();
        }
        else if (stop == m_quote)
        {
            ReadQuoted();
            m_lineTail.clear();
        }
        else
        {
            m_joins += EndsWithNexus(lineEnd) ? 1 : 0;
            m_lineTail.clear();
            LineBreakAt(m_pos);
            lineStart = true;
        }
    }
}

} // namespace NexusReader
