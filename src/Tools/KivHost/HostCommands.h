#pragma once
// kivhost's subcommands, run through the plug-in's format the way the host runs them.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "Stowage/Format.h"

namespace KivHost
{

// Every command throws HostError for a failed job, with the one line to show: the plug-in's
// logged report as it stands, or what went wrong around it. Files are named as the user gave
// them. Only documents, importers and exporters made here hold on to plug-in objects, and none
// outlives the call.
class HostCommands final
{
public:
    // Keeps `format` by reference.
    explicit HostCommands(Stowage::Format& format);

    // One line a file on standard output, "FILE: NEXUS" or "FILE: not NEXUS"; a file that cannot
    // be opened gets its error line on standard error instead. True when every file is NEXUS.
    bool Check(const std::vector<std::string>& files);

    // The record exactly: the Newick text on the first line, then "label\tname" per entry in
    // the table's order.
    void Dump(const std::string& file);

    // The leaf count and the dendrogram (TreeArt), from the host's tree model.
    void Show(const std::string& file);

    // Writes `in`'s document to `out`, replacing `out` only once the export has succeeded. With
    // `viaModel` the document goes through the host's tree model first, so that `out` carries
    // the index labels "0", "1", ...
    void Convert(const std::string& in, const std::string& out, bool viaModel);

private:
    boost::shared_ptr<KivImportExport::IKivDataObject> Import(const std::string& file);
    void Export(const boost::shared_ptr<KivImportExport::IKivDataObject>& document,
                const std::string& file);

    Stowage::Format& m_format;
};

} // namespace KivHost
