/*
 * Feeds each NEXUS file of a corpus folder to the reader and accepts two outcomes: a record with a
 * plausible tree and table, or one of four errors about the file's content. CorpusFiles() supplies
 * the names that instantiate the parameterized test, and CorpusTestName labels each instance. An
 * empty name means there is no corpus, and the test is skipped.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Stowage/FileStreams.h"
#include "Support/Corpus.h"
#include "Support/NexusFixtures.h"

namespace
{

namespace fs = std::filesystem;

const fs::path kCorpus = KivTest::CorpusFolder();
using KivTest::CorpusFiles;

class NexusCorpus : public testing::TestWithParam<std::string>
{
};

TEST_P(NexusCorpus, GivesARecordOrAReaderError)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus of NEXUS files at " << kCorpus;
    const std::string path = (kCorpus / GetParam()).string();
    auto stream = boost::make_shared<Stowage::FileInputStream>(path);
    ASSERT_TRUE(stream->IsOpen()) << path;
    try
    {
        auto record = KivTest::ReadNexus(stream);
        const std::string& newick = record->GetNewick();
        // Fatal, because front() and back() are undefined on an empty string.
        ASSERT_FALSE(newick.empty());
        EXPECT_EQ(newick.front(), '(');
        EXPECT_EQ(newick.back(), ';');
        EXPECT_FALSE(record->GetTranslateTable().empty());
    }
    catch (const Bedrock::Exception& e)
    {
        using namespace KivImportExport;
        const std::wstring text = e.GetMessageText();
        // kReadFailed is not in this list, so a read error on a corpus file fails the test.
        EXPECT_TRUE(text == KivString(kNoTreesBlock) || text == KivString(kNoTranslateEntries) ||
                    text == KivString(kTreesBlockNotClosed) || text == KivString(kNoNewickTree))
            << e.what();
        EXPECT_EQ(e.GetSourceName(), "NexusTreeReader");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, NexusCorpus, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<std::string>& info)
                         { return KivTest::CorpusTestName(info.param); });

} // namespace
