// Every input that a fuzz target ever caught, under fuzz/regressions/<target>/, and the real-file
// corpus, run through the same checks as the fuzz targets, in the normal build.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "FuzzChecks.h"

namespace
{

using CheckFn = void (*)(const std::uint8_t*, std::size_t);

// The name is also the folder under fuzz/regressions. The two must match, since a folder that does
// not exist counts as having no inputs.
struct Target
{
    const char* name;
    CheckFn check;
};

const Target kTargets[] = {
    {"NexusTreeReaderFuzz", KivFuzz::CheckReader},
    {"ContentCheckFuzz", KivFuzz::CheckContentCheck},
    {"NewickParserFuzz", KivFuzz::CheckNewickParser},
    {"PluginImportFuzz", KivFuzz::CheckPluginImport},
    {"RoundTripFuzz", KivFuzz::CheckRoundTrip},
};

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

void RunCheck(CheckFn check, const std::filesystem::path& file)
{
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    // A failed assertion leaves RunCheck alone, so the caller goes on with the next file.
    ASSERT_TRUE(in) << "cannot read " << file;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    // An empty vector may give a null pointer. Reserving a byte provides a real address for an
    // empty file, while the size passed on stays 0.
    data.reserve(1);
    try
    {
        check(data.data(), bytes.size());
    }
    catch (const KivFuzz::CheckFailed& e)
    {
        // Recorded rather than rethrown, so that one bad input does not hide the results of those
        // after it.
        ADD_FAILURE() << e.what();
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << "unexpected " << typeid(e).name() << ": " << e.what();
    }
}

TEST(FuzzRegression, CaughtInputsHold)
{
    const std::filesystem::path root = std::filesystem::path(KIV_SOURCE_DIR) / "fuzz/regressions";
    std::size_t count = 0;
    for (const Target& target : kTargets)
    {
        SCOPED_TRACE(target.name);
        for (const auto& file : FilesIn(root / target.name))
        {
            RunCheck(target.check, file);
            ++count;
        }
    }
    // The number goes into the test report, where a run that found no inputs shows as 0.
    RecordProperty("inputs", static_cast<int>(count));
}

// Unlike the regressions, which run under their own target, these files go through each check in
// turn.
void RunEveryCheck(const std::vector<std::filesystem::path>& files)
{
    for (const Target& target : kTargets)
    {
        SCOPED_TRACE(target.name);
        for (const auto& file : files)
            RunCheck(target.check, file);
    }
}

// The seeds of the fuzz targets hold under every check.
TEST(FuzzRegression, ExamplesHold)
{
    RunEveryCheck(FilesIn(std::filesystem::path(KIV_SOURCE_DIR) / "examples"));
}

TEST(FuzzRegression, CorpusFilesHold)
{
    const std::filesystem::path corpus = std::filesystem::path(KIV_CORPUS_DIR) / "nexus";
    // A missing corpus skips the test, but a folder without files fails it below, as the test
    // would otherwise pass without checking anything.
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    const std::vector<std::filesystem::path> files = FilesIn(corpus);
    ASSERT_FALSE(files.empty());
    RunEveryCheck(files);
}

} // namespace
