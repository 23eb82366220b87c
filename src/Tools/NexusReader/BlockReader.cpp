#include "Tools/NexusReader/BlockReader.h"

#include <utility>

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
    if (m_pendingBlock)
    {
        m_pendingBlock = false;
        m_line = m_pendingLine;
        m_column = m_pendingColumn;
        Begin(std::move(m_pendingName));
        return true;
    }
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
        if (IsKeyword(*token, "#NEXUS"))
        {
            m_newFile = true;
        }
        else if (token->kind == TokenKind::Word && EndsWithNexus(token->text))
        {
            // A word cut off by the "#NEXUS" of a file joined after it.
            m_newFile = true;
            NoteCut("the text " + Quoted(token->text) + " outside the blocks at " +
                    Place(token->line, token->column) + " is cut short by a joined file");
        }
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
    const std::string begin(token->text);
    const Token& name = m_tokenizer.Next();
    if (name.kind != TokenKind::Word || IsKeyword(name, "BEGIN"))
        return NextBlockAfterCut(begin, name, "a block name after \"BEGIN\"");
    std::string upper = Bedrock::ToUpper(std::string(name.text));
    const std::string header = begin + " " + std::string(name.text);
    const Token& semicolon = m_tokenizer.Next();
    if (!semicolon.Is(';'))
        return NextBlockAfterCut(header, semicolon, "\";\" after the block name " + Quoted(upper));
    Begin(std::move(upper));
    return true;
}

// A block's header cut off by the end of a file, and the header of the file joined after it.
bool BlockReader::NextBlockAfterCut(const std::string& header, const Token& found,
                                    const std::string& expected)
{
    const std::size_t line = m_line;
    const std::size_t column = m_column;
    ExpectBlockAt(found, expected);
    NoteCut("the block header " + Quoted(header) + " at " + Place(line, column) +
            " is cut short: it runs on into " + DescribeRunOn());
    return NextBlock();
}

void BlockReader::NoteCut(std::string clause)
{
    if (m_cut.empty())
        m_cut = std::move(clause);
}

void BlockReader::Begin(std::string name)
{
    m_name = std::move(name);
    if (m_names.size() < kShownBlocks)
        m_names.push_back(Shown(m_name));
    ++m_count;
    m_inBlock = true;
}

BlockReader::RunOn BlockReader::SkipStatement(const char* what, bool trees)
{
    for (;;)
    {
        switch (m_tokenizer.SkipStatement(true))
        {
        case NexusTokenizer::Skipped::kSemicolon:
            return RunOn::kNothing;
        case NexusTokenizer::Skipped::kEnd:
            FailAtEnd(std::string("\";\" to end ") + what);
        case NexusTokenizer::Skipped::kLine:
            break;
        }
        const Token* last = nullptr;
        const RunOn runOn = ReadRunOn(m_tokenizer.Next(), trees, last);
        if (runOn != RunOn::kNothing)
            return runOn;
        if (last->Is(';'))
            return RunOn::kNothing;
        if (last->kind == TokenKind::End)
            FailAtEnd(std::string("\";\" to end ") + what);
    }
}

// The words that begin a line inside a statement: the command that they begin, or nothing, the
// words read then being the statement's own; `last` is the last token read. One function, as each
// command's words are read ahead through the same `next`, and what it read is either kept or
// given back as one.
BlockReader::RunOn BlockReader::ReadRunOn(const Token& word, bool trees, const Token*& last,
                                          std::vector<NexusTokenizer::Saved>* read)
{
    // Read ahead, the words of a line that a command cannot hold stand on that line alone; a
    // later line is the command's own again, a token that can be no part of what they begin.
    const auto next = [&]() -> const Token&
    {
        const Token& token = m_tokenizer.Next();
        if (!read)
            return token;
        read->push_back(NexusTokenizer::Save(token));
        if (!token.first)
            return token;
        static const Token kLater{TokenKind::Punctuation, false, false, 0, 0, "("};
        return kLater;
    };
    last = &word;
    const std::size_t line = word.line;
    const std::size_t column = word.column;
    std::string text(word.text);
    RunOn runOn = RunOn::kNothing;
    if (IsKeyword(word, "BEGIN"))
    {
        const Token& name = next();
        last = &name;
        if (name.kind != TokenKind::Word)
            return RunOn::kNothing;
        (text += ' ') += name.text;
        std::string upper = Bedrock::ToUpper(std::string(name.text));
        const Token& semicolon = next();
        last = &semicolon;
        if (!semicolon.Is(';'))
            return RunOn::kNothing;
        m_pendingBlock = true;
        m_pendingName = std::move(upper);
        m_pendingLine = line;
        m_pendingColumn = column;
        m_inBlock = false;
        // A statement cut off by the next block's header is a file joined after another.
        m_newFile = true;
        runOn = RunOn::kBlock;
    }
    else if (!read && (IsKeyword(word, "END") || IsKeyword(word, "ENDBLOCK")))
    {
        const Token* after = &next();
        last = after;
        if (IsKeyword(*after, m_name))
        {
            (text += ' ') += after->text;
            after = &next();
            last = after;
        }
        if (!after->Is(';') && after->kind != TokenKind::End)
            return RunOn::kNothing;
        m_pendingEnd = true;
        m_inBlock = false;
        runOn = RunOn::kEnd;
    }
    else if (trees && (IsKeyword(word, "TREE") || IsKeyword(word, "UTREE")))
    {
        const Token* name = &next();
        last = name;
        if (name->kind == TokenKind::Word && !name->quoted && name->text == "*")
        {
            name = &next();
            last = name;
        }
        if (name->kind != TokenKind::Word)
            return RunOn::kNothing;
        std::string treeName(name->text);
        const Token& equals = next();
        last = &equals;
        if (!equals.Is('='))
            return RunOn::kNothing;
        (text += ' ') += treeName;
        m_runOnTree = std::move(treeName);
        runOn = RunOn::kTree;
    }
    else
    {
        return RunOn::kNothing;
    }
    m_runOnText = std::move(text);
    m_runOnLine = line;
    m_runOnColumn = column;
    return runOn;
}

void BlockReader::ExpectBlockAt(const Token& token, const std::string& expected)
{
    if (!IsKeyword(token, "BEGIN"))
        FailExpected(token, expected);
    const std::size_t line = token.line;
    const std::size_t column = token.column;
    const std::string text(token.text);
    const Token* last = nullptr;
    if (ReadRunOn(token, false, last) != RunOn::kBlock)
        throw ReadError(line, column, "expected " + expected + ", found " + Quoted(text));
}

bool BlockReader::TakeNewFile()
{
    const bool joined = m_tokenizer.GetJoins() != m_joinsSeen;
    m_joinsSeen = m_tokenizer.GetJoins();
    return std::exchange(m_newFile, false) || joined;
}

BlockReader::RunOn BlockReader::RunsOnAt(const Token& word)
{
    if (!word.first || word.kind != TokenKind::Word || word.quoted)
        return RunOn::kNothing;
    // Only a header can begin what a command runs on into here (an END there might be a label):
    // most words are labels, settled by their size before anything is read ahead.
    const bool tree = IsKeyword(word, "TREE") || IsKeyword(word, "UTREE");
    if (!IsKeyword(word, "BEGIN") && !tree)
        return RunOn::kNothing;
    const bool trees = tree && m_name == "TREES";
    std::vector<NexusTokenizer::Saved> read{NexusTokenizer::Save(word)};
    const Token* last = nullptr;
    const RunOn runOn = ReadRunOn(word, trees, last, &read);
    if (runOn == RunOn::kNothing && read.size() > 1)
        m_tokenizer.GiveBack(std::move(read));
    return runOn;
}

std::string BlockReader::DescribeRunOn() const
{
    return Quoted(m_runOnText) + " at " + Place(m_runOnLine, m_runOnColumn);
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
    if (m_pendingBlock || m_pendingEnd)
    {
        m_pendingEnd = false;
        return nullptr;
    }
    for (;;)
    {
        const Token& command = m_tokenizer.Next();
        if (command.kind == TokenKind::End)
            FailAtEnd(closing());
        if (command.Is(';'))
            continue;
        if (ReadEnd(command))
            return nullptr;
        // A block whose END was left off would take the next block's commands for its own; but
        // after a comment or quoted word that runs on into a joined file's "#NEXUS", BEGIN is
        // that file's first block.
        if (IsKeyword(command, "BEGIN"))
        {
            if (m_tokenizer.GetJoins() == m_joinsSeen)
                FailExpected(command, closing());
            ExpectBlockAt(command, closing());
            return nullptr;
        }
        if (EndsWithNexus(command.text))
            m_newFile = true;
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
