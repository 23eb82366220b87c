// The checks that reach the plug-in's classes directly: the reader, the content check and the
// host's tree model.

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include <boost/make_shared.hpp>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Bedrock/Text.h"
#include "Ferry/InputStreamBuffer.h"
#include "FuzzChecks.h"
#include "ImportExport/KivImportExport/KivFormat.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "ImportExport/KivImportExport/NexusTreeReader.h"
#include "Plx/CTree.h"
#include "Plx/KivData.h"
#include "Stowage/MemoryStreams.h"

namespace KivFuzz
{

namespace
{

constexpr std::size_t kNoFault = std::numeric_limits<std::size_t>::max();

// The parameters of the variants of one input come from its bytes, so that a finding replays.
std::uint64_t Hash(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct ReadOutcome
{
    bool ok = false;
    std::string newick;
    Plx::KivData::TranslateTable table;
    std::wstring error;
};

bool operator==(const ReadOutcome& a, const ReadOutcome& b)
{
    return a.ok == b.ok && a.newick == b.newick && a.table == b.table && a.error == b.error;
}

// Reads `bytes` the way the importer does, over a stream that delivers at most `chunk` bytes a
// read and fails once `failAfter` bytes are delivered.
ReadOutcome Read(const std::string& bytes, std::size_t chunk, std::size_t failAfter)
{
    auto stream = boost::make_shared<Stowage::MemoryInputStream>(bytes);
    stream->LimitChunk(chunk);
    stream->FailReadAfter(failAfter);
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    Bedrock::NullProgressMonitor progress;
    Ferry::InputStreamBuffer buffer(stream, log, progress, 0, 4096);
    std::istream in(&buffer);

    // A record that already holds something shows whether a failed read leaves it alone.
    Plx::KivData record;
    record.SetNewick("(before);");
    record.SetTranslateTable({{"before", "entry"}});
    ReadOutcome outcome;
    try
    {
        KivImportExport::NexusTreeReader reader(in);
        record.Accept(reader);
        outcome.ok = true;
        outcome.newick = record.GetNewick();
        outcome.table = record.GetTranslateTable();
        Require(stream->GetPosition() == bytes.size(), "the reader stopped before the end");
    }
    catch (const Bedrock::Exception& e)
    {
        outcome.error = e.GetMessageText();
        Require(record.GetNewick() == "(before);" && record.GetTranslateTable().size() == 1 &&
                    record.GetTranslateTable().count("before") == 1,
                "a failed read changed the record");
    }
    Require(log.GetEntries().empty(), "the reader logged");
    return outcome;
}

// What every record that the reader makes looks like, whatever the input.
void CheckRecordShape(const std::string& newick, const Plx::KivData::TranslateTable& table)
{
    Require(newick.size() >= 2 && newick.front() == '(' && newick.back() == ';',
            "the Newick text does not run from \"(\" to \";\"");
    // Comments and line breaks never reach the collected text.
    Require(newick.find_first_of("[\r\n") == std::string::npos,
            "a comment or line break in the Newick text");
    const std::size_t close = newick.rfind(')');
    Require(close != std::string::npos && newick.find(';', close) == newick.size() - 1,
            "the Newick text does not end at the first \";\" after its last \")\"");
    Require(!table.empty(), "a record without entries");
    for (const auto& [label, name] : table)
    {
        Require(std::none_of(label.begin(), label.end(), IsSpace), "a blank in a label");
        Require(label.find('[') == std::string::npos, "a comment in a label");
        Require(name.find_first_of(",;'[\r\n") == std::string::npos, "an uncleaned leaf name");
    }
}

bool IsReaderError(const std::wstring& text)
{
    using namespace KivImportExport;
    for (std::uint32_t id :
         {kNoTreesBlock, kNoTranslateEntries, kTreesBlockNotClosed, kNoNewickTree})
        if (text == KivString(id))
            return true;
    return false;
}

} // namespace

void CheckReader(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::uint64_t hash = Hash(data, size);

    const ReadOutcome whole = Read(bytes, kNoFault, kNoFault);
    if (whole.ok)
        CheckRecordShape(whole.newick, whole.table);
    else
        Require(IsReaderError(whole.error), "not one of the reader's errors");

    // Short reads change nothing: the same record or the same error.
    static const std::size_t kChunks[] = {1, 2, 3, 7, 511, 4095, 4097, 65537};
    std::size_t chunk = kChunks[hash % (sizeof kChunks / sizeof kChunks[0])];
    // Byte-sized reads of a long input cost much and find nothing that short inputs do not.
    if (size > 8192)
        chunk = std::max<std::size_t>(chunk, 511);
    Require(Read(bytes, chunk, kNoFault) == whole, "short reads changed the outcome");

    // The reader always reads to the end of input, so a read error anywhere is reported as one.
    const std::size_t failAfter = static_cast<std::size_t>((hash >> 16) % (size + 1));
    const ReadOutcome failed = Read(bytes, chunk, failAfter);
    Require(!failed.ok && failed.error == KivImportExport::KivString(KivImportExport::kReadFailed),
            "a read error did not give the read error");
}

namespace
{

// One Read that delivers the bytes it was given, as many as fit, and answers `count`, whatever
// that is; or raises.
class ScriptedStream final : public Stowage::InputStream
{
public:
    ScriptedStream(const std::string& bytes, std::int32_t count, bool raise)
        : m_bytes(bytes), m_count(count), m_raise(raise)
    {
    }

    bool IsOpen() const override { return true; }

    std::int32_t Read(char* buffer, std::int32_t capacity, Bedrock::ILogContext&,
                      std::int32_t mode) override
    {
        ++m_calls;
        m_capacity = capacity;
        m_mode = mode;
        if (m_raise)
            throw Bedrock::Exception(L"scripted read failure", 0);
        m_written = std::min<std::size_t>(capacity > 0 ? capacity : 0, m_bytes.size());
        std::memcpy(buffer, m_bytes.data(), m_written);
        return m_count;
    }

    Bedrock::URI GetURI(bool) const override { return Bedrock::URI(L"memory", L"memory.nex"); }

    int m_calls = 0;
    std::int32_t m_capacity = 0;
    std::int32_t m_mode = 0;
    std::size_t m_written = 0;

private:
    std::string m_bytes;
    std::int32_t m_count;
    bool m_raise;
};

Stowage::Format& Format()
{
    static std::unique_ptr<Stowage::Format> format(LoadFormat(0));
    return *format;
}

} // namespace

void CheckContentCheck(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 4096));
    const std::uint64_t hash = Hash(data, size);
    const std::size_t lineEnd = std::min(bytes.find_first_of("\r\n"), bytes.size());
    const std::int32_t kCounts[] = {
        static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), 512)),
        static_cast<std::int32_t>(std::min<std::size_t>(lineEnd, 512)),
        0,
        -1,
        6,
        512,
        513,
        std::numeric_limits<std::int32_t>::max(),
        std::numeric_limits<std::int32_t>::min(),
        static_cast<std::int32_t>(hash % 1200) - 600};
    for (std::int32_t count : kCounts)
    {
        auto stream = boost::make_shared<ScriptedStream>(bytes, count, false);
        const bool answer = Format().CheckContent(stream);
        Require(stream->m_calls == 1 && stream->m_capacity == 512 && stream->m_mode == 113,
                "the content check did not make its one read of 512 bytes");
        // The buffer starts as zeros, so bytes that the read did not deliver end the text.
        bool expected = false;
        if (count > 0 && count <= 512)
        {
            std::string text = bytes.substr(0, std::min<std::size_t>(count, stream->m_written));
            text = text.substr(0, text.find('\0'));
            expected = Bedrock::ToUpper(WithoutHeaderBlanks(text)) == "#NEXUS";
        }
        Require(answer == expected,
                "wrong content check answer for count " + std::to_string(count));
    }

    Require(!Format().CheckContent(nullptr), "an empty stream pointer was taken for NEXUS");
    auto raising = boost::make_shared<ScriptedStream>(bytes, 6, true);
    try
    {
        Format().CheckContent(raising);
        throw CheckFailed("a failing read was swallowed by the content check");
    }
    catch (const Bedrock::Exception& e)
    {
        Require(std::wstring(e.GetMessageText()) == L"scripted read failure",
                "the content check changed the stream's exception");
    }
}

namespace
{

struct Labels
{
    explicit Labels(std::int32_t count)
    {
        for (std::int32_t i = 0; i < count; ++i)
            texts.push_back(std::to_string(i));
        for (std::string& text : texts)
            pointers.push_back(text.data());
        // Never a null array, even for no labels or a negative count.
        pointers.push_back(nullptr);
    }

    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

bool SameTree(const Plx::CTree& a, const Plx::CTree& b)
{
    if (a.GetNodeCount() != b.GetNodeCount() || a.GetLeafCount() != b.GetLeafCount())
        return false;
    for (std::size_t i = 0; i < a.GetNodeCount(); ++i)
    {
        const Plx::CTree::Node x = a.GetNodes()[i];
        const Plx::CTree::Node y = b.GetNodes()[i];
        if (x.parent != y.parent || x.label != y.label || x.branchLength != y.branchLength ||
            x.hasBranchLength != y.hasBranchLength || x.leafIndex != y.leafIndex ||
            !std::equal(x.children.begin(), x.children.end(), y.children.begin(), y.children.end()))
            return false;
    }
    for (std::size_t i = 0; i < a.GetLeafCount(); ++i)
        if (a.GetBoundLabel(i) != b.GetBoundLabel(i))
            return false;
    return true;
}

// Node 0 is the root, parents come before their children, children name their parent, and the
// leaves are numbered 0, 1, 2, ... in node order.
void CheckTreeShape(const Plx::CTree& tree, std::int32_t count)
{
    const Plx::CTree::NodeList nodes = tree.GetNodes();
    Require(!nodes.empty() && nodes[0].parent == -1, "no root");
    Require(tree.GetLeafCount() == static_cast<std::size_t>(count), "wrong number of leaves");
    std::int32_t nextLeaf = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const Plx::CTree::Node node = nodes[i];
        Require(i == 0 || (node.parent >= 0 && static_cast<std::size_t>(node.parent) < i),
                "a parent after its child");
        for (std::int32_t child : node.children)
            Require(child > 0 && static_cast<std::size_t>(child) < nodes.size() &&
                        nodes[child].parent == static_cast<std::int32_t>(i),
                    "a child that does not name its parent");
        if (node.children.empty())
            Require(node.leafIndex == nextLeaf++, "leaves out of order");
        else
            Require(node.leafIndex == -1, "an inner node numbered as a leaf");
        Require(node.hasBranchLength || node.branchLength.empty(), "a length without its flag");
    }
    Require(nextLeaf == count, "leaf numbers do not match the count");
    for (std::int32_t i = 0; i < count; ++i)
        Require(tree.GetBoundLabel(i) == std::to_string(i), "a leaf bound to the wrong label");
}

} // namespace

void CheckNewickParser(const std::uint8_t* data, std::size_t size)
{
    // The parser sees the text up to its first NUL byte, as a C string.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* newick = text.c_str();
    const std::size_t commas = std::count(newick, newick + std::strlen(newick), ',');
    // Every inner node with k children holds k - 1 commas, so a tree of this text (without commas
    // in quoted labels or comments) has this many leaves.
    const auto leaves = static_cast<std::int32_t>(std::min<std::size_t>(commas + 1, 1 << 20));
    const std::uint64_t hash = Hash(data, size);
    const std::int32_t kOtherCounts[] = {-1, 0, leaves - 1, leaves + 1,
                                         std::numeric_limits<std::int32_t>::min()};
    const std::int32_t other = kOtherCounts[hash % (sizeof kOtherCounts / sizeof kOtherCounts[0])];

    for (std::int32_t count : {leaves, other})
    {
        Labels labels(std::max(count, 0));
        Labels before(2);
        Plx::CTree tree;
        Require(tree.SetupFromNewick("(a,b);", before.pointers.data(), 2) == 0,
                "a plain tree was refused");
        Plx::CTree unchanged;
        unchanged.SetupFromNewick("(a,b);", before.pointers.data(), 2);

        if (tree.SetupFromNewick(newick, labels.pointers.data(), count) != 0)
        {
            Require(SameTree(tree, unchanged), "a refused text changed the tree");
            continue;
        }
        CheckTreeShape(tree, count);
        for (int flags = 0; flags < 4; ++flags)
        {
            const std::string written = tree.WriteNewickTreeBlock(flags & 1, flags & 2);
            Require(!written.empty() && written.back() == ';', "a written tree without \";\"");
            Require(written.find('\0') == std::string::npos, "a NUL byte in a written tree");
            // What the model writes, it reads back to the same text.
            Plx::CTree again;
            Require(again.SetupFromNewick(written.c_str(), labels.pointers.data(), count) == 0,
                    "the model refused its own text: " + written.substr(0, 200));
            Require(again.WriteNewickTreeBlock(flags & 1, flags & 2) == written,
                    "the model's own text read back differently");
        }
    }
}

} // namespace KivFuzz
