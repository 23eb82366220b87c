#include "Tools/KivHost/PluginDriver.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ImportExport/KivImportExport/KivDataObjectFactory.h"
#include "ImportExport/KivImportExport/KivFormat.h"
#include "Tools/KivHost/HostError.h"
#include "Tools/KivHost/LeafNames.h"

namespace
{

using KivHost::PluginDriver;

// A file of its own for each test, removed after.
class PluginDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_file = (std::filesystem::temp_directory_path() /
                  ("kivhost-driver-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".nex"))
                     .string();
        std::ofstream(m_file, std::ios::binary)
            << "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 Alpha,\n\t\t10 Gamma,\n\t\t2 Beta;\n"
               "\tTREE tree = ((1:0.5,2:1),10);\nEND;\n";
    }

    void TearDown() override { std::filesystem::remove(m_file); }

    KivImportExport::KivFormat m_format;
    PluginDriver m_plugin{m_format, &KivImportExport::KivDataObjectFactory::Create};
    std::string m_file;
};

// The model is set up from the record's own table, so the table is never copied: its entries
// stay where the reader made them, and the driver takes them over. The record goes, as the tree
// holds the shape: asked for, it is refused, never seen empty.
TEST_F(PluginDriverTest, SetsTheModelUpFromTheRecordWithoutCopyingItsTable)
{
    const Plx::KivData& imported = m_plugin.Import(m_file);
    const std::string* alpha = &imported.GetTranslateTable().at("1");
    const PluginDriver::ModelTree model = m_plugin.StoreToModel();
    EXPECT_EQ(model.tree.GetLeafCount(), 3u);
    EXPECT_EQ(&model.names.at("1"), alpha);
    EXPECT_EQ(KivHost::LeafNames(model.tree, model.names),
              (std::vector<std::string_view>{"Alpha", "Beta", "Gamma"}));
    EXPECT_THROW(m_plugin.GetRecord(), KivHost::HostError);
}

// A file that the plug-in cannot read gives its report, not an exception.
TEST_F(PluginDriverTest, GivesThePluginsReportOfAFileThatItCannotRead)
{
    std::ofstream(m_file, std::ios::binary) << "#NEXUS\nBEGIN TREES;\n\tTREE t = (1,2);\nEND;\n";
    const PluginDriver::Imported imported = m_plugin.TryImport(m_file);
    EXPECT_FALSE(imported);
    EXPECT_EQ(imported.report, "Failed to import " + m_file +
                                   ": There needs to be a TRANSLATE block in the TREE block");
    EXPECT_THROW(m_plugin.GetRecord(), KivHost::HostError);
    EXPECT_EQ(m_plugin.TryImport(m_file + ".missing").report,
              "kivhost: cannot open " + m_file + ".missing: No such file or directory");
}

TEST_F(PluginDriverTest, LoadsANewRecordFromTheModel)
{
    m_plugin.Import(m_file);
    const PluginDriver::ModelTree model = m_plugin.StoreToModel();
    m_plugin.LoadFromModel(KivHost::TakeLeafNames(model.tree, model.names));
    const Plx::KivData& record = m_plugin.GetRecord();
    EXPECT_EQ(record.GetNewick(), "((0:0.5,1:1),2);");
    EXPECT_EQ(record.GetTranslateTable(),
              (Plx::KivData::TranslateTable{{"0", "Alpha"}, {"1", "Beta"}, {"2", "Gamma"}}));
}

// Each step names what it is missing instead of reaching past it.
TEST_F(PluginDriverTest, RefusesAStepBeforeTheOneItNeeds)
{
    EXPECT_THROW(m_plugin.GetRecord(), KivHost::HostError);
    EXPECT_THROW(m_plugin.StoreToModel(), KivHost::HostError);
    m_plugin.Import(m_file);
    EXPECT_THROW(m_plugin.LoadFromModel({"A", "B", "C"}), KivHost::HostError);
    m_plugin.Release();
    EXPECT_THROW(m_plugin.GetRecord(), KivHost::HostError);
}

// The check's copy of the record is made beside the export: the written file replaces the target
// once it reads back the same, and a file that would not read back the same is not written.
TEST_F(PluginDriverTest, ReplacesTheTargetOnlyWithAFileThatReadsBackTheSame)
{
    const std::string target = m_file + ".out";
    m_plugin.Import(m_file);
    m_plugin.Export(target, PluginDriver::ReadBack::kVerify);
    std::ifstream written(target, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), {});
    EXPECT_NE(text.find("\t\t10 Gamma"), std::string::npos) << text;

    std::ofstream(m_file, std::ios::binary)
        << "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n\t\t1 A(1),\n\t\t2 B;\n"
           "\tTREE tree = (1,2);\nEND;\n";
    m_plugin.Import(m_file);
    EXPECT_THROW(m_plugin.Export(target, PluginDriver::ReadBack::kVerify), KivHost::HostError);
    std::ifstream kept(target, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), text);
    std::filesystem::remove(target);
}

} // namespace
