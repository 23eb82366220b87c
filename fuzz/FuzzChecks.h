#pragma once
// The checks behind the fuzz targets, shared with the regression tests of the normal build.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace KivFuzz
{

// Raised when the code under test breaks one of its promises for an input. Every check lets it
// pass, and every exception other than Bedrock::Exception, so that both become findings: a
// crash under libFuzzer, a failure under the tests.
class CheckFailed : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// The first line as the content check compares it: one leading UTF-8 byte-order mark and the
// trailing spaces, tabs and carriage returns taken off.
inline std::string WithoutHeaderBlanks(std::string line)
{
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// Throws CheckFailed with `what` unless `condition` holds.
inline void Require(bool condition, const std::string& what)
{
    if (!condition)
        throw CheckFailed(what);
}

// The reader on arbitrary bytes: MemoryInputStream, Ferry::InputStreamBuffer of 4096 bytes,
// std::istream, NexusTreeReader. Also reads the same bytes in short pieces (same outcome) and
// with a read error part-way (the read error report).
void CheckReader(const std::uint8_t* data, std::size_t size);

// KivFormat::CheckContent on a stream whose one Read delivers `data` with assorted counts,
// including counts past the buffer and negative ones.
void CheckContentCheck(const std::uint8_t* data, std::size_t size);

// Plx::CTree::SetupFromNewick on `data` as text with matching and arbitrary label counts, then
// WriteNewickTreeBlock with each pair of flags, and the written text set up again.
void CheckNewickParser(const std::uint8_t* data, std::size_t size);

// The whole import through the plug-in module loaded with dlopen (once per process): content
// check, importer, Import, then StoreToModel, LoadFromModel and export of what imports.
void CheckPluginImport(const std::uint8_t* data, std::size_t size);

// Through the loaded module: whatever imports, exports, and imports again to the same record
// when its labels and names are ones that the written form keeps.
void CheckRoundTrip(const std::uint8_t* data, std::size_t size);

// Loads the plug-in module now rather than during the first input.
void LoadPluginOnce();

// The body of LLVMFuzzerTestOneInput: runs `check` and turns whatever leaves it into an abort
// with a message, so that libFuzzer records the input.
template <typename Check> int RunFuzzTarget(Check check, const std::uint8_t* data, std::size_t size)
{
    try
    {
        check(data, size);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "fuzz finding: %s: %s\n", typeid(e).name(), e.what());
        std::abort();
    }
    catch (...)
    {
        std::fprintf(stderr, "fuzz finding: an exception not derived from std::exception\n");
        std::abort();
    }
    return 0;
}

} // namespace KivFuzz
