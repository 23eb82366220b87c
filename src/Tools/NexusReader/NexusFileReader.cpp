#include "Tools/NexusReader/NexusFileReader.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Bedrock/Text.h"
#include "Tools/NexusReader/ReadError.h"

namespace NexusReader
{

NexusFileReader::NexusFileReader(std::istream& in, std::size_t bufferSize)
    : m_tokenizer(in, bufferSize), m_blocks(m_tokenizer), m_newick(m_tokenizer)
{
}

NexusTree NexusFileReader::Read(const TreeChoice& choice, bool countAll)
{
    m_choice = choice;
    m_countAll = countAll;
    try
    {
        ReadBlocks();
    }
    catch (const ReadError& error)
    {
        NoteDamage(error);
    }
    if (!m_done)
        FailNoTree("");
    m_tree.count = m_done && !m_countAll ? 0 : m_completeTrees;
    if (m_skippedCount != 0)
    {
        std::string blocks = "blocks skipped: ";
        for (std::size_t i = 0; i < m_skippedBlocks.size(); ++i)
            blocks += (i == 0 ? "" : ", ") + m_skippedBlocks[i];
        if (m_skippedCount > m_skippedBlocks.size())
            blocks += ", ...";
        m_tree.notes.push_back(blocks);
    }
    if (const std::string stray = m_blocks.DescribeStrayText(); !stray.empty())
        m_tree.notes.push_back(stray);
    if (!m_commaless.empty())
        m_tree.notes.push_back(m_commaless);
    if (!m_runOn.empty())
        m_tree.notes.push_back(m_runOn);
    return std::move(m_tree);
}

void NexusFileReader::ReadBlocks()
{
    while (m_blocks.NextBlock())
    {
        const std::string& name = m_blocks.GetName();
        if (name == "TREES")
            ReadTreesBlock();
        else if (name == "TAXA" && !m_done)
            ReadTaxaBlock();
        else
        {
            NoteSkippedBlock(name);
            while (m_blocks.NextCommand())
                m_blocks.SkipStatement("a command of the block");
        }
        if (m_done && !m_countAll)
            return;
    }
}

// A file that ends inside a TREES block is a log still being written, or cut off: the trees
// complete before the cut count, and one cut in the middle is no tree. Any other fault after the
// chosen tree costs the count, not the tree.
void NexusFileReader::NoteDamage(const ReadError& error)
{
    const bool cut = error.IsAtEnd() && m_blocks.IsInBlock() && m_blocks.GetName() == "TREES";
    const std::string where = "the file ends inside " + m_blocks.DescribeBlock();
    // The chosen tree cut in the middle, or a file cut before any tree, is reported where it
    // ends.
    if (!m_done)
    {
        if (cut && !m_building && m_completeTrees != 0)
            FailNoTree(where);
        throw error;
    }
    m_tree.cut = cut;
    m_tree.damage = cut ? where : error.what();
}

void NexusFileReader::NoteSkippedBlock(const std::string& name)
{
    if (m_skippedBlocks.size() < 8)
        m_skippedBlocks.push_back(Shown(name));
    ++m_skippedCount;
}

void NexusFileReader::FailNoTree(const std::string& cut) const
{
    if (m_completeTrees == 0 && cut.empty())
        throw ReadError(0, 0, "no TREES block with a tree (" + m_blocks.DescribeBlocks() + ")");
    const std::string trees = std::to_string(m_completeTrees) +
                              (m_completeTrees == 1 ? " tree" : " trees") +
                              (cut.empty() ? " in the file" : " complete; " + cut);
    if (!m_choice.name.empty())
        throw ReadError(0, 0, "no tree named " + Quoted(m_choice.name) + " (" + trees + ")");
    const std::string number =
        m_choice.number.empty() ? std::to_string(m_choice.index) : Shown(m_choice.number);
    throw ReadError(0, 0, "no tree " + number + " (" + trees + ")");
}

const TaxonLabels* NexusFileReader::TaxaInForce() const
{
    if (m_link != kNoLink)
        return &m_taxaBlocks[m_link].labels;
    return m_taxaBlocks.empty() ? nullptr : &m_taxaBlocks.back().labels;
}

void NexusFileReader::ReadTaxaBlock()
{
    m_taxaBlocks.emplace_back();
    while (const Token* command = m_blocks.NextCommand("TAXA"))
    {
        if (IsKeyword(*command, "TAXLABELS"))
        {
            ReadTaxLabels();
        }
        else if (IsKeyword(*command, "TITLE"))
        {
            const Token& title = m_tokenizer.Next();
            if (title.kind != TokenKind::Word)
                FailExpected(title, "a title after \"TITLE\"");
            m_taxaBlocks.back().title = Bedrock::ToUpper(std::string(title.text));
            m_blocks.SkipStatement("a command of the TAXA block");
        }
        else
        {
            m_blocks.SkipStatement("a command of the TAXA block");
        }
    }
}

void NexusFileReader::ReadTaxLabels()
{
    TaxonLabels& labels = m_taxaBlocks.back().labels;
    labels.Clear();
    for (;;)
    {
        const Token& label = m_tokenizer.Next();
        if (label.Is(';'))
            return;
        if (label.kind != TokenKind::Word)
            FailExpected(label, "a taxon label or \";\" in TAXLABELS");
        labels.Add(label.text);
    }
}

// LINK TAXA = NAME; picks the TAXA block titled NAME for the trees of this block.
void NexusFileReader::ReadLinkTaxa()
{
    const Token& kind = m_tokenizer.Next();
    if (!IsKeyword(kind, "TAXA"))
    {
        if (!kind.Is(';'))
            m_blocks.SkipStatement("the LINK command");
        return;
    }
    const Token& equals = m_tokenizer.Next();
    if (!equals.Is('='))
        FailExpected(equals, "\"=\" after \"LINK TAXA\"");
    const Token& title = m_tokenizer.Next();
    if (title.kind != TokenKind::Word)
        FailExpected(title, "the title of a TAXA block after \"LINK TAXA =\"");
    const std::string upper = Bedrock::ToUpper(std::string(title.text));
    std::size_t found = kNoLink;
    for (std::size_t i = 0; i < m_taxaBlocks.size(); ++i)
        if (m_taxaBlocks[i].title == upper)
            found = i;
    if (found == kNoLink)
        FailExpected(title, "the title of a TAXA block read before");
    m_link = found;
    m_blocks.SkipStatement("the LINK command");
}

void NexusFileReader::ReadTreesBlock()
{
    m_hasTranslate = false;
    m_link = kNoLink;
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
        else if (IsKeyword(*command, "LINK") && !m_done)
        {
            ReadLinkTaxa();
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
    const Token* labelToken = &m_tokenizer.Next();
    for (;;)
    {
        // A "," before the ";" is tolerated: some programs write one after the last entry.
        if (labelToken->Is(';'))
            return;
        if (labelToken->kind != TokenKind::Word)
            FailExpected(*labelToken, "a TRANSLATE label or \";\"");
        label.assign(labelToken->text);
        const Token& name = m_tokenizer.Next();
        if (name.kind != TokenKind::Word)
            FailExpected(name, "a taxon name after the TRANSLATE label " + Quoted(label));
        const std::size_t nameLine = name.line;
        m_translate.Add(label, name.text);
        const Token& separator = m_tokenizer.Next();
        if (separator.Is(';'))
            return;
        // Some programs write one pair a line without commas: a word on a later line is the
        // next label.
        if (separator.kind == TokenKind::Word && separator.line > nameLine)
        {
            if (m_commaless.empty())
                m_commaless = "TRANSLATE pairs without \",\" read one a line, from " +
                              std::to_string(separator.line) + ":" +
                              std::to_string(separator.column);
            labelToken = &separator;
            continue;
        }
        if (!separator.Is(','))
            FailExpected(separator, "\",\" or \";\" after the TRANSLATE entry " + Quoted(label));
        labelToken = &m_tokenizer.Next();
    }
}

// A tree that is not the chosen one, up to its ";". A statement whose ";" was left off runs on
// into the next line's "end;", which would close nothing then.
void NexusFileReader::SkipTree()
{
    m_blocks.SkipStatement("the tree");
    const std::string head = m_tokenizer.GetLineBeforeSemicolon();
    std::string_view line = head;
    const std::size_t begin = line.find_first_not_of(" \t\v\f");
    line = begin == std::string_view::npos ? std::string_view() : line.substr(begin);
    line = line.substr(0, line.find_last_not_of(" \t\v\f") + 1);
    const std::string upper =
        Bedrock::ToUpper(std::string(line.substr(0, line.find_first_of(" \t\v\f"))));
    if (upper == "END" || upper == "ENDBLOCK")
        throw ReadError(m_tokenizer.GetLine(), begin + 1,
                        "expected \";\" to end tree " + std::to_string(m_treeCount) + " before \"" +
                            Shown(line) + "\" (the tree statement has no \";\" of its own)");
    // A log cut inside a tree, with another file joined after it: the cut tree runs on into the
    // next file's first block header, whose ";" is then the first of its line (a block on one
    // line has the ";" of its header before the tree's). The trees after it are read; it keeps
    // its number, and is named as no tree.
    if (upper == "BEGIN" && line.find(';') == std::string_view::npos && m_runOn.empty())
        m_runOn = "tree " + std::to_string(m_treeCount) + " is cut short: it runs on into \"" +
                  Shown(line) + "\" at " + std::to_string(m_tokenizer.GetLine()) + ":" +
                  std::to_string(begin + 1);
    ++m_completeTrees;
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
    const bool chosen =
        !m_done && (m_choice.name.empty() ? m_choice.number.empty() && m_treeCount == m_choice.index
                                          : name->text == m_choice.name);
    std::string treeName;
    if (chosen)
        treeName = name->text;
    const Token& equals = m_tokenizer.Next();
    if (!equals.Is('='))
        FailExpected(equals, "\"=\" after the tree name");
    if (!chosen)
    {
        SkipTree();
        return;
    }
    const TaxonLabels* taxa = TaxaInForce();
    if (m_hasTranslate)
    {
        MatchTranslateToTaxa();
        m_translate.Index();
    }
    m_building = true;
    m_tree = m_newick.Read(m_hasTranslate ? &m_translate : nullptr, taxa, m_choice.support);
    m_building = false;
    m_tree.name = std::move(treeName);
    m_tree.index = m_treeCount;
    ++m_completeTrees;
    m_done = true;
}

// A TRANSLATE name that is a taxon label in another letter case takes the label's spelling.
void NexusFileReader::MatchTranslateToTaxa()
{
    const TaxonLabels* taxa = TaxaInForce();
    if (!taxa || taxa->IsEmpty())
        return;
    std::size_t taxon = TaxonLabels::kNone;
    for (std::uint32_t i = 0; i < m_translate.GetSize(); ++i)
    {
        const std::string_view name = m_translate.GetNameText(i);
        taxon = taxa->FindNext(name, taxon);
        if (taxon != TaxonLabels::kNone && taxa->GetLabel(taxon) != name)
            m_translate.Rename(i, taxa->GetLabel(taxon));
    }
}

} // namespace NexusReader
