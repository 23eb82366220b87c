// The plug-in module leaves nothing behind: after an import and an export, closing it unmaps it
// and withdraws its messages, and LeakSanitizer (in the sanitizer build) finds nothing.

#include <memory>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "Bedrock/LogContext.h"
#include "Bedrock/ProgressMonitor.h"
#include "Bedrock/StringLoader.h"
#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Stowage/Format.h"
#include "Stowage/MemoryStreams.h"
#include "Support/PluginLibrary.h"

namespace
{

TEST(PluginUnload, ClosingTheModuleUnmapsIt)
{
    if (void* open = dlopen(KIV_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD))
    {
        dlclose(open);
        GTEST_SKIP() << "another test of this process holds the module open";
    }
    {
        KivTest::PluginLibrary library(KIV_PLUGIN_PATH);
        using LoadFormatFn = Stowage::Format* (*)(std::int32_t);
        std::unique_ptr<Stowage::Format> format(library.Function<LoadFormatFn>("LoadFormat")(0));
        Bedrock::LogContext log(Bedrock::ILogContext::kDebug);
        Bedrock::NullProgressMonitor progress;
        auto input = boost::make_shared<Stowage::MemoryInputStream>(
            "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 A,\n\t\t2 'B_c';\n\tTREE tree = "
            "(1,2);\nEND;\n");
        auto document = format->CreateImporter(input, 0, nullptr)->Import({}, log, progress, 0);
        ASSERT_TRUE(boost::dynamic_pointer_cast<KivImportExport::IKivDataObject>(document));
        auto output = boost::make_shared<Stowage::MemoryOutputStream>();
        EXPECT_TRUE(format->CreateExporter(output, 0, nullptr)->Export(document, log, progress, 0));
    }

    // A module that cannot be unloaded (one with a process-wide unique symbol, which the loader
    // pins) would still be found here, with its messages still registered.
    void* again = dlopen(KIV_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(again, nullptr) << "the module stayed loaded after its last dlclose";
    if (again)
        dlclose(again);
    EXPECT_EQ(Bedrock::StringLoader::Instance().GetString(KivImportExport::kNoTreesBlock),
              L"<no message 0xD80005>");
}

} // namespace
