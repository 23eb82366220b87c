#include "Tools/NexusReader/BlockReader.h"

#include "Bedrock/Text.h"
#include "Tools/NexusReader/ReadError.h"

namespace NexusReader
{

namespace
{

constexpr std::size_t kShownBlocks = 8;

std::string Place(std::size_t line, std::size_t column)
{
    return std::to_string(line) + ":" + std::to_string(column);
}

} // namespace

bool IsKeyword(const Token& token, std::string_view upper)
{
    return token.kind == TokenKind::Word && !token.quoted && token.text.size() == upper.size() &&
           Bedrock::ToUpper(std::string(token.text)) == upper;
}

void BlockReader::FailAtEnd(const std::string& expected) const
{
    throw ReadError(m_tokenizer.GetLine(), m_tokenizer.GetColumn(),
                    "expected " + expected + ", found the end of the file", true);
}

bool BlockReader::NextBlock()
{
    const Token* token = &m_tokenizer.Next();
    if (!m_started)
    {
        m_started = true;
        // Files downloaded from tree databases may open with their first block, #NEXUS left off.
        if (IsKeyword(*token, "#NEXUS"))
            token = &m_tokenizer.Next();
        else if (!IsKeyword(*token, "BEGIN"))
            FailExpected(*token, "\"#NEXUS\" at the start of the file");
    }
    m_strayRun = false;
    while (!IsKeyword(*token, "BEGIN"))
    {
        if (token->kind == TokenKind::End)
            return false;
        // A run of stray tokens is one place; where the first run begins is kept.
        if (!m_strayRun && m_strayPlaces++ == 0)
        {
            m_strayLine = token->line;
            m_strayColumn = token->column;
        }
        m_strayRun = true;
        token = &m_tokenizer.Next();
    }
    // The token is overwritten by the next one: where the block begins is kept first.
    m_line = token->line;
    m_column = token->column;
    const Token& name = m_tokenizer.Next();
    if (name.kind != TokenKind::Word)
        FailExpected(name, "a block name after \"BEGIN\"");
    m_name = Bedrock::ToUpper(std::string(name.text));
    if (m_names.size() < kShownBlocks)
        m_names.push_back(Shown(m_name));
    ++m_count;
    const Token& semicolon = m_tokenizer.Next();
    if (!semicolon.Is(';'))
        FailExpected(semicolon, "\";\" after the block name " + Quoted(m_name));
    m_inBlock = true;
    return true;
}

void BlockReader::SkipStatement(const char* what)
{
    if (!m_tokenizer.SkipStatement())
        FailAtEnd(std::string("\";\" to end ") + what);
}

bool BlockReader::ReadEnd(const Token& command)
{
    if (!IsKeyword(command, "END") && !IsKeyword(command, "ENDBLOCK"))
        return false;
    // "END" as the file's last word, its ";" left off, still closes the block; some programs
    // name the block again, "END TREES;".
    const Token* semicolon = &m_tokenizer.Next();
    if (IsKeyword(*semicolon, m_name))
        semicolon = &m_tokenizer.Next();
    if (!semicolon->Is(';') && semicolon->kind != TokenKind::End)
        FailExpected(*semicolon, "\";\" after \"END\"");
    m_inBlock = false;
    return true;
}

const Token* BlockReader::NextCommand(const char* kind)
{
    const auto closing = [&]
    {
        return "\"END;\" to close " +
               (kind ? "the " + std::string(kind) + " block" : "the block " + Quoted(m_name)) +
               " begun at " + Place(m_line, m_column);
    };
    for (;;)
    {
        const Token& command = m_tokenizer.Next();
        if (command.kind == TokenKind::End)
            FailAtEnd(closing());
        if (command.Is(';'))
            continue;
        if (ReadEnd(command))
            return nullptr;
        // A block whose END was left off would take the next block's commands for its own.
        if (IsKeyword(command, "BEGIN"))
            FailExpected(command, closing());
        return &command;
    }
}

std::string BlockReader::DescribeBlock() const
{
    return "the " + Shown(m_name) + " block begun at " + Place(m_line, m_column);
}

std::string BlockReader::DescribeStrayText() const
{
    if (m_strayPlaces == 0)
        return "";
    std::string text = "text outside the blocks skipped at " + Place(m_strayLine, m_strayColumn);
    if (m_strayPlaces > 1)
        text += " (and " + std::to_string(m_strayPlaces - 1) +
                (m_strayPlaces == 2 ? " more place)" : " more places)");
    return text;
}

std::string BlockReader::DescribeBlocks() const
{
    std::string blocks = std::to_string(m_count) + (m_count == 1 ? " block read" : " blocks read");
    for (std::size_t i = 0; i < m_names.size(); ++i)
        blocks += (i == 0 ? ": " : ", ") + m_names[i];
    if (m_count > m_names.size())
        blocks += ", ...";
    return blocks;
}

} // namespace NexusReader
