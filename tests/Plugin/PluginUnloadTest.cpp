// The plug-in module leaves nothing behind: after an import and an export, closing it unmaps it
// and withdraws its messages, and LeakSanitizer (in the sanitizer build) finds nothing, however
// often it is loaded again.

#include <boost/make_shared.hpp>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "Bedrock/StringLoader.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Stowage/MemoryStreams.h"
#include "Support/LoadedPlugin.h"

namespace
{

const char kFile[] = "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 A,\n\t\t2 'B_c';\n\tTREE tree = "
                     "(1,2);\nEND;\n";

// Whether this process has the module loaded already, as another test may.
bool IsLoaded()
{
    void* open = dlopen(KIV_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (open)
        dlclose(open);
    return open != nullptr;
}

// The message texts that a module still registers would answer here.
bool AnyMessageRegistered()
{
    using namespace KivImportExport;
    for (std::uint32_t id = kFormatName; id <= kReadFailed; ++id)
        if (Bedrock::StringLoader::Instance().GetString(id).rfind(L"<no message", 0) != 0)
            return true;
    return false;
}

TEST(PluginUnload, ClosingTheModuleUnmapsIt)
{
    if (IsLoaded())
        GTEST_SKIP() << "another test of this process holds the module open";
    {
        const KivTest::LoadedPlugin plugin;
        const auto imported = plugin.Import(kFile);
        ASSERT_TRUE(imported.document);
        EXPECT_TRUE(
            plugin.Export(imported.document, boost::make_shared<Stowage::MemoryOutputStream>())
                .written);
    }

    // A module that cannot be unloaded (one with a process-wide unique symbol, which the loader
    // pins) would still be found here, with its messages still registered.
    EXPECT_FALSE(IsLoaded()) << "the module stayed loaded after its last dlclose";
    EXPECT_EQ(Bedrock::StringLoader::Instance().GetString(KivImportExport::kNoTreesBlock),
              L"<no message 0xD80005>");
    EXPECT_FALSE(AnyMessageRegistered());
}

// Each load registers the messages again and each unload withdraws them; what the imports and
// exports in between allocate goes with them (LeakSanitizer checks the sanitizer build at exit).
TEST(PluginUnload, LoadingAThousandTimesLeavesNothing)
{
    if (IsLoaded())
        GTEST_SKIP() << "another test of this process holds the module open";
    for (int i = 0; i < 1000; ++i)
    {
        {
            const KivTest::LoadedPlugin plugin;
            ASSERT_TRUE(AnyMessageRegistered()) << "load " << i;
            const auto imported = plugin.Import(kFile);
            ASSERT_TRUE(imported.document) << "load " << i;
            auto output = boost::make_shared<Stowage::MemoryOutputStream>();
            ASSERT_TRUE(plugin.Export(imported.document, output).written) << "load " << i;
            ASSERT_FALSE(plugin.Import("#NEXUS\n").document) << "load " << i;
        }
        ASSERT_FALSE(IsLoaded()) << "load " << i;
        ASSERT_FALSE(AnyMessageRegistered()) << "load " << i;
    }
}

} // namespace
