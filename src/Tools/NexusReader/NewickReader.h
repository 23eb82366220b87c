#pragma once
// NewickReader: the Newick text of one tree statement, read into a NexusTree.

#include <string>
#include <vector>

#include "Tools/NexusReader/NewickBuilder.h"
#include "Tools/NexusReader/NexusTokenizer.h"
#include "Tools/NexusReader/NexusTree.h"
#include "Tools/NexusReader/TaxonLabels.h"
#include "Tools/NexusReader/TranslateTable.h"

namespace NexusReader
{

// Reads from the token after a tree statement's "=" up to and including its ";". A leaf's word is
// a TRANSLATE label where the table has it, else a taxon number or label of the TAXA block in
// force, else the name itself. An annotation ([&...]) is the node's that it follows (its label,
// its ":" or its length), or where a node begins (after "(" or ","), the node's that begins
// there; before the first node it is the whole tree's and is passed by. Holds the tokenizer by
// reference. Throws ReadError for text that breaks the grammar, where it stands.
class NewickReader final
{
public:
    explicit NewickReader(NexusTokenizer& tokenizer) : m_tokenizer(tokenizer) {}

    // `table` and `taxa` may be null; `table` must stay as it is while the tree is read. With a
    // `support` key, each inner node that carries that annotation takes its value as its label.
    NexusTree Read(const TranslateTable* table, const TaxonLabels* taxa,
                   const std::string& support);

private:
    void ReadTree();
    const Token& ReadLeaf(const Token& token);
    const Token& ReadInnerLabel(const Token& token);
    const Token& ReadLength(const Token& token);
    const Token& ReadLengthValue(const Token& length);
    void SetLeafLabel(const Token& token);
    const Token& NextInTree();
    const Token& NextAtNode();
    void AnnotateBegun();
    void NoteAnnotations(NexusTree& tree);

    NexusTokenizer& m_tokenizer;
    const TranslateTable* m_table = nullptr;
    const TaxonLabels* m_taxa = nullptr;
    std::string m_support;
    // Annotations read where a node begins, before the node itself.
    std::vector<std::string> m_before;

    NewickBuilder m_builder;
};

} // namespace NexusReader
