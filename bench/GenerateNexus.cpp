// kiv-generate: writes a NEXUS tree file of N leaves for the benchmarks.
//   kiv-generate LEAVES [--shape random|balanced|caterpillar] [--order numeric|textual]
//                [--dialect plugin|real-world] [--trees N] [--seed N] [--output FILE]
// Without --output the file goes to standard output.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <string>

#include <CLI/CLI.hpp>

#include "NexusGenerator.h"

// Usage errors give exit status 2, and a rejected combination of options or a failed write gives
// 1.
int main(int argc, char** argv)
{
    CLI::App app("Writes a NEXUS tree file of LEAVES leaves, the same bytes for the same options",
                 "kiv-generate");
    std::uint32_t leaves = 0;
    std::uint64_t seed = 1;
    KivBench::TreeShape shape = KivBench::TreeShape::kRandom;
    KivBench::LabelOrder order = KivBench::LabelOrder::kNumeric;
    KivBench::Dialect dialect = KivBench::Dialect::kPlugin;
    std::uint32_t trees = 1;
    std::string output;
    // The lower limit turns a count of zero into a usage error before the generator's constructor
    // can throw on it. The upper one is one below the 32-bit maximum: the generator's numeric
    // order counts a 32-bit label up while it is <= the leaf count, which would never turn false
    // at the maximum itself.
    app.add_option("LEAVES", leaves, "Number of leaves")
        ->required()
        ->check(CLI::Range(std::uint32_t{1}, std::uint32_t{0xFFFFFFFE}));
    app.add_option("--shape", shape, "random, balanced or caterpillar (random)")
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, KivBench::TreeShape>{
                {"random", KivBench::TreeShape::kRandom},
                {"balanced", KivBench::TreeShape::kBalanced},
                {"caterpillar", KivBench::TreeShape::kCaterpillar}},
            CLI::ignore_case));
    app.add_option("--order", order,
                   "Order of the TRANSLATE labels: numeric (1, 2, ..., 10, ...) or textual "
                   "(1, 10, 100, ..., the writer's order) (numeric)")
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, KivBench::LabelOrder>{
                {"numeric", KivBench::LabelOrder::kNumeric},
                {"textual", KivBench::LabelOrder::kTextual}},
            CLI::ignore_case));
    app.add_option("--dialect", dialect,
                   "plugin (the plug-in's written form) or real-world (lower case, a TAXA block, "
                   "several TRANSLATE pairs a line, tree STATE_0 = [&U] ...) (plugin)")
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, KivBench::Dialect>{{"plugin", KivBench::Dialect::kPlugin},
                                                     {"real-world", KivBench::Dialect::kRealWorld}},
            CLI::ignore_case));
    // More than one tree with the plugin dialect passes this check. The generator's constructor
    // throws on it, so it ends with status 1 and not 2.
    app.add_option("--trees", trees, "Number of trees, each of LEAVES leaves (real-world only) (1)")
        ->check(CLI::Range(std::uint32_t{1}, std::uint32_t{0xFFFFFFFE}));
    bool cut = false;
    app.add_flag("--cut", cut,
                 "End the file halfway through its last tree, as a log still being written or "
                 "cut off ends (real-world only)");
    app.add_option("--seed", seed, "Seed of the random numbers (1)");
    app.add_option("-o,--output", output, "File to write instead of standard output");
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        // Wrong usage gives 2, as kivhost's does; --help gives 0.
        return app.exit(e) == 0 ? 0 : 2;
    }

    try
    {
        // The whole text is built in memory before the output is opened, so options that the
        // constructor rejects leave an existing file untouched.
        std::string text =
            KivBench::NexusGenerator(leaves, shape, seed, order, dialect, trees).Generate();
        if (cut && dialect == KivBench::Dialect::kRealWorld)
        {
            // Each real-world file has at least one tree line, and names hold no tabs, so the
            // search finds the last tree. The half is taken of all that follows, the closing
            // "end;" included: with one leaf and one tree the tail is 40 bytes, and the 20 kept
            // end just after "[&U]".
            const std::size_t last = text.rfind("\ttree ");
            text.resize(last + (text.size() - last) / 2);
        }
        // Binary mode keeps each line break a single byte on platforms that would translate it.
        std::FILE* file = output.empty() ? stdout : std::fopen(output.c_str(), "wb");
        if (!file)
        {
            std::perror(output.c_str());
            return 1;
        }
        bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // A full disk may show only when the buffer is emptied, so this result counts too. The
        // call stands left of && so that the file is closed even after a short write.
        written = (file == stdout ? std::fflush(file) : std::fclose(file)) == 0 && written;
        if (!written)
        {
            std::perror(output.empty() ? "stdout" : output.c_str());
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "kiv-generate: %s\n", e.what());
        return 1;
    }
    return 0;
}
