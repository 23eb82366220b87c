#include "Tools/NexusReader/NexusFileReader.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Plx/BranchLength.h"
#include "Tools/NexusReader/ReadError.h"

namespace NexusReader
{

namespace
{

bool IsDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The value of a taxon number: digits, leading zeros tolerated (007); 0 when it is 0 or beyond
// `limit`.
std::size_t TaxonNumber(std::string_view digits, std::size_t limit)
{
    std::size_t number = 0;
    for (char c : digits)
    {
        number = number * 10 + static_cast<std::size_t>(c - '0');
        if (number > limit)
            return 0;
    }
    return number;
}

} // namespace

NexusFileReader::NexusFileReader(std::istream& in, std::size_t bufferSize)
    : m_tokenizer(in, bufferSize), m_blocks(m_tokenizer)
{
}

NexusTree NexusFileReader::Read(const TreeChoice& choice, bool countAll)
{
    m_choice = choice;
    m_countAll = countAll;
    while (m_blocks.NextBlock())
    {
        const std::string& name = m_blocks.GetName();
        if (name == "TREES")
            ReadTreesBlock();
        else if (name == "TAXA" && !m_done)
            ReadTaxaBlock();
        else
            while (m_blocks.NextCommand())
                m_blocks.SkipStatement("a command of the block");
        if (m_done && !m_countAll)
            return std::move(m_tree);
    }
    if (!m_done)
        FailNoTree();
    m_tree.count = m_treeCount;
    return std::move(m_tree);
}

void NexusFileReader::FailNoTree() const
{
    if (m_treeCount == 0)
        throw ReadError(0, 0, "no TREES block with a tree (" + m_blocks.DescribeBlocks() + ")");
    const std::string trees =
        std::to_string(m_treeCount) + (m_treeCount == 1 ? " tree" : " trees") + " in the file";
    if (!m_choice.name.empty())
        throw ReadError(0, 0, "no tree named " + Quoted(m_choice.name) + " (" + trees + ")");
    throw ReadError(0, 0, "no tree " + std::to_string(m_choice.index) + " (" + trees + ")");
}

void NexusFileReader::ReadTaxaBlock()
{
    while (const Token* command = m_blocks.NextCommand("TAXA"))
    {
        if (IsKeyword(*command, "TAXLABELS"))
            ReadTaxLabels();
        else
            m_blocks.SkipStatement("a command of the TAXA block");
    }
}

void NexusFileReader::ReadTaxLabels()
{
    m_taxaText.clear();
    m_taxa.clear();
    for (;;)
    {
        const Token& label = m_tokenizer.Next();
        if (label.Is(';'))
            return;
        if (label.kind != TokenKind::Word)
            FailExpected(label, "a taxon label or \";\" in TAXLABELS");
        m_taxa.push_back({m_taxaText.size(), label.text.size()});
        m_taxaText += label.text;
    }
}

void NexusFileReader::ReadTreesBlock()
{
    m_hasTranslate = false;
    while (const Token* command = m_blocks.NextCommand("TREES"))
    {
        if (IsKeyword(*command, "TREE") || IsKeyword(*command, "UTREE"))
        {
            ReadTreeStatement(*command);
            if (m_done && !m_countAll)
                return;
        }
        else if (IsKeyword(*command, "TRANSLATE") && !m_done)
        {
            ReadTranslate();
        }
        else
        {
            m_blocks.SkipStatement("a command of the TREES block");
        }
    }
}

void NexusFileReader::ReadTranslate()
{
    m_hasTranslate = true;
    m_translate.Clear();
    std::string label;
    for (;;)
    {
        const Token& labelToken = m_tokenizer.Next();
        // A "," before the ";" is tolerated: some programs write one after the last entry.
        if (labelToken.Is(';'))
            return;
        if (labelToken.kind != TokenKind::Word)
            FailExpected(labelToken, "a TRANSLATE label or \";\"");
        label.assign(labelToken.text);
        const Token& name = m_tokenizer.Next();
        if (name.kind != TokenKind::Word)
            FailExpected(name, "a taxon name after the TRANSLATE label " + Quoted(label));
        m_translate.Add(label, name.text);
        const Token& separator = m_tokenizer.Next();
        if (separator.Is(';'))
            return;
        if (!separator.Is(','))
            FailExpected(separator, "\",\" or \";\" after the TRANSLATE entry " + Quoted(label));
    }
}

void NexusFileReader::ReadTreeStatement(const Token& command)
{
    const std::string keyword(command.text);
    const Token* name = &m_tokenizer.Next();
    // "TREE * name = ..." marks a default tree.
    if (name->kind == TokenKind::Word && !name->quoted && name->text == "*")
        name = &m_tokenizer.Next();
    if (name->kind != TokenKind::Word)
        FailExpected(*name, "a tree name after " + Quoted(keyword));
    ++m_treeCount;
    const bool chosen = !m_done && (m_choice.name.empty() ? m_treeCount == m_choice.index
                                                          : name->text == m_choice.name);
    std::string treeName;
    if (chosen)
        treeName = name->text;
    const Token& equals = m_tokenizer.Next();
    if (!equals.Is('='))
        FailExpected(equals, "\"=\" after the tree name");
    if (!chosen)
    {
        m_blocks.SkipStatement("the tree");
        return;
    }
    if (m_hasTranslate)
        m_translate.Index();
    m_builder.Begin(m_hasTranslate ? &m_translate : nullptr, m_taxaText,
                    m_hasTranslate ? 2 * m_translate.GetSize() + 1 : 0);
    ReadNewick();
    m_tree = m_builder.Finish();
    m_tree.name = std::move(treeName);
    m_tree.index = m_treeCount;
    m_done = true;
}

void NexusFileReader::SetLeafLabel(const Token& token)
{
    if (m_hasTranslate)
    {
        const std::uint32_t entry = m_translate.Find(token.text);
        if (entry != TranslateTable::kNone)
        {
            m_builder.SetLabelFromTable(entry);
            return;
        }
    }
    if (!token.quoted && !m_taxa.empty() && IsDigits(token.text))
    {
        const std::size_t number = TaxonNumber(token.text, m_taxa.size());
        if (number == 0)
            FailExpected(token, "a taxon number from 1 to " + std::to_string(m_taxa.size()) +
                                    (m_hasTranslate ? " or a TRANSLATE label" : ""));
        m_builder.SetLabelFromTaxa(m_taxa[number - 1].offset, m_taxa[number - 1].size);
        return;
    }
    m_builder.SetLabel(token.text);
}

// ":" and a branch length if `token` is ":"; returns the token after them.
const Token& NexusFileReader::ReadLength(const Token& token)
{
    if (!token.Is(':'))
        return token;
    const Token& length = m_tokenizer.Next();
    if (length.kind != TokenKind::Word || length.quoted || !Plx::IsBranchLength(length.text))
        FailExpected(length, "a branch length after \":\"");
    m_builder.SetLength(length.text);
    return m_tokenizer.Next();
}

// A leaf, which may be empty as in "(,A)", and its length; returns the token after them.
const Token& NexusFileReader::ReadLeaf(const Token& token)
{
    m_builder.Leaf();
    if (token.kind != TokenKind::Word)
        return ReadLength(token);
    SetLeafLabel(token);
    return ReadLength(m_tokenizer.Next());
}

// An inner node's label and length after its ")"; returns the token after them.
const Token& NexusFileReader::ReadInnerLabel(const Token& token)
{
    if (token.kind != TokenKind::Word)
        return ReadLength(token);
    m_builder.SetLabel(token.text);
    return ReadLength(m_tokenizer.Next());
}

void NexusFileReader::ReadNewick()
{
    const Token* token = &m_tokenizer.Next();
    if (token->Is(';') || token->kind == TokenKind::End)
        FailExpected(*token, "a tree in Newick form after \"=\"");
    for (;;)
    {
        // A node starts here: any number of "(", then a leaf.
        for (; token->Is('('); token = &m_tokenizer.Next())
        {
            if (!m_builder.CanOpen())
                FailExpected(*token, "\";\" after the tree");
            m_builder.Open();
        }
        token = &ReadLeaf(*token);
        // After a node: close as many inner nodes as ")" say, each with its label and length.
        while (token->Is(')') && m_builder.IsOpen())
        {
            m_builder.Close();
            token = &ReadInnerLabel(m_tokenizer.Next());
        }
        if (!m_builder.IsOpen())
        {
            if (token->Is(';'))
                return;
            FailExpected(*token, "\";\" after the tree");
        }
        if (!token->Is(','))
            FailExpected(*token, "\",\" or \")\" in the tree");
        token = &m_tokenizer.Next();
    }
}

} // namespace NexusReader
