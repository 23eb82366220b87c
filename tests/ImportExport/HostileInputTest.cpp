// Hostile and huge files, made here rather than stored: each gives a record or the right report,
// in time linear in its size and memory a small multiple of it (bounds stated per test). The
// tests named Huge* take seconds each, under the sanitizers too; filter them with -E Huge.

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "ImportExport/KivImportExport/KivDataObjectFactory.h"
#include "ImportExport/KivImportExport/KivFormat.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Plx/CTree.h"
#include "Plx/KivDataModel.h"
#include "Stowage/MemoryStreams.h"
#include "Support/KivAssertions.h"

namespace
{

using KivImportExport::IKivDataObject;
using KivImportExport::KivString;

struct Imported
{
    boost::shared_ptr<IKivDataObject> document;
    std::wstring error;
    std::size_t logged = 0;
};

Stowage::Format& Format()
{
    static std::unique_ptr<Stowage::Format> format(LoadFormat(0));
    return *format;
}

Imported Import(std::string text)
{
    auto stream = boost::make_shared<Stowage::MemoryInputStream>(std::move(text));
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    Bedrock::NullProgressMonitor progress;
    Imported result;
    try
    {
        result.document = boost::dynamic_pointer_cast<IKivDataObject>(
            Format().CreateImporter(stream, 0, nullptr)->Import({}, log, progress, 0));
    }
    catch (const Bedrock::Exception& e)
    {
        result.error = e.GetMessageText();
    }
    result.logged = log.GetEntries().size();
    return result;
}

std::string Export(const boost::shared_ptr<IKivDataObject>& document)
{
    auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    Bedrock::NullProgressMonitor progress;
    EXPECT_TRUE(Format()
                    .CreateExporter(stream, 0, nullptr)
                    ->Export(boost::dynamic_pointer_cast<Stowage::IDataObject>(document), log,
                             progress, 0));
    EXPECT_TRUE(log.GetEntries().empty());
    return stream->GetData();
}

std::wstring ImportReport(std::uint32_t reason)
{
    return L"Failed to import memory.nex: " + KivString(reason);
}

void ExpectImportError(std::string text, std::uint32_t reason)
{
    const Imported imported = Import(std::move(text));
    EXPECT_FALSE(imported.document);
    EXPECT_EQ(imported.error, ImportReport(reason));
    EXPECT_EQ(imported.logged, 1u);
}

std::string TreesFile(const std::string& entries, const std::string& tree)
{
    return "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n" + entries + "\tTREE tree = " + tree + "\nEND;\n";
}

// (1,(2,(3,...(n-1,n)...))); its depth is n - 1.
std::string Caterpillar(std::size_t leaves)
{
    std::string newick;
    newick.reserve(leaves * 9);
    for (std::size_t i = 1; i < leaves; ++i)
        newick += "(" + std::to_string(i) + ",";
    newick += std::to_string(leaves);
    newick.append(leaves - 1, ')');
    return newick + ";";
}

std::string Entries(std::size_t count)
{
    std::string entries;
    entries.reserve(count * 20);
    for (std::size_t i = 1; i <= count; ++i)
        entries +=
            "\t\t" + std::to_string(i) + " Leaf" + std::to_string(i) + (i < count ? ",\n" : ";\n");
    return entries;
}

// A 100 MB TREE line (a branch length of 100 million digits) and a 100 MB file without any line
// break. Linear time; memory at most a few copies of the line (the stream's data, the line, the
// collected text and the record), so below 1 GB.
TEST(HostileInput, HugeSingleLine)
{
    constexpr std::size_t kLength = 100'000'000;
    {
        std::string tree = "(1:";
        tree.append(kLength, '7');
        tree += ",2);";
        const Imported imported = Import(TreesFile("\t\t1 A,\n\t\t2 B;\n", tree));
        ASSERT_TRUE(imported.document) << std::string(imported.error.begin(), imported.error.end());
        EXPECT_EQ(imported.document->GetData()->GetNewick().size(), kLength + 7);
        EXPECT_EQ(imported.logged, 0u);
    }
    // A last line without a line break is read too: this one opens a TREES block that nothing
    // can close.
    std::string line = "#NEXUS BEGIN TREES; TRANSLATE 1 A; TREE tree = (1); END;";
    line.reserve(kLength + line.size());
    while (line.size() < kLength)
        line.append(line, 0, std::min(line.size(), kLength - line.size()));
    ExpectImportError(std::move(line), KivImportExport::kTreesBlockNotClosed);
}

// A million TRANSLATE entries, 20 MB: time n log n for the table; memory about 150 bytes an
// entry. The export writes every entry, in the table's order, and reads back the same.
TEST(HostileInput, HugeTranslateTable)
{
    constexpr std::size_t kEntries = 1'000'000;
    const Imported imported = Import(TreesFile(Entries(kEntries), "(1,2);"));
    ASSERT_TRUE(imported.document);
    const Plx::KivData::TranslateTable& table = imported.document->GetData()->GetTranslateTable();
    ASSERT_EQ(table.size(), kEntries);
    EXPECT_EQ(table.begin()->first, "1");
    EXPECT_EQ(table.rbegin()->second, "Leaf999999");

    const Imported again = Import(Export(imported.document));
    ASSERT_TRUE(again.document);
    EXPECT_EQ(again.document->GetData()->GetTranslateTable(), table);
}

// A caterpillar a million deep (1,000,001 leaves, 15 MB) through import, StoreToModel,
// LoadFromModel and export: nothing recursive on the way, so no stack exhaustion; time linear
// in the text (n log n for the tables); memory about 300 bytes a leaf.
TEST(HostileInput, HugeDeepCaterpillar)
{
    constexpr std::size_t kLeaves = 1000 * 1000 + 1;
    const Imported imported = Import(TreesFile(Entries(kLeaves), Caterpillar(kLeaves)));
    ASSERT_TRUE(imported.document) << std::string(imported.error.begin(), imported.error.end());

    Plx::KivDataModel model;
    model.SetTree(std::make_unique<Plx::CTree>());
    Plx::KivData::TranslateTable table;
    imported.document->StoreToModel(model, table);
    ASSERT_EQ(model.GetTree()->GetLeafCount(), kLeaves);
    EXPECT_EQ(table.size(), kLeaves);

    // Leaf i of the caterpillar carries the label i + 1 of the text.
    std::vector<std::string> names;
    names.reserve(kLeaves);
    for (std::size_t i = 1; i <= kLeaves; ++i)
        names.push_back(table.at(std::to_string(i)));
    imported.document->LoadFromModel(model, names);
    const Plx::KivData& loaded = *imported.document->GetData();
    EXPECT_EQ(loaded.GetTranslateTable().size(), kLeaves);
    EXPECT_EQ(loaded.GetTranslateTable().at("0"), "Leaf1");

    const Imported again = Import(Export(imported.document));
    ASSERT_TRUE(again.document);
    EXPECT_EQ(again.document->GetData()->GetNewick(), loaded.GetNewick());
    EXPECT_EQ(again.document->GetData()->GetTranslateTable(), loaded.GetTranslateTable());
}

// A comment opened at the start of a 20 MB file and never closed swallows the whole file: no
// line is ever complete. Linear time; the comment's bytes are dropped as they are read, so the
// memory is the stream's data and the reader's chunk.
TEST(HostileInput, HugeUnclosedCommentAtStart)
{
    std::string text = "[" + TreesFile(Entries(100), "(1,2);");
    const std::string body = text.substr(1);
    while (text.size() < 20'000'000)
        text += body;
    ExpectImportError(std::move(text), KivImportExport::kNoTreesBlock);
}

// 10 MB of "[" or of "(": linear time, memory the stream's data and one line.
TEST(HostileInput, HugeRunsOfOneBracket)
{
    constexpr std::size_t kLength = 10'000'000;
    ExpectImportError(std::string(kLength, '['), KivImportExport::kNoTreesBlock);
    ExpectImportError(std::string(kLength, '('), KivImportExport::kNoTreesBlock);
    ExpectImportError(std::string(kLength, '(') + "\n", KivImportExport::kNoTreesBlock);
    // Inside a TREES block the run is collected, but no ")" closes the tree.
    ExpectImportError(TreesFile("\t\t1 A;\n", std::string(kLength, '(') + ";"),
                      KivImportExport::kNoNewickTree);
}

// A million-deep tree that the reader takes but the host's tree does not (one ")" short): the
// model refuses it with its status, and the document reports it, without recursion.
TEST(HostileInput, HugeUnbalancedTreeIsRefusedByTheModel)
{
    constexpr std::size_t kDepth = 1'000'000;
    auto record = boost::make_shared<Plx::KivData>();
    record->SetNewick(std::string(kDepth, '(') + "1" + std::string(kDepth - 1, ')') + ";");
    record->SetTranslateTable({{"1", "A"}});
    auto document = KivImportExport::KivDataObjectFactory::Create();
    document->SetData(record);
    Plx::KivDataModel model;
    model.SetTree(std::make_unique<Plx::CTree>());
    Plx::KivData::TranslateTable table;
    KivTest::ExpectKivErrorText([&] { document->StoreToModel(model, table); },
                                L"Error in setting up tree from Newick string!");
    EXPECT_EQ(table, record->GetTranslateTable());
}

// Labels and names are bytes: NUL bytes and bytes above 0x7F are kept as they are, through the
// reader, the writer and back.
TEST(HostileInput, NulAndHighBytesInLabelsAndNames)
{
    using namespace std::string_literals;
    const std::string entries = "\t\t1\0x N\0ame\xE9,\n"s
                                "\t\t\xFF\xFE 'Caf\xC3\xA9_\0z',\n"s
                                "\t\t\x80 \x7F\x80;\n"s;
    const Imported imported = Import(TreesFile(entries, "(1\0x,\xFF\xFE,\x80);"s));
    ASSERT_TRUE(imported.document);
    const Plx::KivData& record = *imported.document->GetData();
    const Plx::KivData::TranslateTable expected = {
        {"1\0x"s, "N\0ame\xE9"s}, {"\xFF\xFE"s, "Caf\xC3\xA9_\0z"s}, {"\x80"s, "\x7F\x80"s}};
    EXPECT_EQ(record.GetTranslateTable(), expected);
    EXPECT_EQ(record.GetNewick(), "(1\0x,\xFF\xFE,\x80);"s);

    const std::string written = Export(imported.document);
    EXPECT_EQ(written, "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n"
                       "\t\t1\0x N\0ame\xE9,\n"
                       "\t\t\x80 \x7F\x80,\n"
                       "\t\t\xFF\xFE 'Caf\xC3\xA9_\0z';\n"
                       "\tTREE tree = (1\0x,\xFF\xFE,\x80);\nEND;\n"s);
    const Imported again = Import(written);
    ASSERT_TRUE(again.document);
    EXPECT_EQ(again.document->GetData()->GetTranslateTable(), expected);
    EXPECT_EQ(again.document->GetData()->GetNewick(), record.GetNewick());
}

} // namespace
