#include "Tools/KivHost/PluginDriver.h"

#include <filesystem>
#include <fstream>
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
// stay where the reader made them. The Newick text goes, as the tree holds the shape.
TEST_F(PluginDriverTest, SetsTheModelUpFromTheRecordWithoutCopyingItsTable)
{
    const Plx::KivData& imported = m_plugin.Import(m_file);
    const std::string* alpha = &imported.GetTranslateTable().at("1");
    const Plx::CTree& tree = m_plugin.StoreToModel();
    EXPECT_EQ(tree.GetLeafCount(), 3u);
    const Plx::KivData& record = m_plugin.GetRecord();
    EXPECT_EQ(&record.GetTranslateTable().at("1"), alpha);
    EXPECT_EQ(record.GetNewick(), "");
    EXPECT_EQ(KivHost::LeafNames(tree, record.GetTranslateTable()),
              (std::vector<std::string_view>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(PluginDriverTest, LoadsANewRecordFromTheModel)
{
    m_plugin.Import(m_file);
    const Plx::CTree& tree = m_plugin.StoreToModel();
    m_plugin.LoadFromModel(KivHost::LeafNameCopies(tree, m_plugin.GetRecord().GetTranslateTable()));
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

} // namespace
