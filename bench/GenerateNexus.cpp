// kiv-generate: writes a NEXUS tree file of N leaves for the benchmarks.
//   kiv-generate LEAVES [--shape random|balanced|caterpillar] [--seed N] [--output FILE]
// Without --output the file goes to standard output.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "NexusGenerator.h"

namespace
{

int Usage()
{
    std::fputs("usage: kiv-generate LEAVES [--shape random|balanced|caterpillar] [--seed N] "
               "[--output FILE]\n",
               stderr);
    return 2;
}

bool ParseNumber(const char* text, unsigned long long max, unsigned long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return *text >= '0' && *text <= '9' && *end == '\0' && errno == 0 && value <= max;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned long long leaves = 0;
    unsigned long long seed = 1;
    KivBench::TreeShape shape = KivBench::TreeShape::kRandom;
    std::string output;
    bool haveLeaves = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--shape" && hasValue)
        {
            if (!KivBench::NexusGenerator::ParseShape(argv[++i], shape))
                return Usage();
        }
        else if (arg == "--seed" && hasValue)
        {
            if (!ParseNumber(argv[++i], ~0ull, seed))
                return Usage();
        }
        else if ((arg == "--output" || arg == "-o") && hasValue)
            output = argv[++i];
        else if (!haveLeaves && ParseNumber(argv[i], 0xFFFFFFFEull, leaves) && leaves > 0)
            haveLeaves = true;
        else
            return Usage();
    }
    if (!haveLeaves)
        return Usage();

    try
    {
        std::string text =
            KivBench::NexusGenerator(static_cast<std::uint32_t>(leaves), shape, seed).Generate();
        std::FILE* file = output.empty() ? stdout : std::fopen(output.c_str(), "wb");
        if (!file)
        {
            std::perror(output.c_str());
            return 1;
        }
        bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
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
