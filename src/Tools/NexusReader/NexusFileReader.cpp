#include "Tools/NexusReader/NexusFileReader.h"

#include <algorithm>
#include <limits>
#include <optional>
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
    m_runOnNotes.AppendTo(m_tree.notes);
    m_tree.doubts = std::move(m_doubts);
    if (!m_blocks.DescribeCut().empty())
        m_tree.doubts.push_back(m_blocks.DescribeCut());
    if (const std::string runOn = m_tokenizer.DescribeRunOn(); !runOn.empty())
        m_tree.doubts.push_back(runOn);
    m_runOnDoubts.AppendTo(m_tree.doubts);
    return std::move(m_tree);
}

void NexusFileReader::FirstOf::Note(std::string clause)
{
    if (text.empty())
        text = std::move(clause);
    else
        ++more;
}

void NexusFileReader::FirstOf::AppendTo(std::vector<std::string>& clauses) const
{
    if (!text.empty())
        clauses.push_back(more == 0 ? text : text + " (and " + std::to_string(more) + " more)");
}

void NexusFileReader::ReadBlocks()
{
    while (m_blocks.NextBlock())
    {
        // A file joined after another names its taxa with its own blocks alone.
        if (m_blocks.TakeNewFile())
            m_taxaBlocks.clear();
        const std::string& name = m_blocks.GetName();
        if (name == "TREES")
            ReadTreesBlock();
        else if (name == "TAXA" && !m_done)
            ReadTaxaBlock();
        else
        {
            NoteSkippedBlock(name);
            while (const Token* command = m_blocks.NextCommand())
            {
                m_command.assign(command->text);
                Skip("a command of the block", false);
            }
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
    const std::string& open = m_tokenizer.GetOpenAtEnd();
    const std::string where =
        "the file ends inside " + (open.empty() ? "" : open + ", in ") + m_blocks.DescribeBlock();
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

// A statement whose ";" was left off runs on into the next line's block header, tree or END: it
// ends there, and is named. A file cut off with another joined after it runs into the next
// file's header, and a tree whose ";" was left off into the next tree: their text is not all
// there, so these are doubts. A command of a block that is skipped loses nothing.
void NexusFileReader::Skip(const char* what, bool tree)
{
    const BlockReader::RunOn runOn = m_blocks.SkipStatement(what, m_blocks.GetName() == "TREES");
    if (runOn == BlockReader::RunOn::kNothing)
        return;
    const std::string statement = tree ? "tree " + std::to_string(m_treeCount)
                                       : "the command " + Quoted(m_command) + " of the " +
                                             Shown(m_blocks.GetName()) + " block";
    if (runOn == BlockReader::RunOn::kTree)
        m_runOnTree = true;
    if (runOn == BlockReader::RunOn::kBlock)
        m_runOnDoubts.Note(statement + " is cut short: it runs on into " +
                           m_blocks.DescribeRunOn());
    else
        (tree ? m_runOnDoubts : m_runOnNotes)
            .Note(statement + " has no \";\": it runs on into " + m_blocks.DescribeRunOn());
}

// Whether `word`, read in the command `command` (TRANSLATE, TAXLABELS), begins a line with the
// next block's header, a tree or the block's END, which the command, its ";" left off, runs on
// into as a skipped one does (Skip); it then ends there.
bool NexusFileReader::RanOn(const Token& word, const char* command)
{
    const BlockReader::RunOn runOn = m_blocks.RunsOnAt(word);
    if (runOn == BlockReader::RunOn::kNothing)
        return false;
    const std::string statement = std::string("the ") + command + " command";
    if (runOn == BlockReader::RunOn::kBlock)
    {
        m_runOnDoubts.Note(statement + " is cut short: it runs on into " +
                           m_blocks.DescribeRunOn());
        return true;
    }
    m_runOnTree = runOn == BlockReader::RunOn::kTree;
    m_runOnNotes.Note(statement + " has no \";\": it runs on into " + m_blocks.DescribeRunOn());
    return true;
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
    if (m_link == kMissingLink)
        return nullptr;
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
            m_command = "TITLE";
            Skip("a command of the TAXA block", false);
        }
        else
        {
            m_command.assign(command->text);
            Skip("a command of the TAXA block", false);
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
        if (label.Is(';') || RanOn(label, "TAXLABELS"))
            return;
        if (label.kind != TokenKind::Word)
            FailExpected(label, "a taxon label or \";\" in TAXLABELS");
        labels.Add(label.text);
    }
}

// LINK TAXA = NAME; picks the TAXA block titled NAME for the trees of this block. Tree files
// saved apart from their data link to a block that they do not hold, and name their leaves by
// TRANSLATE: without that block, no other TAXA block names them.
void NexusFileReader::ReadLinkTaxa()
{
    m_command = "LINK";
    const Token& kind = m_tokenizer.Next();
    if (!IsKeyword(kind, "TAXA"))
    {
        if (!kind.Is(';'))
            Skip("the LINK command", false);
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
    m_link = found;
    if (found == kNoLink)
    {
        m_link = kMissingLink;
        m_missingLink = Quoted(title.text) + " at " + std::to_string(title.line) + ":" +
                        std::to_string(title.column);
    }
    Skip("the LINK command", false);
}

void NexusFileReader::ReadTreesBlock()
{
    m_hasTranslate = false;
    m_link = kNoLink;
    for (;;)
    {
        if (m_runOnTree)
        {
            m_runOnTree = false;
            ReadTree(m_blocks.GetRunOnTree());
            if (m_done && !m_countAll)
                return;
            continue;
        }
        const Token* command = m_blocks.NextCommand("TREES");
        if (!command)
            return;
        if (IsKeyword(*command, "TREE") || IsKeyword(*command, "UTREE"))
        {
            if (std::optional<std::string> name = ReadTreeHead(*command))
                ReadTree(std::move(*name));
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
            m_command.assign(command->text);
            Skip("a command of the TREES block", false);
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
        if (labelToken->Is(';') || RanOn(*labelToken, "TRANSLATE"))
            return;
        if (labelToken->kind != TokenKind::Word)
            FailExpected(*labelToken, "a TRANSLATE label or \";\"");
        label.assign(labelToken->text);
        const Token& name = m_tokenizer.Next();
        if (RanOn(name, "TRANSLATE"))
            return;
        if (name.kind != TokenKind::Word)
            FailExpected(name, "a taxon name after the TRANSLATE label " + Quoted(label));
        const std::size_t nameLine = name.line;
        m_translate.Add(label, name.text);
        const Token& separator = m_tokenizer.Next();
        if (separator.Is(';') || RanOn(separator, "TRANSLATE"))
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

// A tree that is not the chosen one, up to its ";".
void NexusFileReader::SkipTree()
{
    Skip("the tree", true);
    ++m_completeTrees;
}

// "TREE [*] NAME =" after the command word; the name, or nothing for a head cut short by the
// end of a file, with another joined after it, whose first block header it runs on into.
std::optional<std::string> NexusFileReader::ReadTreeHead(const Token& command)
{
    const std::string keyword(command.text);
    const Token* name = &m_tokenizer.Next();
    // "TREE * name = ..." marks a default tree.
    if (name->kind == TokenKind::Word && !name->quoted && name->text == "*")
        name = &m_tokenizer.Next();
    const bool named = name->kind == TokenKind::Word && !IsKeyword(*name, "BEGIN");
    std::string treeName(named ? name->text : "");
    const Token& equals = named ? m_tokenizer.Next() : *name;
    if (named && equals.Is('='))
        return treeName;
    m_blocks.ExpectBlockAt(equals, named ? "\"=\" after the tree name"
                                         : "a tree name after " + Quoted(keyword));
    ++m_treeCount;
    ++m_completeTrees;
    m_runOnDoubts.Note("tree " + std::to_string(m_treeCount) + " is cut short: it runs on into " +
                       m_blocks.DescribeRunOn());
    return std::nullopt;
}

// The tree after its head: built if it is the chosen one, else skipped.
void NexusFileReader::ReadTree(std::string name)
{
    ++m_treeCount;
    const bool chosen =
        !m_done && (m_choice.name.empty() ? m_choice.number.empty() && m_treeCount == m_choice.index
                                          : name == m_choice.name);
    if (!chosen)
    {
        SkipTree();
        return;
    }
    const TaxonLabels* taxa = TaxaInForce();
    if (m_link == kMissingLink)
        m_doubts.push_back("LINK TAXA names " + m_missingLink +
                           ", a TAXA block that the file does not hold: the leaves are named " +
                           (m_hasTranslate ? "by TRANSLATE alone" : "as written"));
    if (m_hasTranslate)
    {
        MatchTranslateToTaxa();
        m_translate.Index();
    }
    m_building = true;
    m_tree = m_newick.Read(m_hasTranslate ? &m_translate : nullptr, taxa, m_choice.support);
    m_building = false;
    if (taxa)
        taxa->AppendDoubts(m_doubts);
    m_tree.name = std::move(name);
    m_tree.index = m_treeCount;
    ++m_completeTrees;
    m_done = true;
}

// A TRANSLATE name that is a taxon label in another letter case takes the label's spelling,
// where no name of the table is that label as written and no other takes it so: names that
// differ only in letter case are never merged into one, each keeps its own.
void NexusFileReader::MatchTranslateToTaxa()
{
    const TaxonLabels* taxa = TaxaInForce();
    if (!taxa || taxa->IsEmpty())
        return;
    constexpr std::uint32_t kFree = TranslateTable::kNone;
    std::vector<std::uint32_t> takenBy(taxa->GetSize(), kFree);
    std::vector<std::uint32_t> otherCase;
    std::size_t taxon = TaxonLabels::kNone;
    for (std::uint32_t i = 0; i < m_translate.GetSize(); ++i)
    {
        taxon = taxa->FindExactNext(m_translate.GetNameText(i), taxon);
        if (taxon == TaxonLabels::kNone)
            otherCase.push_back(i);
        else
            takenBy[taxon] = i;
    }
    std::string merged;
    for (const std::uint32_t i : otherCase)
    {
        const std::size_t label = taxa->FindOtherCase(m_translate.GetNameText(i));
        if (label == TaxonLabels::kNone)
            continue;
        if (takenBy[label] == kFree)
        {
            takenBy[label] = i;
            m_translate.Rename(i, taxa->GetLabel(label));
        }
        else if (merged.empty())
        {
            merged = "TRANSLATE names " + Quoted(m_translate.GetNameText(takenBy[label])) +
                     " and " + Quoted(m_translate.GetNameText(i)) +
                     " differ only in letter case: each keeps its own, not merged into TAXLABELS " +
                     Quoted(taxa->GetLabel(label));
        }
    }
    if (!merged.empty())
        m_doubts.push_back(std::move(merged));
}

} // namespace NexusReader
