// kivhost normalize IN OUT [--tree N|NAME] [--strict]: one tree of any NEXUS file, written by the
// plug-in in its own form.

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#include <boost/make_shared.hpp>

#include "Plx/KivData.h"
#include "Tools/KivHost/Command.h"
#include "Tools/KivHost/HostError.h"
#include "Tools/KivHost/PluginDriver.h"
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

// The names that had to change: how many, and the first in the order of the tree.
struct Changes
{
    std::size_t count = 0;
    std::string from;
    std::string to;

    void Note(std::string_view original, const std::string& changed)
    {
        if (count++ == 0)
        {
            from = original;
            to = changed;
        }
    }

    std::string Describe(const char* verb) const
    {
        return std::to_string(count) + (count == 1 ? " name " : " names ") + verb +
               " to fit the plug-in's form, the first \"" + from + "\" to \"" + to + "\"";
    }
};

void AppendNumber(std::string& out, std::size_t number)
{
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// The labels 1..count in the order of their bytes (1, 10, 100, ..., 11, ..., 2, ...), the order
// of the record's table, so that each entry goes in at the table's end.
std::vector<std::uint32_t> TextualOrder(std::uint32_t count)
{
    std::vector<std::uint32_t> order;
    order.reserve(count);
    std::uint64_t number = 1;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        order.push_back(static_cast<std::uint32_t>(number));
        if (number * 10 <= count)
        {
            number *= 10;
            continue;
        }
        while (number % 10 == 9 || number + 1 > count)
            number /= 10;
        ++number;
    }
    return order;
}

class NormalizeCommand final : public Command
{
public:
    void Add(CLI::App& command) override
    {
        command.description("Read a tree from any NEXUS file (MrBayes, BEAST, PAUP*, FigTree, ...) "
                            "and write it to OUT in the plug-in's own form");
        command.add_option("IN", m_in, "NEXUS file to read")->required()->type_name("");
        command.add_option("OUT", m_out, "NEXUS file to write")->required()->type_name("");
        command
            .add_option("--tree", m_tree,
                        "The tree to keep: its number, counted from 1 over all TREES blocks, "
                        "or its name (default: the first)")
            ->type_name("N|NAME")
            ->check(
                [](const std::string& value)
                {
                    return value.empty() || value.find_first_not_of('0') == std::string::npos
                               ? std::string("trees are counted from 1, or named")
                               : std::string();
                });
        command.add_flag("--strict", m_strict,
                         "Fail, writing nothing, where a name would have to change");
        command.footer(std::string(kFitRules) +
                       " OUT is replaced only once the plug-in reads it back as the tree that "
                       "was meant.\n\nExample:\n  kivhost normalize run1.t tree.nex --tree 1001");
    }

    int Run(PluginDriver& plugin) override
    {
        auto record = boost::make_shared<Plx::KivData>();
        Changes changes;
        std::string kept;
        {
            const NexusTree tree = ReadTree();
            kept = "kivhost: kept tree \"" + tree.name + "\" of " + m_in + " (tree " +
                   std::to_string(tree.index) + " of " + std::to_string(tree.count) + ")";
            MakeRecord(tree, *record, changes);
        }
        if (changes.count != 0 && m_strict)
            throw HostError("kivhost: " + m_in + ": " + changes.Describe("would change") +
                            "; nothing written (--strict)");
        const auto document = plugin.CreateDocument();
        document->SetData(record);
        record.reset();
        plugin.Export(document, m_out, PluginDriver::ReadBack::kVerify);
        if (changes.count != 0)
            kept += "; " + changes.Describe("changed");
        ReportLine(kept);
        return 0;
    }

private:
    NexusTree ReadTree() const
    {
        std::error_code error;
        if (std::filesystem::is_directory(m_in, error))
            throw HostError("kivhost: cannot open " + m_in + ": " + std::strerror(EISDIR));
        std::ifstream in(m_in, std::ios::binary);
        if (!in)
            throw HostError("kivhost: cannot open " + m_in + ": " + std::strerror(errno));
        NexusReader::TreeChoice choice;
        if (m_tree.empty())
            choice.index = 1;
        else if (m_tree.find_first_not_of("0123456789") == std::string::npos)
            // Digits are a number however many there are; beyond what fits, no file has the tree.
            choice.index = std::strtoull(m_tree.c_str(), nullptr, 10);
        else
            choice.name = m_tree;
        try
        {
            return NexusReader::NexusFileReader(in).Read(choice);
        }
        catch (const NexusReader::ReadError& e)
        {
            const std::string where = e.GetLine() == 0 ? m_in
                                                       : m_in + ":" + std::to_string(e.GetLine()) +
                                                             ":" + std::to_string(e.GetColumn());
            throw HostError("kivhost: " + where + ": " + MaskControls(e.GetMessage()));
        }
    }

    // The record of `tree`: leaves labelled 1..n in their order, the names in the table, the
    // Newick text with its branch lengths and inner labels as read.
    void MakeRecord(const NexusTree& tree, Plx::KivData& record, Changes& changes) const
    {
        // A bare leaf ("a;") has no parenthesis for the plug-in's reader to find; "(a);" is a
        // tree like any other.
        if (tree.nodes.front().IsLeaf())
            throw HostError("kivhost: " + m_in + ": tree \"" + tree.name +
                            "\" is a single leaf, which the plug-in's form cannot hold");
        if (tree.leafCount > 0xFFFFFFFEu)
            throw HostError("kivhost: " + m_in + ": too many leaves for one table");

        std::vector<std::string> names;
        names.reserve(tree.leafCount);
        std::string newick;
        newick.reserve(tree.text.size() + 8 * tree.nodes.size());
        std::string fitted;
        std::string written;
        // Open inner nodes; a node's parent is always on the stack when the node comes.
        std::vector<std::uint32_t> open;
        bool afterOpen = false;
        const auto close = [&]
        {
            const NexusNode& node = tree.nodes[open.back()];
            open.pop_back();
            newick += ')';
            if (node.labelSize != 0)
            {
                const std::string_view label = tree.GetLabel(node);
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
        for (std::uint32_t i = 0; i < tree.nodes.size(); ++i)
        {
            if (i + kAhead < tree.nodes.size())
                __builtin_prefetch(tree.text.data() + tree.nodes[i + kAhead].labelOffset);
            const NexusNode& node = tree.nodes[i];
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
            if (FitLeafName(name, fitted))
                changes.Note(name, fitted);
            names.push_back(fitted);
            AppendNumber(newick, names.size());
            if (node.lengthSize != 0)
                (newick += ':') += tree.GetLength(node);
        }
        while (!open.empty())
            close();
        newick += ';';

        Plx::KivData::TranslateTable table;
        for (const std::uint32_t label : TextualOrder(static_cast<std::uint32_t>(names.size())))
            table.emplace_hint(table.end(), std::to_string(label), std::move(names[label - 1]));
        record.SetNewick(std::move(newick));
        record.SetTranslateTable(std::move(table));
    }

    std::string m_in;
    std::string m_out;
    std::string m_tree;
    bool m_strict = false;
};

} // namespace

std::unique_ptr<Command> MakeNormalizeCommand()
{
    return std::make_unique<NormalizeCommand>();
}

} // namespace KivHost
