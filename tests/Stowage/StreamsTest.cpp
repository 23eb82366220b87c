// The host's byte streams over memory and over files: raw reads, line reads, failures, locations.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Bedrock/LogContext.h"
#include "Bedrock/Text.h"
#include "Bedrock/URI.h"
#include "Stowage/FileStreams.h"
#include "Stowage/MemoryStreams.h"

namespace
{

using Stowage::InputStream;

constexpr std::int32_t kReadLine = 113;

Bedrock::LogContext g_log(Bedrock::ILogContext::kDebug);

// One read of at most `capacity` bytes, as a string; "<-1>" and the like for a count below 1 that
// is not 0, so that an error never passes for the end of the stream.
std::string ReadOnce(InputStream& stream, std::int32_t capacity, std::int32_t mode)
{
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 1, '\x7f');
    const std::int32_t got = stream.Read(buffer.data(), capacity, g_log, mode);
    if (got < 0)
        return "<" + std::to_string(got) + ">";
    EXPECT_LE(got, capacity);
    EXPECT_EQ(buffer[static_cast<std::size_t>(capacity)], '\x7f') << "wrote past the capacity";
    return std::string(buffer.data(), static_cast<std::size_t>(got));
}

// Raw reads of `capacity` bytes up to the end; "<error>" is appended if a read fails.
std::string ReadRest(InputStream& stream, std::int32_t capacity = 1000)
{
    std::string text;
    std::vector<char> buffer(static_cast<std::size_t>(capacity));
    for (int reads = 0; reads < 100000; ++reads)
    {
        const std::int32_t got =
            stream.Read(buffer.data(), capacity, g_log, InputStream::kReadBytes);
        if (got == 0)
            return text;
        if (got < 0 || got > capacity)
            return text + "<error>";
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text + "<no end>";
}

// Files in a folder of their own, removed after each test.
class StreamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "kiv-streams-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }

    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string WriteFile(const std::string& name, const std::string& content)
    {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::filesystem::path m_folder;
};

using StreamMaker = std::function<std::unique_ptr<InputStream>(const std::string& content)>;

// Each behaviour of the line and raw reads is checked on both kinds of stream; `write` makes the
// file that holds `content` and gives its path.
std::vector<std::pair<const char*, StreamMaker>>
Makers(std::function<std::string(const std::string& content)> write)
{
    return {
        {"memory",
         [](const std::string& content) -> std::unique_ptr<InputStream>
         { return std::make_unique<Stowage::MemoryInputStream>(content); }},
        {"file",
         [write](const std::string& content) -> std::unique_ptr<InputStream>
         { return std::make_unique<Stowage::FileInputStream>(write(content)); }},
    };
}

struct LineCase
{
    const char* name;
    std::string content;
    std::int32_t capacity;
    std::vector<std::string> lines; // line reads, in order
    std::string rest;               // what raw reads give afterwards
};

const std::string kLong(4095, 'a');

const LineCase kLineCases[] = {
    {"LF", "#NEXUS\nBEGIN", 512, {"#NEXUS"}, "BEGIN"},
    {"CR LF", "#NEXUS\r\nBEGIN", 512, {"#NEXUS"}, "BEGIN"},
    {"CR only", "#NEXUS\rBEGIN\r", 512, {"#NEXUS", "BEGIN"}, ""},
    {"LF CR is two breaks", "#NEXUS\n\rX", 512, {"#NEXUS", ""}, "X"},
    {"no break at the end", "#NEXUS", 512, {"#NEXUS", ""}, ""},
    {"lower case kept", "#nexus \r\n", 512, {"#nexus "}, ""},
    {"empty first line", "\n#NEXUS\n", 512, {"", "#NEXUS"}, ""},
    {"longer than the capacity", "abcdefgh\nz", 6, {"abcdef", "gh"}, "z"},
    {"as long as the capacity", "abcdef\r\nz", 6, {"abcdef"}, "z"},
    {"as long as the capacity, CR only", "abcdef\r\rz", 6, {"abcdef", ""}, "z"},
    {"CR LF split at the read-ahead",
     kLong + "\r\nsecond\r\nthird",
     8192,
     {kLong, "second"},
     "third"},
    {"raw read right after the split CR", kLong + "\r\n\nthird", 8192, {kLong}, "\nthird"},
    {"line ends at the read-ahead", kLong + "a\r\nsecond", 8192, {kLong + "a"}, "second"},
    {"line crosses the read-ahead", kLong + "aa\rsecond", 8192, {kLong + "aa", "second"}, ""},
};

TEST_F(StreamsTest, LineReadsStopAtTheFirstBreakAndRawReadsContinueAfterIt)
{
    int fileNumber = 0;
    auto write = [&](const std::string& content)
    { return WriteFile("lines" + std::to_string(fileNumber++) + ".nex", content); };
    for (const auto& [kind, make] : Makers(write))
        for (const LineCase& c : kLineCases)
        {
            SCOPED_TRACE(std::string(kind) + ": " + c.name);
            auto stream = make(c.content);
            for (const std::string& line : c.lines)
                EXPECT_EQ(ReadOnce(*stream, c.capacity, kReadLine), line);
            EXPECT_EQ(ReadRest(*stream), c.rest);
            EXPECT_EQ(ReadOnce(*stream, c.capacity, kReadLine), "") << "after the end";
        }
}

TEST_F(StreamsTest, RawReadsDeliverEveryByteInShortReadsThenTheEndAgainAndAgain)
{
    std::string content;
    for (int i = 0; i < 10000; ++i)
        content += static_cast<char>(i * 7 % 256);
    auto write = [&](const std::string& text) { return WriteFile("raw.bin", text); };
    for (const auto& [kind, make] : Makers(write))
        for (std::int32_t capacity : {1, 4, 4095, 4096, 4097, 20000})
        {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(capacity));
            auto stream = make(content);
            EXPECT_EQ(stream->GetSize(), 10000);
            EXPECT_EQ(ReadRest(*stream, capacity), content);
            EXPECT_EQ(ReadOnce(*stream, capacity, InputStream::kReadBytes), "");
            EXPECT_EQ(ReadOnce(*stream, 0, InputStream::kReadBytes), "");
        }
}

TEST(MemoryInputStream, LimitsEachReadToItsChunk)
{
    Stowage::MemoryInputStream stream("abcdefgh\r\nij");
    stream.LimitChunk(3);
    EXPECT_EQ(ReadOnce(stream, 100, InputStream::kReadBytes), "abc");
    EXPECT_EQ(ReadOnce(stream, 100, kReadLine), "def");
    EXPECT_EQ(ReadOnce(stream, 100, kReadLine), "gh");
    EXPECT_EQ(ReadOnce(stream, 100, InputStream::kReadBytes), "ij");
    EXPECT_EQ(ReadOnce(stream, 100, InputStream::kReadBytes), "");
    EXPECT_EQ(stream.GetReadCount(), 5u);
}

TEST(MemoryInputStream, FailsEveryReadAfterTheFirstNBytes)
{
    const std::string content = "0123456789";
    for (std::size_t n : {0u, 1u, 4u, 9u, 10u})
    {
        SCOPED_TRACE(n);
        Stowage::MemoryInputStream stream(content);
        stream.FailReadAfter(n);
        EXPECT_EQ(ReadRest(stream, 4), content.substr(0, n) + "<error>");
        errno = 0;
        char byte;
        EXPECT_EQ(stream.Read(&byte, 1, g_log, InputStream::kReadBytes), -1);
        EXPECT_EQ(errno, EIO);
    }
}

TEST(MemoryInputStream, FailureRightAfterALineBreakIsAnErrorNotTheEnd)
{
    for (std::size_t n : {3u, 4u})
    {
        SCOPED_TRACE(n);
        Stowage::MemoryInputStream stream("ab\r\ncd");
        stream.FailReadAfter(n);
        EXPECT_EQ(ReadOnce(stream, 100, kReadLine), "ab");
        EXPECT_EQ(ReadOnce(stream, 100, InputStream::kReadBytes), "<-1>");
    }
}

TEST(MemoryInputStream, ClosedStreamAndLocation)
{
    Stowage::MemoryInputStream stream("#NEXUS\n", L"trees.nex");
    EXPECT_EQ(stream.GetURI(false).ToString(), L"memory:trees.nex");
    EXPECT_TRUE(stream.IsOpen());
    stream.SetOpen(false);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(ReadOnce(stream, 512, kReadLine), "<-1>");
}

TEST(MemoryOutputStream, KeepsWhatFitsBeforeTheFailureAndFailsFromThenOn)
{
    Stowage::MemoryOutputStream stream(L"out.nex");
    EXPECT_EQ(stream.GetURI(false).ToString(), L"memory:out.nex");
    stream.FailWriteAfter(5);
    EXPECT_TRUE(stream.Write("abc", 3, g_log));
    errno = 0;
    EXPECT_FALSE(stream.Write("defg", 4, g_log));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(stream.Write("h", 1, g_log));
    EXPECT_EQ(stream.GetData(), "abcde");
    EXPECT_EQ(stream.GetWriteCount(), 3u);
}

TEST_F(StreamsTest, UnopenableFilesReadNothing)
{
    const std::string missing = (m_folder / "missing.nex").string();
    const std::string folder = m_folder.string();
    for (const auto& [path, error] : {std::pair{missing, ENOENT}, std::pair{folder, EISDIR}})
    {
        SCOPED_TRACE(path);
        Stowage::FileInputStream stream(path);
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(stream.GetError(), error);
        EXPECT_EQ(stream.GetURI(false).GetPath(), Bedrock::WidenUtf8(path));
        errno = 0;
        char byte;
        EXPECT_EQ(stream.Read(&byte, 1, g_log, kReadLine), -1);
        EXPECT_EQ(errno, error);
    }
    Stowage::FileOutputStream out((m_folder / "no such folder" / "x.nex").string());
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(out.GetError(), ENOENT);
    EXPECT_FALSE(out.Write("x", 1, g_log));
    EXPECT_FALSE(out.Close());
}

TEST(FileInputStream, ReadErrorIsNegativeWithErrnoInBothModes)
{
    // Reading this file at offset 0 fails with EIO although it opens.
    for (std::int32_t mode : {InputStream::kReadBytes, kReadLine})
    {
        Stowage::FileInputStream stream("/proc/self/mem");
        if (!stream.IsOpen())
            GTEST_SKIP() << "/proc/self/mem cannot be opened here";
        errno = 0;
        char buffer[16];
        EXPECT_LT(stream.Read(buffer, 16, g_log, mode), 0);
        EXPECT_EQ(errno, EIO);
    }
}

TEST_F(StreamsTest, FileStreamsNameTheirFile)
{
    // "Bäume.nex": the path's bytes are taken as UTF-8.
    const std::string path = WriteFile("B\xc3\xa4ume.nex", "#NEXUS\n");
    Stowage::FileInputStream in(path);
    const Bedrock::URI location = in.GetURI(false);
    EXPECT_EQ(location.GetScheme(), L"file");
    EXPECT_EQ(Bedrock::PathFromURI(location).AsString(), Bedrock::WidenUtf8(path));
    EXPECT_NE(location.GetPath().find(L"B\u00e4ume.nex"), std::wstring::npos);

    const std::string outPath = path + ".out";
    EXPECT_EQ(Stowage::FileOutputStream(outPath).GetURI(false).GetPath(),
              Bedrock::WidenUtf8(outPath));
    const Bedrock::URI target = Bedrock::URI::FromFilePath(L"/final/trees.nex");
    EXPECT_EQ(Stowage::FileOutputStream(path + ".tmp", target).GetURI(true).ToString(),
              L"file:/final/trees.nex");
}

TEST_F(StreamsTest, FileOutputStreamWritesTheFileWhole)
{
    const std::string path = (m_folder / "out.nex").string();
    const std::string big(100000, 'x');
    {
        Stowage::FileOutputStream out(path);
        ASSERT_TRUE(out.IsOpen());
        EXPECT_TRUE(out.Write("#NEXUS\n", 7, g_log));
        EXPECT_TRUE(out.Write("", 0, g_log));
        EXPECT_TRUE(out.Write(big.data(), static_cast<std::int32_t>(big.size()), g_log));
        EXPECT_FALSE(out.Write("y", -1, g_log));
        EXPECT_TRUE(out.Close());
        EXPECT_FALSE(out.Write("late", 4, g_log));
    }
    Stowage::FileInputStream in(path);
    EXPECT_EQ(ReadRest(in, 4096), "#NEXUS\n" + big);

    // An existing file is truncated.
    {
        Stowage::FileOutputStream out(path);
        EXPECT_TRUE(out.Write("ab", 2, g_log));
    }
    Stowage::FileInputStream again(path);
    EXPECT_EQ(ReadRest(again), "ab");
}

} // namespace
