#pragma once
// BlockReader: the blocks of a NEXUS file, BEGIN NAME; ... END;, and the commands in each.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Tools/NexusReader/NexusTokenizer.h"

namespace NexusReader
{

// Keywords are matched in any letter case. Holds the tokenizer by reference; it must outlive the
// reader. Throws ReadError for a block header that breaks the grammar and for a file that ends
// inside a block.
class BlockReader final
{
public:
    explicit BlockReader(NexusTokenizer& tokenizer) : m_tokenizer(tokenizer) {}

    // Reads on to the next block's "BEGIN NAME;" and returns true, or false at the end of the
    // file. The first call takes "#NEXUS" (which files from tree databases may leave off). Text
    // between blocks is passed by a token at a time, so that a stray ")" or a second "#NEXUS" of
    // files joined end to end never takes the next BEGIN with it.
    bool NextBlock();

    // The current block's name in capitals.
    const std::string& GetName() const { return m_name; }

    // Whether a block has begun and its END is not yet read.
    bool IsInBlock() const { return m_inBlock; }

    // "the TREES block begun at 14:1".
    std::string DescribeBlock() const;

    // "text outside the blocks skipped at 3:1 (and 2 more places)", or empty where there was
    // none.
    std::string DescribeStrayText() const;

    // The next command of the current block, or nullptr once its END (or ENDBLOCK) is read.
    // `kind` names the block in the error for a file that ends inside it ("the TAXA block");
    // without it the block is named by its own name.
    const Token* NextCommand(const char* kind = nullptr);

    // Skips the rest of a command, up to its ";"; `what` names it in the error at the end of
    // the file.
    void SkipStatement(const char* what);

    // "2 blocks read: TAXA, CHARACTERS", for the message of a file without the tree.
    std::string DescribeBlocks() const;

private:
    bool ReadEnd(const Token& command);
    [[noreturn]] void FailAtEnd(const std::string& expected) const;

    NexusTokenizer& m_tokenizer;
    bool m_started = false;
    bool m_inBlock = false;
    std::size_t m_strayLine = 0;
    std::size_t m_strayColumn = 0;
    std::size_t m_strayPlaces = 0;
    bool m_strayRun = false;
    std::string m_name;
    std::size_t m_line = 0;
    std::size_t m_column = 0;
    // The first few block names, and how many blocks there were.
    std::vector<std::string> m_names;
    std::size_t m_count = 0;
};

// `token` is the unquoted word `upper` (written in capitals) in any letter case.
bool IsKeyword(const Token& token, std::string_view upper);

} // namespace NexusReader
