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

    // What a command whose ";" was left off runs on into, at the start of a line.
    enum class RunOn
    {
        kNothing, // the command ended at its own ";"
        kBlock,   // "BEGIN NAME;": the next block, which NextBlock gives; this one has no END
        kEnd,     // "END;" or "ENDBLOCK;": this block's end, read
        kTree     // "TREE NAME =" or "UTREE NAME =", with `trees`: the next tree, its head read
    };

    // Skips the rest of a command, up to its ";"; `what` names it in the error at the end of
    // the file. A command whose ";" was left off (a file cut off, with another joined after it
    // by cat; a block of commands written one a line) ends before a line that begins with the
    // header of a block, with its block's END, or with `trees` with the head of a tree, whatever
    // came before: such a line is never a command's own text. DescribeRunOn then names it.
    RunOn SkipStatement(const char* what, bool trees = false);

    // `token`, met where a statement expected `expected`, is the header of the next block,
    // "BEGIN NAME;": a file cut inside the statement, with another joined after it. Reads it, as
    // NextBlock then gives it, and DescribeRunOn names it; throws "expected `expected`, found
    // ..." at `token` where it is no header.
    void ExpectBlockAt(const Token& token, const std::string& expected);

    // Whether a new file began since the last call, joined after another one with cat: a
    // "#NEXUS" between blocks, a command word that ends in it, or a comment or quoted word that
    // ran on into it. What the files before it named, it does not name.
    bool TakeNewFile();

    // `word`, read in a command that is read, not skipped (TRANSLATE, TAXLABELS): whether it
    // begins a line with the header of a block or, in a TREES block, of a tree, all on that
    // line, which the command, its ";" left off, then runs on into (an END there might be a
    // label). Where it does not, the tokens read after it are given back, and `word` is the
    // current token again.
    RunOn RunsOnAt(const Token& word);

    // What the last SkipStatement ran on into: "\"begin taxa\" at 8:1"; its text and place.
    std::string DescribeRunOn() const;

    const std::string& GetRunOnText() const { return m_runOnText; }

    std::size_t GetRunOnLine() const { return m_runOnLine; }

    std::size_t GetRunOnColumn() const { return m_runOnColumn; }

    // After RunOn::kTree: the tree's name.
    const std::string& GetRunOnTree() const { return m_runOnTree; }

    // The first text between blocks, or block header, that a file joined after another cut
    // short, as a doubt; empty where there was none.
    const std::string& DescribeCut() const { return m_cut; }

    // "2 blocks read: TAXA, CHARACTERS", for the message of a file without the tree.
    std::string DescribeBlocks() const;

private:
    void Begin(std::string name);
    bool NextBlockAfterCut(const std::string& header, const Token& found,
                           const std::string& expected);
    void NoteCut(std::string clause);
    bool ReadEnd(const Token& command);
    RunOn ReadRunOn(const Token& word, bool trees, const Token*& last,
                    std::vector<NexusTokenizer::Saved>* read = nullptr);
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
    // A block header met by SkipStatement, which NextCommand and NextBlock then take; an END
    // that it read, which NextCommand then takes.
    bool m_newFile = false;
    std::string m_cut;
    std::size_t m_joinsSeen = 0;
    bool m_pendingBlock = false;
    bool m_pendingEnd = false;
    std::string m_pendingName;
    std::size_t m_pendingLine = 0;
    std::size_t m_pendingColumn = 0;
    std::string m_runOnText;
    std::size_t m_runOnLine = 0;
    std::size_t m_runOnColumn = 0;
    std::string m_runOnTree;
    // The first few block names, and how many blocks there were.
    std::vector<std::string> m_names;
    std::size_t m_count = 0;
};

// `token` is the unquoted word `upper` (written in capitals) in any letter case.
bool IsKeyword(const Token& token, std::string_view upper);

} // namespace NexusReader
