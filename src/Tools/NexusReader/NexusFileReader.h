#pragma once
// NexusFileReader: one tree out of a NEXUS file as real programs write them.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "Tools/NexusReader/NexusTokenizer.h"
#include "Tools/NexusReader/NexusTree.h"

namespace NexusReader
{

// A tree by its 1-based index among all the trees of the file, or by its name when `name` is
// not empty.
struct TreeChoice
{
    std::size_t index = 1;
    std::string name;
};

// Reads TAXA blocks (TAXLABELS) and TREES blocks (TRANSLATE, TREE, UTREE); every other block and
// command is skipped statement by statement. Keywords are matched in any letter case. Only the
// chosen tree is built: the others are skipped up to their ";". Holds `in` by reference; `in`
// must outlive the reader, which reads it once. Throws ReadError for text that breaks the
// grammar, and for a file without the chosen tree.
class NexusFileReader final
{
public:
    explicit NexusFileReader(std::istream& in,
                             std::size_t bufferSize = NexusTokenizer::kBufferSize);

    // With `countAll`, reads on to the end of the file after the chosen tree to count the trees
    // (skipping them); without it, stops at the chosen tree's ";" and leaves the count at 0,
    // since nothing later in a file changes a tree already read.
    NexusTree Read(const TreeChoice& choice, bool countAll = true);

private:
    struct TextRange
    {
        std::size_t offset;
        std::size_t size;
    };

    struct TranslateEntry
    {
        TextRange label;
        TextRange name;
    };

    void ReadTaxaBlock();
    void ReadTreesBlock();
    void SkipBlock();
    // The next command of the current block, or nullptr once its END is read. `kind` names the
    // block in the error for a file that ends inside it ("the TAXA block"); without it the block
    // is named by its own name.
    const Token* NextCommand(const char* kind);
    bool ReadEnd(const Token& command);
    void ReadTaxLabels();
    void ReadTranslate();
    void ReadTreeStatement(const Token& command);
    void ReadNewick();
    void ReadBranchLength(NexusNode& node);
    void SetLeafLabel(NexusNode& node, const Token& token);
    void ResolveLeaves();
    void IndexTranslate();
    const TranslateEntry* FindTranslate(std::string_view label) const;
    void SkipStatement(const char* what);
    [[noreturn]] void Fail(const Token& found, const std::string& expected) const;
    [[noreturn]] void FailAtEnd(const std::string& expected) const;

    NexusTokenizer m_tokenizer;
    TreeChoice m_choice;
    bool m_countAll = true;
    bool m_done = false;
    std::size_t m_treeCount = 0;
    // The first few block names, for the message of a file without trees.
    std::vector<std::string> m_blockNames;
    std::size_t m_blockCount = 0;
    std::string m_blockName;
    std::size_t m_blockLine = 0;
    std::size_t m_blockColumn = 0;

    // The last TAXA block's labels, for trees that name their leaves by number.
    std::string m_taxaText;
    std::vector<TextRange> m_taxa;
    std::size_t m_taxaOffset = 0;
    // The current TREES block's TRANSLATE table, indexed only for the tree that is built: by
    // number when its labels are 1..N, else by a hash table of its own.
    bool m_hasTranslate = false;
    bool m_translateNumeric = false;
    bool m_translateInOrder = false;
    std::string m_translateText;
    std::vector<TranslateEntry> m_translate;
    std::vector<std::uint32_t> m_translateSlots;

    // Leaves whose names are still to be fetched from the table: node and entry.
    struct DeferredLeaf
    {
        std::uint32_t node;
        std::uint32_t entry;
    };

    std::vector<DeferredLeaf> m_deferred;

    NexusTree m_tree;
    std::vector<std::uint32_t> m_open;
};

} // namespace NexusReader
