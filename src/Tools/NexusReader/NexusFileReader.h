#pragma once
// NexusFileReader: one tree out of a NEXUS file as real programs write them.

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "Tools/NexusReader/BlockReader.h"
#include "Tools/NexusReader/NewickBuilder.h"
#include "Tools/NexusReader/NexusTokenizer.h"
#include "Tools/NexusReader/NexusTree.h"
#include "Tools/NexusReader/TranslateTable.h"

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

    void ReadTaxaBlock();
    void ReadTreesBlock();
    void ReadTaxLabels();
    void ReadTranslate();
    void ReadTreeStatement(const Token& command);
    void ReadNewick();
    const Token& ReadLeaf(const Token& token);
    const Token& ReadInnerLabel(const Token& token);
    const Token& ReadLength(const Token& token);
    void SetLeafLabel(const Token& token);
    [[noreturn]] void FailNoTree() const;

    NexusTokenizer m_tokenizer;
    BlockReader m_blocks;
    TreeChoice m_choice;
    bool m_countAll = true;
    bool m_done = false;
    std::size_t m_treeCount = 0;

    // The last TAXA block's labels, for trees that name their leaves by number.
    std::string m_taxaText;
    std::vector<TextRange> m_taxa;
    // The current TREES block's TRANSLATE table, indexed only for the tree that is built.
    bool m_hasTranslate = false;
    TranslateTable m_translate;

    NewickBuilder m_builder;
    NexusTree m_tree;
};

} // namespace NexusReader
