#pragma once
// The look-ahead under NexusTreeReader's lines: the input read in chunks, its line breaks, and
// the bytes of the line in hand.

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace KivImportExport
{

// The lines of `in`, read strictly forwards a chunk at a time. A line ends at a line break (LF,
// CR, or CR LF, which is one break); square-bracket comments vanish with their brackets, do not
// nest (the first "]" closes), and a comment that holds a line break ends the line at its "]".
// Holds `in` by reference; `in` must outlive the look-ahead. A line that lies in one chunk without
// a comment is viewed where it is; any other is gathered, and one longer than a chunk is given
// room at once for the rest of the input as far as the stream buffer knows it (in_avail).
//
// Invariants:
// - [m_next, m_end) of m_chunk are the bytes read from `in` and not yet looked at.
// - While m_gathering is false, the line in hand is m_view, one run of bytes in m_chunk
//   (possibly empty); otherwise it is m_gathered. A line in m_chunk moves to m_gathered before
//   the chunk is refilled, so the line in hand never refers to bytes that are gone.
// - m_skipLineFeed holds exactly while the last byte looked at was a CR that ended a line or
//   stood in a comment: an LF right after it belongs to that break.
class LineLookAhead final
{
public:
    enum class Result
    {
        kLine,
        kEnd,       // no line: the input has ended (a stream that fails is at its end)
        kReadError, // no line: `in` went bad; it stays bad, so every later call gives this
    };

    static constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

    // A read of `chunkSize` bytes is asked of `in` each time the look-ahead runs dry.
    explicit LineLookAhead(std::istream& in, std::size_t chunkSize = kChunkSize);

    // The next line, comments taken out and without its line break, as `line`, valid up to the
    // next call. Text after the last line break is a line too, unless it is empty or ends
    // inside a comment.
    Result ReadLine(std::string_view& line);

    // Does text.append(part) for a `part` of the last line read, which may be gone afterwards:
    // a gathered line is handed over to an empty `text` rather than copied.
    void AppendTo(std::string& text, std::string_view part);

private:
    enum class Stop
    {
        kMark,
        kLineBreak,
        kEnd,
        kReadError,
    };

    // Moves over the input up to the next line break or `mark`, and over that stop. With
    // `keep`, the bytes before the stop join the line in hand.
    Stop Advance(char mark, bool keep);
    std::string_view Line() const;
    void StartLine();
    // Adds [first, last) to the line in hand, in m_gathered.
    void Gather(const char* first, const char* last);
    // Reads the next chunk; false when it holds no byte.
    bool Refill();

    std::istream& m_input;
    std::vector<char> m_chunk;
    const char* m_next = nullptr;
    const char* m_end = nullptr;
    bool m_skipLineFeed = false;
    std::string_view m_view;
    std::string m_gathered;
    bool m_gathering = false;
};

} // namespace KivImportExport
