#include "ImportExport/KivImportExport/LineLookAhead.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

// The search below takes sixteen bytes at a time with SSE2 and eight at a time in a 64-bit word
// elsewhere; KIV_LOOKAHEAD_WORDS chooses the word search where SSE2 is there too, so that its
// tests run on every build machine.
#if defined(__SSE2__) && !defined(KIV_LOOKAHEAD_WORDS)
#define KIV_LOOKAHEAD_SSE2 1
#include <emmintrin.h>
#endif

namespace KivImportExport
{

namespace
{

// The most that the stream's word on what is left may make room for at once; beyond it a long
// line grows by doubling, so a stream that claims too much costs nothing.
constexpr std::streamsize kLargestHint = std::streamsize{1} << 30;

// The first of `a`, `b` and `c` in [next, end), or `end`. Tests sixteen (or eight) bytes at a
// time, since a TREE statement may be one line of many megabytes.
const char* FindAny(const char* next, const char* end, char a, char b, char c)
{
#if defined(KIV_LOOKAHEAD_SSE2)
    const __m128i fillA = _mm_set1_epi8(a);
    const __m128i fillB = _mm_set1_epi8(b);
    const __m128i fillC = _mm_set1_epi8(c);
    while (end - next >= 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, fillA), _mm_cmpeq_epi8(bytes, fillB)),
                         _mm_cmpeq_epi8(bytes, fillC));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return next + __builtin_ctz(static_cast<unsigned>(mask));
        next += 16;
    }
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t fillA = kOnes * static_cast<unsigned char>(a);
    const std::uint64_t fillB = kOnes * static_cast<unsigned char>(b);
    const std::uint64_t fillC = kOnes * static_cast<unsigned char>(c);
    while (end - next >= 8)
    {
        std::uint64_t word;
        std::memcpy(&word, next, sizeof word);
        const std::uint64_t xa = word ^ fillA;
        const std::uint64_t xb = word ^ fillB;
        const std::uint64_t xc = word ^ fillC;
        // A byte of x is zero exactly where the word holds the character.
        if ((((xa - kOnes) & ~xa) | ((xb - kOnes) & ~xb) | ((xc - kOnes) & ~xc)) & kHighs)
            break;
        next += 8;
    }
#endif
    for (; next != end; ++next)
    {
        if (*next == a || *next == b || *next == c)
            return next;
    }
    return end;
}

} // namespace

LineLookAhead::LineLookAhead(std::istream& in, std::size_t chunkSize)
    : m_input(in), m_chunk(std::max<std::size_t>(chunkSize, 1))
{
}

std::string_view LineLookAhead::Line() const
{
    return m_gathering ? std::string_view(m_gathered) : m_view;
}

void LineLookAhead::StartLine()
{
    // What m_gathered holds is replaced when a line is next gathered.
    m_view = {};
    m_gathering = false;
}

inline LineLookAhead::Stop LineLookAhead::Advance(char mark, bool keep)
{
    for (;;)
    {
        if (m_next == m_end && !Refill())
            return m_input.bad() ? Stop::kReadError : Stop::kEnd;
        if (m_skipLineFeed)
        {
            m_skipLineFeed = false;
            if (*m_next == '\n')
            {
                ++m_next;
                continue;
            }
        }
        const char* const stop = FindAny(m_next, m_end, mark, '\r', '\n');
        if (keep)
        {
            // Most lines are one run within the chunk, which the line in hand views.
            if (!m_gathering && m_view.empty())
                m_view = std::string_view(m_next, static_cast<std::size_t>(stop - m_next));
            else
                Gather(m_next, stop);
        }
        m_next = stop;
        if (stop == m_end)
            continue;
        const char c = *m_next++;
        if (c == mark)
            return Stop::kMark;
        m_skipLineFeed = c == '\r';
        return Stop::kLineBreak;
    }
}

LineLookAhead::Result LineLookAhead::ReadLine(std::string_view& line)
{
    StartLine();
    // Most lines hold no comment, so their first stop is their line break: the first step is a
    // call of its own, with constant arguments, which the compiler makes a copy of Advance for.
    Stop stop = Advance('[', true);
    bool inComment = false;
    bool breakInComment = false;
    for (;; stop = Advance(inComment ? ']' : '[', !inComment))
    {
        switch (stop)
        {
        case Stop::kReadError:
            return Result::kReadError;
        case Stop::kEnd:
            line = Line();
            return !inComment && !line.empty() ? Result::kLine : Result::kEnd;
        case Stop::kLineBreak:
            if (!inComment)
            {
                line = Line();
                return Result::kLine;
            }
            breakInComment = true;
            break;
        case Stop::kMark:
            if (inComment && breakInComment)
            {
                line = Line();
                return Result::kLine;
            }
            inComment = !inComment;
            break;
        }
    }
}

void LineLookAhead::AppendTo(std::string& text, std::string_view part)
{
    const std::string_view line = Line();
    assert(part.empty() ||
           (part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size()));
    if (m_gathering && text.empty() && !part.empty())
    {
        const std::size_t offset = static_cast<std::size_t>(part.data() - line.data());
        m_gathered.resize(offset + part.size());
        m_gathered.erase(0, offset);
        text.swap(m_gathered);
    }
    else
    {
        text.append(part);
    }
}

void LineLookAhead::Gather(const char* first, const char* last)
{
    if (!m_gathering)
    {
        if (first == last)
            return;
        m_gathered.assign(m_view);
        m_gathering = true;
    }
    // A line longer than a chunk (a TREE statement of megabytes) is made room for once, for the
    // rest of the input as far as the stream buffer knows it, not doubled again and again; the
    // doubling stays as the floor, should that hint fall short.
    const std::size_t length = static_cast<std::size_t>(last - first);
    if (m_gathered.size() > m_chunk.size() && m_gathered.capacity() - m_gathered.size() < length)
    {
        std::streambuf* const source = m_input.rdbuf();
        const std::streamsize left = source ? std::min(source->in_avail(), kLargestHint) : 0;
        const std::size_t wanted = m_gathered.size() + static_cast<std::size_t>(m_end - first) +
                                   static_cast<std::size_t>(std::max<std::streamsize>(left, 0));
        m_gathered.reserve(std::max(m_gathered.capacity() * 2, wanted));
    }
    m_gathered.append(first, last);
}

// The input is taken with std::istream::read: read turns an exception of a failing stream buffer
// into a bad stream state, which is a read error, and a call per byte would cost more than the
// scanning itself.
bool LineLookAhead::Refill()
{
    if (!m_gathering && !m_view.empty())
    {
        m_gathered.assign(m_view);
        m_gathering = true;
    }
    m_input.read(m_chunk.data(), static_cast<std::streamsize>(m_chunk.size()));
    const std::streamsize count = m_input.gcount();
    // What a read that went bad delivered is not taken: the input is in error from there on.
    m_next = m_chunk.data();
    m_end = m_next + (m_input.bad() ? 0 : count);
    return m_next != m_end;
}

} // namespace KivImportExport
