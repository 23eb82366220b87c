/*
 * Turns one tree of a NEXUS file into a record for the plug-in, and words what reports say about
 * it. ReadNexusTree makes the --tree text into a choice, runs the NEXUS reader and rethrows its
 * errors as HostError with the place of the fault. MakeRecord then walks the nodes once: leaves
 * become numbers in the Newick text, and their names go into a translate table under the same
 * numbers. Names altered on the way are tallied in a NameChanges, so its Describe has the full
 * count only after MakeRecord.
 */
#include "Tools/KivHost/ReaderRecord.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "Bedrock/ShownText.h"
#include "Bedrock/Text.h"
#include "Plx/TextualOrder.h"
#include "Tools/KivHost/HostError.h"
#include "Tools/KivHost/PluginForm.h"
#include "Tools/KivHost/TerminalText.h"
#include "Tools/NexusReader/NexusFileReader.h"
#include "Tools/NexusReader/ReadError.h"

namespace KivHost
{

namespace
{

using NexusReader::NexusNode;
using NexusReader::NexusTree;

void AppendNumber(std::string& out, std::size_t number)
{
    // A 64-bit number has at most 20 digits, so to_chars cannot run out of room; it writes no
    // terminating zero, hence the append up to the returned end.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// The Newick text of `tree` with its leaves numbered 1, 2, ... in their order, their fitted
// names appended to `leafNames`; inner labels fitted, branch lengths as read. One pass over the
// nodes, kept in one function as the stack of open nodes and the text it closes go together.
std::string NumberedNewick(const NexusTree& tree, std::vector<std::string>& leafNames,
                           NameChanges& changes)
{
    std::string newick;
    // Only an estimate to avoid regrowth; a longer text still fits, as the string grows.
    newick.reserve(tree.text.size() + 8 * tree.nodes.size());
    std::string fitted;
    std::string written;
    // Open inner nodes; a node's parent is always on the stack when the node comes.
    std::vector<std::uint32_t> open;
    // True right after a "(", so that a first child gets no comma before it.
    bool afterOpen = false;
    // Ends the innermost open node. Its label and length come after the parenthesis in Newick, so
    // they wait until all its children are written.
    const auto close = [&]
    {
        const NexusNode& node = tree.nodes[open.back()];
        open.pop_back();
        newick += ')';
        if (node.labelSize != 0)
        {
            const std::string_view label = tree.GetLabel(node);
            // Two results: `fitted` is the label as the change is reported, `written` the form
            // that goes into the Newick text, whether or not anything changed.
            if (FitInnerLabel(label, fitted, written))
                changes.Note(label, fitted);
            newick += written;
        }
        if (node.lengthSize != 0)
            (newick += ':') += tree.GetLength(node);
    };
    // Leaf names lie in the order of the file's table, not of the tree: fetched ahead, the
    // cache misses overlap.
    constexpr std::size_t kAhead = 16;
    // Relies on parents coming before their children, with each subtree unbroken. For the nodes
    // root, c (under root), a and b (under c), d (under root), the text grows as "((1", ",2", then
    // d closes c and adds ")c,3", and the end gives "((1,2)c,3);" when no node has a length.
    for (std::uint32_t i = 0; i < tree.nodes.size(); ++i)
    {
        if (i + kAhead < tree.nodes.size())
            __builtin_prefetch(tree.text.data() + tree.nodes[i + kAhead].labelOffset);
        const NexusNode& node = tree.nodes[i];
        // Closes the subtrees that ended before this node, until its own parent is on top; the
        // root finds the stack empty.
        while (!open.empty() && open.back() != node.parent)
            close();
        if (i != 0 && !afterOpen)
            newick += ',';
        if (!node.IsLeaf())
        {
            newick += '(';
            open.push_back(i);
            afterOpen = true;
            continue;
        }
        afterOpen = false;
        const std::string_view name = tree.GetLabel(node);
        if (name.empty())
        {
            // The size before the push plus one is the number this leaf gets below, so the third
            // leaf becomes "unnamed_leaf_3" and is labelled 3.
            leafNames.push_back("unnamed_leaf_" + std::to_string(leafNames.size() + 1));
            changes.NoteUnnamed(leafNames.back());
        }
        else
        {
            if (FitLeafName(name, fitted))
                changes.Note(name, fitted);
            leafNames.push_back(fitted);
        }
        // The name is already pushed, so the size is this leaf's number, counted from 1.
        AppendNumber(newick, leafNames.size());
        if (node.lengthSize != 0)
            (newick += ':') += tree.GetLength(node);
    }
    while (!open.empty())
        close();
    newick += ';';
    return newick;
}

// Leaf i's name under the label "i".
Plx::KivData::TranslateTable NumberedTable(std::vector<std::string>& leafNames)
{
    // Textual order differs from numeric order: with 11 leaves it runs 1, 10, 11, 2 and so on to
    // 9. Each name is therefore found by its label, at index label - 1. The names are moved out,
    // so `leafNames` is of no use afterwards.
    Plx::KivData::TranslateTable table;
    // Filled in the table's own order, each entry goes in at its end.
    Plx::ForEachTextInTextualOrder(
        leafNames.size(), [&](std::uint64_t label, std::string_view text)
        { table.emplace_hint(table.end(), text, std::move(leafNames[label - 1])); });
    return table;
}

} // namespace

void NameChanges::Note(std::string_view original, const std::string& changed)
{
    // `count` includes the unnamed leaves, so the two are equal only while no name has been
    // changed yet. After two unnamed leaves both are 2: the first change is kept and makes `count`
    // 3, and later ones are only counted.
    if (count++ == unnamed)
    {
        from = original;
        to = changed;
    }
}

void NameChanges::NoteUnnamed(const std::string& given)
{
    // Both counters rise together, which keeps `count` - `unnamed` the number of changed names and
    // never below zero.
    ++count;
    if (unnamed++ == 0)
        firstUnnamed = given;
}

std::string NameChanges::Describe(bool written) const
{
    // Stays empty when nothing changed; the "; " appears only when both parts are present.
    std::string text;
    if (const std::size_t changed = count - unnamed; changed != 0)
        text = std::to_string(changed) + (changed == 1 ? " name " : " names ") +
               (written ? "changed" : "would change") + " to fit the plug-in's form, the first \"" +
               ShownName(from) + "\" to \"" + ShownName(to) + "\"";
    if (unnamed != 0)
        text += (text.empty() ? "" : "; ") + std::to_string(unnamed) +
                (unnamed == 1 ? " leaf without a name " : " leaves without a name ") +
                (written ? "named" : "would be named") + (unnamed == 1 ? " \"" : ", the first \"") +
                firstUnnamed + "\"";
    return text;
}

void AddTreeOption(CLI::App& command, std::string& choice)
{
    command
        .add_option("--tree", choice,
                    "The tree to keep: its number, counted from 1 over all TREES blocks, "
                    "or its name (default: the first)")
        ->type_name("N|NAME")
        ->check(
            [](const std::string& value)
            {
                // CLI11 takes a returned text as the error and an empty one as acceptance. "0" and
                // "000" are refused, and so is an empty value, since "" in `choice` stands for no
                // option given.
                return value.empty() || value.find_first_not_of('0') == std::string::npos
                           ? std::string("trees are counted from 1, or named")
                           : std::string();
            });
}

NexusTree ReadNexusTree(const std::string& file, const std::string& choice,
                        const std::string& support, const std::string& path)
{
    const std::string& source = path.empty() ? file : path;
    std::error_code error;
    // Opening a folder as a stream can succeed on Linux and fail only at the first read, so it is
    // caught here. With the error code overload a missing file does not throw but goes on to the
    // open below.
    if (std::filesystem::is_directory(source, error))
        throw HostError("kivhost: cannot open " + file + ": " + std::strerror(EISDIR));
    std::ifstream in(source, std::ios::binary);
    if (!in)
        throw HostError("kivhost: cannot open " + file + ": " + std::strerror(errno));
    NexusReader::TreeChoice chosen;
    if (choice.empty())
    {
        chosen.index = 1;
    }
    else if (choice.find_first_not_of("0123456789") == std::string::npos)
    {
        // Digits are a number however many there are; beyond what fits, no file has the tree,
        // and the message shows the number as it was asked for.
        errno = 0;
        // A choice of digits alone is a position, so "007" is tree 7 and a tree named "7" cannot
        // be asked for by name. strtoull sets errno only on failure, hence the reset before it;
        // 18446744073709551616 is the first number to give ERANGE.
        chosen.index = std::strtoull(choice.c_str(), nullptr, 10);
        if (errno == ERANGE)
            chosen.number = choice;
    }
    else
    {
        chosen.name = choice;
    }
    chosen.support = support;
    try
    {
        return NexusReader::NexusFileReader(in).Read(chosen);
    }
    catch (const NexusReader::ReadError& e)
    {
        const std::string where = e.GetLine() == 0 ? file
                                                   : file + ":" + std::to_string(e.GetLine()) +
                                                         ":" + std::to_string(e.GetColumn());
        throw HostError("kivhost: " + where + ": " + MaskControls(e.GetMessage()));
    }
}

std::string CountOfTrees(const NexusTree& tree)
{
    std::string counted =
        "tree " + std::to_string(tree.index) + " of " + std::to_string(tree.count);
    if (tree.damage.empty())
        return counted;
    // Damage with `cut` set leaves the chosen tree complete; without it, the total covers only the
    // trees counted before the fault.
    if (tree.cut)
        return counted + " complete; " + tree.damage;
    return counted + " counted before the fault at " + tree.damage;
}

std::string StrictRefusal(const NexusTree& tree)
{
    if (tree.damage.empty() && tree.doubts.empty())
        return "";
    std::string refusal = CountOfTrees(tree);
    for (const std::string& doubt : tree.doubts)
        refusal += "; " + doubt;
    return refusal;
}

std::string TreeOfFile(const NexusTree& tree, const std::string& file)
{
    return "tree \"" + ShownName(tree.name) + "\" of " + file + " (" + CountOfTrees(tree) + ")";
}

std::string SkipsAndDoubts(const NexusTree& tree)
{
    // Each item brings its own leading "; ", so the result can be appended to another text as it
    // is, and is empty when there is nothing to say.
    std::string text;
    for (const std::string& note : tree.notes)
        text += "; " + note;
    for (const std::string& doubt : tree.doubts)
        text += "; " + doubt;
    return text;
}

std::string ReadingNotes(const NexusTree& tree)
{
    std::string text = SkipsAndDoubts(tree);
    constexpr std::size_t kShownKeys = 8;
    if (tree.supportNodes != 0)
        text += "; support values are the labels of " + std::to_string(tree.supportNodes) +
                (tree.supportNodes == 1 ? " inner node" : " inner nodes");
    if (tree.supportReplaced != 0)
        text += " (" + std::to_string(tree.supportReplaced) + " written labels replaced)";
    const std::vector<std::string>& keys = tree.droppedKeys;
    // Ten dropped keys show the first eight and then ", ..."; exactly eight show no ellipsis.
    for (std::size_t i = 0; i < keys.size() && i < kShownKeys; ++i)
        text += (i == 0 ? "; annotations dropped: " : ", ") + ShownName(keys[i]);
    if (keys.size() > kShownKeys)
        text += ", ...";
    return text;
}

std::string ShownName(std::string_view name)
{
    return Bedrock::ShownText(name, Bedrock::kReportText);
}

void MakeRecord(const NexusTree& tree, const std::string& file, Plx::KivData& record,
                NameChanges& changes)
{
    // A bare leaf ("a;") has no parenthesis for the plug-in's reader to find; "(a);" is a
    // tree like any other.
    if (tree.nodes.front().IsLeaf())
        throw HostError("kivhost: " + file + ": tree \"" + tree.name +
                        "\" is a single leaf, which the plug-in's form cannot hold");
    if (tree.leafCount > 0xFFFFFFFEu)
        throw HostError("kivhost: " + file + ": too many leaves for one table");

    // The order matters: NumberedNewick fills `leafNames` while it numbers the leaves, and
    // NumberedTable then empties it into the table. Both refusals above come first, so they leave
    // `record` and `changes` untouched.
    std::vector<std::string> leafNames;
    leafNames.reserve(tree.leafCount);
    record.SetNewick(NumberedNewick(tree, leafNames, changes));
    record.SetTranslateTable(NumberedTable(leafNames));
}

} // namespace KivHost
