// Round trips through the importer and exporter: what a file reads as is written back so that
// it reads the same again.

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "ImportExport/KivImportExport/KivDataObjectFactory.h"
#include "ImportExport/KivImportExport/KivFormat.h"
#include "Plx/KivData.h"
#include "Stowage/FileStreams.h"
#include "Stowage/MemoryStreams.h"
#include "Support/Corpus.h"

namespace
{

namespace fs = std::filesystem;
using namespace KivImportExport;
using Table = Plx::KivData::TranslateTable;

boost::shared_ptr<Plx::KivData> Import(const boost::shared_ptr<Stowage::InputStream>& stream)
{
    KivFormat format;
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    Bedrock::NullProgressMonitor progress;
    auto document = format.CreateImporter(stream, 0, nullptr)->Import({}, log, progress, 0);
    return boost::dynamic_pointer_cast<IKivDataObject>(document)->GetData();
}

boost::shared_ptr<Plx::KivData> Import(const std::string& text)
{
    return Import(boost::make_shared<Stowage::MemoryInputStream>(text));
}

std::string Export(const boost::shared_ptr<Plx::KivData>& record)
{
    KivFormat format;
    Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
    Bedrock::NullProgressMonitor progress;
    auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
    auto document = KivDataObjectFactory::Create();
    document->SetData(record);
    EXPECT_TRUE(format.CreateExporter(stream, 0, nullptr)
                    ->Export(boost::dynamic_pointer_cast<Stowage::IDataObject>(document), log,
                             progress, 0));
    return stream->GetData();
}

// Writes `record`, reads the text back and writes that again: the second record must equal the
// first, and the second text the first.
void ExpectRoundTrip(const boost::shared_ptr<Plx::KivData>& record)
{
    const std::string text = Export(record);
    const auto again = Import(text);
    EXPECT_EQ(again->GetNewick(), record->GetNewick()) << text;
    EXPECT_EQ(again->GetTranslateTable(), record->GetTranslateTable()) << text;
    EXPECT_EQ(Export(again), text);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool HoldsKeyword(const std::string& text)
{
    for (const char* keyword : {"TRANSLATE", "TREE", "END"})
    {
        if (text.find(keyword) != std::string::npos)
            return true;
    }
    return false;
}

// What the written form keeps. A name loses its blanks (written as underscores, and a name ends
// at its first blank when read) and its quotes, and the reader drops "," and ";" from names. A
// keyword makes a line give no entry, "[" opens a comment, and a "(" ahead of the TREE line
// would start the tree there. Labels are written and read as they are.
bool KeptByTheWrittenForm(const std::string& label, const std::string& name)
{
    const auto unsafe = [](const std::string& text, const char* also)
    {
        return std::any_of(text.begin(), text.end(),
                           [also](char c)
                           {
                               return IsSpace(c) || c == '(' || c == '[' ||
                                      std::string_view(also).find(c) != std::string_view::npos;
                           }) ||
               HoldsKeyword(text);
    };
    return !label.empty() && !unsafe(label, "") && !unsafe(name, ",;'");
}

// Random records whose labels and names are all kept by the written form, with a random binary
// tree over the labels as the Newick text.
class RecordGenerator
{
public:
    explicit RecordGenerator(unsigned seed) : m_random(seed) {}

    boost::shared_ptr<Plx::KivData> Next()
    {
        Table table;
        const std::size_t size = Uniform(1, 30);
        while (table.size() < size)
        {
            std::string label = Text(1, 6, true);
            std::string name = Text(0, 12, false);
            if (KeptByTheWrittenForm(label, name))
                table.emplace(std::move(label), std::move(name));
        }
        std::vector<std::string> trees;
        for (const auto& entry : table)
            trees.push_back(entry.first + Length());
        while (trees.size() > 1)
        {
            std::swap(trees[Uniform(0, trees.size() - 1)], trees.back());
            std::string right = std::move(trees.back());
            trees.pop_back();
            std::string& left = trees[Uniform(0, trees.size() - 1)];
            left = "(" + left + "," + right + ")" + Length();
        }
        if (trees.front().front() != '(')
            trees.front() = "(" + trees.front() + ")";
        auto record = boost::make_shared<Plx::KivData>();
        record->SetNewick(trees.front() + ";");
        record->SetTranslateTable(table);
        return record;
    }

private:
    std::size_t Uniform(std::size_t low, std::size_t high)
    {
        return std::uniform_int_distribution<std::size_t>(low, high)(m_random);
    }

    // Mostly the letters, digits and underscores of real names, now and then any byte at all;
    // labels may also hold the punctuation that only names lose.
    std::string Text(std::size_t shortest, std::size_t longest, bool label)
    {
        static const std::string kCommon =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_._-|";
        std::string text;
        const std::size_t length = Uniform(shortest, longest);
        while (text.size() < length)
        {
            char c = Uniform(0, 9) == 0 ? static_cast<char>(Uniform(0, 255))
                                        : kCommon[Uniform(0, kCommon.size() - 1)];
            if (label || (c != ',' && c != ';' && c != '\''))
                text += c;
        }
        return text;
    }

    std::string Length()
    {
        return Uniform(0, 2) == 0 ? "" : ":0." + std::to_string(Uniform(0, 999));
    }

    std::mt19937 m_random;
};

TEST(RoundTrip, KeepsGeneratedRecords)
{
    RecordGenerator generator(20261222);
    for (int i = 0; i < 300; ++i)
    {
        SCOPED_TRACE("record " + std::to_string(i));
        ExpectRoundTrip(generator.Next());
        if (HasFailure())
            break;
    }
}

TEST(RoundTrip, KeepsWhatTheWrittenFormCanHold)
{
    // One of each kind that the written form treats: quoted and empty names, labels with the
    // punctuation that names lose, bytes past ASCII, and "]" outside a comment.
    auto record = boost::make_shared<Plx::KivData>();
    record->SetNewick("((1:0.5,'x;'),(10,2)]);");
    record->SetTranslateTable(
        {{"1", "Alpha"}, {"10", "Beta_1"}, {"2", ""}, {"'x;'", "a)b]c"}, {"\x80", "\xff"}});
    ExpectRoundTrip(record);
}

const fs::path kCorpus = KivTest::CorpusFolder();
using KivTest::CorpusFiles;

class CorpusRoundTrip : public testing::TestWithParam<std::string>
{
};

TEST_P(CorpusRoundTrip, KeepsWhatAFileReadsAs)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus of NEXUS files at " << kCorpus;
    const std::string path = (kCorpus / GetParam()).string();
    boost::shared_ptr<Plx::KivData> record;
    try
    {
        record = Import(boost::make_shared<Stowage::FileInputStream>(path));
    }
    catch (const Bedrock::Exception& e)
    {
        GTEST_SKIP() << "does not import: " << e.what();
    }
    for (const auto& [label, name] : record->GetTranslateTable())
    {
        if (!KeptByTheWrittenForm(label, name))
            GTEST_SKIP() << "the written form cannot keep the entry '" << label << "' to '" << name
                         << "'";
    }
    ExpectRoundTrip(record);
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusRoundTrip, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<std::string>& info)
                         { return KivTest::CorpusTestName(info.param); });

} // namespace
