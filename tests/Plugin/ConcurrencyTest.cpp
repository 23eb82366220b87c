// A host may import and export on several threads at once, each with its own importer or
// exporter and streams, all through one format descriptor of one loaded module. Every thread
// runs the same varied jobs (content checks, imports that succeed, fail or meet a read error,
// exports that succeed or meet a write error, and the conversions to and from the tree model) in
// its own order, and each job must come out as it does on one thread. Built with
// -DKIV_SANITIZE_THREAD=ON (./dev test-thread), ThreadSanitizer checks the same runs for races.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "Bedrock/Text.h"
#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "Plx/CTree.h"
#include "Plx/KivDataModel.h"
#include "Stowage/MemoryStreams.h"
#include "Support/LoadedPlugin.h"
#include "Support/WorkedExamples.h"

namespace
{

constexpr int kThreads = 8;
constexpr int kRounds = 16;

struct Job
{
    std::string text;
    std::size_t failReadAfter = std::string::npos;
    std::size_t failWriteAfter = std::string::npos;
};

// A TREES block of `leaves` leaves, shaped by `seed`: a ladder or a balanced tree, with or
// without branch lengths, quoted names, CR LF line ends and a skipped block before it.
std::string TreesFile(int leaves, int seed)
{
    const char* eol = seed % 3 == 0 ? "\r\n" : "\n";
    std::string text = std::string("#NEXUS") + eol;
    if (seed % 2 == 0)
        text += std::string("BEGIN TAXA;") + eol + "DIMENSIONS NTAX=" + std::to_string(leaves) +
                ";" + eol + "END;" + eol;
    text += std::string("BEGIN TREES;") + eol + "\tTRANSLATE" + eol;
    for (int i = 1; i <= leaves; ++i)
    {
        const std::string name = "Leaf_" + std::to_string(i * seed % 997);
        text += "\t\t" + std::to_string(i) + " " + (seed % 4 == 1 ? "'" + name + "'" : name) +
                (i < leaves ? "," : ";") + eol;
    }
    const std::string length = seed % 5 == 0 ? "" : ":0." + std::to_string(seed);
    std::vector<std::string> subtrees;
    for (int i = 1; i <= leaves; ++i)
        subtrees.push_back(std::to_string(i) + length);
    while (subtrees.size() > 1)
    {
        std::vector<std::string> joined;
        if (seed % 2 == 0)
            for (std::size_t i = 0; i < subtrees.size(); i += 2)
                joined.push_back(i + 1 < subtrees.size()
                                     ? "(" + subtrees[i] + "," + subtrees[i + 1] + ")" + length
                                     : subtrees[i]);
        else
        {
            joined.assign(subtrees.begin(), subtrees.end() - 2);
            joined.push_back("(" + subtrees[subtrees.size() - 2] + "," + subtrees.back() + ")" +
                             length);
        }
        subtrees = std::move(joined);
    }
    return text + "\tTREE tree = [&R] " + subtrees[0] + ";" + eol + "END;" + eol;
}

std::vector<Job> Jobs()
{
    std::vector<Job> jobs;
    for (int seed = 1; seed <= 24; ++seed)
        jobs.push_back({TreesFile(1 + seed * seed % 400, seed)});
    jobs.push_back({KivTest::kReadExample});
    jobs.push_back({"#NEXUS\nBEGIN TAXA;\nEND;\n"});
    jobs.push_back({"#NEXUS\nBEGIN TREES;\nTREE t = (1,2);\nEND;\n"});
    jobs.push_back({"#NEXUS\nBEGIN TREES;\nTRANSLATE\n1 a;\nTREE t = (1);\n"});
    jobs.push_back({"not NEXUS at all"});
    jobs.push_back({TreesFile(300, 7), 5000});
    jobs.push_back({TreesFile(300, 8), std::string::npos, 4097});
    jobs.push_back({TreesFile(20, 9), std::string::npos, 0});
    jobs.push_back({"#NEXUS\nBEGIN TREES;\nTRANSLATE\n1 a,\n2 b;\nTREE t = (1,(2);\nEND;\n"});
    return jobs;
}

std::string Describe(const std::optional<Bedrock::Exception>& error)
{
    return error ? "raised " + std::string(error->what()) + "\n" : "";
}

// Everything that a job gives, as text: what the content check says, the imported record or the
// report, the exported bytes or the report, and the tree model's Newick text and relabelled
// record.
std::string RunJob(const KivTest::LoadedPlugin& plugin, const Job& job)
{
    std::string result =
        plugin.GetFormat().CheckContent(boost::make_shared<Stowage::MemoryInputStream>(job.text))
            ? "NEXUS\n"
            : "not NEXUS\n";
    auto input = boost::make_shared<Stowage::MemoryInputStream>(job.text);
    input->FailReadAfter(job.failReadAfter);
    KivTest::Imported imported = plugin.Import(input);
    result += Describe(imported.error);
    for (const auto& entry : imported.log)
        result += "logged " + Bedrock::NarrowUtf8(entry.message) + "\n";
    if (!imported.document)
        return result;
    const Plx::KivData& record = *imported.document->GetData();
    result += record.GetNewick() + "\n";
    for (const auto& [label, name] : record.GetTranslateTable())
        result += label + "\t" + name + "\n";

    auto output = boost::make_shared<Stowage::MemoryOutputStream>();
    output->FailWriteAfter(job.failWriteAfter);
    const KivTest::Exported exported = plugin.Export(imported.document, output);
    result += (exported.written ? "written\n" : "not written\n") + Describe(exported.error);
    result += output->GetData();

    Plx::KivDataModel model;
    model.SetTree(std::make_unique<Plx::CTree>());
    Plx::KivData::TranslateTable table;
    try
    {
        imported.document->StoreToModel(model, table);
    }
    catch (const Bedrock::Exception& e)
    {
        // The model refuses a tree that it cannot set up; that is an outcome like the others.
        return result + "model: " + e.what() + "\n";
    }
    std::vector<std::string> names;
    for (const auto& entry : table)
        names.push_back(entry.second);
    imported.document->LoadFromModel(model, names);
    result += model.GetTree()->WriteNewickTreeBlock(true, true) + "\n";
    result += imported.document->GetData()->GetNewick() + "\n";
    return result;
}

TEST(Concurrency, ThreadsSharingOneFormatGetWhatOneThreadGets)
{
    const KivTest::LoadedPlugin plugin;
    const std::vector<Job> jobs = Jobs();
    std::vector<std::string> expected;
    for (const Job& job : jobs)
        expected.push_back(RunJob(plugin, job));

    // Each thread keeps what it got, to be compared here once all are done.
    std::vector<std::vector<std::string>> got(kThreads, std::vector<std::string>(jobs.size()));
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // All start together, so that the jobs overlap.
                --waiting;
                while (waiting.load() > 0)
                    std::this_thread::yield();
                for (int round = 0; round < kRounds; ++round)
                    for (std::size_t k = 0; k < jobs.size(); ++k)
                    {
                        // Each thread its own order: rotated, and backwards on every other.
                        const std::size_t step =
                            (k + static_cast<std::size_t>(5 * t + round)) % jobs.size();
                        const std::size_t i = t % 2 ? jobs.size() - 1 - step : step;
                        std::string result = RunJob(plugin, jobs[i]);
                        if (round == 0 || result != got[t][i])
                            got[t][i] = round == 0 ? std::move(result) : "changed in a round";
                    }
            });
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
        for (std::size_t i = 0; i < jobs.size(); ++i)
            EXPECT_EQ(got[t][i], expected[i]) << "thread " << t << ", job " << i;
}

} // namespace
