/*
 * Puts together the text of a reading error. The constructor sets the position before the message
 * for what() and keeps the bare message beside it; FailExpected words that message from a token
 * and throws.
 */
#include "Tools/NexusReader/ReadError.h"

#include "Bedrock/ShownText.h"
#include "Tools/NexusReader/NexusTokenizer.h"

namespace NexusReader
{

namespace
{

constexpr std::size_t kShownChars = 40;

std::string Positioned(std::size_t line, std::size_t column, const std::string& message)
{
    if (line == 0)
        return message;
    return std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

// What a message says was found: the token quoted, or "the end of the file".
std::string DescribeFound(const Token& token)
{
    return token.kind == TokenKind::End ? "the end of the file" : Quoted(token.text);
}

} // namespace

ReadError::ReadError(std::size_t line, std::size_t column, const std::string& message, bool atEnd)
    : std::runtime_error(Positioned(line, column, message)), m_line(line), m_column(column),
      m_message(message), m_atEnd(atEnd)
{
}

std::string Shown(std::string_view text)
{
    return Bedrock::ShownText(text, Bedrock::kReportText.CutAfter(kShownChars));
}

std::string Quoted(std::string_view text)
{
    return "\"" + Shown(text) + "\"";
}

void FailExpected(const Token& found, const std::string& expected)
{
    // An End token changes the wording and also sets atEnd, so both come from the same test.
    throw ReadError(found.line, found.column,
                    "expected " + expected + ", found " + DescribeFound(found),
                    found.kind == TokenKind::End);
}

} // namespace NexusReader
