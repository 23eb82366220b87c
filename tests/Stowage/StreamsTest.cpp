// The host's byte streams over memory and over files: raw reads, line reads, failures, locations.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Bedrock/LogContext.h"
#include "Bedrock/Text.h"
#include "Bedrock/URI.h"
#include "Stowage/FileStreams.h"
#include "Stowage/MemoryStreams.h"

namespace
{

using Stowage::InputStream;

// The mode for a line read, given as the last argument of Read(). The cases below expect the text
// up to a break, with the break taken from the stream but not returned.
constexpr std::int32_t kReadLine = 113;

// Read() and Write() need a log, so the tests share this one; none of them looks at what it
// receives.
Bedrock::LogContext g_log(Bedrock::ILogContext::kDebug);

// One read of at most `capacity` bytes, as a string; "<-1>" and the like for a count below 1 that
// is not 0, so that an error never passes for the end of the stream.
std::string ReadOnce(InputStream& stream, std::int32_t capacity, std::int32_t mode)
{
    // One byte more than the stream may use, filled with 0x7f: if that last byte changes, the
    // stream wrote too far. It also keeps the buffer from being empty when the capacity is 0.
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 1, '\x7f');
    const std::int32_t got = stream.Read(buffer.data(), capacity, g_log, mode);
    if (got < 0)
        return "<" + std::to_string(got) + ">";
    EXPECT_LE(got, capacity);
    EXPECT_EQ(buffer[static_cast<std::size_t>(capacity)], '\x7f') << "wrote past the capacity";
    // A count of 0 gives "", for an empty line as well as for the end of the stream. The tests
    // tell the two apart by what the next reads give.
    return std::string(buffer.data(), static_cast<std::size_t>(got));
}

// Raw reads of `capacity` bytes up to the end; "<error>" is appended if a read fails.
std::string ReadRest(InputStream& stream, std::int32_t capacity = 1000)
{
    std::string text;
    std::vector<char> buffer(static_cast<std::size_t>(capacity));
    // The bound ends the loop for a stream that never reports its end. The longest run here, 10000
    // bytes read one at a time, needs 10001 reads.
    for (int reads = 0; reads < 100000; ++reads)
    {
        const std::int32_t got =
            stream.Read(buffer.data(), capacity, g_log, InputStream::kReadBytes);
        if (got == 0)
            return text;
        // A count above the capacity is treated as an error too, because appending that many bytes
        // would read beyond the buffer.
        if (got < 0 || got > capacity)
            return text + "<error>";
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text + "<no end>";
}

// A FileInputStream on a FIFO that a thread fills one byte at a time, each byte once the one
// before has been read, so that every read of the file gets a single byte, as from a slow pipe.
class TricklingFifo final : public InputStream
{
public:
    TricklingFifo(const std::string& path, std::string content)
    {
        if (::mkfifo(path.c_str(), 0600) != 0)
            ADD_FAILURE() << "mkfifo " << path << ": errno " << errno;
        // Read and write, so that the open returns at once and a write never finds no reader.
        m_feed = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        // Opened after m_feed: a blocking open of a FIFO for reading waits until there is a
        // writer, and m_feed counts as one.
        m_stream = std::make_unique<Stowage::FileInputStream>(path);
        // Started last, since Feed() uses m_feed and m_stop. The thread owns its copy of the
        // content, so the caller's string need not outlive the constructor.
        m_feeder = std::thread([this, content = std::move(content)] { Feed(content); });
    }

    ~TricklingFifo() override
    {
        // Must come before the join. If a test leaves bytes unread, Feed() waits for a read that
        // never comes, and only this flag ends that wait.
        m_stop = true;
        m_feeder.join();
    }

    // The thread holds a pointer to this object, so a copy could not share or take over the
    // feeding.
    TricklingFifo(const TricklingFifo&) = delete;
    TricklingFifo& operator=(const TricklingFifo&) = delete;

    bool IsOpen() const override { return m_stream->IsOpen(); }

    std::int32_t Read(char* buffer, std::int32_t capacity, Bedrock::ILogContext& log,
                      std::int32_t mode) override
    {
        return m_stream->Read(buffer, capacity, log, mode);
    }

    Bedrock::URI GetURI(bool resolved) const override { return m_stream->GetURI(resolved); }

    std::int64_t GetSize() const override { return m_stream->GetSize(); }

private:
    // Runs on m_feeder and closes m_feed itself when it is done or stopped. Once that writer is
    // gone, the reader gets what is left in the pipe and then the end.
    void Feed(const std::string& content)
    {
        for (char c : content)
        {
            int unread = 1;
            // FIONREAD gives the number of bytes still in the pipe. The next byte is written only
            // when it is 0, so a read finds at most one. A failing ioctl ends the wait as well.
            while (!m_stop && ::ioctl(m_feed, FIONREAD, &unread) == 0 && unread > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            // The flag is looked at again because stopping also ends the wait above, with a byte
            // perhaps still unread.
            if (m_stop || ::write(m_feed, &c, 1) != 1)
                break;
        }
        // The end of the file, once the last byte has been taken.
        ::close(m_feed);
    }

    int m_feed = -1;
    std::unique_ptr<Stowage::FileInputStream> m_stream;
    // Atomic because the destructor sets it while Feed() reads it on the other thread.
    std::atomic<bool> m_stop{false};
    std::thread m_feeder;
};

using StreamMaker = std::function<std::unique_ptr<InputStream>(const std::string& content)>;

// One way of making an input stream over a given content. The tests call make anew for each case,
// so that every case starts at the first byte.
struct StreamKind
{
    const char* name;
    StreamMaker make;
    bool tricklesBytes; // one byte a read: slow for long texts, whose cases it needs no more
};

// Files in a folder of their own, removed after each test.
class StreamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the string holds the real folder name afterwards.
        std::string pattern = ::testing::TempDir() + "kiv-streams-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }

    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string WriteFile(const std::string& name, const std::string& content)
    {
        std::string path = (m_folder / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out. Binary mode keeps CR and LF as they are given.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Each behaviour of the line and raw reads is checked on every kind of stream.
    std::vector<StreamKind> Kinds()
    {
        // Held by value in the pipe's maker, since the makers are called after Kinds() has
        // returned. Each call gives a new name, because mkfifo fails on a path that exists.
        auto name = [this] { return (m_folder / std::to_string(m_files++)).string(); };
        return {
            {"memory",
             [](const std::string& content) -> std::unique_ptr<InputStream>
             { return std::make_unique<Stowage::MemoryInputStream>(content); },
             false},
            {"file",
             [this](const std::string& content) -> std::unique_ptr<InputStream>
             { return std::make_unique<Stowage::FileInputStream>(WriteFile(content)); },
             false},
            {"pipe, a byte a read",
             [name](const std::string& content) -> std::unique_ptr<InputStream>
             { return std::make_unique<TricklingFifo>(name(), content); },
             true},
        };
    }

    std::string WriteFile(const std::string& content)
    {
        return WriteFile(std::to_string(m_files++) + ".nex", content);
    }

    std::filesystem::path m_folder;
    // Counts the names given out by WriteFile() and Kinds() together, so that a file and a FIFO of
    // one test never get the same name.
    int m_files = 0;
};

// A content with the reads made on it, all on one stream. An expected line of "" may be an empty
// line, as in "LF CR is two breaks", or the end, as in "no break at the end".
struct LineCase
{
    const char* name;
    std::string content;
    std::int32_t capacity;
    std::vector<std::string> lines; // line reads, in order
    std::string rest;               // what raw reads give afterwards
};

// One byte short of the file stream's read-ahead, so that a break after it is split across two
// reads of the file.
const std::string kLong(64 * 1024 - 1, 'a');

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
     70000,
     {kLong, "second"},
     "third"},
    {"raw read right after the split CR", kLong + "\r\n\nthird", 70000, {kLong}, "\nthird"},
    {"raw reads after a CR LF keep a later LF", "#NEXUS\r\nB\nC\n", 512, {"#NEXUS"}, "B\nC\n"},
    {"line ends at the read-ahead", kLong + "a\r\nsecond", 70000, {kLong + "a"}, "second"},
    {"line crosses the read-ahead", kLong + "aa\rsecond", 70000, {kLong + "aa", "second"}, ""},
};

// The rest is read in one raw read, and again a byte a read, so that a raw read also ends right
// before a line break.
TEST_F(StreamsTest, LineReadsStopAtTheFirstBreakAndRawReadsContinueAfterIt)
{
    for (const StreamKind& kind : Kinds())
        for (const LineCase& c : kLineCases)
            for (const std::int32_t restCapacity : {1000, 1})
            {
                if (kind.tricklesBytes && c.content.size() > 100)
                    continue;
                SCOPED_TRACE(std::string(kind.name) + ": " + c.name + ", the rest in reads of " +
                             std::to_string(restCapacity));
                auto stream = kind.make(c.content);
                for (const std::string& line : c.lines)
                    EXPECT_EQ(ReadOnce(*stream, c.capacity, kReadLine), line);
                EXPECT_EQ(ReadRest(*stream, restCapacity), c.rest);
                EXPECT_EQ(ReadOnce(*stream, c.capacity, kReadLine), "") << "after the end";
            }
}

TEST_F(StreamsTest, RawReadsDeliverEveryByteInShortReadsThenTheEndAgainAndAgain)
{
    std::string content;
    for (int i = 0; i < 10000; ++i)
        content += static_cast<char>(i * 7 % 256);
    for (const StreamKind& kind : Kinds())
        for (std::int32_t capacity : {1, 4, 4095, 4096, 4097, 20000, 70000})
        {
            if (kind.tricklesBytes && capacity != 4096)
                continue;
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(capacity));
            // A pipe has no size; a thousand bytes one by one say enough there.
            const std::string text = kind.tricklesBytes ? content.substr(0, 1000) : content;
            auto stream = kind.make(text);
            EXPECT_EQ(stream->GetSize(), kind.tricklesBytes ? -1 : 10000);
            EXPECT_EQ(ReadRest(*stream, capacity), text);
            EXPECT_EQ(ReadOnce(*stream, capacity, InputStream::kReadBytes), "");
            EXPECT_EQ(ReadOnce(*stream, 0, InputStream::kReadBytes), "");
        }
}

TEST(MemoryInputStream, LimitsEachReadToItsChunk)
{
    Stowage::MemoryInputStream stream("abcdefgh\r\nij");
    // The chunk limits line reads too. After the raw "abc", a line read stops at "def" without
    // having met a break; the next gives "gh" and takes the CR LF, so that "ij" is left.
    stream.LimitChunk(3);
    EXPECT_EQ(ReadOnce(stream, 100, InputStream::kReadBytes), "abc");
    EXPECT_EQ(ReadOnce(stream, 100, kReadLine), "def");
    EXPECT_EQ(ReadOnce(stream, 100, kReadLine), "gh");
    EXPECT_EQ(ReadOnce(stream, 100, InputStream::kReadBytes), "ij");
    EXPECT_EQ(ReadOnce(stream, 100, InputStream::kReadBytes), "");
    // The read that found the end is counted like the four that gave bytes.
    EXPECT_EQ(stream.GetReadCount(), 5u);
}

TEST(MemoryInputStream, FailsEveryReadAfterTheFirstNBytes)
{
    const std::string content = "0123456789";
    // The bytes before the limit must still arrive: for 9, reads of 4 give 4, 4 and 1 bytes and
    // then the error. At 10 the limit is the whole length, and the error takes the place of the
    // end.
    for (std::size_t n : {0u, 1u, 4u, 9u, 10u})
    {
        SCOPED_TRACE(n);
        Stowage::MemoryInputStream stream(content);
        stream.FailReadAfter(n);
        EXPECT_EQ(ReadRest(stream, 4), content.substr(0, n) + "<error>");
        // Cleared so that the EIO below can only come from this read.
        errno = 0;
        char byte;
        EXPECT_EQ(stream.Read(&byte, 1, g_log, InputStream::kReadBytes), -1);
        EXPECT_EQ(errno, EIO);
    }
}

TEST(MemoryInputStream, FailureRightAfterALineBreakIsAnErrorNotTheEnd)
{
    // In "ab\r\ncd" a limit of 3 falls between the CR and its LF, and 4 falls right after the LF.
    // In both cases the line is complete, so its read succeeds, and the failure must show in the
    // next read as -1 instead of 0.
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
    // The content is still unread, yet the closed stream answers -1; a 0 would look like an empty
    // line or the end.
    EXPECT_EQ(ReadOnce(stream, 512, kReadLine), "<-1>");
}

TEST(MemoryOutputStream, KeepsWhatFitsBeforeTheFailureAndFailsFromThenOn)
{
    Stowage::MemoryOutputStream stream(L"out.nex");
    EXPECT_EQ(stream.GetURI(false).ToString(), L"memory:out.nex");
    // Of the five bytes allowed, "abc" takes three. "defg" therefore stores only "de" and fails
    // with ENOSPC, and "h" fails with nothing stored.
    stream.FailWriteAfter(5);
    EXPECT_TRUE(stream.Write("abc", 3, g_log));
    errno = 0;
    EXPECT_FALSE(stream.Write("defg", 4, g_log));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(stream.Write("h", 1, g_log));
    EXPECT_EQ(stream.GetData(), "abcde");
    // Failed writes count as well: one that succeeded and two that did not.
    EXPECT_EQ(stream.GetWriteCount(), 3u);
}

TEST_F(StreamsTest, UnopenableFilesReadNothing)
{
    const std::string missing = (m_folder / "missing.nex").string();
    const std::string folder = m_folder.string();
    // Linux lets a folder be opened for reading alone, so a successful open(2) is not enough for
    // IsOpen(): a folder has to end up with EISDIR.
    for (const auto& [path, error] : {std::pair{missing, ENOENT}, std::pair{folder, EISDIR}})
    {
        SCOPED_TRACE(path);
        Stowage::FileInputStream stream(path);
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(stream.GetError(), error);
        EXPECT_EQ(stream.GetURI(false).GetPath(), Bedrock::WidenUtf8(path));
        // A read on an unopened file sets errno to the error of the failed open, even when errno
        // has been cleared in between.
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

TEST_F(StreamsTest, RefusesANegativeCapacityOrSizeAndAnyRequestOnAClosedStream)
{
    Stowage::MemoryInputStream memory("#NEXUS\n");
    Stowage::FileInputStream file(WriteFile("#NEXUS\n"));
    Stowage::FileInputStream unopened((m_folder / "missing.nex").string());
    Stowage::MemoryInputStream closedMemory("#NEXUS\n");
    closedMemory.SetOpen(false);

    // The rows refer to streams made above, so several rows and both modes use the same stream and
    // would notice if an earlier refusal had changed it.
    struct InputCase
    {
        const char* name;
        InputStream& stream;
        std::int32_t capacity;
        int error;
    };

    // The state of the stream counts before the capacity: a closed or unopened stream answers with
    // its own error, EIO or ENOENT, also for -1. EINVAL is for open streams only.
    const InputCase inputCases[] = {
        {"memory, negative", memory, -1, EINVAL},
        {"file, negative", file, -1, EINVAL},
        {"file, most negative", file, std::numeric_limits<std::int32_t>::min(), EINVAL},
        {"closed memory", closedMemory, 4, EIO},
        {"closed memory, negative", closedMemory, -1, EIO},
        {"unopened file, negative", unopened, -1, ENOENT},
    };
    for (const InputCase& c : inputCases)
        for (std::int32_t mode : {InputStream::kReadBytes, kReadLine})
        {
            SCOPED_TRACE(std::string(c.name) + (mode == kReadLine ? ", line" : ", raw"));
            errno = 0;
            char buffer[8];
            EXPECT_EQ(c.stream.Read(buffer, c.capacity, g_log, mode), -1);
            EXPECT_EQ(errno, c.error);
        }
    // A refused request takes nothing: the open streams read on from where they were.
    EXPECT_EQ(ReadRest(memory), "#NEXUS\n");
    EXPECT_EQ(ReadRest(file), "#NEXUS\n");

    Stowage::MemoryOutputStream memoryOut;
    Stowage::FileOutputStream fileOut((m_folder / "out.nex").string());
    Stowage::MemoryOutputStream closedMemoryOut;
    closedMemoryOut.SetOpen(false);
    Stowage::FileOutputStream closedFileOut((m_folder / "closed.nex").string());
    // Has to succeed, so that the EBADF expected below stands for a plainly closed file and not
    // for an earlier error.
    ASSERT_TRUE(closedFileOut.Close());

    struct OutputCase
    {
        const char* name;
        Stowage::OutputStream& stream;
        std::int32_t size;
        int error;
    };

    // On a closed file even a write of no bytes fails, while an open stream accepts one, as shown
    // after the loop.
    const OutputCase outputCases[] = {
        {"memory, negative", memoryOut, -1, EINVAL},       {"file, negative", fileOut, -1, EINVAL},
        {"closed memory", closedMemoryOut, 1, EBADF},      {"closed file", closedFileOut, 1, EBADF},
        {"closed file, nothing", closedFileOut, 0, EBADF},
    };
    for (const OutputCase& c : outputCases)
    {
        SCOPED_TRACE(c.name);
        errno = 0;
        EXPECT_FALSE(c.stream.Write("x", c.size, g_log));
        EXPECT_EQ(errno, c.error);
    }
    EXPECT_TRUE(memoryOut.Write("ab", 2, g_log));
    EXPECT_TRUE(memoryOut.Write("", 0, g_log));
    EXPECT_EQ(memoryOut.GetData(), "ab");
    EXPECT_TRUE(fileOut.Write("ab", 2, g_log));
    EXPECT_TRUE(fileOut.Close());
    // Only "ab" is in the file: the refused write neither added bytes nor kept later ones from
    // being written.
    EXPECT_EQ(std::filesystem::file_size(m_folder / "out.nex"), 2u);
}

// Atomic because the handler runs on the reader thread while the test thread polls the count.
std::atomic<int> g_signalsCaught{0};

// A handler is needed for the interruption: an ignored signal would leave the blocked read
// undisturbed.
void CountSignal(int)
{
    ++g_signalsCaught;
}

// Whether thread `tid` of this process waits in read(2): its state is S and its system call that
// of read. Where the kernel does not tell the call, the state alone answers.
bool WaitsInRead(pid_t tid)
{
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    std::ifstream stat(task + "/stat");
    std::string line;
    std::getline(stat, line);
    // The thread's name stands in parentheses before the state and may itself hold spaces or a
    // ")", so the last ")" is the one to search from.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || line.compare(close + 1, 3, " S ") != 0)
        return false;
    std::ifstream syscallFile(task + "/syscall");
    long number = -1;
    // The file begins with the number of the system call. For a thread blocked outside any call
    // the kernel gives -1, which is not a read.
    return !(syscallFile >> number) || number == SYS_read;
}

TEST_F(StreamsTest, ReadInterruptedByASignalIsResumed)
{
    // Without SA_RESTART, the signal makes the blocked read(2) fail with EINTR.
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = CountSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    for (std::int32_t mode : {InputStream::kReadBytes, kReadLine})
    {
        SCOPED_TRACE(mode == kReadLine ? "line" : "raw");
        const std::string path = (m_folder / std::to_string(mode)).string();
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        // Open for both directions, so that neither this open nor the stream's has to wait for
        // another end, and so that the empty FIFO makes a read block instead of reporting the end.
        const int feed = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(feed, 0);
        Stowage::FileInputStream stream(path);
        ASSERT_TRUE(stream.IsOpen());
        g_signalsCaught = 0;
        std::atomic<pid_t> readerId{0};
        std::atomic<bool> done{false};
        std::int32_t got = 0;
        int error = 0;
        char buffer[16];
        std::thread reader(
            [&]
            {
                // /proc names threads by their kernel id, which std::thread does not give. Storing
                // it also tells the test thread that the reader has started.
                readerId = static_cast<pid_t>(::syscall(SYS_gettid));
                got = stream.Read(buffer, sizeof buffer, g_log, mode);
                // errno belongs to each thread, so it is copied here, on the thread that made the
                // read. The test looks at it and at got only after the join.
                error = errno;
                done = true;
            });
        // Gives up after 5000 sleeps of a millisecond, so that a condition that never comes true
        // leads on to the checks instead of a hang.
        auto waitFor = [](auto condition)
        {
            for (int i = 0; i < 5000 && !condition(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        // The signal must find the reader inside read(2); sent earlier, it would be handled before
        // the call and interrupt nothing.
        waitFor([&] { return readerId != 0 && WaitsInRead(readerId); });
        ::pthread_kill(reader.native_handle(), SIGUSR1);
        // The bytes are written only once the handler has run and the reader waits again, so they
        // cannot reach the read before its interruption. A stream that gave up instead sets done,
        // which ends the wait too.
        waitFor([&] { return g_signalsCaught > 0 && (done || WaitsInRead(readerId)); });
        ASSERT_EQ(::write(feed, "abc\n", 4), 4);
        reader.join();
        ::close(feed);
        EXPECT_EQ(g_signalsCaught, 1);
        // The four bytes "abc\n" count as 4 in a raw read and as 3 in a line read, which leaves
        // out the break.
        ASSERT_EQ(got, mode == kReadLine ? 3 : 4) << "errno " << error;
        EXPECT_EQ(std::string(buffer, 3), "abc");
        // errno still says EINTR, and the end is the end all the same.
        EXPECT_EQ(ReadOnce(stream, 16, mode), "");
    }
    ::sigaction(SIGUSR1, &previous, nullptr);
}

// errno is set only by a call that fails: a read at the end of a file that finds errno saying
// EINTR from before is the end all the same, not a read to try again. (In a child process, which
// an alarm ends should the read never return.)
TEST_F(StreamsTest, EndOfFileIsTheEndWhateverErrnoHeldBefore)
{
    const std::string path = WriteFile("");
    for (std::int32_t mode : {InputStream::kReadBytes, kReadLine})
    {
        SCOPED_TRACE(mode == kReadLine ? "line" : "raw");
        EXPECT_EXIT(
            {
                ::alarm(5);
                Stowage::FileInputStream stream(path);
                char buffer[16];
                errno = EINTR;
                const std::int32_t got = stream.Read(buffer, sizeof buffer, g_log, mode);
                std::_Exit(got == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A new file gets read and write permission for all that the umask leaves, as any program's
// new file does (root, which the tests may run as, would not notice a missing read bit).
TEST_F(StreamsTest, FileOutputStreamCreatesAFileWithTheModeThatTheUmaskLeaves)
{
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}})
    {
        SCOPED_TRACE(mask);
        const std::string path = (m_folder / ("new" + std::to_string(mask))).string();
        const mode_t previous = ::umask(mask);
        {
            Stowage::FileOutputStream out(path);
            EXPECT_TRUE(out.IsOpen());
        }
        ::umask(previous);
        struct stat info;
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
    }
}

// A write error stays: later writes fail with it, also once the cause has gone, so that a file
// is never written on after a gap. A file-size limit makes the error and is lifted again.
TEST_F(StreamsTest, FileOutputStreamFailsFromItsFirstWriteErrorOn)
{
    const std::string path = (m_folder / "limited.nex").string();
    Stowage::FileOutputStream out(path);
    ASSERT_TRUE(out.IsOpen());
    struct rlimit limit = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    struct rlimit lowered = limit;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    lowered.rlim_cur = 10;
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with EFBIG.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    errno = 0;
    // The limit lets 10 of the 16 bytes into the file. The write must then report failure and not
    // pass the short count off as success.
    const bool written = out.Write("0123456789abcdef", 16, g_log);
    // Saved at once, since the calls that restore the limit and the signal may change errno. The
    // checks come after those calls because the limit holds for the whole process.
    const int error = errno;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(out.GetError(), EFBIG);
    // The limit is lifted by now, so these failures come from the error the stream remembers, for
    // a write of no bytes too.
    for (std::int32_t size : {1, 0})
    {
        errno = 0;
        EXPECT_FALSE(out.Write("x", size, g_log));
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_FALSE(out.Close());
    EXPECT_EQ(out.GetError(), EFBIG);
    // The ten bytes from before the error, with nothing added by the later writes.
    EXPECT_EQ(std::filesystem::file_size(path), 10u);
}

// Runs `fn` with descriptor 0 closed, as when a host is started without standard input, so that
// the first file opened gets it; tells whether descriptor 0 is closed again afterwards.
bool LeavesDescriptorZeroClosed(const std::function<void()>& fn)
{
    // The copy gets a number of at least 3, which keeps it off the standard descriptors and leaves
    // 0 free for the next open, as open(2) takes the lowest free number.
    const int saved = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    ::close(0);
    // Has to return normally: descriptor 0 is put back by the lines below, which an exception
    // would pass over.
    fn();
    // F_GETFD fails on a descriptor that is not open. This is asked before dup2 makes 0 valid
    // again.
    const bool closed = ::fcntl(0, F_GETFD) < 0;
    ::dup2(saved, 0);
    ::close(saved);
    return closed;
}

TEST_F(StreamsTest, FileOnDescriptorZeroIsOpenAndClosedWithItsStream)
{
    const std::string path = WriteFile("#NEXUS\n");
    EXPECT_TRUE(LeavesDescriptorZeroClosed(
        [&]
        {
            // 0 is a valid descriptor. A stream that took it for "no file" would say it is not
            // open, or would leave it open when destroyed, and the helper would then return false.
            Stowage::FileInputStream in(path);
            EXPECT_GE(::fcntl(0, F_GETFD), 0) << "the file did not get descriptor 0";
            EXPECT_TRUE(in.IsOpen());
            EXPECT_EQ(ReadRest(in), "#NEXUS\n");
        }));
    EXPECT_TRUE(LeavesDescriptorZeroClosed(
        [&]
        {
            // Never closed explicitly, so it is the destructor that must free descriptor 0; the
            // size checked at the end shows that the bytes are in the file.
            Stowage::FileOutputStream out(path + ".out");
            EXPECT_GE(::fcntl(0, F_GETFD), 0) << "the file did not get descriptor 0";
            EXPECT_TRUE(out.IsOpen());
            EXPECT_TRUE(out.Write("ab", 2, g_log));
        }));
    EXPECT_EQ(std::filesystem::file_size(path + ".out"), 2u);
}

TEST(FileInputStream, ReadErrorIsNegativeWithErrnoInBothModes)
{
    // Reading this file at offset 0 fails with EIO although it opens.
    for (std::int32_t mode : {InputStream::kReadBytes, kReadLine})
    {
        // Made anew for each mode, so that both meet the error on their first read.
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
    // The path in the URI holds the letter itself as one wide character, neither its two UTF-8
    // bytes nor an escape.
    EXPECT_NE(location.GetPath().find(L"B\u00e4ume.nex"), std::wstring::npos);

    const std::string outPath = path + ".out";
    EXPECT_EQ(Stowage::FileOutputStream(outPath).GetURI(false).GetPath(),
              Bedrock::WidenUtf8(outPath));
    const Bedrock::URI target = Bedrock::URI::FromFilePath(L"/final/trees.nex");
    // With a second argument the bytes go to the first path, while GetURI() names the target
    // given. This suits a file written under a temporary name.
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
        // Unlike a failed write to the file, a refused size does not stay with the stream: Close()
        // still succeeds right after it.
        EXPECT_FALSE(out.Write("y", -1, g_log));
        EXPECT_TRUE(out.Close());
        EXPECT_FALSE(out.Write("late", 4, g_log));
    }
    Stowage::FileInputStream in(path);
    // The whole text is compared, so the refused "y" and the "late" written after Close() must
    // have left nothing behind.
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
