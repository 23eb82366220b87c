#pragma once
// NexusFileReader: one tree out of a NEXUS file as real programs write them.

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Tools/NexusReader/BlockReader.h"
#include "Tools/NexusReader/NewickReader.h"
#include "Tools/NexusReader/NexusTokenizer.h"
#include "Tools/NexusReader/NexusTree.h"
#include "Tools/NexusReader/ReadError.h"
#include "Tools/NexusReader/TaxonLabels.h"
#include "Tools/NexusReader/TranslateTable.h"

namespace NexusReader
{

// A tree by its 1-based index among all the trees of the file, or by its name when `name` is
// not empty.
struct TreeChoice
{
    TreeChoice() = default;

    TreeChoice(std::size_t index, std::string name) : index(index), name(std::move(name)) {}

    std::size_t index = 1;
    std::string name;
    // The number as it was asked for, where it is beyond what `index` holds; the message of a
    // file without that tree shows it.
    std::string number;
    // An annotation key ([&KEY=VALUE]) whose value becomes the label of each inner node that
    // carries it, in place of a label written there; empty for none.
    std::string support;
};

// Reads TAXA blocks (TITLE, TAXLABELS) and TREES blocks (LINK TAXA, TRANSLATE, TREE, UTREE);
// every other block and command is skipped statement by statement, and named in the tree's
// notes. Keywords are matched in any letter case; taxon labels too, where a tree or a TRANSLATE
// table names a taxon of the TAXA block in force (the last one, or the one that LINK TAXA
// names), whose spelling the leaf then takes. Only the chosen tree is built: the others are
// skipped up to their ";". Holds `in` by reference; `in` must outlive the reader, which reads it
// once. Throws ReadError for text that breaks the grammar before the chosen tree is read, and
// for a file without the chosen tree; a fault after it is the tree's `damage`.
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
    struct TaxaBlock
    {
        std::string title;
        TaxonLabels labels;
    };

    // A clause met perhaps many times: the first, and how many more.
    struct FirstOf
    {
        std::string text;
        std::size_t more = 0;

        void Note(std::string clause);
        void AppendTo(std::vector<std::string>& clauses) const;
    };

    void ReadBlocks();
    void Skip(const char* what, bool tree);
    bool RanOn(const Token& word, const char* command);
    void NoteDamage(const ReadError& error);
    void NoteSkippedBlock(const std::string& name);
    void ReadTaxaBlock();
    void ReadLinkTaxa();
    void SkipTree();
    std::optional<std::string> ReadTreeHead(const Token& command);
    void ReadTree(std::string name);
    void MatchTranslateToTaxa();
    void ReadTreesBlock();
    void ReadTaxLabels();
    void ReadTranslate();
    [[noreturn]] void FailNoTree(const std::string& cut) const;
    const TaxonLabels* TaxaInForce() const;

    NexusTokenizer m_tokenizer;
    BlockReader m_blocks;
    NewickReader m_newick;
    TreeChoice m_choice;
    bool m_countAll = true;
    bool m_done = false;
    bool m_building = false;
    // Trees begun, and trees whose statement was read to its ";".
    std::size_t m_treeCount = 0;
    std::size_t m_completeTrees = 0;

    // Every TAXA block, for trees that name their leaves by number or label; the current TREES
    // block's link to one of them (kNoLink: the last one read).
    // kMissingLink: LINK TAXA names a block that the file does not hold, m_missingLink.
    static constexpr std::size_t kNoLink = static_cast<std::size_t>(-1);
    static constexpr std::size_t kMissingLink = static_cast<std::size_t>(-2);
    std::vector<TaxaBlock> m_taxaBlocks;
    std::size_t m_link = kNoLink;
    std::string m_missingLink;
    // The current TREES block's TRANSLATE table, indexed only for the tree that is built.
    bool m_hasTranslate = false;
    TranslateTable m_translate;
    std::string m_commaless;
    // The word of the command being skipped, for the note where it runs on into the next.
    std::string m_command;
    // Statements whose ";" was left off: into a block's header or a tree (doubts), or into the
    // block's END or a tree after a command that is skipped (notes). A tree met so, its head
    // read, is read next.
    FirstOf m_runOnDoubts;
    FirstOf m_runOnNotes;
    bool m_runOnTree = false;
    // The chosen tree's doubts, from its TAXA block, TRANSLATE table and LINK.
    std::vector<std::string> m_doubts;
    std::vector<std::string> m_skippedBlocks;
    std::size_t m_skippedCount = 0;

    NexusTree m_tree;
};

} // namespace NexusReader
