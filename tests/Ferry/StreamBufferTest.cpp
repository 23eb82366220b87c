// The stream buffers over the host's streams, as std::istream and std::ostream use them.

#include <cerrno>
#include <cstdint>
#include <functional>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Ferry/InputStreamBuffer.h"
#include "Ferry/OutputStreamBuffer.h"
#include "Stowage/MemoryStreams.h"
#include "Support/KivAssertions.h"

namespace
{

// Small enough that a few thousand bytes cross several buffer boundaries.
constexpr std::uint32_t kBufferSize = 4096;
// Failure points on and around the buffer's boundaries.
const std::size_t kFailurePoints[] = {0, 1, 4095, 4096, 4097, 8192};

// Keeps every progress call in order as a pair of bytes done and total, so tests can compare the
// whole sequence or just the last report.
struct RecordingMonitor final : Bedrock::IProgressMonitor
{
    void ReportProgress(std::uint64_t done, std::uint64_t total) override
    {
        reports.emplace_back(done, total);
    }

    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
};

// Bytes that differ from their neighbours, so that a lost or repeated piece shows.
std::string Pattern(std::size_t size)
{
    std::string text(size, '\0');
    // The first term alone repeats every 256 bytes, and 4096 is a multiple of 256, so all buffers
    // would look alike and a swapped one would pass. The second term shifts them apart: byte 0 is
    // 0, byte 4096 is 16.
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 131 + i / 251) % 256);
    return text;
}

class StreamBufferTest : public ::testing::Test
{
protected:
    // The log and the monitor belong to the fixture, so they outlive the buffers made in a test
    // body. An output buffer still delivers its last bytes and reports them while it is being
    // destroyed.
    Bedrock::LogContext m_log{Bedrock::ILogContext::kDebug};
    RecordingMonitor m_progress;
};

TEST_F(StreamBufferTest, ReadsEveryByteInOrderAndReportsProgressEachBuffer)
{
    const std::string content = Pattern(10000);
    auto stream = boost::make_shared<Stowage::MemoryInputStream>(content);
    {
        Ferry::InputStreamBuffer buffer(stream, m_log, m_progress, 7, kBufferSize);
        std::istream in(&buffer);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string got((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        EXPECT_EQ(got, content);
        // The iterators read the buffer directly and leave the stream's state alone, so it takes
        // this read to set eof.
        EXPECT_EQ(in.get(), std::char_traits<char>::eof());
        EXPECT_TRUE(in.eof());
        EXPECT_FALSE(in.bad());
    }
    using Report = std::pair<std::uint64_t, std::uint64_t>;
    // One report for each filled buffer: 4096, 8192, then the remaining 1808 bytes. Finding the
    // end adds no report.
    EXPECT_EQ(m_progress.reports,
              (std::vector<Report>{{4096, 10000}, {8192, 10000}, {10000, 10000}}));
    EXPECT_TRUE(m_log.GetEntries().empty());
}

// A reader may size its buffers by what the stream's size says is left; only a hint.
TEST_F(StreamBufferTest, TellsWhatTheStreamsSizeLeavesOnceTheBufferIsUsed)
{
    const std::string content = Pattern(10000);
    auto stream = boost::make_shared<Stowage::MemoryInputStream>(content);
    Ferry::InputStreamBuffer buffer(stream, m_log, m_progress, 0, kBufferSize);
    std::istream in(&buffer);
    // Nothing has been read yet, so the answer comes from the stream's size alone.
    EXPECT_EQ(buffer.in_avail(), 10000);
    std::string got(kBufferSize, '\0');
    in.read(got.data(), kBufferSize);
    // The read took exactly one buffer, so none of it is left and the stream's size answers again:
    // 5904.
    EXPECT_EQ(buffer.in_avail(), 10000 - kBufferSize);
    in.get();
    // This get refilled the buffer and took one byte. While the buffer holds bytes, in_avail
    // counts only those, 4095, and not the 5903 left in all.
    EXPECT_EQ(buffer.in_avail(), kBufferSize - 1);
    got.resize(10000);
    in.read(got.data(), 10000);
    EXPECT_EQ(buffer.in_avail(), 0);
}

// A read larger than the buffer takes what the buffer holds, then reads the stream into the
// caller's bytes, as often as the stream's short reads need, and reports each read's progress.
TEST_F(StreamBufferTest, ShortReadsOfTheStreamStillGiveEveryByte)
{
    const std::string content = Pattern(9000);
    // The chunks run from a single byte to one more than the buffer holds, so short reads fall
    // before and across its boundary.
    for (std::size_t chunk : {1u, 1000u, 4095u, 4097u})
    {
        SCOPED_TRACE(chunk);
        auto stream = boost::make_shared<Stowage::MemoryInputStream>(content);
        stream->LimitChunk(chunk);
        Ferry::InputStreamBuffer buffer(stream, m_log, m_progress, 0, kBufferSize);
        std::istream in(&buffer);
        // Ten bytes first, so that the buffer holds the rest of its first read.
        std::string got(content.size() + 10, '\0');
        in.read(got.data(), 10);
        // Asks for 9000 bytes where 8990 are left, so that the read also meets the end. The count
        // is then 8990, and the resize below trims the text to 9000.
        in.read(got.data() + 10, static_cast<std::streamsize>(got.size() - 10));
        got.resize(10 + static_cast<std::size_t>(in.gcount()));
        EXPECT_EQ(got, content);
        ASSERT_FALSE(m_progress.reports.empty());
        EXPECT_EQ(m_progress.reports.back(), (std::pair<std::uint64_t, std::uint64_t>{9000, 9000}));
        EXPECT_TRUE(in.eof());
        EXPECT_FALSE(in.bad());
    }
}

TEST_F(StreamBufferTest, ReadErrorMakesTheStreamBadNotEnded)
{
    // At 12293 bytes the content is longer than the last failure point, so the error always comes
    // before the natural end.
    const std::string content = Pattern(3 * kBufferSize + 5);
    for (std::size_t n : kFailurePoints)
    {
        SCOPED_TRACE(n);
        auto stream = boost::make_shared<Stowage::MemoryInputStream>(content);
        stream->FailReadAfter(n);
        Ferry::InputStreamBuffer buffer(stream, m_log, m_progress, 0, kBufferSize);
        std::istream in(&buffer);
        std::string got;
        // The buffer raises its error as an exception. std::istream catches it and sets badbit,
        // and throws nothing itself unless told to.
        EXPECT_NO_THROW({
            char c;
            while (in.get(c))
                got += c;
        });
        EXPECT_EQ(got, content.substr(0, n));
        // A reader tells a broken input from a finished one by this pair: eof here would let a cut
        // file pass as complete.
        EXPECT_TRUE(in.bad());
        EXPECT_FALSE(in.eof());

        // Reading in blocks, as a reader does, smaller than the buffer and larger (read from the
        // stream straight into the block): never a byte from past the failure, and bad at the
        // end (a block cut by the failure counts no bytes at all).
        for (const std::size_t blockSize : {1000u, 10000u})
        {
            SCOPED_TRACE(blockSize);
            auto again = boost::make_shared<Stowage::MemoryInputStream>(content);
            again->FailReadAfter(n);
            Ferry::InputStreamBuffer blockBuffer(again, m_log, m_progress, 0, kBufferSize);
            std::istream blocks(&blockBuffer);
            std::string block(blockSize, '\0');
            std::string delivered;
            // The last block may be short, which makes the read fail though bytes arrived, so the
            // count is tested too. The next read on the failed stream counts 0 and ends the loop.
            EXPECT_NO_THROW({
                while (blocks.read(block.data(), static_cast<std::streamsize>(block.size())) ||
                       blocks.gcount() > 0)
                    delivered.append(block, 0, static_cast<std::size_t>(blocks.gcount()));
            });
            // Fewer than n is allowed. With n at 4097 and blocks of 1000, the fifth block meets
            // the failure and counts nothing, which leaves 4000.
            EXPECT_LE(delivered.size(), n);
            EXPECT_EQ(delivered, content.substr(0, delivered.size()));
            EXPECT_TRUE(blocks.bad());
            EXPECT_FALSE(blocks.eof());
        }
    }
}

TEST_F(StreamBufferTest, RefusesAMissingOrClosedStreamAndAnEmptyBuffer)
{
    auto closed = boost::make_shared<Stowage::MemoryInputStream>("x");
    closed->SetOpen(false);
    auto open = boost::make_shared<Stowage::MemoryInputStream>("x");
    auto closedOut = boost::make_shared<Stowage::MemoryOutputStream>();
    closedOut->SetOpen(false);
    auto openOut = boost::make_shared<Stowage::MemoryOutputStream>();
    const boost::shared_ptr<Stowage::InputStream> noStream;
    const boost::shared_ptr<Stowage::OutputStream> noOutStream;

    // The constructor runs inside a callable, so that its exception is thrown within the helper
    // that checks it.
    struct RefusalCase
    {
        const char* name;
        std::function<void()> make;
        const char* source;
        const wchar_t* message;
    };

    // The cases of an empty buffer use open streams, so the size is the only reason to refuse. A
    // null stream and a closed one give the same message.
    const RefusalCase cases[] = {
        {"no input stream",
         [&] { Ferry::InputStreamBuffer(noStream, m_log, m_progress, 0, kBufferSize); },
         "InputStreamBuffer", L"The stream is not open."},
        {"closed input stream",
         [&] { Ferry::InputStreamBuffer(closed, m_log, m_progress, 0, kBufferSize); },
         "InputStreamBuffer", L"The stream is not open."},
        {"empty input buffer", [&] { Ferry::InputStreamBuffer(open, m_log, m_progress, 0, 0); },
         "InputStreamBuffer", L"The buffer size is 0."},
        {"no output stream",
         [&] { Ferry::OutputStreamBuffer(noOutStream, m_log, m_progress, 0, kBufferSize); },
         "OutputStreamBuffer", L"The stream is not open."},
        {"closed output stream",
         [&] { Ferry::OutputStreamBuffer(closedOut, m_log, m_progress, 0, kBufferSize); },
         "OutputStreamBuffer", L"The stream is not open."},
        {"empty output buffer",
         [&] { Ferry::OutputStreamBuffer(openOut, m_log, m_progress, 0, 0); }, "OutputStreamBuffer",
         L"The buffer size is 0."},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto error = KivTest::ExpectKivErrorText(c.make, c.message);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetSourceName(), c.source);
        // No system call failed here, so there is no errno to pass on.
        EXPECT_EQ(error->GetCode(), 0);
    }
}

// Through the buffer itself, not a std::istream (which keeps only a bad state): the read error
// is raised with the stream's errno, or EIO for more bytes than were asked for.
TEST_F(StreamBufferTest, ReadErrorIsRaisedWithItsErrno)
{
    // Answers every read with `extra` bytes past the capacity, or with -1 and `error`.
    struct FailingStream final : Stowage::InputStream
    {
        FailingStream(std::int32_t extra, int error) : extra(extra), error(error) {}

        bool IsOpen() const override { return true; }

        std::int32_t Read(char*, std::int32_t capacity, Bedrock::ILogContext&,
                          std::int32_t) override
        {
            // Set right before returning, so that nothing in between can overwrite it. With
            // `extra` above 0 the read claims more bytes than fit but writes none.
            errno = error;
            return extra > 0 ? capacity + extra : -1;
        }

        Bedrock::URI GetURI(bool) const override { return Bedrock::URI(L"memory", L"x"); }

        std::int32_t extra;
        int error;
    };

    struct ErrorCase
    {
        const char* name;
        std::int32_t extra;
        int error;
        int code;
    };

    // The second case leaves errno at 0, so its EIO can come only from the buffer's own check of
    // the count.
    const ErrorCase cases[] = {
        {"a failed read", 0, EACCES, EACCES},
        {"a byte too many", 1, 0, EIO},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto stream = boost::make_shared<FailingStream>(c.extra, c.error);
        Ferry::InputStreamBuffer buffer(stream, m_log, m_progress, 0, kBufferSize);
        // A new buffer holds nothing, so even this peek at one character has to read the stream.
        const auto error = KivTest::ExpectKivErrorText([&] { buffer.sgetc(); },
                                                       L"Failed to read from the stream.");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetCode(), c.code);
        EXPECT_TRUE(m_progress.reports.empty());
    }
}

// Ways of writing `content` through a std::ostream, in pieces of these sizes (0: one by one with
// put), so that pieces end before, on and after every buffer boundary.
const std::vector<std::size_t> kPieceSizes[] = {
    {0}, {1000}, {4095}, {4096}, {4097}, {20000}, {10, 4086, 4096, 1, 4095, 3, 9000},
};

// Goes through the sizes in turn, starting over when they run out, until the content is written or
// the stream fails. There must be at least one size.
void WriteInPieces(std::ostream& out, const std::string& content, std::vector<std::size_t> sizes)
{
    std::size_t at = 0;
    for (std::size_t i = 0; at < content.size() && out; ++i)
    {
        const std::size_t size = sizes[i % sizes.size()];
        if (size == 0)
        {
            out.put(content[at++]);
            continue;
        }
        // Cuts the last piece to what is left. The sizes 10, 4086, 4096, 1, 4095, 3, 9000 reach
        // 4096, 8192, 8193, 12288 and 12291, and the 9000 then shrinks to 2.
        const std::size_t count = std::min(size, content.size() - at);
        out.write(content.data() + at, static_cast<std::streamsize>(count));
        at += count;
    }
}

TEST_F(StreamBufferTest, EveryByteWrittenReachesTheStreamByDestruction)
{
    const std::string content = Pattern(3 * kBufferSize + 5);
    for (const auto& sizes : kPieceSizes)
    {
        SCOPED_TRACE(::testing::PrintToString(sizes));
        auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
        // The monitor is shared by all rounds, so without this an earlier round's report could
        // satisfy the check below.
        m_progress.reports.clear();
        {
            Ferry::OutputStreamBuffer buffer(stream, m_log, m_progress, 0, kBufferSize);
            std::ostream out(&buffer);
            WriteInPieces(out, content, sizes);
            EXPECT_TRUE(out.good());
            // Some bytes may still wait in the buffer; only its destruction at the end of this
            // scope has to deliver them.
            EXPECT_LE(stream->GetData().size(), content.size());
        }
        EXPECT_EQ(stream->GetData(), content);
        ASSERT_FALSE(m_progress.reports.empty());
        EXPECT_EQ(m_progress.reports.back().first, content.size());
    }
}

TEST_F(StreamBufferTest, FlushDeliversWhatIsBuffered)
{
    auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
    Ferry::OutputStreamBuffer buffer(stream, m_log, m_progress, 0, kBufferSize);
    std::ostream out(&buffer);
    out << "#NEXUS\n";
    // Seven bytes do not fill the buffer, so the stream has seen none of them until the flush.
    EXPECT_EQ(stream->GetData(), "");
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(stream->GetData(), "#NEXUS\n");
    out << "END;\n" << std::flush;
    EXPECT_EQ(stream->GetData(), "#NEXUS\nEND;\n");

    // A count below 1 puts nothing; a negative one is no size to copy.
    EXPECT_EQ(buffer.sputn("xyz", 0), 0);
    EXPECT_EQ(buffer.sputn("xyz", -1), 0);
    // A sync with nothing waiting succeeds and writes nothing.
    EXPECT_EQ(buffer.pubsync(), 0);
    EXPECT_EQ(stream->GetData(), "#NEXUS\nEND;\n");
}

TEST_F(StreamBufferTest, WriteErrorMakesTheStreamBadAndKeepsExactlyTheBytesBefore)
{
    const std::string content = Pattern(3 * kBufferSize + 5);
    for (const auto& sizes : kPieceSizes)
        for (std::size_t n : kFailurePoints)
        {
            SCOPED_TRACE(::testing::PrintToString(sizes) + " failing after " + std::to_string(n));
            auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
            stream->FailWriteAfter(n);
            {
                Ferry::OutputStreamBuffer buffer(stream, m_log, m_progress, 0, kBufferSize);
                std::ostream out(&buffer);
                EXPECT_NO_THROW({
                    WriteInPieces(out, content, sizes);
                    out.flush();
                });
                EXPECT_TRUE(out.bad());

                // The buffer stays failed: nothing more is taken, even past the std::ostream.
                const std::size_t writes = stream->GetWriteCount();
                // sputc stores a character without asking the buffer while there is room, so a
                // failed buffer must leave no room for it to be refused here.
                EXPECT_EQ(buffer.sputc('x'), std::char_traits<char>::eof());
                EXPECT_EQ(buffer.sputn("xyz", 3), 0);
                EXPECT_EQ(buffer.pubsync(), -1);
                EXPECT_EQ(stream->GetWriteCount(), writes);
            }
            // Checked after destruction: the destructor must not try the lost bytes again, and a
            // write cut by the failure keeps its first part.
            EXPECT_EQ(stream->GetData(), content.substr(0, n));
        }
}

TEST_F(StreamBufferTest, WriteErrorAtDestructionStaysInside)
{
    auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
    stream->FailWriteAfter(3);
    // The bytes are fewer than a buffer, so the first write happens in the destructor. An
    // exception leaving a destructor ends the program by default, so the error has to be swallowed
    // there; the three bytes before it remain.
    EXPECT_NO_THROW({
        Ferry::OutputStreamBuffer buffer(stream, m_log, m_progress, 0, kBufferSize);
        std::ostream out(&buffer);
        out << "#NEXUS\n";
    });
    EXPECT_EQ(stream->GetData(), "#NE");
}

} // namespace
