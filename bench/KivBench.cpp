// The plug-in's costs, each at 10k, 100k and 1M leaves, next to the cost of only reading the same
// bytes through the same 4096-byte stream buffer (BM_CountLineBreaks): every result also shows
// that ratio (column x_read), and a summary of all of them follows the table.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <unistd.h>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Ferry/InputStreamBuffer.h"
#include "Ferry/OutputStreamBuffer.h"
#include "ImportExport/KivImportExport/KivDataObject.h"
#include "ImportExport/KivImportExport/KivDataObjectFactory.h"
#include "ImportExport/KivImportExport/KivFormat.h"
#include "ImportExport/KivImportExport/NexusTreeReader.h"
#include "ImportExport/KivImportExport/NexusTreeWriter.h"
#include "NexusGenerator.h"
#include "Plx/CTree.h"
#include "Plx/KivData.h"
#include "Plx/KivDataModel.h"
#include "Stowage/MemoryStreams.h"
#include "Tools/NexusReader/NexusFileReader.h"

namespace
{

constexpr std::uint32_t kBufferSize = 4096;
constexpr std::uint64_t kSeed = 1;
const char* const kBaseline = "BM_CountLineBreaks";

// Takes every byte and keeps only their number.
class CountingOutputStream final : public Stowage::OutputStream
{
public:
    bool IsOpen() const override { return true; }

    bool Write(const char*, std::int32_t size, Bedrock::ILogContext&) override
    {
        m_count += static_cast<std::size_t>(size);
        return true;
    }

    Bedrock::URI GetURI(bool) const override { return Bedrock::URI(L"memory", L"bench.nex"); }

    std::size_t GetCount() const { return m_count; }

private:
    std::size_t m_count = 0;
};

// A generated file and the record that reading it must give, made once per size and shape.
struct Sample
{
    // Shared with every stream that reads it, so that making a stream copies nothing.
    std::shared_ptr<const std::string> text;
    boost::shared_ptr<Plx::KivData> record;
    // The file in the writer's own form: the same record with its labels in textual order.
    std::string written;
};

boost::shared_ptr<Stowage::MemoryInputStream> OpenSample(const Sample& sample)
{
    return boost::make_shared<Stowage::MemoryInputStream>(sample.text, L"bench.nex");
}

// The record of a generated file, taken from its known layout, so that the writer and the model
// conversions can be measured (and the reader checked) without relying on the reader.
boost::shared_ptr<Plx::KivData> ExpectedRecord(const std::string& text)
{
    Plx::KivData::TranslateTable table;
    std::size_t at = text.find("\tTRANSLATE\n") + std::strlen("\tTRANSLATE\n");
    const std::string treeStart = "\tTREE tree = ";
    while (text.compare(at, treeStart.size(), treeStart) != 0)
    {
        std::size_t end = text.find('\n', at);
        std::size_t blank = text.find(' ', at);
        std::string name;
        for (std::size_t i = blank + 1; i < end; ++i)
            if (text[i] != '\'' && text[i] != ',' && text[i] != ';')
                name += text[i];
        table.emplace_hint(table.end(), text.substr(at + 2, blank - at - 2), std::move(name));
        at = end + 1;
    }
    at += treeStart.size();
    auto record = boost::make_shared<Plx::KivData>();
    record->SetNewick(text.substr(at, text.find('\n', at) - at));
    record->SetTranslateTable(table);
    return record;
}

std::string Generate(std::int64_t leaves, std::int64_t shape, KivBench::LabelOrder order)
{
    return KivBench::NexusGenerator(static_cast<std::uint32_t>(leaves),
                                    static_cast<KivBench::TreeShape>(shape), kSeed, order)
        .Generate();
}

const Sample& GetSample(std::int64_t leaves, std::int64_t shape, std::int64_t order)
{
    static std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, Sample> samples;
    const auto key = std::make_tuple(leaves, shape, order);
    auto found = samples.find(key);
    if (found != samples.end())
        return found->second;
    Sample sample;
    const auto labelOrder = static_cast<KivBench::LabelOrder>(order);
    sample.text = std::make_shared<const std::string>(Generate(leaves, shape, labelOrder));
    sample.record = ExpectedRecord(*sample.text);
    sample.written = labelOrder == KivBench::LabelOrder::kTextual
                         ? *sample.text
                         : Generate(leaves, shape, KivBench::LabelOrder::kTextual);
    return samples.emplace(key, std::move(sample)).first->second;
}

const Sample& GetSample(const benchmark::State& state)
{
    return GetSample(state.range(0), state.range(1), state.range(2));
}

struct Host
{
    Bedrock::LogContext log{Bedrock::ILogContext::kError};
    Bedrock::NullProgressMonitor progress;
};

void ReadRecord(const Sample& sample, Plx::KivData& record)
{
    Host host;
    Ferry::InputStreamBuffer buffer(OpenSample(sample), host.log, host.progress, 0, kBufferSize);
    std::istream in(&buffer);
    KivImportExport::NexusTreeReader reader(in);
    record.Accept(reader);
}

std::string WriteRecord(Plx::KivData& record)
{
    Host host;
    auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
    {
        Ferry::OutputStreamBuffer buffer(stream, host.log, host.progress, 0, kBufferSize);
        std::ostream out(&buffer);
        KivImportExport::NexusTreeWriter writer(out);
        record.Accept(writer);
    }
    return stream->GetData();
}

bool SameRecord(const Plx::KivData& a, const Plx::KivData& b)
{
    return a.GetNewick() == b.GetNewick() && a.GetTranslateTable() == b.GetTranslateTable();
}

// The leaf names in the order of the record's labels taken as numbers, as a host that keeps the
// names beside its tree would hold them.
std::vector<std::string> LeafNames(const Plx::KivData& record)
{
    std::vector<std::string> names(record.GetTranslateTable().size());
    for (const auto& entry : record.GetTranslateTable())
        names[std::stoul(entry.first) - 1] = entry.second;
    return names;
}

// The setup of each benchmark runs the operation once, outside the timing, and checks it; a
// failure (or a part that is not built yet) skips the benchmark with the reason.
template <typename Setup> bool Prepare(benchmark::State& state, Setup setup)
{
    try
    {
        std::string problem = setup();
        if (problem.empty())
            return true;
        state.SkipWithError(problem.c_str());
    }
    catch (const Bedrock::Exception& e)
    {
        std::wstring text = e.GetMessageText();
        state.SkipWithError(
            ("Bedrock::Exception: " + std::string(text.begin(), text.end())).c_str());
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
    return false;
}

void SetBytes(benchmark::State& state, const Sample& sample)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(sample.text->size()));
}

void BM_CountLineBreaks(benchmark::State& state)
{
    const Sample& sample = GetSample(state);
    Host host;
    std::size_t expected =
        static_cast<std::size_t>(std::count(sample.text->begin(), sample.text->end(), '\n'));
    char chunk[kBufferSize];
    for (auto _ : state)
    {
        Ferry::InputStreamBuffer buffer(OpenSample(sample), host.log, host.progress, 0,
                                        kBufferSize);
        std::istream in(&buffer);
        std::size_t lines = 0;
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
            lines += static_cast<std::size_t>(std::count(chunk, chunk + in.gcount(), '\n'));
        if (lines != expected)
            state.SkipWithError("wrong count of line breaks");
        benchmark::DoNotOptimize(lines);
    }
    SetBytes(state, sample);
}

// The floor of any reader that takes one character at a time from the stream buffer.
void BM_CountLineBreaksByCharacter(benchmark::State& state)
{
    const Sample& sample = GetSample(state);
    Host host;
    for (auto _ : state)
    {
        Ferry::InputStreamBuffer buffer(OpenSample(sample), host.log, host.progress, 0,
                                        kBufferSize);
        std::istream in(&buffer);
        std::size_t lines = static_cast<std::size_t>(
            std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
        benchmark::DoNotOptimize(lines);
    }
    SetBytes(state, sample);
}

void BM_ReadTreesBlock(benchmark::State& state)
{
    const Sample& sample = GetSample(state);
    if (!Prepare(state,
                 [&]()
                 {
                     Plx::KivData record;
                     ReadRecord(sample, record);
                     return SameRecord(record, *sample.record)
                                ? std::string()
                                : "the reader gives another record than the file holds";
                 }))
        return;
    Host host;
    for (auto _ : state)
    {
        Ferry::InputStreamBuffer buffer(OpenSample(sample), host.log, host.progress, 0,
                                        kBufferSize);
        std::istream in(&buffer);
        Plx::KivData record;
        KivImportExport::NexusTreeReader reader(in);
        record.Accept(reader);
        benchmark::DoNotOptimize(record.GetNewick().data());
    }
    SetBytes(state, sample);
}

// Serves a text that it does not own, so that each run reads the same bytes without a copy.
class TextBuffer final : public std::streambuf
{
public:
    explicit TextBuffer(const std::string& text)
    {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

// kivhost's reader of real-world files on the same tree written as tree programs write it (a
// TAXA block, four TRANSLATE pairs a line, lower case): its bytes differ from the sample's, so
// x_read compares with reading a file of about the same size.
void BM_ReadRealWorldTree(benchmark::State& state)
{
    static std::map<std::pair<std::int64_t, std::int64_t>, std::string> texts;
    std::string& text = texts[{state.range(0), state.range(1)}];
    if (text.empty())
        text =
            KivBench::NexusGenerator(static_cast<std::uint32_t>(state.range(0)),
                                     static_cast<KivBench::TreeShape>(state.range(1)), kSeed,
                                     KivBench::LabelOrder::kNumeric, KivBench::Dialect::kRealWorld)
                .Generate();
    for (auto _ : state)
    {
        TextBuffer buffer(text);
        std::istream in(&buffer);
        const NexusReader::NexusTree tree = NexusReader::NexusFileReader(in).Read({});
        benchmark::DoNotOptimize(tree.nodes.data());
        if (tree.leafCount != static_cast<std::size_t>(state.range(0)))
        {
            state.SkipWithError("the reader gives another number of leaves");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

// A balanced tree of `leaves` leaves, every node annotated as BEAST's trees of a discrete trait
// are (an age, its range, a posterior, a trait with its set and probabilities), or with nothing.
std::string AnnotatedTrees(std::size_t leaves, bool annotated)
{
    const std::string annotation =
        annotated ? "[&height=12.5,height_95%_HPD={11.2,13.9},posterior=0.98,location=\"Sierra "
                    "Leone\",location.set={\"Sierra Leone\",\"Guinea\"},location.set.prob="
                    "{0.75,0.25},rate=1.2e-3]"
                  : "";
    std::string newick;
    std::size_t next = 1;
    const auto subtree = [&](const auto& self, std::size_t count) -> void
    {
        if (count == 1)
        {
            newick += "t" + std::to_string(next++);
        }
        else
        {
            newick += '(';
            self(self, count / 2);
            newick += ',';
            self(self, count - count / 2);
            newick += ')';
        }
        newick += annotation + ":0.125";
    };
    subtree(subtree, leaves);
    return "#NEXUS\nbegin trees;\ntree TREE1 = [&R] " + newick + ";\nend;\n";
}

void ReadTrees(benchmark::State& state, const std::string& text, std::size_t annotations)
{
    for (auto _ : state)
    {
        TextBuffer buffer(text);
        std::istream in(&buffer);
        const NexusReader::NexusTree tree = NexusReader::NexusFileReader(in).Read({});
        benchmark::DoNotOptimize(tree.nodes.data());
        if (tree.annotations.size() != annotations)
        {
            state.SkipWithError("the reader keeps another number of annotations");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

// kivhost's reader keeping every node's annotations, against the same tree without them.
void BM_ReadAnnotatedTree(benchmark::State& state)
{
    const auto leaves = static_cast<std::size_t>(state.range(0));
    const bool annotated = state.range(1) != 0;
    static std::map<std::pair<std::int64_t, std::int64_t>, std::string> texts;
    std::string& text = texts[{state.range(0), state.range(1)}];
    if (text.empty())
        text = AnnotatedTrees(leaves, annotated);
    ReadTrees(state, text, annotated ? 7 * (2 * leaves - 1) : 0);
}

// One node with N distinct keys: the time grows with N, not with its square.
void BM_ReadManyAnnotationKeys(benchmark::State& state)
{
    const auto keys = static_cast<std::size_t>(state.range(0));
    std::string text = "#NEXUS\nbegin trees;\ntree t = (A[&";
    for (std::size_t i = 0; i < keys; ++i)
        text += (i == 0 ? "key" : ",key") + std::to_string(i) + "=" + std::to_string(i);
    text += "],B);\nend;\n";
    ReadTrees(state, text, keys);
    state.SetComplexityN(state.range(0));
}

void BM_WriteTreesBlock(benchmark::State& state)
{
    const Sample& sample = GetSample(state);
    if (!Prepare(state,
                 [&]()
                 {
                     return WriteRecord(*sample.record) == sample.written
                                ? std::string()
                                : "the writer's bytes differ from the generated file";
                 }))
        return;
    Host host;
    for (auto _ : state)
    {
        auto stream = boost::make_shared<CountingOutputStream>();
        {
            Ferry::OutputStreamBuffer buffer(stream, host.log, host.progress, 0, kBufferSize);
            std::ostream out(&buffer);
            KivImportExport::NexusTreeWriter writer(out);
            sample.record->Accept(writer);
        }
        benchmark::DoNotOptimize(stream->GetCount());
    }
    SetBytes(state, sample);
}

// What a host does to open a file: the format's importer on the stream, to a new document.
void BM_Import(benchmark::State& state)
{
    const Sample& sample = GetSample(state);
    KivImportExport::KivFormat format;
    Host host;
    auto import = [&]()
    {
        return format.CreateImporter(OpenSample(sample), 0, nullptr)
            ->Import({}, host.log, host.progress, 0);
    };
    if (!Prepare(state,
                 [&]()
                 {
                     auto document =
                         boost::dynamic_pointer_cast<KivImportExport::IKivDataObject>(import());
                     return document && document->GetData() &&
                                    SameRecord(*document->GetData(), *sample.record)
                                ? std::string()
                                : "the imported document does not hold the file's record";
                 }))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(import().get());
    SetBytes(state, sample);
}

// What a host does to save a document: the format's exporter writes its record.
void BM_Export(benchmark::State& state)
{
    const Sample& sample = GetSample(state);
    KivImportExport::KivFormat format;
    Host host;
    auto document = KivImportExport::KivDataObjectFactory::Create();
    document->SetData(sample.record);
    auto hostDocument = boost::dynamic_pointer_cast<Stowage::IDataObject>(document);
    if (!Prepare(state,
                 [&]()
                 {
                     auto stream = boost::make_shared<Stowage::MemoryOutputStream>();
                     format.CreateExporter(stream, 0, nullptr)
                         ->Export(hostDocument, host.log, host.progress, 0);
                     return stream->GetData() == sample.written
                                ? std::string()
                                : "the exported bytes differ from the generated file";
                 }))
        return;
    for (auto _ : state)
    {
        auto stream = boost::make_shared<CountingOutputStream>();
        format.CreateExporter(stream, 0, nullptr)->Export(hostDocument, host.log, host.progress, 0);
        benchmark::DoNotOptimize(stream->GetCount());
    }
    SetBytes(state, sample);
}

// The record into a new tree of the model: the table copied out, the tree set up from Newick.
void BM_StoreToModel(benchmark::State& state)
{
    const Sample& sample = GetSample(state);
    KivImportExport::KivDataObject document;
    document.SetData(sample.record);
    auto store = [&](Plx::KivDataModel& model)
    {
        model.SetTree(std::make_unique<Plx::CTree>());
        Plx::KivData::TranslateTable table;
        document.StoreToModel(model, table);
        return table.size();
    };
    if (!Prepare(state,
                 [&]()
                 {
                     Plx::KivDataModel model;
                     store(model);
                     return model.GetTree()->GetLeafCount() ==
                                    sample.record->GetTranslateTable().size()
                                ? std::string()
                                : "the model's tree has another number of leaves";
                 }))
        return;
    for (auto _ : state)
    {
        Plx::KivDataModel model;
        benchmark::DoNotOptimize(store(model));
    }
    SetBytes(state, sample);
}

// The model's tree into a new record of the document: Newick written, table built.
void BM_LoadFromModel(benchmark::State& state)
{
    const Sample& sample = GetSample(state);
    Plx::KivDataModel model;
    std::vector<std::string> names;
    KivImportExport::KivDataObject document;
    if (!Prepare(state,
                 [&]()
                 {
                     KivImportExport::KivDataObject source;
                     source.SetData(sample.record);
                     model.SetTree(std::make_unique<Plx::CTree>());
                     Plx::KivData::TranslateTable table;
                     source.StoreToModel(model, table);
                     names = LeafNames(*sample.record);
                     document.LoadFromModel(model, names);
                     return document.GetData() &&
                                    document.GetData()->GetTranslateTable().size() == names.size()
                                ? std::string()
                                : "the loaded record has another number of leaves";
                 }))
        return;
    for (auto _ : state)
    {
        document.LoadFromModel(model, names);
        benchmark::DoNotOptimize(document.GetData().get());
    }
    SetBytes(state, sample);
}

// The floor of any reader of the file: the record's table built in order, as the entries come,
// and freed again, with no parsing at all.
void BM_BuildTable(benchmark::State& state)
{
    const Sample& sample = GetSample(state);
    std::vector<std::pair<std::string, std::string>> entries(
        sample.record->GetTranslateTable().begin(), sample.record->GetTranslateTable().end());
    for (auto _ : state)
    {
        Plx::KivData::TranslateTable table;
        for (const auto& entry : entries)
            table.emplace_hint(table.end(), entry.first, entry.second);
        benchmark::DoNotOptimize(table.size());
    }
    SetBytes(state, sample);
}

// The format's test of a stream's first line; it must not depend on the file's size.
void BM_CheckContent(benchmark::State& state)
{
    const Sample& sample = GetSample(state);
    KivImportExport::KivFormat format;
    if (!Prepare(state,
                 [&]()
                 {
                     return format.CheckContent(OpenSample(sample))
                                ? std::string()
                                : "the content check does not take the file";
                 }))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(format.CheckContent(OpenSample(sample)));
}

// 10k, 100k and 1M random leaves with the labels in numeric order, as programs write them; 1M
// in textual order, the writer's own; and the deepest tree at 1M.
void Sizes(benchmark::internal::Benchmark* b)
{
    const auto random = static_cast<std::int64_t>(KivBench::TreeShape::kRandom);
    const auto caterpillar = static_cast<std::int64_t>(KivBench::TreeShape::kCaterpillar);
    const auto numeric = static_cast<std::int64_t>(KivBench::LabelOrder::kNumeric);
    const auto textual = static_cast<std::int64_t>(KivBench::LabelOrder::kTextual);
    b->ArgNames({"leaves", "shape", "textual"});
    for (std::int64_t leaves : {10000, 100000, 1000000})
        b->Args({leaves, random, numeric});
    b->Args({1000000, random, textual});
    b->Args({1000000, caterpillar, numeric});
    b->Unit(benchmark::kMillisecond);
}

// The baseline comes first, so every later result finds the time of its own size and shape.
BENCHMARK(BM_CountLineBreaks)->Apply(Sizes);
BENCHMARK(BM_CountLineBreaksByCharacter)->Apply(Sizes);
BENCHMARK(BM_BuildTable)->Apply(Sizes);
BENCHMARK(BM_ReadTreesBlock)->Apply(Sizes);
BENCHMARK(BM_ReadRealWorldTree)->Apply(Sizes);
BENCHMARK(BM_Import)->Apply(Sizes);
BENCHMARK(BM_WriteTreesBlock)->Apply(Sizes);
BENCHMARK(BM_Export)->Apply(Sizes);
BENCHMARK(BM_StoreToModel)->Apply(Sizes);
BENCHMARK(BM_LoadFromModel)->Apply(Sizes);
BENCHMARK(BM_CheckContent)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAnnotatedTree)
    ->ArgNames({"leaves", "annotated"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadManyAnnotationKeys)
    ->RangeMultiplier(2)
    ->Range(50000, 400000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The console table with one more column, x_read: the time of the result divided by the time of
// BM_CountLineBreaks at the same arguments; then a summary of those ratios.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown = runs;
        for (Run& run : shown)
        {
            if (run.error_occurred || run.iterations == 0)
                continue;
            double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            std::string key = run.run_name.args + "|" + run.aggregate_name;
            if (run.run_name.function_name == kBaseline)
                m_baselines[key] = seconds;
            auto baseline = m_baselines.find(key);
            if (baseline == m_baselines.end() || baseline->second <= 0)
                continue;
            double ratio = seconds / baseline->second;
            run.counters["x_read"] = benchmark::Counter(ratio);
            if (run.aggregate_name.empty() || run.aggregate_name == "median")
                m_summary.push_back({run.benchmark_name(), seconds, ratio});
        }
        ConsoleReporter::ReportRuns(shown);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (m_summary.empty())
            return;
        std::FILE* out = stdout;
        std::fprintf(out, "\nTime per run, and as a multiple of reading the same bytes (%s):\n",
                     kBaseline);
        std::fprintf(out, "%-60s %12s %10s\n", "benchmark", "ms", "x read");
        for (const Row& row : m_summary)
            std::fprintf(out, "%-60s %12.4g %10.3g\n", row.name.c_str(), row.seconds * 1e3,
                         row.ratio);
    }

private:
    struct Row
    {
        std::string name;
        double seconds;
        double ratio;
    };

    std::map<std::string, double> m_baselines;
    std::vector<Row> m_summary;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                 : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
