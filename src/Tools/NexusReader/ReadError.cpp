#include "Tools/NexusReader/ReadError.h"

namespace NexusReader
{

namespace
{

std::string Positioned(std::size_t line, std::size_t column, const std::string& message)
{
    if (line == 0)
        return message;
    return std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

} // namespace

ReadError::ReadError(std::size_t line, std::size_t column, const std::string& message)
    : std::runtime_error(Positioned(line, column, message)), m_line(line), m_column(column),
      m_message(message)
{
}

} // namespace NexusReader
