// kivhost convert [--via-model] IN OUT: IN's tree written to OUT as NEXUS by the plug-in.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#include <boost/make_shared.hpp>

#include "Plx/CTree.h"
#include "Plx/KivDataModel.h"
#include "Tools/KivHost/Command.h"
#include "Tools/KivHost/LeafNames.h"
#include "Tools/KivHost/LeaveAtExit.h"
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
    }

    int Run(PluginDriver& plugin) override
    {
        const auto document = plugin.Import(m_in);
        if (m_viaModel)
            ThroughModel(*document);
        plugin.Export(document, m_out,
                      m_noVerify ? PluginDriver::ReadBack::kSkip : PluginDriver::ReadBack::kVerify);
        LeaveAtExit(document);
        return 0;
    }

private:
    // Gives the document a new record made through the model. The model goes when this returns,
    // before the export and its check, which would otherwise hold it beside the new record and
    // the one read back; it is a few large arrays, quick to free.
    void ThroughModel(KivImportExport::IKivDataObject& document) const
    {
        auto model = std::make_unique<Plx::KivDataModel>();
        std::vector<std::string> names;
        {
            PluginDriver::StoreToModel(document, *model, m_in);
            // The tree now holds the shape, so the record's Newick text, which may run to tens
            // of megabytes, goes before the names are gathered: a record of the table alone
            // takes its place (the document is the record's only holder).
            auto tableOnly = boost::make_shared<Plx::KivData>();
            tableOnly->SetTranslateTable(std::move(PluginDriver::RecordTable(document)));
            document.SetData(tableOnly);
            const std::vector<std::string_view> found =
                LeafNames(*model->GetTree(), tableOnly->GetTranslateTable());
            names.assign(found.begin(), found.end());
        }
        // The tree and the names now hold all that the new record is made of: the old one goes
        // before LoadFromModel builds the new, so that the two are never held at once.
        document.SetData({});
        document.LoadFromModel(*model, names);
    }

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
