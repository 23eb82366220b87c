#include "Tools/NexusReader/NexusFileReader.h"

#include <algorithm>
#include <functional>

#include "Tools/NexusReader/ReadError.h"

namespace NexusReader
{

namespace
{

constexpr std::size_t kShownChars = 40;
constexpr std::size_t kShownBlocks = 8;

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` equals `upper` (written in capitals) in any letter case.
bool Is(std::string_view text, std::string_view upper)
{
    if (text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (Upper(text[i]) != upper[i])
            return false;
    return true;
}

bool IsKeyword(const Token& token, std::string_view upper)
{
    return token.kind == TokenKind::Word && !token.quoted && Is(token.text, upper);
}

// `text` for a message of one line: shortened, control characters shown as blanks.
std::string Shown(std::string_view text)
{
    std::string shown(text.substr(0, kShownChars));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7f')
            c = ' ';
    return text.size() > kShownChars ? shown + "..." : shown;
}

std::string Quoted(std::string_view text)
{
    return "\"" + Shown(text) + "\"";
}

std::string Describe(const Token& token)
{
    return token.kind == TokenKind::End ? "the end of the file" : Quoted(token.text);
}

bool IsDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An optionally signed decimal number with an optional exponent: 3, -0.5, .5, 2., 1e-05, 1.5E+3.
bool IsNumber(std::string_view text)
{
    std::size_t i = 0;
    const auto digits = [&]
    {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

// The value of `text` when it is a number written without sign or leading zeros and at most
// `limit`; otherwise 0 (also for "0" itself, which no table or taxon has).
std::size_t NumberOf(std::string_view text,
                     std::size_t limit = std::numeric_limits<std::uint32_t>::max())
{
    if (text.empty() || text.front() == '0')
        return 0;
    std::size_t number = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + static_cast<std::size_t>(c - '0');
        if (number > limit)
            return 0;
    }
    return number;
}

std::uint32_t Size32(std::size_t size)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw ReadError(0, 0, "a label or branch length longer than 4 GiB");
    return static_cast<std::uint32_t>(size);
}

} // namespace

NexusFileReader::NexusFileReader(std::istream& in, std::size_t bufferSize)
    : m_tokenizer(in, bufferSize)
{
}

void NexusFileReader::Fail(const Token& found, const std::string& expected) const
{
    throw ReadError(found.line, found.column,
                    "expected " + expected + ", found " + Describe(found));
}

void NexusFileReader::FailAtEnd(const std::string& expected) const
{
    throw ReadError(m_tokenizer.GetLine(), m_tokenizer.GetColumn(),
                    "expected " + expected + ", found the end of the file");
}

NexusTree NexusFileReader::Read(const TreeChoice& choice, bool countAll)
{
    m_choice = choice;
    m_countAll = countAll;
    const Token* first = &m_tokenizer.Next();
    // Files downloaded from tree databases may open with their first block, #NEXUS left off.
    if (IsKeyword(*first, "#NEXUS"))
        first = nullptr;
    else if (!IsKeyword(*first, "BEGIN"))
        Fail(*first, "\"#NEXUS\" at the start of the file");

    for (;;)
    {
        const Token& token = first ? *first : m_tokenizer.Next();
        first = nullptr;
        if (token.kind == TokenKind::End)
            break;
        if (!IsKeyword(token, "BEGIN"))
        {
            // Text between blocks (a stray command) is not part of any block: pass it by.
            if (!token.Is(';'))
                SkipStatement("a command outside the blocks");
            continue;
        }
        // The token is overwritten by the next one: where the block begins is kept first.
        m_blockLine = token.line;
        m_blockColumn = token.column;
        const Token& name = m_tokenizer.Next();
        if (name.kind != TokenKind::Word)
            Fail(name, "a block name after \"BEGIN\"");
        m_blockName.clear();
        for (char c : name.text)
            m_blockName += Upper(c);
        if (m_blockNames.size() < kShownBlocks)
            m_blockNames.push_back(Shown(m_blockName));
        ++m_blockCount;
        const Token& semicolon = m_tokenizer.Next();
        if (!semicolon.Is(';'))
            Fail(semicolon, "\";\" after the block name " + Quoted(m_blockName));

        if (m_blockName == "TREES")
            ReadTreesBlock();
        else if (m_blockName == "TAXA" && !m_done)
            ReadTaxaBlock();
        else
            SkipBlock();
        if (m_done && !m_countAll)
            return std::move(m_tree);
    }

    if (m_done)
    {
        m_tree.count = m_treeCount;
        return std::move(m_tree);
    }
    if (m_treeCount == 0)
    {
        std::string blocks =
            std::to_string(m_blockCount) + (m_blockCount == 1 ? " block read" : " blocks read");
        for (std::size_t i = 0; i < m_blockNames.size(); ++i)
            blocks += (i == 0 ? ": " : ", ") + m_blockNames[i];
        if (m_blockCount > m_blockNames.size())
            blocks += ", ...";
        throw ReadError(0, 0, "no TREES block with a tree (" + blocks + ")");
    }
    const std::string trees =
        std::to_string(m_treeCount) + (m_treeCount == 1 ? " tree" : " trees") + " in the file";
    if (!m_choice.name.empty())
        throw ReadError(0, 0, "no tree named " + Quoted(m_choice.name) + " (" + trees + ")");
    throw ReadError(0, 0, "no tree " + std::to_string(m_choice.index) + " (" + trees + ")");
}

void NexusFileReader::SkipStatement(const char* what)
{
    if (!m_tokenizer.SkipStatement())
        FailAtEnd(std::string("\";\" to end ") + what);
}

bool NexusFileReader::ReadEnd(const Token& command)
{
    if (!IsKeyword(command, "END") && !IsKeyword(command, "ENDBLOCK"))
        return false;
    // "END" as the file's last word, its ";" left off, still closes the block.
    const Token& semicolon = m_tokenizer.Next();
    if (!semicolon.Is(';') && semicolon.kind != TokenKind::End)
        Fail(semicolon, "\";\" after \"END\"");
    return true;
}

const Token* NexusFileReader::NextCommand(const char* kind)
{
    for (;;)
    {
        const Token& command = m_tokenizer.Next();
        if (command.kind == TokenKind::End)
            FailAtEnd("\"END;\" to close " +
                      (kind ? "the " + std::string(kind) + " block"
                            : "the block " + Quoted(m_blockName)) +
                      " begun at " + std::to_string(m_blockLine) + ":" +
                      std::to_string(m_blockColumn));
        if (command.Is(';'))
            continue;
        if (ReadEnd(command))
            return nullptr;
        return &command;
    }
}

void NexusFileReader::SkipBlock()
{
    while (NextCommand(nullptr))
        SkipStatement("a command of the block");
}

void NexusFileReader::ReadTaxaBlock()
{
    while (const Token* command = NextCommand("TAXA"))
    {
        if (IsKeyword(*command, "TAXLABELS"))
            ReadTaxLabels();
        else
            SkipStatement("a command of the TAXA block");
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
            Fail(label, "a taxon label or \";\" in TAXLABELS");
        m_taxa.push_back({m_taxaText.size(), label.text.size()});
        m_taxaText += label.text;
    }
}

void NexusFileReader::ReadTreesBlock()
{
    m_hasTranslate = false;
    while (const Token* command = NextCommand("TREES"))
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
            SkipStatement("a command of the TREES block");
        }
    }
}

void NexusFileReader::ReadTranslate()
{
    m_hasTranslate = true;
    m_translateText.clear();
    m_translate.clear();
    for (;;)
    {
        const Token& label = m_tokenizer.Next();
        // A "," before the ";" is tolerated: some programs write one after the last entry.
        if (label.Is(';'))
            return;
        if (label.kind != TokenKind::Word)
            Fail(label, "a TRANSLATE label or \";\"");
        TranslateEntry entry{{m_translateText.size(), label.text.size()}, {0, 0}};
        m_translateText += label.text;
        const std::string labelText(label.text);
        const Token& name = m_tokenizer.Next();
        if (name.kind != TokenKind::Word)
            Fail(name, "a taxon name after the TRANSLATE label " + Quoted(labelText));
        entry.name = {m_translateText.size(), name.text.size()};
        m_translateText += name.text;
        m_translate.push_back(entry);
        const Token& separator = m_tokenizer.Next();
        if (separator.Is(';'))
            return;
        if (!separator.Is(','))
            Fail(separator, "\",\" or \";\" after the TRANSLATE entry " + Quoted(labelText));
    }
}

void NexusFileReader::IndexTranslate()
{
    // Programs mostly label the table 1..N: then a label's number is its slot.
    const std::string_view text(m_tree.text);
    m_translateNumeric = true;
    m_translateInOrder = false;
    m_translateSlots.assign(m_translate.size() + 1, 0);
    for (std::size_t i = 0; i < m_translate.size() && m_translateNumeric; ++i)
    {
        const std::size_t number =
            NumberOf(text.substr(m_translate[i].label.offset, m_translate[i].label.size));
        if (number == 0 || number > m_translate.size())
            m_translateNumeric = false;
        else
            m_translateSlots[number] = static_cast<std::uint32_t>(i + 1);
    }
    if (m_translateNumeric)
    {
        // Labels 1..N in their order need no slots at all.
        m_translateInOrder = true;
        for (std::size_t number = 1; number <= m_translate.size() && m_translateInOrder; ++number)
            m_translateInOrder = m_translateSlots[number] == number;
        if (m_translateInOrder)
            m_translateSlots = {};
        return;
    }

    std::size_t slots = 16;
    while (slots < 2 * m_translate.size())
        slots *= 2;
    m_translateSlots.assign(slots, 0);
    for (std::size_t i = 0; i < m_translate.size(); ++i)
    {
        const std::string_view label =
            text.substr(m_translate[i].label.offset, m_translate[i].label.size);
        std::size_t slot = std::hash<std::string_view>()(label) & (slots - 1);
        // A label given twice keeps its last name.
        while (m_translateSlots[slot] != 0)
        {
            const TranslateEntry& other = m_translate[m_translateSlots[slot] - 1];
            if (text.substr(other.label.offset, other.label.size) == label)
                break;
            slot = (slot + 1) & (slots - 1);
        }
        m_translateSlots[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

const NexusFileReader::TranslateEntry* NexusFileReader::FindTranslate(std::string_view label) const
{
    if (m_translateNumeric)
    {
        const std::size_t number = NumberOf(label);
        if (m_translateInOrder)
            return number == 0 || number > m_translate.size() ? nullptr : &m_translate[number - 1];
        if (number == 0 || number >= m_translateSlots.size() || m_translateSlots[number] == 0)
            return nullptr;
        return &m_translate[m_translateSlots[number] - 1];
    }
    const std::size_t mask = m_translateSlots.size() - 1;
    const std::string_view text(m_tree.text);
    for (std::size_t slot = std::hash<std::string_view>()(label) & mask;
         m_translateSlots[slot] != 0; slot = (slot + 1) & mask)
    {
        const TranslateEntry& entry = m_translate[m_translateSlots[slot] - 1];
        if (text.substr(entry.label.offset, entry.label.size) == label)
            return &entry;
    }
    return nullptr;
}

void NexusFileReader::ReadTreeStatement(const Token& command)
{
    const std::string keyword(command.text);
    const Token* name = &m_tokenizer.Next();
    // "TREE * name = ..." marks a default tree.
    if (name->kind == TokenKind::Word && !name->quoted && name->text == "*")
        name = &m_tokenizer.Next();
    if (name->kind != TokenKind::Word)
        Fail(*name, "a tree name after " + Quoted(keyword));
    ++m_treeCount;
    const bool chosen = !m_done && (m_choice.name.empty() ? m_treeCount == m_choice.index
                                                          : name->text == m_choice.name);
    if (chosen)
        m_tree.name = name->text;
    const Token& equals = m_tokenizer.Next();
    if (!equals.Is('='))
        Fail(equals, "\"=\" after the tree name");
    if (!chosen)
    {
        SkipStatement("the tree");
        return;
    }
    m_tree.index = m_treeCount;
    // The tree's text starts with the table's and the taxa's, and its leaves point into them.
    m_tree.text = std::move(m_translateText);
    m_taxaOffset = m_tree.text.size();
    m_tree.text += m_taxaText;
    m_tree.nodes.clear();
    if (m_hasTranslate)
    {
        IndexTranslate();
        m_tree.nodes.reserve(2 * m_translate.size() + 1);
    }
    m_deferred.clear();
    ReadNewick();
    ResolveLeaves();
    m_done = true;
}

void NexusFileReader::ResolveLeaves()
{
    // The leaves of a large tree name the table's entries in no order, so each one is a miss of
    // the cache; in a loop of its own, fetched ahead, the misses overlap instead of stalling the
    // parse one after the other.
    constexpr std::size_t kAhead = 16;
    for (std::size_t k = 0; k < m_deferred.size(); ++k)
    {
        if (k + kAhead < m_deferred.size())
            __builtin_prefetch(&m_translate[m_deferred[k + kAhead].entry]);
        const TranslateEntry& entry = m_translate[m_deferred[k].entry];
        NexusNode& node = m_tree.nodes[m_deferred[k].node];
        node.labelOffset = entry.name.offset;
        node.labelSize = Size32(entry.name.size);
    }
    m_deferred = {};
}

void NexusFileReader::SetLeafLabel(NexusNode& node, const Token& token)
{
    if (const TranslateEntry* entry = m_hasTranslate ? FindTranslate(token.text) : nullptr)
    {
        // The name is fetched once the tree is read (ResolveLeaves).
        m_deferred.push_back({static_cast<std::uint32_t>(&node - m_tree.nodes.data()),
                              static_cast<std::uint32_t>(entry - m_translate.data())});
        return;
    }
    if (!token.quoted && !m_taxa.empty() && IsDigits(token.text))
    {
        // Leading zeros are tolerated in a taxon number (007), not in a TRANSLATE label.
        const std::string_view digits =
            token.text.substr(std::min(token.text.find_first_not_of('0'), token.text.size() - 1));
        const std::size_t number = NumberOf(digits, m_taxa.size());
        if (number == 0 || number > m_taxa.size())
            Fail(token, "a taxon number from 1 to " + std::to_string(m_taxa.size()) +
                            (m_hasTranslate ? " or a TRANSLATE label" : ""));
        node.labelOffset = m_taxaOffset + m_taxa[number - 1].offset;
        node.labelSize = Size32(m_taxa[number - 1].size);
        return;
    }
    node.labelOffset = m_tree.text.size();
    node.labelSize = Size32(token.text.size());
    m_tree.text += token.text;
}

void NexusFileReader::ReadBranchLength(NexusNode& node)
{
    const Token& length = m_tokenizer.Next();
    if (length.kind != TokenKind::Word || length.quoted || !IsNumber(length.text))
        Fail(length, "a branch length after \":\"");
    node.lengthOffset = m_tree.text.size();
    node.lengthSize = Size32(length.text.size());
    m_tree.text += length.text;
}

void NexusFileReader::ReadNewick()
{
    std::vector<NexusNode>& nodes = m_tree.nodes;
    m_open.clear();
    const auto addNode = [&]() -> NexusNode&
    {
        if (nodes.size() >= NexusNode::kNoParent)
            throw ReadError(0, 0, "a tree of more than 4294967294 nodes");
        NexusNode node;
        if (!m_open.empty())
        {
            node.parent = m_open.back();
            ++nodes[node.parent].childCount;
        }
        nodes.push_back(node);
        return nodes.back();
    };

    const Token* token = &m_tokenizer.Next();
    if (token->Is(';') || token->kind == TokenKind::End)
        Fail(*token, "a tree in Newick form after \"=\"");
    for (;;)
    {
        // A node starts here: any number of "(", then a leaf, which may be empty as in "(,A)".
        while (token->Is('('))
        {
            if (!m_open.empty() || nodes.empty())
            {
                addNode();
                m_open.push_back(static_cast<std::uint32_t>(nodes.size() - 1));
            }
            else
            {
                Fail(*token, "\";\" after the tree");
            }
            token = &m_tokenizer.Next();
        }
        NexusNode& leaf = addNode();
        ++m_tree.leafCount;
        if (token->kind == TokenKind::Word)
        {
            SetLeafLabel(leaf, *token);
            token = &m_tokenizer.Next();
        }
        if (token->Is(':'))
        {
            ReadBranchLength(nodes.back());
            token = &m_tokenizer.Next();
        }

        // After a node: close as many inner nodes as ")" say, each with its label and length.
        for (;;)
        {
            if (token->Is(','))
            {
                if (m_open.empty())
                    Fail(*token, "\";\" after the tree");
                token = &m_tokenizer.Next();
                break;
            }
            if (token->Is(')'))
            {
                if (m_open.empty())
                    Fail(*token, "\";\" after the tree");
                NexusNode& inner = nodes[m_open.back()];
                m_open.pop_back();
                token = &m_tokenizer.Next();
                if (token->kind == TokenKind::Word)
                {
                    inner.labelOffset = m_tree.text.size();
                    inner.labelSize = Size32(token->text.size());
                    m_tree.text += token->text;
                    token = &m_tokenizer.Next();
                }
                if (token->Is(':'))
                {
                    ReadBranchLength(inner);
                    token = &m_tokenizer.Next();
                }
                continue;
            }
            if (token->Is(';') && m_open.empty())
                return;
            if (m_open.empty())
                Fail(*token, "\";\" after the tree");
            Fail(*token, "\",\" or \")\" in the tree");
        }
    }
}

} // namespace NexusReader
