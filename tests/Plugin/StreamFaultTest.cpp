// Faults of the host's streams through the plug-in module loaded with dlopen: a read error after
// N bytes, short reads, a write error after N bytes, and stream buffers whose constructor raises.
// N walks over every 4096-byte buffer boundary of the file, the reader's 64 KiB chunks and the
// end of the file.

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "Stowage/MemoryStreams.h"
#include "Support/LoadedPlugin.h"

namespace
{

using KivImportExport::IKivDataObject;

const KivTest::Report kReadReport = {L"Failed to import memory.nex: Failed to read the file.",
                                     "KivImporter", EIO};
const KivTest::Report kWriteReport = {L"Failed to export memory.nex: Failed to write the file.",
                                      "KivExporter", ENOSPC};

// About 80 KB: a skipped block, then a TREES block whose entries and tree both cross many
// buffers, with CR LF line ends and a comment.
std::string LargeFile()
{
    constexpr int kLeaves = 3000;
    std::string text = "#NEXUS\r\nBEGIN TAXA;\r\n\tDIMENSIONS NTAX=3000;\r\nEND;\r\n"
                       "BEGIN TREES;\r\n\tTRANSLATE\r\n";
    std::string newick;
    for (int i = 1; i <= kLeaves; ++i)
    {
        const std::string label = std::to_string(i);
        text += "\t\t" + label + " 'Leaf_" + label + "'" + (i < kLeaves ? ",\r\n" : ";\r\n");
        newick += i < kLeaves ? "(" + label + ":0.5," : label + ":0.5";
    }
    newick += std::string(kLeaves - 1, ')') + ";";
    return text + "\tTREE tree = [&R] " + newick + "\r\nEND;\r\n";
}

// Every count at which a fault changes what the next read or write meets.
std::vector<std::size_t> Boundaries(std::size_t size)
{
    std::vector<std::size_t> counts = {0, 1, 65535, 65536, 65537};
    for (std::size_t at = 4096; at <= size + 1; at += 4096)
        counts.insert(counts.end(), {at - 1, at, at + 1});
    counts.insert(counts.end(), {size - 1, size});
    std::vector<std::size_t> kept;
    for (std::size_t count : counts)
        if (count <= size)
            kept.push_back(count);
    return kept;
}

using KivTest::WrongReport;

class StreamFault : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_plugin = std::make_unique<KivTest::LoadedPlugin>(); }

    static void TearDownTestSuite() { s_plugin.reset(); }

    static KivTest::Imported Import(const boost::shared_ptr<Stowage::InputStream>& stream)
    {
        return s_plugin->Import(stream);
    }

    static KivTest::Exported Export(const boost::shared_ptr<IKivDataObject>& document,
                                    const boost::shared_ptr<Stowage::OutputStream>& stream)
    {
        return s_plugin->Export(document, stream);
    }

    static boost::shared_ptr<IKivDataObject> ImportText(const std::string& text)
    {
        const KivTest::Imported imported = s_plugin->Import(text);
        EXPECT_FALSE(imported.error) << imported.error->what();
        EXPECT_TRUE(imported.document && imported.document->GetData()) << "no record";
        return imported.document;
    }

    static inline std::unique_ptr<KivTest::LoadedPlugin> s_plugin;
};

TEST_F(StreamFault, ReadErrorAfterAnyCountGivesTheReadReport)
{
    const std::string text = LargeFile();
    for (std::size_t chunk : {std::size_t(1 << 30), std::size_t(1000)})
    {
        for (std::size_t count : Boundaries(text.size()))
        {
            SCOPED_TRACE("fails after " + std::to_string(count) + ", reads of at most " +
                         std::to_string(chunk));
            auto stream = boost::make_shared<Stowage::MemoryInputStream>(text);
            stream->FailReadAfter(count);
            stream->LimitChunk(chunk);
            const KivTest::Imported imported = Import(stream);
            EXPECT_FALSE(imported.document);
            EXPECT_EQ(WrongReport(imported, kReadReport), "");
        }
    }
    // A fault past the end is never met: the end of input is a read of 0 bytes.
    auto stream = boost::make_shared<Stowage::MemoryInputStream>(text);
    stream->FailReadAfter(text.size() + 1);
    const KivTest::Imported imported = Import(stream);
    EXPECT_TRUE(imported.document);
    EXPECT_TRUE(imported.log.empty());
}

TEST_F(StreamFault, ShortReadsGiveTheSameRecord)
{
    const std::string text = LargeFile();
    const boost::shared_ptr<IKivDataObject> whole = ImportText(text);
    ASSERT_TRUE(whole);
    for (std::size_t chunk : {1, 2, 4095, 4096, 4097, 65535, 65537})
    {
        SCOPED_TRACE("reads of at most " + std::to_string(chunk));
        auto stream = boost::make_shared<Stowage::MemoryInputStream>(text);
        stream->LimitChunk(chunk);
        const KivTest::Imported imported = Import(stream);
        ASSERT_TRUE(imported.document);
        EXPECT_TRUE(imported.log.empty());
        EXPECT_EQ(imported.document->GetData()->GetNewick(), whole->GetData()->GetNewick());
        EXPECT_EQ(imported.document->GetData()->GetTranslateTable(),
                  whole->GetData()->GetTranslateTable());
    }
}

TEST_F(StreamFault, WriteErrorAfterAnyCountGivesTheWriteReport)
{
    const boost::shared_ptr<IKivDataObject> document = ImportText(LargeFile());
    ASSERT_TRUE(document);
    auto full = boost::make_shared<Stowage::MemoryOutputStream>();
    ASSERT_TRUE(Export(document, full).written);
    const std::string text = full->GetData();
    // The tree is one write larger than the buffer, which the buffer passes straight on.
    ASSERT_GT(document->GetData()->GetNewick().size(), 4096u);

    for (std::size_t count : Boundaries(text.size() - 1))
    {
        SCOPED_TRACE("fails after " + std::to_string(count) + " of " + std::to_string(text.size()));
        auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
        stream->FailWriteAfter(count);
        const KivTest::Exported exported = Export(document, stream);
        EXPECT_FALSE(exported.written) << "a failed write was reported as saved";
        EXPECT_EQ(WrongReport(exported, kWriteReport), "");
        // What reached the stream is the start of the file, never more than it accepted.
        EXPECT_LE(stream->GetData().size(), count);
        EXPECT_EQ(text.compare(0, stream->GetData().size(), stream->GetData()), 0);
    }
    auto exact = boost::make_shared<Stowage::MemoryOutputStream>();
    exact->FailWriteAfter(text.size());
    const KivTest::Exported exported = Export(document, exact);
    EXPECT_TRUE(exported.written);
    EXPECT_TRUE(exported.log.empty());
    EXPECT_EQ(exact->GetData(), text);
}

TEST_F(StreamFault, StreamBufferThatRaisesPassesUnreported)
{
    auto input = boost::make_shared<Stowage::MemoryInputStream>(LargeFile());
    input->SetOpen(false);
    const KivTest::Imported imported = Import(input);
    EXPECT_FALSE(imported.document);
    ASSERT_TRUE(imported.error);
    EXPECT_EQ(std::wstring(imported.error->GetMessageText()), L"The stream is not open.");
    EXPECT_TRUE(imported.log.empty());

    const boost::shared_ptr<IKivDataObject> document = ImportText(LargeFile());
    ASSERT_TRUE(document);
    auto output = boost::make_shared<Stowage::MemoryOutputStream>();
    output->SetOpen(false);
    const KivTest::Exported exported = Export(document, output);
    EXPECT_FALSE(exported.written);
    ASSERT_TRUE(exported.error);
    EXPECT_EQ(std::wstring(exported.error->GetMessageText()), L"The stream is not open.");
    EXPECT_TRUE(exported.log.empty());
    EXPECT_TRUE(output->GetData().empty());
}

} // namespace
