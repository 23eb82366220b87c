#include "Tools/NexusReader/NewickReader.h"

#include <algorithm>
#include <utility>

#include <absl/container/flat_hash_set.h>

#include "Plx/BranchLength.h"
#include "Tools/NexusReader/BlockReader.h"
#include "Tools/NexusReader/ReadError.h"

namespace NexusReader
{

namespace
{

// A word that begins a command, where a tree statement whose ";" was left off runs into the next.
bool IsCommandWord(const Token& token)
{
    for (const char* keyword : {"END", "ENDBLOCK", "BEGIN", "TREE", "UTREE", "TRANSLATE"})
        if (IsKeyword(token, keyword))
            return true;
    return false;
}

[[noreturn]] void FailWithoutSemicolon(const Token& found)
{
    FailExpected(found, "\";\" after the tree (the tree statement has no \";\" of its own)");
}

} // namespace

NexusTree NewickReader::Read(const TranslateTable* table, const TaxonLabels* taxa,
                             const std::string& support)
{
    m_table = table;
    m_taxa = taxa && !taxa->IsEmpty() ? taxa : nullptr;
    m_support = support;
    m_before.clear();
    m_builder.Begin(table, taxa ? taxa->GetText() : "", table ? 2 * table->GetSize() + 1 : 0);
    m_tokenizer.SetKeepAnnotations(true);
    ReadTree();
    m_tokenizer.SetKeepAnnotations(false);
    NexusTree tree = m_builder.Finish();
    NoteAnnotations(tree);
    return tree;
}

void NewickReader::SetLeafLabel(const Token& token)
{
    if (m_table)
    {
        const std::uint32_t entry = m_table->Find(token.text);
        if (entry != TranslateTable::kNone)
        {
            m_builder.SetLabelFromTable(entry);
            return;
        }
    }
    if (!m_taxa)
    {
        m_builder.SetLabel(token.text);
        return;
    }
    const std::size_t taxon = m_taxa->FindLeaf(token.text, token.quoted);
    if (taxon == TaxonLabels::kNoSuchNumber)
        FailExpected(token, "a taxon number from 1 to " + std::to_string(m_taxa->GetSize()) +
                                (m_table ? " or a TRANSLATE label" : ""));
    if (taxon == TaxonLabels::kNone)
        m_builder.SetLabel(token.text);
    else
        m_builder.SetLabelFromTaxa(m_taxa->GetOffset(taxon), m_taxa->GetLength(taxon));
}

// ":" and a branch length if `token` is ":"; returns the token after them.
const Token& NewickReader::ReadLength(const Token& token)
{
    return token.Is(':') ? ReadLengthValue(NextInTree()) : token;
}

// The branch length after a ":"; returns the token after it.
const Token& NewickReader::ReadLengthValue(const Token& length)
{
    if (length.kind != TokenKind::Word || length.quoted || !Plx::IsBranchLength(length.text))
        FailExpected(length, "a branch length after \":\"");
    m_builder.SetLength(length.text);
    return NextInTree();
}

// A leaf, which may be empty as in "(,A)", and its length; returns the token after them.
const Token& NewickReader::ReadLeaf(const Token& token)
{
    m_builder.Leaf();
    AnnotateBegun();
    if (token.kind != TokenKind::Word)
        return ReadLength(token);
    SetLeafLabel(token);
    return ReadLength(NextInTree());
}

// An inner node's label and length after its ")"; returns the token after them. A support value
// written after an empty length, "::96", is the label of a node that has none.
const Token& NewickReader::ReadInnerLabel(const Token& token)
{
    const Token* next = &token;
    if (next->kind == TokenKind::Word)
    {
        m_builder.SetLabel(next->text);
        return ReadLength(NextInTree());
    }
    if (!next->Is(':'))
        return *next;
    next = &NextInTree();
    if (!next->Is(':'))
        return ReadLengthValue(*next);
    const Token& support = NextInTree();
    if (support.kind != TokenKind::Word)
        FailExpected(support, "a support value after \"::\"");
    m_builder.SetLabel(support.text);
    return NextInTree();
}

// The next token of the tree, past the annotations, each of which goes to the current node.
const Token& NewickReader::NextInTree()
{
    for (;;)
    {
        const Token& token = m_tokenizer.Next();
        if (token.kind != TokenKind::Annotation)
            return token;
        // Before the first node it is the whole tree's ([&U], [&R]).
        if (m_builder.HasNodes())
            m_builder.Annotate(token.text);
    }
}

// The next token after a "(" or ",", where a node begins: an annotation there, "(A,[&x=1]B)", is
// the node's that begins after it, as peers read it, not the one before.
const Token& NewickReader::NextAtNode()
{
    for (;;)
    {
        const Token& token = m_tokenizer.Next();
        if (token.kind != TokenKind::Annotation)
            return token;
        m_before.emplace_back(token.text);
    }
}

// The node just begun takes the annotations written before it.
void NewickReader::AnnotateBegun()
{
    if (m_before.empty())
        return;
    for (const std::string& text : m_before)
        m_builder.Annotate(text);
    m_before.clear();
}

// The support key's value becomes the label of each inner node that carries it, once a node
// however often it is written there; on a leaf it is one more annotation that normalize drops.
void NewickReader::NoteAnnotations(NexusTree& tree)
{
    if (tree.annotations.empty())
        return;
    absl::flat_hash_set<std::string_view> keys;
    // The nodes of a tree mostly carry the same keys in the same order: a key that an earlier
    // node has in the same place is in the set already, and is not hashed again.
    std::vector<std::string_view> lastAt;
    for (std::size_t i = 0; i < tree.nodes.size(); ++i)
    {
        NexusNode& node = tree.nodes[i];
        for (std::size_t k = 0, count = tree.AnnotationCount(i); k < count; ++k)
        {
            const NodeAnnotation annotation = tree.Annotation(i, k);
            if (annotation.key != m_support || node.IsLeaf())
            {
                if (k >= lastAt.size())
                    lastAt.resize(k + 1);
                if (lastAt[k] != annotation.key)
                {
                    keys.insert(annotation.key);
                    lastAt[k] = annotation.key;
                }
                continue;
            }
            ++tree.supportNodes;
            tree.supportReplaced += node.labelSize != 0 ? 1 : 0;
            const AnnotationRange& range = tree.annotations[tree.annotationStart[i] + k];
            node.labelOffset = range.valueOffset;
            node.labelSize = range.valueSize;
        }
    }
    std::vector<std::string_view> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    tree.droppedKeys.assign(sorted.begin(), sorted.end());
}

void NewickReader::ReadTree()
{
    const Token* token = &NextInTree();
    if (token->Is(';') || token->kind == TokenKind::End)
        FailExpected(*token, "a tree in Newick form after \"=\"");
    for (;;)
    {
        // A node starts here: any number of "(", then a leaf.
        for (; token->Is('('); token = &NextAtNode())
        {
            if (!m_builder.CanOpen())
                FailExpected(*token, "\";\" after the tree");
            m_builder.Open();
            AnnotateBegun();
        }
        token = &ReadLeaf(*token);
        // After a node: close as many inner nodes as ")" say, each with its label and length.
        while (token->Is(')') && m_builder.IsOpen())
        {
            const std::size_t line = token->line;
            m_builder.Close();
            token = &NextInTree();
            // "END" on the line after the root's ")" is the block's end, not the root's label.
            if (!m_builder.IsOpen() && token->line > line && IsCommandWord(*token))
                FailWithoutSemicolon(*token);
            token = &ReadInnerLabel(*token);
        }
        if (!m_builder.IsOpen())
        {
            if (token->Is(';'))
                return;
            if (IsCommandWord(*token))
                FailWithoutSemicolon(*token);
            FailExpected(*token, "\";\" after the tree");
        }
        if (!token->Is(','))
            FailExpected(*token, "\",\" or \")\" in the tree");
        token = &NextAtNode();
    }
}

} // namespace NexusReader
