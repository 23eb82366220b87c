#include "Tools/KivHost/HostCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Bedrock/Text.h"
#include "Bedrock/URI.h"
#include "Plx/CTree.h"
#include "Plx/KivDataModel.h"
#include "Stowage/FileStreams.h"
#include "Tools/KivHost/HostError.h"
#include "Tools/KivHost/ProgressBar.h"
#include "Tools/KivHost/ReplacementFile.h"
#include "Tools/KivHost/TreeArt.h"

namespace KivHost
{

namespace
{

using KivImportExport::IKivDataObject;

// Standard output through stdio, in large writes; a failed write (a full disk, a closed pipe)
// is a failed job.
class StandardOutput final
{
public:
    static constexpr std::size_t kChunk = 1 << 20;

    ~StandardOutput() { std::fflush(stdout); }

    void Write(const char* data, std::size_t size)
    {
        if (std::fwrite(data, 1, size, stdout) != size)
            Fail();
    }

    void Write(const std::string& text) { Write(text.data(), text.size()); }

    void Flush()
    {
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            Fail();
    }

private:
    [[noreturn]] static void Fail()
    {
        const int error = errno;
        std::clearerr(stdout);
        throw HostError(std::string("kivhost: cannot write to standard output: ") +
                        std::strerror(error));
    }
};

// What the plug-in logged as an error is its report; an exception that it raised without one
// is reported by its own text.
std::string Report(const Bedrock::LogContext& log, const Bedrock::Exception& exception)
{
    const auto& entries = log.GetEntries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (entry->level <= Bedrock::ILogContext::kError)
            return Bedrock::NarrowUtf8(entry->message);
    return Bedrock::NarrowUtf8(exception.GetMessageText());
}

// A model holding an empty tree, for StoreToModel to set up.
std::unique_ptr<Plx::KivDataModel> MakeModel()
{
    auto model = std::make_unique<Plx::KivDataModel>();
    model->SetTree(std::make_unique<Plx::CTree>());
    return model;
}

// Sets the model's tree up from the document's record. The table that StoreToModel fills is the
// record's own: StoreToModel then leaves it as it is, and a table of a million entries is not
// held twice. The document's failure is raised without a log entry or a file name, so the line
// for the user names `file` itself.
const Plx::KivData::TranslateTable& StoreToModel(IKivDataObject& document, Plx::KivDataModel& model,
                                                 const std::string& file)
{
    auto& table =
        const_cast<Plx::KivData::TranslateTable&>(document.GetData()->GetTranslateTable());
    try
    {
        document.StoreToModel(model, table);
    }
    catch (const Bedrock::Exception& e)
    {
        throw HostError("kivhost: " + file + ": " + Bedrock::NarrowUtf8(e.GetMessageText()));
    }
    return table;
}

// A leaf's label as a sort key: its first eight bytes as one number, so that most comparisons
// read no text. Zero bytes pad a shorter label, so equal numbers leave the order to the texts.
struct LeafKey
{
    std::uint64_t prefix;
    const char* label;
    std::uint32_t size;
    std::int32_t leafIndex;

    std::string_view Label() const { return std::string_view(label, size); }

    bool operator<(const LeafKey& other) const
    {
        return prefix != other.prefix ? prefix < other.prefix : Label() < other.Label();
    }
};

LeafKey MakeLeafKey(std::string_view label, std::int32_t leafIndex)
{
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < label.size() ? static_cast<unsigned char>(label[i]) : 0u);
    return {prefix, label.data(), static_cast<std::uint32_t>(label.size()), leafIndex};
}

// TreeArt::LeafName of every leaf, by leaf index. The leaves are sorted by label and walked along
// the table, which has the same order: a lookup per leaf misses the cache at every level of the
// table, which makes seconds of a million leaves.
std::vector<std::string> LeafNames(const Plx::CTree& tree,
                                   const Plx::KivData::TranslateTable& table)
{
    std::vector<LeafKey> keys;
    keys.reserve(tree.GetLeafCount());
    for (const Plx::CTree::Node& node : tree.GetNodes())
        if (node.leafIndex >= 0)
            keys.push_back(MakeLeafKey(node.label, node.leafIndex));
    std::sort(keys.begin(), keys.end());

    // Each leaf's name, or its label where the table has none; the keys go before the names are
    // made, so that the two are never held at once.
    std::vector<std::string_view> found(keys.size());
    auto entry = table.begin();
    for (const LeafKey& key : keys)
    {
        while (entry != table.end() && std::string_view(entry->first) < key.Label())
            ++entry;
        const bool named = entry != table.end() && entry->first == key.Label();
        found[key.leafIndex] = named ? std::string_view(entry->second) : key.Label();
    }
    keys = std::vector<LeafKey>();
    return std::vector<std::string>(found.begin(), found.end());
}

} // namespace

HostCommands::HostCommands(Stowage::Format& format) : m_format(format) {}

bool HostCommands::Check(const std::vector<std::string>& files)
{
    StandardOutput out;
    bool allNexus = true;
    for (const std::string& file : files)
    {
        auto stream = boost::make_shared<Stowage::FileInputStream>(file);
        if (!stream->IsOpen())
        {
            out.Flush();
            std::fprintf(stderr, "kivhost: cannot open %s: %s\n", file.c_str(),
                         std::strerror(stream->GetError()));
            allNexus = false;
            continue;
        }
        const bool nexus = m_format.CheckContent(stream);
        out.Write(file + (nexus ? ": NEXUS\n" : ": not NEXUS\n"));
        allNexus = allNexus && nexus;
    }
    out.Flush();
    return allNexus;
}

void HostCommands::Dump(const std::string& file)
{
    const auto document = Import(file);
    const boost::shared_ptr<Plx::KivData> record = document->GetData();
    StandardOutput out;
    out.Write(record->GetNewick());
    std::string lines = "\n";
    for (const auto& entry : record->GetTranslateTable())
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
}

void HostCommands::Show(const std::string& file)
{
    const auto document = Import(file);
    const auto model = MakeModel();
    const Plx::KivData::TranslateTable& table = StoreToModel(*document, *model, file);
    StandardOutput out;
    out.Write(TreeArt(*model->GetTree(), table).Draw());
    out.Flush();
}

void HostCommands::Convert(const std::string& in, const std::string& out, bool viaModel)
{
    const auto document = Import(in);
    if (viaModel)
    {
        const auto model = MakeModel();
        const Plx::CTree& tree = *model->GetTree();
        std::vector<std::string> names;
        {
            StoreToModel(*document, *model, in);
            // The tree now holds the shape, so the record's Newick text, which may run to tens
            // of megabytes, goes before the names are gathered: a record of the table alone
            // takes its place (the document is the record's only holder).
            auto tableOnly = boost::make_shared<Plx::KivData>();
            tableOnly->SetTranslateTable(std::move(const_cast<Plx::KivData::TranslateTable&>(
                document->GetData()->GetTranslateTable())));
            document->SetData(tableOnly);
            names = LeafNames(tree, tableOnly->GetTranslateTable());
        }
        // The tree and the names now hold all that the new record is made of: the old one goes
        // before LoadFromModel builds the new, so that the two are never held at once.
        document->SetData({});
        document->LoadFromModel(*model, names);
    }
    Export(document, out);
}

boost::shared_ptr<IKivDataObject> HostCommands::Import(const std::string& file)
{
    auto stream = boost::make_shared<Stowage::FileInputStream>(file);
    if (!stream->IsOpen())
        throw HostError("kivhost: cannot open " + file + ": " + std::strerror(stream->GetError()));
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    boost::shared_ptr<Stowage::IDataObject> document;
    {
        ProgressBar progress("Reading " + file);
        try
        {
            document = m_format.CreateImporter(stream, 0, nullptr)->Import({}, log, progress, 0);
        }
        catch (const Bedrock::Exception& e)
        {
            throw HostError(Report(log, e));
        }
    }
    const auto tree = boost::dynamic_pointer_cast<IKivDataObject>(document);
    if (!tree || !tree->GetData())
        throw HostError("kivhost: " + file + ": the plug-in gave no tree document");
    return tree;
}

void HostCommands::Export(const boost::shared_ptr<IKivDataObject>& document,
                          const std::string& file)
{
    ReplacementFile target(file);
    // The stream names the file that the user asked for, so the plug-in's reports name it too.
    auto stream = boost::make_shared<Stowage::FileOutputStream>(
        target.GetWritePath(), Bedrock::URI::FromFilePath(Bedrock::WidenUtf8(file)));
    if (!stream->IsOpen())
        throw HostError("kivhost: cannot write " + file + ": " + std::strerror(stream->GetError()));
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    Bedrock::NullProgressMonitor progress;
    bool written = false;
    try
    {
        written = m_format.CreateExporter(stream, 0, nullptr)
                      ->Export(boost::dynamic_pointer_cast<Stowage::IDataObject>(document), log,
                               progress, 0);
    }
    catch (const Bedrock::Exception& e)
    {
        throw HostError(Report(log, e));
    }
    if (!written)
        throw HostError("kivhost: " + file + ": the plug-in wrote nothing");
    if (!stream->Close())
        throw HostError("kivhost: cannot write " + file + ": " + std::strerror(stream->GetError()));
    target.Commit();
}

} // namespace KivHost
