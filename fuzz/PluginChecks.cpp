// The checks that go through the plug-in module as a host does: dlopen, LoadFormat(0), and the
// format's importers and exporters on the host's memory streams.

#include <algorithm>
#include <cerrno>
#include <memory>

#include <boost/make_shared.hpp>

#include "Bedrock/Exception.h"
#include "Bedrock/StringLoader.h"
#include "Bedrock/Text.h"
#include "FuzzChecks.h"
#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Plx/CTree.h"
#include "Plx/KivDataModel.h"
#include "Stowage/Format.h"
#include "Stowage/MemoryStreams.h"
#include "Support/LoadedPlugin.h"

namespace KivFuzz
{

namespace
{

using KivImportExport::IKivDataObject;
using Table = Plx::KivData::TranslateTable;

// The module stays loaded for the whole process and is closed at exit, after its last object.
const KivTest::LoadedPlugin& Plugin()
{
    static const KivTest::LoadedPlugin plugin;
    return plugin;
}

Stowage::Format& Format()
{
    return Plugin().GetFormat();
}

std::wstring Message(std::uint32_t id)
{
    return Bedrock::StringLoader::Instance().GetString(id);
}

std::uint64_t Hash(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool Holds(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Imports `bytes` named memory.nex. A failure must be the importer's one logged report of one of
// the reader's errors; anything else leaves as a finding.
KivTest::Imported Import(const std::string& bytes, std::size_t failReadAfter = std::string::npos)
{
    auto stream = boost::make_shared<Stowage::MemoryInputStream>(bytes);
    stream->FailReadAfter(failReadAfter);
    KivTest::Imported result = Plugin().Import(stream);
    if (!result.error)
    {
        Require(result.document && result.document->GetData(), "an import without a record");
        Require(result.log.empty(), "a successful import logged");
        const Plx::KivData& record = *result.document->GetData();
        Require(!record.GetNewick().empty() && !record.GetTranslateTable().empty(),
                "an imported record without text or entries");
        return result;
    }
    const std::wstring error = result.error->GetMessageText();
    bool known = false;
    using namespace KivImportExport;
    // A read error only where the stream was told to fail.
    for (std::uint32_t id :
         {kNoTreesBlock, kNoTranslateEntries, kTreesBlockNotClosed, kNoNewickTree, kReadFailed})
        if (id != kReadFailed || failReadAfter != std::string::npos)
            known = known || error == L"Failed to import memory.nex: " + Message(id);
    Require(known, "not an import report of one of the reader's errors: " +
                       std::string(result.error->what()));
    // The error number of a read error is the memory stream's; a failure of the content has none.
    const int code = error == L"Failed to import memory.nex: " + Message(kReadFailed) ? EIO : 0;
    const std::string wrong = KivTest::WrongReport(result, {error, "KivImporter", code});
    Require(wrong.empty(), "the import report was raised or logged wrongly: " + wrong);
    return result;
}

// Exports `document`, which must succeed, and gives the bytes written.
std::string Export(const boost::shared_ptr<IKivDataObject>& document)
{
    auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
    const KivTest::Exported exported = Plugin().Export(document, stream);
    Require(!exported.error, "the export of a record with text and entries raised");
    Require(exported.written, "the export of a record with text and entries wrote nothing");
    Require(exported.log.empty(), "a successful export logged");
    return stream->GetData();
}

// Exports `document` to a stream that takes only `count` of the bytes of `text`, its whole
// written form: the write error report, logged once, and only the start of the text written.
void ExportToFullStream(const boost::shared_ptr<IKivDataObject>& document, const std::string& text,
                        std::size_t count)
{
    auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
    stream->FailWriteAfter(count);
    const KivTest::Exported exported = Plugin().Export(document, stream);
    Require(!exported.written, "a failed write was reported as saved");
    const std::string wrong = KivTest::WrongReport(
        exported, {L"Failed to export memory.nex: " + Message(KivImportExport::kWriteFailed),
                   "KivExporter", ENOSPC});
    Require(wrong.empty(), "not the write error report: " + wrong);
    const std::string& data = stream->GetData();
    Require(data.size() <= count && text.compare(0, data.size(), data) == 0,
            "a failed export wrote something other than the start of the file");
}

// The writer's form of a leaf name: quotes dropped, then quoted when it holds an underscore, or
// else with its blanks turned into underscores.
std::string FormatLeafName(const std::string& name)
{
    std::string copy;
    std::copy_if(name.begin(), name.end(), std::back_inserter(copy),
                 [](char c) { return c != '\''; });
    if (name.find('_') != std::string::npos)
        return "'" + copy + "'";
    std::replace(copy.begin(), copy.end(), ' ', '_');
    return copy;
}

std::string WrittenForm(const Plx::KivData& record)
{
    std::string text = "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n";
    bool first = true;
    for (const auto& [label, name] : record.GetTranslateTable())
    {
        text += first ? "" : ",\n";
        text += "\t\t" + label + " " + FormatLeafName(name);
        first = false;
    }
    return text + ";\n\tTREE tree = " + record.GetNewick() + "\nEND;\n";
}

// Whether the written form of `record` must read back as `record`. Entries fall outside when the
// writer changes their name (it drops quotes, and turns blanks into underscores in a name
// without an underscore) or the reader cannot take the written line back as the same pair: it
// deletes , ; and ' from names, ends a label and an unquoted name at a blank, finds TRANSLATE,
// TREE and END anywhere in a line (no entry, or the end of the block), opens a comment at any
// "[", and starts the tree at the first "(" of the block, entries included. The Newick text of a
// record that the reader made is always kept: it starts with "(", holds no comment or line break
// and ends at the first ";" after its last ")".
bool KeepsRecord(const Plx::KivData& record)
{
    for (const auto& [label, name] : record.GetTranslateTable())
    {
        if (label.empty() || std::any_of(label.begin(), label.end(), IsSpace) ||
            label.find_first_of("[(") != std::string::npos)
            return false;
        if (name.find_first_of("',;[(\r\n") != std::string::npos)
            return false;
        const bool quoted = name.find('_') != std::string::npos;
        if (!quoted && std::any_of(name.begin(), name.end(), IsSpace))
            return false;
        for (const char* keyword : {"TRANSLATE", "TREE", "END"})
            if (Holds(label, keyword) || Holds(name, keyword))
                return false;
    }
    return true;
}

// The line that the content check reads from a memory stream: up to the first line break, at
// most 512 bytes, cut at the first NUL byte.
bool LooksLikeNexus(const std::string& bytes)
{
    std::string line = bytes.substr(0, std::min<std::size_t>(bytes.find_first_of("\r\n"), 512));
    line = line.substr(0, line.find('\0'));
    return Bedrock::ToUpper(WithoutHeaderBlanks(line)) == "#NEXUS";
}

bool CheckContent(const std::string& bytes)
{
    return Format().CheckContent(boost::make_shared<Stowage::MemoryInputStream>(bytes));
}

} // namespace

void LoadPluginOnce()
{
    Format();
}

void CheckPluginImport(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Require(CheckContent(bytes) == LooksLikeNexus(bytes), "wrong content check answer");

    // The reader reads to the end, so a read error anywhere is reported as one.
    const std::size_t failAfter = Hash(bytes) % (bytes.size() + 1);
    const KivTest::Imported failed = Import(bytes, failAfter);
    Require(failed.error &&
                std::wstring(failed.error->GetMessageText()) ==
                    L"Failed to import memory.nex: " + Message(KivImportExport::kReadFailed),
            "a read error did not give the read error report");

    const KivTest::Imported imported = Import(bytes);
    if (!imported.document)
        return;
    const Plx::KivData& record = *imported.document->GetData();
    Require(Export(imported.document).compare(0, 7, "#NEXUS\n") == 0, "an export without header");

    // The host's conversions, as it makes them after an import and before an export.
    Plx::KivDataModel model;
    model.SetTree(std::make_unique<Plx::CTree>());
    Table table{{"stale", "entry"}};
    try
    {
        imported.document->StoreToModel(model, table);
    }
    catch (const Bedrock::Exception& e)
    {
        Require(std::wstring(e.GetMessageText()) == L"Error in setting up tree from Newick string!",
                "StoreToModel raised something else");
        Require(table == record.GetTranslateTable(), "the caller's table was not filled");
        return;
    }
    Require(table == record.GetTranslateTable(), "the caller's table was not filled");
    Require(model.GetTree()->GetLeafCount() == table.size(), "a tree with the wrong leaf count");

    std::vector<std::string> names;
    for (const auto& entry : table)
        names.push_back(entry.second);
    const boost::shared_ptr<Plx::KivData> importedRecord = imported.document->GetData();
    imported.document->LoadFromModel(model, names);
    const Plx::KivData& loaded = *imported.document->GetData();
    Require(&loaded != importedRecord.get(), "LoadFromModel did not make a new record");
    Require(loaded.GetNewick() == model.GetTree()->WriteNewickTreeBlock(true, false),
            "LoadFromModel did not take the model's text");
    Require(loaded.GetTranslateTable().size() == names.size(), "LoadFromModel lost names");
    Require(Export(imported.document) == WrittenForm(loaded), "the export is not the written form");
}

void CheckRoundTrip(const std::uint8_t* data, std::size_t size)
{
    const KivTest::Imported first = Import(std::string(reinterpret_cast<const char*>(data), size));
    if (!first.document)
        return;
    const Plx::KivData& record = *first.document->GetData();
    const std::string written = Export(first.document);
    Require(written == WrittenForm(record), "the export is not the written form");
    Require(CheckContent(written), "the content check refused a written file");
    ExportToFullStream(first.document, written, Hash(written) % written.size());

    const KivTest::Imported second = Import(written);
    if (!KeepsRecord(record))
        return;
    if (second.error)
        throw CheckFailed("a written file did not import: " + std::string(second.error->what()));
    const Plx::KivData& again = *second.document->GetData();
    Require(again.GetNewick() == record.GetNewick(), "the round trip changed the Newick text");
    Require(again.GetTranslateTable() == record.GetTranslateTable(),
            "the round trip changed the table");
}

} // namespace KivFuzz
