// The built plug-in, loaded the way a host loads it: dlopen, LoadFormat(0), then imports and
// exports through the format descriptor on the host's memory streams.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Bedrock/StringLoader.h"
#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Plx/CTree.h"
#include "Plx/KivData.h"
#include "Plx/KivDataModel.h"
#include "Stowage/DataObject.h"
#include "Stowage/Format.h"
#include "Stowage/MemoryStreams.h"
#include "Support/KivAssertions.h"
#include "Support/LoadedPlugin.h"
#include "Support/WorkedExamples.h"

namespace
{

using namespace KivImportExport;
using Table = Plx::KivData::TranslateTable;

// Looks the text up at the moment of the call, so the answer depends on whether the library is
// loaded. Tests that build an expected report this way check which message was chosen; the wording
// itself is checked against literals in AnswersItsMessagesWhileLoaded.
std::wstring Message(std::uint32_t id)
{
    return Bedrock::StringLoader::Instance().GetString(id);
}

// A document of another format.
class OtherDocument final : public Stowage::DataObject
{
public:
    // It has no IKivDataObject side, so a cast to that interface gives null. The import, export
    // and cast tests rely on this.
    OtherDocument() : Stowage::DataObject(L"Other") {}
};

using KivTest::Record;
using KivTest::WrongReport;

using KivTest::kReadExample;
const std::string& kWrittenExample = KivTest::kReadExampleWritten;

// The library is loaded for each test and closed after it, once the format is gone; every test
// lets go of the objects that the library made before it ends.
class KivPlugin : public testing::Test
{
protected:
    // Must stay declared before m_format, which is initialised from it. Members are destroyed
    // after the test body's locals, so objects a test made from the library go while its code is
    // still loaded.
    KivTest::LoadedPlugin m_plugin;
    Stowage::Format& m_format = m_plugin.GetFormat();
};

TEST_F(KivPlugin, GivesOneNewDescriptorForVersionZeroOnly)
{
    const auto loadFormat = m_plugin.GetLoadFormat();
    // The caller owns the descriptor that LoadFormat returns, so it is held in a unique_ptr. It is
    // a second object beside the fixture's own, not a shared instance.
    std::unique_ptr<Stowage::Format> second(loadFormat(0));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second.get(), &m_format);
    EXPECT_EQ(loadFormat(1), nullptr);
    EXPECT_EQ(loadFormat(-1), nullptr);
}

TEST_F(KivPlugin, AnswersTheHostsQueries)
{
    EXPECT_EQ(m_format.GetFormatNameA(), L"KIV");
    EXPECT_EQ(m_format.GetFormatNameB(), L"KIV");
    EXPECT_EQ(m_format.GetFormatNameC(), L"KIV");
    EXPECT_EQ(m_format.GetFormatNameD(), L"KIV");
    EXPECT_EQ(m_format.GetFilterText(), L"Dendrogram Files (*.nex)");
    EXPECT_TRUE(m_format.IsFormatFlagA());
    EXPECT_TRUE(m_format.IsFormatFlagB());
    EXPECT_FALSE(m_format.IsFormatFlagC());
    EXPECT_FALSE(m_format.IsFormatFlagD());
    EXPECT_FALSE(m_format.IsFormatFlagE());
    // Accepting says nothing about whether there is anything to export: an empty pointer and a
    // foreign document both pass here, and the exporter later answers false for both.
    EXPECT_TRUE(m_format.AcceptsDataObject({}));
    EXPECT_TRUE(m_format.AcceptsDataObject(boost::make_shared<OtherDocument>()));
}

TEST_F(KivPlugin, ImportsAFileAndExportsItAgain)
{
    auto imported = m_plugin.Import(kReadExample);
    ASSERT_NE(imported.document, nullptr);
    EXPECT_FALSE(imported.error);
    EXPECT_TRUE(imported.log.empty());
    // The importer's result is cast to the host's general interface. The new pointer shares
    // ownership with the old one, so the count below covers both.
    auto document = boost::dynamic_pointer_cast<Stowage::IDataObject>(imported.document);
    imported.document.reset();
    // With the result's own pointer dropped, this is the sole owner. A higher count would mean
    // that the importer or the library still held the document.
    EXPECT_EQ(document.use_count(), 1);
    EXPECT_EQ(document->GetType(), L"KIV");
    auto tree = boost::dynamic_pointer_cast<IKivDataObject>(document);
    ASSERT_NE(tree->GetData(), nullptr);
    // The tree keeps the file's numeric labels; the leaf names live in the translate table alone.
    // Label 2 in the tree, for example, stands for Beta_1.
    EXPECT_EQ(tree->GetData()->GetNewick(), "(1:0.5,(2:0.25,3:0.25):0.5);");
    EXPECT_EQ(tree->GetData()->GetTranslateTable(),
              (Table{{"1", "Alpha"}, {"2", "Beta_1"}, {"3", "Gamma"}}));

    auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
    // Exports the same document that was imported, so the two halves are checked as a chain: the
    // text goes to a record, and the record goes to the expected bytes.
    const auto exported = m_plugin.Export(document, stream);
    EXPECT_TRUE(exported.written);
    EXPECT_FALSE(exported.error);
    EXPECT_TRUE(exported.log.empty());
    EXPECT_EQ(stream->GetData(), kWrittenExample);
}

TEST_F(KivPlugin, ImportsIntoANewDocumentWhateverTheHostOffers)
{
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    Bedrock::NullProgressMonitor progress;
    auto offered = boost::make_shared<OtherDocument>();
    auto importer = m_format.CreateImporter(
        boost::make_shared<Stowage::MemoryInputStream>(kReadExample), 0, nullptr);
    // Calls the importer directly instead of through LoadedPlugin::Import, because the document
    // offered by the host has to be passed in.
    auto document = importer->Import(offered, log, progress, 7);
    EXPECT_NE(boost::dynamic_pointer_cast<IKivDataObject>(document), nullptr);
    // The importer is still alive here, so a count of one shows that it has not kept the offered
    // document either.
    EXPECT_EQ(offered.use_count(), 1);
}

TEST_F(KivPlugin, ReportsTheReadersErrors)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::uint32_t id;
    };

    // Each text is valid up to the point where its case fails, so an earlier check cannot answer
    // first. The fourth has an END; but then opens a bracket that is not closed, and the expected
    // report is an unclosed block, not a missing tree.
    const Case cases[] = {
        {"empty file", "", kNoTreesBlock},
        {"no TREES block", "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=1;\nEND;\n", kNoTreesBlock},
        {"no TRANSLATE entry", "#NEXUS\nBEGIN TREES;\nTREE t = (1,2);\nEND;\n",
         kNoTranslateEntries},
        {"input ends inside the block",
         "#NEXUS\nBEGIN TREES;\nTRANSLATE\n1 a;\nTREE t = (1);\nEND; [open", kTreesBlockNotClosed},
        {"no tree", "#NEXUS\nBEGIN TREES;\nTRANSLATE\n1 a;\nEND;\n", kNoNewickTree},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto imported = m_plugin.Import(c.text);
        EXPECT_FALSE(imported.document);
        // WrongReport gives an empty text when the report matches, and otherwise a text that shows
        // up in the failure. These errors concern the content, so their code is 0; a failing
        // stream carries a system error number instead.
        EXPECT_EQ(WrongReport(imported,
                              {L"Failed to import memory.nex: " + Message(c.id), "KivImporter", 0}),
                  "");
    }
}

TEST_F(KivPlugin, ReportsAReadError)
{
    auto stream = boost::make_shared<Stowage::MemoryInputStream>(kReadExample, L"dir/broken.nex");
    // The failure comes part way through the example, after 100 bytes, so the reader has already
    // begun. The report must still be the read error with EIO, not a complaint about a truncated
    // file.
    stream->FailReadAfter(100);
    EXPECT_EQ(WrongReport(m_plugin.Import(stream),
                          {L"Failed to import dir/broken.nex: " + Message(kReadFailed),
                           "KivImporter", EIO}),
              "");
}

TEST_F(KivPlugin, ImportsNothingWithoutAStream)
{
    // Import also takes a text, so the empty pointer is given its full stream type to choose the
    // right overload.
    const auto imported = m_plugin.Import(boost::shared_ptr<Stowage::InputStream>());
    EXPECT_EQ(imported.document, nullptr);
    EXPECT_FALSE(imported.error);
    EXPECT_TRUE(imported.log.empty());
}

// The stream buffers refuse a stream with nothing behind it; that is the host's failure, and it
// reaches the host as the buffer raised it, unreported.
TEST_F(KivPlugin, PassesStreamBufferFailuresUnchanged)
{
    // The content is good, so the closed state is the only thing that can fail.
    auto input = boost::make_shared<Stowage::MemoryInputStream>(kReadExample);
    input->SetOpen(false);
    const auto imported = m_plugin.Import(input);
    ASSERT_TRUE(imported.error);
    EXPECT_EQ(std::wstring(imported.error->GetMessageText()), L"The stream is not open.");
    EXPECT_EQ(imported.error->GetSourceName(), "InputStreamBuffer");
    EXPECT_EQ(imported.error->GetCode(), 0);
    EXPECT_TRUE(imported.log.empty());

    // The same for export: the document has both a tree and a name, so the exporter has no
    // complaint of its own and the error must come from the buffer.
    auto output = boost::make_shared<Stowage::MemoryOutputStream>();
    output->SetOpen(false);
    const auto exported =
        m_plugin.Export(m_plugin.CreateDocument(Record("(1);", {{"1", "a"}})), output);
    ASSERT_TRUE(exported.error);
    EXPECT_EQ(std::wstring(exported.error->GetMessageText()), L"The stream is not open.");
    EXPECT_EQ(exported.error->GetSourceName(), "OutputStreamBuffer");
    EXPECT_EQ(exported.error->GetCode(), 0);
    EXPECT_TRUE(exported.log.empty());
}

TEST_F(KivPlugin, ExportsARecordAsTheWriterWritesIt)
{
    auto stream = boost::make_shared<Stowage::MemoryOutputStream>(L"out.nex");
    // The names contain a blank, an underscore and an apostrophe, all of which have a special
    // meaning in NEXUS words. The labels are in text order, where 10 comes before 2.
    const Table table = {{"1", "alpha beta"}, {"10", "gamma_delta"}, {"2", "it's"}};
    const auto exported = m_plugin.Export(
        m_plugin.CreateDocument(Record(KivTest::kWriteExampleNewick, table)), stream);
    EXPECT_TRUE(exported.written);
    EXPECT_TRUE(exported.log.empty());
    EXPECT_EQ(stream->GetData(), KivTest::kWriteExample);
}

// With nothing to write the exporter answers false. A document of another kind is turned away
// before the stream buffer is made, a document without a record after: a closed stream, which
// the buffer refuses, tells the two apart.
TEST_F(KivPlugin, ExportsNothingWithoutAStreamOrARecord)
{
    auto open = boost::make_shared<Stowage::MemoryOutputStream>();
    auto closed = boost::make_shared<Stowage::MemoryOutputStream>();
    closed->SetOpen(false);
    const auto withoutRecord = m_plugin.CreateDocument();
    const auto tree = m_plugin.CreateDocument(Record("(1);", {{"1", "a"}}));

    struct Case
    {
        const char* name;
        boost::shared_ptr<Stowage::IDataObject> document;
        boost::shared_ptr<Stowage::OutputStream> stream;
    };

    // The foreign and the missing document go with the closed stream: if the buffer were made
    // first, these cases would raise an error instead of answering false. The record-less document
    // needs the open stream, since its buffer is made before the record is looked at.
    const Case cases[] = {
        {"no stream", boost::dynamic_pointer_cast<Stowage::IDataObject>(tree), nullptr},
        {"another kind of document", boost::make_shared<OtherDocument>(), closed},
        {"no document", nullptr, closed},
        {"no record", boost::dynamic_pointer_cast<Stowage::IDataObject>(withoutRecord), open},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto exported = m_plugin.Export(c.document, c.stream);
        EXPECT_FALSE(exported.written);
        EXPECT_FALSE(exported.error);
        EXPECT_TRUE(exported.log.empty());
    }
    // Not even an empty write may reach the stream when there is no record.
    EXPECT_EQ(open->GetWriteCount(), 0u);
    // The other half of the proof of order: the same record-less document on the closed stream
    // does raise, so the buffer is made before the record is checked.
    EXPECT_TRUE(m_plugin.Export(withoutRecord, closed).error);
}

TEST_F(KivPlugin, ReportsTheWritersErrors)
{
    struct Case
    {
        const char* name;
        boost::shared_ptr<Plx::KivData> record;
        std::uint32_t id;
    };

    // Each record lacks just one of its two parts, so the other check cannot be the one that
    // reports.
    const Case cases[] = {
        {"no Newick text", Record("", {{"1", "a"}}), kNoNewickText},
        {"no leaf names", Record("(1);", {}), kNoLeafNames},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
        const auto exported = m_plugin.Export(m_plugin.CreateDocument(c.record), stream);
        EXPECT_FALSE(exported.written);
        EXPECT_EQ(WrongReport(exported,
                              {L"Failed to export memory.nex: " + Message(c.id), "KivExporter", 0}),
                  "");
        // The stream is open and would accept data, so its emptiness shows that a refused record
        // leaves no partial file behind.
        EXPECT_EQ(stream->GetData(), "");
    }
}

// A write that fails is reported, wherever it fails: in the first bytes, at the end, or in the
// middle of a file longer than the stream buffer.
TEST_F(KivPlugin, ReportsAFailedWrite)
{
    Table small = {{"1", "a"}, {"2", "b"}};
    Table large;
    // The numbers 0 to 999 have 2,890 digits. They occur once in the labels and once in the names,
    // after five more characters each, so the table holds 10,780 characters, well beyond the
    // 5,000-byte limit used below.
    for (int i = 0; i < 1000; ++i)
        large.emplace(std::to_string(i), "leaf_" + std::to_string(i));

    struct Case
    {
        const char* name;
        // A reference, so both tables must outlive the array of cases.
        const Table& table;
        std::size_t room; // bytes accepted before the stream fails
        bool fromEnd;     // `room` counts the bytes short of the whole file instead
    };

    const Case cases[] = {
        {"nothing accepted", small, 0, false},
        {"a few bytes accepted", small, 10, false},
        {"all but the last byte", small, 1, true},
        {"past the first buffer", large, 5000, false},
        {"all but the last byte of a long file", large, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto document = m_plugin.CreateDocument(Record("(1,2);", c.table));
        // A first export without a limit gives the whole file to measure against. It also shows
        // that the record can be written, so the second export can fail only because of the limit.
        auto whole = boost::make_shared<Stowage::MemoryOutputStream>();
        ASSERT_TRUE(m_plugin.Export(document, whole).written);
        const std::string& text = whole->GetData();
        // For a file of 200 bytes, a case with room 1 counted from the end accepts 199, so just
        // the last byte is refused. Such an error may first show when the buffer is flushed at the
        // end, and it must still be reported.
        const std::size_t room = c.fromEnd ? text.size() - c.room : c.room;

        auto stream = boost::make_shared<Stowage::MemoryOutputStream>(L"full.nex");
        stream->FailWriteAfter(room);
        const auto exported = m_plugin.Export(document, stream);
        EXPECT_FALSE(exported.written);
        EXPECT_EQ(WrongReport(exported, {L"Failed to export full.nex: " + Message(kWriteFailed),
                                         "KivExporter", ENOSPC}),
                  "");
        // What was accepted is exactly the start of the whole file: nothing skipped, repeated or
        // reordered before the failure.
        EXPECT_EQ(stream->GetData(), text.substr(0, room));
    }
}

TEST_F(KivPlugin, WritesAFileThatJustFits)
{
    const auto document = m_plugin.CreateDocument(Record("(1,2);", {{"1", "a"}, {"2", "b"}}));
    auto whole = boost::make_shared<Stowage::MemoryOutputStream>();
    ASSERT_TRUE(m_plugin.Export(document, whole).written);
    auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
    // The limit equals the file's size. Together with the cases above that are one byte short,
    // this fixes the boundary: size minus one fails, size succeeds.
    stream->FailWriteAfter(whole->GetData().size());
    const auto exported = m_plugin.Export(document, stream);
    EXPECT_TRUE(exported.written);
    EXPECT_TRUE(exported.log.empty());
    EXPECT_EQ(stream->GetData(), whole->GetData());
}

// The document's one failure: a fixed text without a source, code 0, for a tree that the host's
// model cannot set up.
TEST_F(KivPlugin, RaisesATreeThatTheModelRefuses)
{
    // The closing parenthesis is missing. SetData and CreateDocument take such a record without
    // complaint; the text is not judged until the model sets up the tree.
    const auto document = m_plugin.CreateDocument(Record("(1,2", {{"1", "a"}, {"2", "b"}}));
    Plx::KivDataModel model;
    model.SetTree(std::make_unique<Plx::CTree>());
    Table table;
    const auto error = KivTest::ExpectKivErrorText([&] { document->StoreToModel(model, table); },
                                                   L"Error in setting up tree from Newick string!");
    // Stops the test when nothing was raised, since the lines below dereference the error.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetSourceName(), "");
    EXPECT_EQ(error->GetCode(), 0);
    // The caller's table is filled even though the call raises, so a caller that catches the error
    // must not take a filled table as a sign of success.
    EXPECT_EQ(table, (Table{{"1", "a"}, {"2", "b"}}));
}

// One document, two faces, one shared ownership, on whichever side of the library it was made.
TEST_F(KivPlugin, CastsDocumentsAcrossTheLibraryBoundary)
{
    auto tree = m_plugin.CreateDocument();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetData(), nullptr);
    auto document = boost::dynamic_pointer_cast<Stowage::IDataObject>(tree);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetType(), L"KIV");
    // Casting there and back must give the same address, which needs type information that both
    // sides of the library boundary recognise as the same.
    EXPECT_EQ(boost::dynamic_pointer_cast<IKivDataObject>(document), tree);
    // The two named pointers share one count. The temporary from the cast above is already gone.
    EXPECT_EQ(tree.use_count(), 2);

    auto record = Record("(1);", {{"1", "a"}});
    tree->SetData(record);
    // Set through one interface and read through the other: both must reach the same stored
    // record.
    EXPECT_EQ(boost::dynamic_pointer_cast<IKivDataObject>(document)->GetData(), record);

    EXPECT_EQ(boost::dynamic_pointer_cast<IKivDataObject>(
                  boost::shared_ptr<Stowage::IDataObject>(boost::make_shared<OtherDocument>())),
              nullptr);
}

// What one Read delivers, and the count it reports, whatever that is.
class OneReadStream final : public Stowage::InputStream
{
public:
    // The count is independent of the data, so a case can claim fewer bytes than were delivered,
    // an error, or more than the buffer holds.
    OneReadStream(std::string data, std::int32_t count) : m_data(std::move(data)), m_count(count) {}

    bool IsOpen() const override { return true; }

    std::int32_t Read(char* buffer, std::int32_t capacity, Bedrock::ILogContext& log,
                      std::int32_t mode) override
    {
        ++reads;
        // The parameters hide the fields of the same name, hence the explicit this.
        this->capacity = capacity;
        this->mode = mode;
        auto* context = dynamic_cast<Bedrock::LogContext*>(&log);
        // A log that is not a LogContext is recorded as -1, which differs from the level the test
        // expects.
        level = context ? static_cast<int>(context->GetLevel()) : -1;
        // Copies no more than the caller's buffer holds, whatever count is reported. A negative
        // capacity is raised to 0 before the conversion to size_t, where it would otherwise become
        // a huge number.
        std::memcpy(buffer, m_data.data(),
                    std::min(m_data.size(), static_cast<std::size_t>(std::max(capacity, 0))));
        return m_count;
    }

    Bedrock::URI GetURI(bool) const override { return Bedrock::URI(L"memory", L"one-read"); }

    // Recorded for the test to inspect after the call. Each case makes a new stream, so the number
    // of reads starts from zero.
    int reads = 0;
    std::int32_t capacity = 0;
    std::int32_t mode = 0;
    int level = 0;

private:
    std::string m_data;
    std::int32_t m_count;
};

TEST_F(KivPlugin, RecognisesAFirstLineOfExactlyNexus)
{
    using namespace std::string_literals;

    struct Case
    {
        const char* name;
        std::string data;
        std::int32_t count;
        bool expected;
    };

    // Six characters and 506 NUL bytes make 512, exactly the capacity that CheckContent offers.
    const std::string filled = "#NEXUS" + std::string(506, '\0');
    // The s suffix keeps the bytes after an embedded NUL: that text has 6 + 1 + 4 = 11 bytes. The
    // line feed case is refused because CheckContent does not cut there itself; ending at the line
    // is the stream's part. A count of 5 leaves only #NEXU, although the buffer holds the full
    // word, and a count of 513 is refused although the buffer's content would match.
    const Case cases[] = {
        {"upper case", "#NEXUS", 6, true},
        {"lower case", "#nexus", 6, true},
        {"mixed case", "#Nexus", 6, true},
        {"cut at a NUL byte", "#NEXUS\0more"s, 11, true},
        {"the whole buffer, NUL-padded", filled, 512, true},
        {"more on the line", "#NEXUS\nBEGIN TREES;", 19, false},
        {"a leading blank", " #NEXUS", 7, false},
        {"a byte-order mark before it", "\xEF\xBB\xBF#NEXUS", 9, true},
        {"spaces, tabs and CR after it", "#NEXUS \t\r \r", 11, true},
        {"both, lower case", "\xEF\xBB\xBF#nexus\t", 10, true},
        {"only one byte-order mark goes", "\xEF\xBB\xBF\xEF\xBB\xBF#NEXUS", 12, false},
        {"a byte-order mark after a blank", " \xEF\xBB\xBF#NEXUS", 10, false},
        {"a vertical tab after it", "#NEXUS\v", 7, false},
        {"a letter after it", "#NEXUSX", 7, false},
        {"a semicolon after it", "#NEXUS;", 7, false},
        {"a blank and more after it", "#NEXUS x ", 9, false},
        {"fewer bytes than delivered", "#NEXUS", 5, false},
        {"nothing read", "#NEXUS", 0, false},
        {"a read error", "#NEXUS", -1, false},
        {"a count past the buffer", filled, 513, false},
        {"a count far past the buffer", filled, std::numeric_limits<std::int32_t>::max(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto stream = boost::make_shared<OneReadStream>(c.data, c.count);
        EXPECT_EQ(m_format.CheckContent(stream), c.expected);
        // One read has to suffice, and it happens even in the cases that are refused.
        EXPECT_EQ(stream->reads, 1);
        EXPECT_EQ(stream->capacity, 512);
        EXPECT_EQ(stream->mode, 113);
        EXPECT_EQ(stream->level, static_cast<int>(Bedrock::ILogContext::kInfo));
    }
    // Without a stream the answer is a plain no, not an error.
    EXPECT_FALSE(m_format.CheckContent({}));
}

TEST_F(KivPlugin, ChecksTheFirstLineOfAHostStream)
{
    EXPECT_TRUE(
        m_format.CheckContent(boost::make_shared<Stowage::MemoryInputStream>(kReadExample)));
    // Here the memory stream ends the read at the line, so the following BEGIN TREES is not seen,
    // unlike in the table above where the whole text is delivered at once.
    EXPECT_TRUE(m_format.CheckContent(
        boost::make_shared<Stowage::MemoryInputStream>("#nexus\r\nBEGIN TREES;\r\n")));
    EXPECT_FALSE(m_format.CheckContent(
        boost::make_shared<Stowage::MemoryInputStream>("#NEXUS BEGIN TREES;\n")));
    EXPECT_FALSE(m_format.CheckContent(boost::make_shared<Stowage::MemoryInputStream>("")));
    // Only the first 512 bytes of a long first line are read.
    EXPECT_TRUE(m_format.CheckContent(boost::make_shared<Stowage::MemoryInputStream>(
        "#NEXUS" + std::string(506, ' ') + "x\nBEGIN TREES;\n")));
    // With 505 blanks the x is byte 6 + 505 + 1 = 512, the last one read, and spoils the line.
    // With 506 blanks it is byte 513 and goes unseen, so the check above succeeds.
    EXPECT_FALSE(m_format.CheckContent(boost::make_shared<Stowage::MemoryInputStream>(
        "#NEXUS" + std::string(505, ' ') + "x\nBEGIN TREES;\n")));
}

// The message table lives as long as the library: loading registers its rows, closing it
// withdraws them.
TEST(KivPluginLibrary, AnswersItsMessagesWhileLoaded)
{
    // Written out here instead of looked up, because the lookup itself is under test. The test
    // also does without the fixture, which would keep the library loaded from start to end.
    const std::wstring noLeafNames = L"This tree doesn't have any leaf names.";
    // If the text were already known at this point, finding it after loading would prove nothing,
    // so the test stops.
    ASSERT_NE(Message(kNoLeafNames), noLeafNames) << "the table is registered without the library";
    {
        // The inner scope sets the library's lifetime: its closing brace unloads it, and the
        // checks after it see the table without its rows.
        const KivTest::LoadedPlugin plugin;
        EXPECT_EQ(Message(kNoLeafNames), noLeafNames);
        EXPECT_EQ(Message(kFormatName), L"KIV");
        EXPECT_EQ(Message(kWriteFailed), L"Failed to write the file.");
        // Walks the whole range of ids, so they must stay consecutive from kFormatName to
        // kReadFailed; a gap would fail here. Searching backwards from position 0 tests only the
        // beginning of the text, where the placeholder for an unknown id would stand.
        for (std::uint32_t id = kFormatName; id <= kReadFailed; ++id)
            EXPECT_EQ(Message(id).rfind(L"<no message", 0), std::wstring::npos) << std::hex << id;
    }
    // Both texts were found while the library was loaded, so their absence now is due to the
    // unloading.
    EXPECT_NE(Message(kNoLeafNames), noLeafNames);
    EXPECT_NE(Message(kFormatName), L"KIV");
}

} // namespace
