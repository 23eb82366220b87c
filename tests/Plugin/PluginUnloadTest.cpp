// The plug-in module leaves nothing behind: after an import and an export, closing it unmaps it
// and withdraws its messages, and LeakSanitizer (in the sanitizer build) finds nothing.

#include <boost/make_shared.hpp>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "Bedrock/StringLoader.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Stowage/MemoryStreams.h"
#include "Support/LoadedPlugin.h"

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
        const KivTest::LoadedPlugin plugin;
        const auto imported = plugin.Import(
            "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 A,\n\t\t2 'B_c';\n\tTREE tree = "
            "(1,2);\nEND;\n");
        ASSERT_TRUE(imported.document);
        EXPECT_TRUE(
            plugin.Export(imported.document, boost::make_shared<Stowage::MemoryOutputStream>())
                .written);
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
