#pragma once
// ReadError: why a NEXUS file could not be read, and where.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace NexusReader
{

// A message of the form "expected X, found Y" at a line and column of the file (both 1-based;
// 0 for a fault of the whole file, such as one without any tree). what() is "LINE:COLUMN:
// message", or the message alone when there is no position. `atEnd` marks a fault that is the
// end of the input itself (a file cut short), not text that breaks the grammar.
class ReadError final : public std::runtime_error
{
public:
    ReadError(std::size_t line, std::size_t column, const std::string& message, bool atEnd = false);

    bool IsAtEnd() const { return m_atEnd; }

    std::size_t GetLine() const { return m_line; }

    std::size_t GetColumn() const { return m_column; }

    const std::string& GetMessage() const { return m_message; }

private:
    std::size_t m_line;
    std::size_t m_column;
    std::string m_message;
    bool m_atEnd;
};

struct Token;

// `text` for a message of one line: as a report shows a text (Bedrock::kReportText), cut after
// 40 characters.
std::string Shown(std::string_view text);

// Shown(text) in double quotes.
std::string Quoted(std::string_view text);

// Throws "expected `expected`, found ..." at `found`.
[[noreturn]] void FailExpected(const Token& found, const std::string& expected);

} // namespace NexusReader
