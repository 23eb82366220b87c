// kivhost dump FILE: the tree record exactly as the plug-in read it.

#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "Tools/KivHost/Command.h"
#include "Tools/KivHost/LeaveAtExit.h"
#include "Tools/KivHost/PluginDriver.h"
#include "Tools/KivHost/StandardOutput.h"

namespace KivHost
{

namespace
{

// The Newick text on the first line, then "label\tname" per entry in the table's order.
class DumpCommand final : public Command
{
public:
    CLI::App* Add(CLI::App& app) override
    {
        CLI::App* command = app.add_subcommand(
            "dump", "Print the tree record exactly: Newick text, then label<TAB>name lines");
        command->add_option("FILE", m_file, "NEXUS file")->required()->type_name("");
        return command;
    }

    int Run(PluginDriver& plugin) override
    {
        const auto document = plugin.Import(m_file);
        const auto& record = *document->GetData();
        StandardOutput out;
        out.Write(record.GetNewick());
        std::string lines = "\n";
        for (const auto& entry : record.GetTranslateTable())
        {
            lines += entry.first;
            lines += '\t';
            lines += entry.second;
            lines += '\n';
            if (lines.size() >= StandardOutput::kChunk)
            {
                out.Write(lines);
                lines.clear();
            }
        }
        out.Write(lines);
        out.Flush();
        LeaveAtExit(document);
        return 0;
    }

private:
    std::string m_file;
};

} // namespace

std::unique_ptr<Command> MakeDumpCommand()
{
    return std::make_unique<DumpCommand>();
}

} // namespace KivHost
