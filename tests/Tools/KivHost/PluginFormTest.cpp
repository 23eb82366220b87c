#include "Tools/KivHost/PluginForm.h"

#include <sstream>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Bedrock/Exception.h"
#include "ImportExport/KivImportExport/NexusTreeWriter.h"
#include "Plx/CTree.h"
#include "Plx/KivData.h"
#include "Plx/NexusLineRules.h"
#include "Support/NexusFixtures.h"
#include "Tools/KivHost/ExportedRecord.h"
#include "Tools/KivHost/TerminalText.h"

namespace
{

using KivHost::FormReach;
using KivHost::FormRule;
using KivHost::FormTrigger;
using Table = Plx::KivData::TranslateTable;

// A record through the plug-in itself: written by its writer, read back by its reader. The text
// that was written, and what was read, or null where the reader refused it.
struct RoundTrip
{
    std::string written;
    boost::shared_ptr<Plx::KivData> readBack;
    std::string verdict; // the check's: the first difference, or why the text does not read
};

RoundTrip ThroughPlugin(const std::string& newick, const Table& table)
{
    auto record = boost::make_shared<Plx::KivData>();
    record->SetNewick(newick);
    record->SetTranslateTable(table);
    RoundTrip trip;
    std::ostringstream out;
    KivImportExport::NexusTreeWriter writer(out);
    record->Accept(writer);
    trip.written = out.str();
    const KivHost::ExportedRecord exported(table, newick);
    try
    {
        trip.readBack = KivTest::ReadNexus(trip.written);
        trip.verdict = exported.FirstDifference(*trip.readBack);
    }
    catch (const Bedrock::Exception&)
    {
        trip.verdict = exported.WhyUnreadable();
    }
    return trip;
}

// Text that triggers `rule` with one of its bytes, and nothing else in the table.
std::string Sample(const FormRule& rule, char byte)
{
    switch (rule.trigger)
    {
    case FormTrigger::kByte:
        return std::string("a") + byte + "b";
    case FormTrigger::kKeyword:
        return "x" + std::string(rule.bytes) + "y";
    case FormTrigger::kEndLine:
        return "WEEK" + std::string(rule.bytes);
    case FormTrigger::kEmpty:
        break;
    }
    return {};
}

// As the check's messages show a text: its controls spelled out.
std::string Shown(const std::string& text)
{
    return KivHost::EscapeControls(text);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The record of the entry test: "1 Alpha" and "2 Beta", with `sample` in a label or a name, on
// the last line where the rule is about the last one (an END line). `who` is how the check names
// the label or name that holds the sample.
Table EntryTable(const FormRule& rule, const std::string& sample, bool inLabel, std::string& who)
{
    const bool last = rule.trigger == FormTrigger::kEndLine;
    Table table = {{"1", "Alpha"}, {"2", "Beta"}};
    const std::string label = last ? "2" : "1";
    if (inLabel)
    {
        const std::string name = table[label];
        table.erase(label);
        const std::string changed = rule.trigger == FormTrigger::kEmpty ? "" : label + sample;
        table.emplace(changed, name);
        who = rule.trigger == FormTrigger::kEmpty ? "the label of leaf name '" + name + "' is"
                                                  : "label '" + Shown(changed) + "' holds";
    }
    else
    {
        table[label] = sample;
        who = "leaf name '" + Shown(sample) + "' of label " + label + " holds";
    }
    return table;
}

// Each rule of a label or a leaf name, as the plug-in applies it: the text holding its trigger
// reads back as the rule says (the same, otherwise, or not at all), the check names that rule as
// the first difference, and normalize's fit of a name reads back exactly.
TEST(PluginForm, EachRuleOfAnEntryIsWhatThePluginDoes)
{
    for (const FormRule& rule : KivHost::kFormRules)
    {
        const std::string bytes =
            rule.trigger == FormTrigger::kByte ? std::string(rule.bytes) : "-";
        for (const unsigned place :
             {unsigned{KivHost::kInLabel}, KivHost::kInName | KivHost::kInUnquotedName})
        {
            if ((rule.places & place) == 0)
                continue;
            const bool inLabel = place == KivHost::kInLabel;
            for (const char byte : bytes)
            {
                const std::string sample = Sample(rule, byte);
                SCOPED_TRACE(std::string(rule.what) + " " + rule.effect +
                             (inLabel ? ", label '" : ", name '") + Shown(sample) + "'");
                std::string who;
                Table table = EntryTable(rule, sample, inLabel, who);
                const RoundTrip trip = ThroughPlugin("(1,2);", table);
                switch (rule.reach)
                {
                case FormReach::kWriter:
                    ASSERT_TRUE(trip.readBack);
                    EXPECT_EQ(trip.verdict, "");
                    EXPECT_NE(trip.readBack->GetTranslateTable().at("1"), sample);
                    break;
                case FormReach::kEntryFatal:
                    EXPECT_FALSE(trip.readBack) << "the plug-in reads it";
                    break;
                case FormReach::kEntry:
                case FormReach::kNewick:
                    ASSERT_TRUE(trip.readBack) << "the plug-in cannot read it";
                    EXPECT_TRUE(trip.readBack->GetTranslateTable() != table ||
                                trip.readBack->GetNewick() != "(1,2);")
                        << "the plug-in reads it back the same";
                    break;
                case FormReach::kModel:
                    ADD_FAILURE() << "a rule of the tree model applies to an entry";
                }
                // A label that the reader splits makes an entry that was not written: the cause
                // follows its mention.
                const std::string cause = who + " " + rule.what + ", " + rule.effect;
                if (rule.reach != FormReach::kWriter)
                {
                    EXPECT_TRUE(trip.verdict == cause || EndsWith(trip.verdict, ": " + cause))
                        << trip.verdict;
                }
                if (inLabel)
                    continue;
                // The written line holds the writer's form that the check expects of it.
                const std::string label = rule.trigger == FormTrigger::kEndLine ? "2" : "1";
                std::string line = "\t\t" + label + " ";
                Plx::AppendWrittenLeafName(line, sample);
                EXPECT_NE(trip.written.find(line), std::string::npos) << trip.written;
                EXPECT_EQ(Plx::WrittenLeafNameSize(sample), line.size() - 4);

                // Every rule of a name has its fit, which the plug-in then leaves alone.
                std::string fitted;
                EXPECT_TRUE(KivHost::FitLeafName(sample, fitted));
                table[label] = fitted;
                const RoundTrip fit = ThroughPlugin("(1,2);", table);
                ASSERT_TRUE(fit.readBack);
                EXPECT_EQ(fit.readBack->GetTranslateTable(), table) << "fitted: '" << fitted << "'";
                EXPECT_EQ(fit.verdict, "");
            }
        }
    }
}

// Each rule of an inner label: the label as it stands in the Newick text changes what the
// plug-in, or the tree model after it, makes of the text; fitted, the text reads back and sets
// the model up with the label.
TEST(PluginForm, EachRuleOfAnInnerLabelIsWhatThePluginDoes)
{
    const Table table = {{"1", "Alpha"}, {"2", "Beta"}};
    const auto setsUp = [](const std::string& newick, std::string& label)
    {
        Plx::CTree tree;
        char alpha[] = "Alpha";
        char beta[] = "Beta";
        char* labels[] = {alpha, beta};
        if (tree.SetupFromNewick(newick.c_str(), labels, 2) != 0)
            return false;
        label = std::string(tree.GetNode(0).label);
        return true;
    };
    for (const FormRule& rule : KivHost::kFormRules)
    {
        if ((rule.places & KivHost::kInInnerLabel) == 0)
            continue;
        for (const char byte : rule.bytes)
        {
            const std::string sample = Sample(rule, byte);
            SCOPED_TRACE(std::string(rule.what) + " " + rule.effect + ": '" + Shown(sample) + "'");
            const std::string newick = "(1,2)'" + sample + "';";
            const RoundTrip trip = ThroughPlugin(newick, table);
            std::string label;
            if (rule.reach == FormReach::kModel)
            {
                ASSERT_TRUE(trip.readBack);
                EXPECT_EQ(trip.verdict, "");
                EXPECT_FALSE(setsUp(trip.readBack->GetNewick(), label) && label == sample);
            }
            else
            {
                EXPECT_NE(trip.verdict, "");
                EXPECT_TRUE(!trip.readBack || trip.readBack->GetNewick() != newick);
            }

            std::string fitted;
            std::string written;
            EXPECT_TRUE(KivHost::FitInnerLabel(sample, fitted, written));
            const RoundTrip fit = ThroughPlugin("(1,2)" + written + ";", table);
            ASSERT_TRUE(fit.readBack);
            EXPECT_EQ(fit.verdict, "");
            ASSERT_TRUE(setsUp(fit.readBack->GetNewick(), label));
            EXPECT_EQ(label, fitted);
        }
    }
}

TEST(PluginForm, FitsEveryRuleOfANameAtOnce)
{
    std::string fitted;
    EXPECT_TRUE(KivHost::FitLeafName("it's a (TREE), END;\tTRANSLATED [x]", fitted));
    EXPECT_EQ(fitted, "its_a__tree)__end__translateD__x]");
    EXPECT_FALSE(KivHost::FitLeafName("Homo_sapiens", fitted));
    EXPECT_EQ(fitted, "Homo_sapiens");
    std::string written;
    EXPECT_FALSE(KivHost::FitInnerLabel("it's 0.95", fitted, written));
    EXPECT_EQ(written, "'it''s 0.95'");
}

} // namespace
