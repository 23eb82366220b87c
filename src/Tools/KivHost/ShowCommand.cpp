// kivhost show FILE: the leaf count and the dendrogram as text, from the host's tree model.

#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "Plx/CTree.h"
#include "Tools/KivHost/Command.h"
#include "Tools/KivHost/PluginDriver.h"
#include "Tools/KivHost/StandardOutput.h"
#include "Tools/KivHost/TreeArt.h"

namespace KivHost
{

namespace
{

// The parse fills m_file through the option bound in Add, so Run relies on Add and a successful
// parse having come first.
class ShowCommand final : public Command
{
public:
    void Add(CLI::App& command) override
    {
        command.description("Draw the dendrogram with leaf names and branch lengths");
        command.add_option("FILE", m_file, "NEXUS file")->required()->type_name("");
        command.footer("Example:\n  kivhost show examples/primates.nex");
    }

    // Points at the member itself, so that a "-" replaced with /dev/stdin during set-up is what
    // Run then imports.
    std::vector<std::string*> Reads() override { return {&m_file}; }

    int Run(PluginDriver& plugin) override
    {
        plugin.Import(m_file);
        // Held in a local because TreeArt keeps references to the tree and names while it draws.
        const PluginDriver::ModelTree model = plugin.StoreToModel();
        StandardOutput out;
        out.Write(TreeArt(model.tree, model.names).Draw());
        // Throws on a failed write, so 0 is returned only after the flush succeeds.
        out.Flush();
        return 0;
    }

private:
    std::string m_file;
};

} // namespace

std::unique_ptr<Command> MakeShowCommand()
{
    return std::make_unique<ShowCommand>();
}

} // namespace KivHost
