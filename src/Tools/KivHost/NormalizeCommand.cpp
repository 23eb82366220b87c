// kivhost normalize IN OUT [--tree N|NAME] [--strict]: one tree of any NEXUS file, written by the
// plug-in in its own form.

#include <string>

#include <CLI/CLI.hpp>
#include <boost/make_shared.hpp>

#include "Plx/KivData.h"
#include "Tools/KivHost/Command.h"
#include "Tools/KivHost/HostError.h"
#include "Tools/KivHost/PluginDriver.h"
#include "Tools/KivHost/PluginForm.h"
#include "Tools/KivHost/ReaderRecord.h"
#include "Tools/KivHost/TerminalText.h"

namespace KivHost
{

namespace
{

// Reads one tree with kivhost's own reader, turns it into a plug-in record and has the plug-in
// write that record out. Parsing fills the members, which Run then uses, so the options must be
// parsed before Run is called.
class NormalizeCommand final : public Command
{
public:
    void Add(CLI::App& command) override
    {
        command.description("Read a tree from any NEXUS file (MrBayes, BEAST, PAUP*, FigTree, ...) "
                            "and write it to OUT in the plug-in's own form");
        // CLI11 keeps references to the members bound here, so this object must stay alive and in
        // place until parsing is done.
        command.add_option("IN", m_in, "NEXUS file to read")->required()->type_name("");
        command.add_option("OUT", m_out, "NEXUS file to write")->required()->type_name("");
        AddTreeOption(command, m_tree);
        command
            .add_option("--support", m_support,
                        "Write the value of the annotation KEY ([&KEY=VALUE], as consensus and "
                        "MCC trees carry node support) as the label of every inner node that "
                        "carries it, in place of a label written there")
            ->type_name("KEY");
        command.add_flag("--strict", m_strict,
                         "Fail, writing nothing, where a name would have to change, where the "
                         "file is damaged or cut short, or where the reader cannot be sure of a "
                         "leaf's name or of a tree's text");
        command.footer(std::string(kFitRules) +
                       " OUT is replaced only once the plug-in reads it back as the tree that "
                       "was meant.\n\nExamples:\n  kivhost normalize mcmc.trees tree.nex --tree 2\n"
                       "  kivhost normalize run1.t - --tree 1001 | kivhost show -");
    }

    // These are pointers to the members themselves, so a change made through them is what Run
    // sees.
    std::vector<std::string*> Reads() override { return {&m_in}; }

    std::string* Writes() override { return &m_out; }

    int Run(PluginDriver& plugin) override
    {
        auto record = boost::make_shared<Plx::KivData>();
        NameChanges changes;
        std::string kept;
        {
            // The reader's tree lives only in this block, so it is freed before the plug-in builds
            // and checks its own copy; the texts that need it are made here.
            const NexusReader::NexusTree tree = ReadNexusTree(m_in, m_tree, m_support);
            if (const std::string refusal = m_strict ? StrictRefusal(tree) : ""; !refusal.empty())
                throw HostError("kivhost: " + m_in + ": " + refusal +
                                "; nothing written (--strict)");
            kept = "kivhost: kept " + TreeOfFile(tree, m_in) + ReadingNotes(tree);
            // Without --support, a tree that dropped annotation keys gets a hint; with it, a KEY
            // that no inner node carries is only noted, and the job goes on.
            if (m_support.empty() && !tree.droppedKeys.empty())
                kept += "; --support KEY keeps one as inner labels";
            else if (!m_support.empty() && tree.supportNodes == 0)
                kept += "; no inner node carries \"" + ShownName(m_support) + "\"";
            MakeRecord(tree, m_in, *record, changes);
        }
        // Changed names are known only once the record is made, hence a second strict check. It
        // still comes before Export, so OUT is untouched when it throws.
        if (changes.count != 0 && m_strict)
            throw HostError("kivhost: " + m_in + ": " + changes.Describe(false) +
                            "; nothing written (--strict)");
        // Export writes the document that the driver holds, so Adopt must come first. The
        // read-back may empty that record, so don't use it afterwards.
        plugin.Adopt(record, m_in);
        plugin.Export(m_out, PluginDriver::ReadBack::kVerify);
        if (changes.count != 0)
            kept += "; " + changes.Describe(true);
        // Reported last, so that a failed export never claims that a tree was kept.
        ReportLine(kept);
        return 0;
    }

private:
    std::string m_in;
    std::string m_out;
    std::string m_tree;
    std::string m_support;
    bool m_strict = false;
};

} // namespace

std::unique_ptr<Command> MakeNormalizeCommand()
{
    return std::make_unique<NormalizeCommand>();
}

} // namespace KivHost
