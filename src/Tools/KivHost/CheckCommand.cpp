// kivhost check FILE...: whether each file is NEXUS, by the plug-in's content check.

#include <cstring>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <boost/make_shared.hpp>

#include "Stowage/FileStreams.h"
#include "Tools/KivHost/Command.h"
#include "Tools/KivHost/PluginDriver.h"
#include "Tools/KivHost/StandardOutput.h"
#include "Tools/KivHost/TerminalText.h"

namespace KivHost
{

namespace
{

// One line a file on standard output, "FILE: NEXUS" or "FILE: not NEXUS", with the controls in
// FILE spelled out so that a line break in a name cannot make two lines; a file that cannot be
// opened gets its error line on standard error instead. Fails unless every file is NEXUS.
class CheckCommand final : public Command
{
public:
    void Add(CLI::App& command) override
    {
        command.description("Tell for each FILE whether it is NEXUS");
        command.add_option("FILE", m_files, "Files to check")->required()->type_name("");
        command.footer("Example:\n  kivhost check *.nex");
    }

    std::vector<std::string*> Reads() override
    {
        std::vector<std::string*> files;
        for (std::string& file : m_files)
            files.push_back(&file);
        return files;
    }

    int Run(PluginDriver& plugin) override
    {
        StandardOutput out;
        bool allNexus = true;
        for (const std::string& file : m_files)
        {
            auto stream = boost::make_shared<Stowage::FileInputStream>(file);
            if (!stream->IsOpen())
            {
                out.Flush();
                ReportLine("kivhost: cannot open " + file + ": " +
                           std::strerror(stream->GetError()));
                allNexus = false;
                continue;
            }
            const bool nexus = plugin.GetFormat().CheckContent(stream);
            out.Write(EscapeControls(file) + (nexus ? ": NEXUS\n" : ": not NEXUS\n"));
            allNexus = allNexus && nexus;
        }
        out.Flush();
        return allNexus ? 0 : 1;
    }

private:
    std::vector<std::string> m_files;
};

} // namespace

std::unique_ptr<Command> MakeCheckCommand()
{
    return std::make_unique<CheckCommand>();
}

} // namespace KivHost
