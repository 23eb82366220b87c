// kivhost dump FILE: the tree record exactly as the plug-in read it.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "Tools/KivHost/Command.h"
#include "Tools/KivHost/PluginDriver.h"
#include "Tools/KivHost/StandardOutput.h"
#include "Tools/KivHost/TerminalText.h"

namespace KivHost
{

namespace
{

// The Newick text on the first line, then "label\tname" per entry in the table's order; on a
// terminal with the controls of the texts spelled out.
class DumpCommand final : public Command
{
public:
    void Add(CLI::App& command) override
    {
        command.description(
            "Print the tree record exactly: Newick text, then label<TAB>name lines");
        command.add_option("FILE", m_file, "NEXUS file")->required()->type_name("");
        command.footer("Example:\n  kivhost dump tree.nex > record.txt");
    }

    std::vector<std::string*> Reads() override { return {&m_file}; }

    int Run(PluginDriver& plugin) override
    {
        const Plx::KivData& record = plugin.Import(m_file);
        StandardOutput out;
        if (isatty(STDOUT_FILENO) == 1)
        {
            WriteForTerminal(out, record);
            return 0;
        }
        out.Write(record.GetNewick());
        // Each line is copied into one buffer, checked for room once: the table's million short
        // entries make this loop a tenth of the run.
        std::string buffer(StandardOutput::kChunk, '\0');
        std::size_t used = 0;
        buffer[used++] = '\n';
        for (const auto& [label, name] : record.GetTranslateTable())
        {
            const std::size_t size = label.size() + name.size() + 2;
            if (used + size > buffer.size())
            {
                out.Write(buffer.data(), used);
                used = 0;
                if (size > buffer.size())
                {
                    out.Write(label);
                    out.Write("\t", 1);
                    out.Write(name);
                    out.Write("\n", 1);
                    continue;
                }
            }
            char* at = buffer.data() + used;
            at = std::copy(label.begin(), label.end(), at);
            *at++ = '\t';
            at = std::copy(name.begin(), name.end(), at);
            *at++ = '\n';
            used = static_cast<std::size_t>(at - buffer.data());
        }
        out.Write(buffer.data(), used);
        out.Flush();
        return 0;
    }

private:
    // On a terminal the texts are read, not taken: their controls are spelled out, as in every
    // report, so that a name holding an escape sequence cannot act on the terminal.
    static void WriteForTerminal(StandardOutput& out, const Plx::KivData& record)
    {
        out.Write(EscapeControls(record.GetNewick()) + '\n');
        for (const auto& [label, name] : record.GetTranslateTable())
            out.Write(EscapeControls(label) + '\t' + EscapeControls(name) + '\n');
        out.Flush();
    }

    std::string m_file;
};

} // namespace

std::unique_ptr<Command> MakeDumpCommand()
{
    return std::make_unique<DumpCommand>();
}

} // namespace KivHost
