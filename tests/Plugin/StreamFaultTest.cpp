// Faults of the host's streams through the plug-in module loaded with dlopen: a read error after
// N bytes, short reads, a write error after N bytes, and stream buffers whose constructor raises;
// and kivhost convert on a disk that fills up. N walks over every 4096-byte buffer boundary of
// the file, the reader's 64 KiB chunks and the end of the file.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "Stowage/Format.h"
#include "Stowage/MemoryStreams.h"
#include "Support/PluginLibrary.h"

namespace
{

using KivImportExport::IKivDataObject;

const std::wstring kReadReport = L"Failed to import memory.nex: Failed to read the file.";
const std::wstring kWriteReport = L"Failed to export memory.nex: Failed to write the file.";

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

class StreamFault : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_library = std::make_unique<KivTest::PluginLibrary>(KIV_PLUGIN_PATH);
        using LoadFormatFn = Stowage::Format* (*)(std::int32_t);
        s_format.reset(s_library->Function<LoadFormatFn>("LoadFormat")(0));
        ASSERT_NE(s_format, nullptr);
    }

    static void TearDownTestSuite()
    {
        s_format.reset();
        s_library.reset();
    }

    // The import of `stream`: the document, or the one report that was raised and logged.
    struct Imported
    {
        boost::shared_ptr<IKivDataObject> document;
        std::wstring error;
        std::vector<Bedrock::LogContext::Entry> log;
    };

    static Imported Import(const boost::shared_ptr<Stowage::InputStream>& stream)
    {
        Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
        Bedrock::NullProgressMonitor progress;
        Imported result;
        try
        {
            auto document =
                s_format->CreateImporter(stream, 0, nullptr)->Import({}, log, progress, 0);
            result.document = boost::dynamic_pointer_cast<IKivDataObject>(document);
            EXPECT_TRUE(result.document && result.document->GetData()) << "no record";
        }
        catch (const Bedrock::Exception& e)
        {
            result.error = e.GetMessageText();
        }
        catch (...)
        {
            ADD_FAILURE() << "an exception other than Bedrock::Exception left Import";
        }
        result.log = log.GetEntries();
        return result;
    }

    struct Exported
    {
        bool written = false;
        std::wstring error;
        std::vector<Bedrock::LogContext::Entry> log;
    };

    static Exported Export(const boost::shared_ptr<IKivDataObject>& document,
                           const boost::shared_ptr<Stowage::OutputStream>& stream)
    {
        Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
        Bedrock::NullProgressMonitor progress;
        Exported result;
        try
        {
            result.written =
                s_format->CreateExporter(stream, 0, nullptr)
                    ->Export(boost::dynamic_pointer_cast<Stowage::IDataObject>(document), log,
                             progress, 0);
        }
        catch (const Bedrock::Exception& e)
        {
            result.error = e.GetMessageText();
        }
        catch (...)
        {
            ADD_FAILURE() << "an exception other than Bedrock::Exception left Export";
        }
        result.log = log.GetEntries();
        return result;
    }

    // One report, logged once at level 3 by `source`, and the same text raised.
    static void ExpectReportedOnce(const std::wstring& error,
                                   const std::vector<Bedrock::LogContext::Entry>& log,
                                   const std::wstring& report, const char* source)
    {
        EXPECT_EQ(error, report);
        ASSERT_EQ(log.size(), 1u) << "logged other than once";
        EXPECT_EQ(log[0].level, Bedrock::ILogContext::kError);
        EXPECT_EQ(log[0].message, report);
        EXPECT_EQ(log[0].sourceName, source);
    }

    static boost::shared_ptr<IKivDataObject> ImportText(const std::string& text)
    {
        Imported imported = Import(boost::make_shared<Stowage::MemoryInputStream>(text));
        EXPECT_TRUE(imported.error.empty())
            << std::string(imported.error.begin(), imported.error.end());
        return imported.document;
    }

    static inline std::unique_ptr<KivTest::PluginLibrary> s_library;
    static inline std::unique_ptr<Stowage::Format> s_format;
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
            const Imported imported = Import(stream);
            EXPECT_FALSE(imported.document);
            ExpectReportedOnce(imported.error, imported.log, kReadReport, "KivImporter");
        }
    }
    // A fault past the end is never met: the end of input is a read of 0 bytes.
    auto stream = boost::make_shared<Stowage::MemoryInputStream>(text);
    stream->FailReadAfter(text.size() + 1);
    const Imported imported = Import(stream);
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
        const Imported imported = Import(stream);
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
        const Exported exported = Export(document, stream);
        EXPECT_FALSE(exported.written) << "a failed write was reported as saved";
        ExpectReportedOnce(exported.error, exported.log, kWriteReport, "KivExporter");
        // What reached the stream is the start of the file, never more than it accepted.
        EXPECT_LE(stream->GetData().size(), count);
        EXPECT_EQ(text.compare(0, stream->GetData().size(), stream->GetData()), 0);
    }
    auto exact = boost::make_shared<Stowage::MemoryOutputStream>();
    exact->FailWriteAfter(text.size());
    const Exported exported = Export(document, exact);
    EXPECT_TRUE(exported.written);
    EXPECT_TRUE(exported.log.empty());
    EXPECT_EQ(exact->GetData(), text);
}

TEST_F(StreamFault, StreamBufferThatRaisesPassesUnreported)
{
    auto input = boost::make_shared<Stowage::MemoryInputStream>(LargeFile());
    input->SetOpen(false);
    const Imported imported = Import(input);
    EXPECT_FALSE(imported.document);
    EXPECT_EQ(imported.error, L"The stream is not open.");
    EXPECT_TRUE(imported.log.empty());

    const boost::shared_ptr<IKivDataObject> document = ImportText(LargeFile());
    ASSERT_TRUE(document);
    auto output = boost::make_shared<Stowage::MemoryOutputStream>();
    output->SetOpen(false);
    const Exported exported = Export(document, output);
    EXPECT_FALSE(exported.written);
    EXPECT_EQ(exported.error, L"The stream is not open.");
    EXPECT_TRUE(exported.log.empty());
    EXPECT_TRUE(output->GetData().empty());
}

#ifdef KIV_HOST_PATH

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `kivhost convert in out` with every file it writes limited to `limit` bytes, as on a disk
// that fills up: RLIMIT_FSIZE with SIGXFSZ ignored makes a write past the limit fail with EFBIG.
// Gives the exit status; `errors` receives what it wrote to standard error.
int ConvertOnFullDisk(const std::string& in, const std::string& out, rlim_t limit,
                      std::string& errors)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        const rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        signal(SIGXFSZ, SIG_IGN);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(KIV_HOST_PATH, "kivhost", "convert", in.c_str(), out.c_str(), nullptr);
        _exit(127);
    }
    close(pipeFds[1]);
    errors.clear();
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        errors.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(HostConvert, FullDiskLeavesAnExistingOutputUntouched)
{
    char folderTemplate[] = "/tmp/kiv-convert-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path folder = folderTemplate;
    const std::string in = (folder / "in.nex").string();
    const std::string out = (folder / "out.nex").string();
    std::ofstream(in, std::ios::binary) << LargeFile();
    const std::string kept = "#NEXUS\n[the user's file, which must survive]\n";

    std::string errors;
    ASSERT_EQ(ConvertOnFullDisk(in, (folder / "full.nex").string(), RLIM_INFINITY, errors), 0)
        << errors;
    const std::size_t size = std::filesystem::file_size(folder / "full.nex");
    std::filesystem::remove(folder / "full.nex");

    for (std::size_t limit : Boundaries(size - 1))
    {
        SCOPED_TRACE("a disk that takes " + std::to_string(limit) + " of " + std::to_string(size));
        std::ofstream(out, std::ios::binary | std::ios::trunc) << kept;
        EXPECT_EQ(ConvertOnFullDisk(in, out, limit, errors), 1);
        EXPECT_EQ(errors, "Failed to export " + out + ": Failed to write the file.\n");
        EXPECT_EQ(ReadFile(out), kept);
        // Nothing is left beside it: the temporary file went with the failure.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  2);
    }
    EXPECT_EQ(ConvertOnFullDisk(in, out, size, errors), 0) << errors;
    EXPECT_EQ(std::filesystem::file_size(out), size);
    std::filesystem::remove_all(folder);
}

#endif

} // namespace
