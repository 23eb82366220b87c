// kivhost convert [--via-model] IN OUT: IN's tree written to OUT as NEXUS by the plug-in.

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Plx/CTree.h"
#include "Tools/KivHost/Command.h"
#include "Tools/KivHost/LeafNames.h"
#include "Tools/KivHost/PluginDriver.h"

namespace KivHost
{

namespace
{

// Writes IN's document to OUT, replacing OUT only once the export has succeeded and the written
// file reads back through the plug-in as what was exported (unless --no-verify). With
// --via-model the document goes through the host's tree model first, so that OUT carries the
// index labels "0", "1", ...
class ConvertCommand final : public Command
{
public:
    void Add(CLI::App& command) override
    {
        command.description("Read IN and write it to OUT as NEXUS, replacing OUT "
                            "only when the whole file was written and the plug-in "
                            "reads it back as the tree converted");
        command.add_option("IN", m_in, "NEXUS file to read")->required()->type_name("");
        command.add_option("OUT", m_out, "NEXUS file to write")->required()->type_name("");
        command.add_flag("--via-model", m_viaModel,
                         "Go through the host's tree model: OUT gets the labels 0, 1, 2, ...");
        command.add_flag("--no-verify", m_noVerify, "Replace OUT without reading it back first");
        command.footer("Examples:\n  kivhost convert --via-model in.nex out.nex\n"
                       "  kivhost convert in.nex - | less");
    }

    std::vector<std::string*> Reads() override { return {&m_in}; }

    std::string* Writes() override { return &m_out; }

    int Run(PluginDriver& plugin) override
    {
        plugin.Import(m_in);
        if (m_viaModel)
        {
            const PluginDriver::ModelTree model = plugin.StoreToModel();
            plugin.LoadFromModel(TakeLeafNames(model.tree, model.names));
        }
        plugin.Export(m_out,
                      m_noVerify ? PluginDriver::ReadBack::kSkip : PluginDriver::ReadBack::kVerify);
        return 0;
    }

private:
    std::string m_in;
    std::string m_out;
    bool m_viaModel = false;
    bool m_noVerify = false;
};

} // namespace

std::unique_ptr<Command> MakeConvertCommand()
{
    return std::make_unique<ConvertCommand>();
}

} // namespace KivHost
