// kiv-read-floor FILE: reads FILE the way the importer does, through the host's file stream, a
// 4096-byte Ferry::InputStreamBuffer and a std::istream, and prints its number of line breaks.
// Its time is the floor of any import of the file: what kivhost spends above it is parsing,
// building and writing.

#include <algorithm>
#include <cstdio>
#include <istream>

#include <boost/make_shared.hpp>

#include "Bedrock/Exception.h"
#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Ferry/InputStreamBuffer.h"
#include "Stowage/FileStreams.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("usage: kiv-read-floor FILE\n", stderr);
        return 2;
    }
    auto stream = boost::make_shared<Stowage::FileInputStream>(argv[1]);
    if (!stream->IsOpen())
    {
        std::fprintf(stderr, "kiv-read-floor: cannot open %s\n", argv[1]);
        return 1;
    }
    Bedrock::LogContext log(Bedrock::ILogContext::kError);
    Bedrock::NullProgressMonitor progress;
    try
    {
        Ferry::InputStreamBuffer buffer(stream, log, progress, 0, 4096);
        std::istream in(&buffer);
        static char chunk[64 * 1024];
        unsigned long long lines = 0;
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
            lines += static_cast<unsigned long long>(std::count(chunk, chunk + in.gcount(), '\n'));
        if (in.bad())
        {
            std::fprintf(stderr, "kiv-read-floor: cannot read %s\n", argv[1]);
            return 1;
        }
        std::printf("%llu\n", lines);
    }
    catch (const Bedrock::Exception&)
    {
        std::fprintf(stderr, "kiv-read-floor: cannot read %s\n", argv[1]);
        return 1;
    }
    return 0;
}
