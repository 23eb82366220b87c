/*
 * Checks how a tree document moves a Newick text and a table from labels to names into a tree
 * model and back. StoreToModel hands the table to the caller first, then asks the model for its
 * tree and sets that up from the text. LoadFromModel has the tree write its text and puts it in a
 * new record whose table is keyed by leaf index. Tests of tree shape run on the real Plx::CTree;
 * tests of calls, order and failure use FakeTree, handed out by CountingModel. The last tests
 * cover the factory and casts between the document's interfaces.
 */
#include "ImportExport/KivImportExport/KivDataObject.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "ImportExport/KivImportExport/KivDataObjectFactory.h"
#include "Plx/CTree.h"
#include "Plx/KivData.h"
#include "Plx/KivDataModel.h"
#include "Stowage/DataObject.h"
#include "Support/KivAssertions.h"

namespace
{

using KivImportExport::IKivDataObject;
using KivImportExport::KivDataObject;
using Table = Plx::KivData::TranslateTable;

// Expected for a refused setup whatever the tree's status was: the real tree's refusals and the
// fake's 7 both give this text.
const wchar_t kSetupFailed[] = L"Error in setting up tree from Newick string!";

// Text and table go in unchecked, and some tests rely on that by passing a table that does not fit
// the text.
boost::shared_ptr<Plx::KivData> MakeRecord(const std::string& newick, const Table& table)
{
    auto record = boost::make_shared<Plx::KivData>();
    record->SetNewick(newick);
    record->SetTranslateTable(table);
    return record;
}

// Records what the document asks of it; fails or raises on demand.
class FakeTree : public Plx::CTree
{
public:
    // Copies what it is given, since the tests look at it after the call, when the label block may
    // be gone.
    std::int16_t SetupFromNewick(const char* newick, char** labels, std::int32_t count) override
    {
        ++setupCalls;
        givenNewick = newick;
        givenCount = count;
        givenLabels.clear();
        for (std::int32_t i = 0; i < count; ++i)
        {
            givenLabels.emplace_back(labels[i]);
            labels[i][0] = '#'; // the copies are the tree's to write on
        }
        // Runs after the writes above, so it sees the labels as the tree left them. The terminator
        // of one label must lie before the start of the next: "0" at offset 0 ends at 1, and the
        // next label may start at 2. With no label or one there is nothing to compare.
        for (std::int32_t i = 0; i + 1 < count; ++i)
            if (labels[i] + std::strlen(labels[i]) >= labels[i + 1])
                labelsOverlap = true;
        // 0 means accepted; the document must turn a refusal such as 7 into an error.
        return status;
    }

    std::string WriteNewickTreeBlock(bool withBranchLengths, bool withInternalLabels) const override
    {
        // Noted ahead of the throw, so the flags are known for a failed write too.
        lastFlags = {withBranchLengths, withInternalLabels};
        if (raises)
            throw std::runtime_error("tree cannot be written");
        return written;
    }

    std::int16_t status = 0;
    bool raises = false;
    std::string written = "(0,1);";

    int setupCalls = 0;
    std::string givenNewick;
    // Not a possible count, so a setup call with no labels would still differ from no call at all.
    std::int32_t givenCount = -1;
    std::vector<std::string> givenLabels;
    bool labelsOverlap = false;
    // Starts as the opposite of the expected {true, false}, so a test cannot pass without a call.
    // Mutable because the writing method is const.
    mutable std::pair<bool, bool> lastFlags{false, true};
};

// A model whose tree is set from outside (or none), counting how often it is asked for it.
class CountingModel : public Plx::KivDataModel
{
public:
    explicit CountingModel(Plx::CTree* tree) : m_tree(tree) {}

    Plx::CTree* GetTree() override
    {
        ++getTreeCalls;
        return m_tree;
    }

    int getTreeCalls = 0;

private:
    // Borrowed: the tests keep the tree on the stack, declared ahead of the model so that it
    // outlives it.
    Plx::CTree* m_tree;
};

// The labels count from 1 while leaf indices count from 0, so mixing up the two shows in a
// comparison.
const Table kThreeLeaves = {{"1", "Alpha"}, {"2", "Beta_1"}, {"3", "Gamma"}};

TEST(KivDataObject, ConvertsBothWaysWithTheTreeModel)
{
    KivDataObject document;
    // The inner label x and the trailing comment are there to be lost: the text written back has
    // neither.
    document.SetData(MakeRecord("(1:0.5,(2:0.25,3:0.25)x:0.5)[&R];", kThreeLeaves));
    Plx::KivDataModel model;
    model.SetTree(std::make_unique<Plx::CTree>());

    // The stale entry must vanish, which shows that the table is replaced and not merged into.
    Table table = {{"old", "entry"}};
    document.StoreToModel(model, table);
    EXPECT_EQ(table, kThreeLeaves);
    const Plx::CTree& tree = *model.GetTree();
    ASSERT_EQ(tree.GetLeafCount(), 3u);
    // Each leaf keeps its own label, through which the host finds its name in the table.
    for (std::int32_t leaf : {1, 3, 4})
    {
        // Nodes are numbered in text order, a parent ahead of its children: the root is 0, leaf
        // "1" is 1, the inner node x is 2, and leaves "2" and "3" are 3 and 4.
        const Plx::CTree::Node node = tree.GetNode(leaf);
        // A leaf has two labels: the one bound at setup is its index in decimal, while node.label
        // is still the one from the text, the key into the table.
        EXPECT_EQ(tree.GetBoundLabel(static_cast<std::size_t>(node.leafIndex)),
                  std::to_string(node.leafIndex));
        EXPECT_EQ(table.at(std::string(node.label)), kThreeLeaves.at(std::string(node.label)));
    }

    document.LoadFromModel(model, {"Alpha", "Beta_1", "Gamma"});
    const boost::shared_ptr<Plx::KivData> loaded = document.GetData();
    ASSERT_TRUE(loaded);
    // Labels 1, 2 and 3 have become the indices 0, 1 and 2; the branch lengths are kept.
    EXPECT_EQ(loaded->GetNewick(), "(0:0.5,(1:0.25,2:0.25):0.5);");
    EXPECT_EQ(loaded->GetTranslateTable(),
              (Table{{"0", "Alpha"}, {"1", "Beta_1"}, {"2", "Gamma"}}));
}

// Through the model and back, the leaves renamed to their indices: trees whose inner nodes of
// one child outnumber the leaves, and a caterpillar whose labels cross a power of ten.
TEST(KivDataObject, ConvertsTreesOfAnyShapeThroughTheModelAndBack)
{
    struct Case
    {
        std::string newick;
        Table table;
        std::string written;
    };

    Table twelve;
    std::string caterpillar = "x12";
    std::string renamed = "11";
    // Built from the innermost pair outwards: the first pass gives "(x11:1,x12)" and "(10:1,11)",
    // the last puts x1, renamed to 0, on the outside.
    for (int leaf = 11; leaf > 0; --leaf)
    {
        caterpillar = "(x" + std::to_string(leaf) + ":1," + caterpillar + ")";
        renamed = "(" + std::to_string(leaf - 1) + ":1," + renamed + ")";
    }
    for (int leaf = 1; leaf <= 12; ++leaf)
        twelve["x" + std::to_string(leaf)] = "name " + std::to_string(leaf);
    // The first tree has three one-child nodes over two leaves, the second five over a single
    // leaf; its inner label x is lost but the length 2 stays.
    const Case cases[] = {
        {"((((1:1):1):1):1,2:1);", {{"1", "Alpha"}, {"2", "Beta"}}, "((((0:1):1):1):1,1:1);"},
        {"(((((1))))x:2);", {{"1", "Alpha"}}, "(((((0)))):2);"},
        {caterpillar + ";", twelve, renamed + ";"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.newick);
        KivDataObject document;
        document.SetData(MakeRecord(c.newick, c.table));
        Plx::KivDataModel model;
        model.SetTree(std::make_unique<Plx::CTree>());
        Table table;
        document.StoreToModel(model, table);
        std::vector<std::string> names;
        // Names must be collected in leaf order, as names[i] goes to leaf i. The table's own order
        // would not do: it sorts x10, x11 and x12 between x1 and x2.
        for (const auto& node : model.GetTree()->GetNodes())
            if (node.children.empty())
                names.push_back(table.at(std::string(node.label)));
        document.LoadFromModel(model, names);
        EXPECT_EQ(document.GetData()->GetNewick(), c.written);
        Table indexed;
        for (std::size_t i = 0; i < names.size(); ++i)
            indexed[std::to_string(i)] = names[i];
        EXPECT_EQ(document.GetData()->GetTranslateTable(), indexed);
    }
}

TEST(KivDataObject, RaisesWhenTheModelRefusesTheText)
{
    const Table table = {{"1", "Alpha"}, {"2", "Beta"}};
    // The first text lacks its closing bracket; the second is well formed but has three leaves
    // against two table entries.
    for (const char* newick : {"(1,2", "(1,2,3);"})
    {
        SCOPED_TRACE(newick);
        KivDataObject document;
        document.SetData(MakeRecord(newick, table));
        Plx::KivDataModel model;
        model.SetTree(std::make_unique<Plx::CTree>());
        Table callers;
        const auto error = KivTest::ExpectKivErrorText(
            [&]() { document.StoreToModel(model, callers); }, kSetupFailed);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetSourceName(), "");
        EXPECT_EQ(error->GetCode(), 0);
        // The caller gets the table even though the call raises, while the refused tree is left
        // empty.
        EXPECT_EQ(callers, table);
        EXPECT_TRUE(model.GetTree()->IsEmpty());
    }
}

TEST(KivDataObject, SetsUpTheTreeWithIndexLabelsInIndexOrder)
{
    Table table;
    // Twelve keys, 'a' to 'l', so that the index labels reach two digits and their numeric order
    // differs from string order.
    for (char key = 'a'; key < 'a' + 12; ++key)
        table[std::string(1, key)] = std::string("name ") + key;
    KivDataObject document;
    document.SetData(MakeRecord("(the text);", table));
    FakeTree tree;
    CountingModel model(&tree);

    Table callers;
    document.StoreToModel(model, callers);
    EXPECT_EQ(tree.setupCalls, 1);
    EXPECT_EQ(tree.givenNewick, "(the text);");
    // The count is the table's size; the fake does not parse the text, which has nothing like
    // twelve leaves.
    EXPECT_EQ(tree.givenCount, 12);
    EXPECT_EQ(tree.givenLabels, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7",
                                                          "8", "9", "10", "11"}));
    EXPECT_FALSE(tree.labelsOverlap);
    EXPECT_EQ(callers, table);
    // The tree wrote on its copies, never on the record.
    EXPECT_EQ(document.GetData()->GetTranslateTable(), table);
}

// kivhost hands StoreToModel the record's own table so that a big table is not held twice.
TEST(KivDataObject, StoreToModelGivenTheRecordsOwnTableLeavesItWhole)
{
    const Table table = {{"1", "Alpha"}, {"2", "Beta"}, {"3", "Gamma"}};
    KivDataObject document;
    document.SetData(MakeRecord("(1,(2,3));", table));
    Plx::KivDataModel model;
    model.SetTree(std::make_unique<Plx::CTree>());

    // Source and destination are now the same object, so clearing the destination before copying
    // would lose the entries. The cast is allowed because the record itself was not created const.
    auto& own = const_cast<Table&>(document.GetData()->GetTranslateTable());
    document.StoreToModel(model, own);
    EXPECT_EQ(document.GetData()->GetTranslateTable(), table);
    EXPECT_EQ(model.GetTree()->GetLeafCount(), 3u);
}

TEST(KivDataObject, FillsTheCallersTableBeforeAFailedSetup)
{
    KivDataObject document;
    document.SetData(MakeRecord("(1,2,3);", kThreeLeaves));
    FakeTree tree;
    // The text and table agree here, so the status alone makes the setup fail.
    tree.status = 7;
    CountingModel model(&tree);

    Table callers = {{"9", "stale"}};
    KivTest::ExpectKivErrorText([&]() { document.StoreToModel(model, callers); }, kSetupFailed);
    EXPECT_EQ(callers, kThreeLeaves);
    EXPECT_EQ(tree.givenCount, 3);
}

TEST(KivDataObject, DoesNotAskTheModelForNothing)
{
    struct Case
    {
        const char* name;
        boost::shared_ptr<Plx::KivData> record;
        Table expected; // the caller's table afterwards
    };

    // The stale entry tells a table replaced by an empty one (the "empty table" case) from one
    // left untouched (the "no record" case).
    const Table callersBefore = {{"9", "stale"}};
    const Case cases[] = {
        {"empty text", MakeRecord("", kThreeLeaves), kThreeLeaves},
        {"empty table", MakeRecord("(1,2,3);", {}), {}},
        {"no record", nullptr, callersBefore},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KivDataObject document;
        document.SetData(c.record);
        FakeTree tree;
        CountingModel model(&tree);
        Table callers = callersBefore;
        document.StoreToModel(model, callers);
        EXPECT_EQ(callers, c.expected);
        EXPECT_EQ(model.getTreeCalls, 0);
        EXPECT_EQ(tree.setupCalls, 0);
    }
}

TEST(KivDataObject, ModelWithoutTreeChangesNothing)
{
    const boost::shared_ptr<Plx::KivData> record = MakeRecord("(1,2,3);", kThreeLeaves);
    KivDataObject document;
    document.SetData(record);
    CountingModel model(nullptr);

    Table callers;
    document.StoreToModel(model, callers);
    EXPECT_EQ(callers, kThreeLeaves);
    // A missing tree is found by asking once, after the table has been handed over, and is not an
    // error.
    EXPECT_EQ(model.getTreeCalls, 1);

    // Without a tree to read, the names are ignored and the document keeps the very same record.
    document.LoadFromModel(model, {"a", "b", "c"});
    EXPECT_EQ(document.GetData(), record);
    EXPECT_EQ(record->GetNewick(), "(1,2,3);");

    KivDataObject empty;
    empty.LoadFromModel(model, {"a"});
    EXPECT_FALSE(empty.GetData());
}

TEST(KivDataObject, LoadsANewRecordEachTime)
{
    FakeTree tree;
    CountingModel model(&tree);
    KivDataObject document;

    tree.written = "(0,1);";
    document.LoadFromModel(model, {"Alpha", "Beta"});
    const boost::shared_ptr<Plx::KivData> first = document.GetData();
    ASSERT_TRUE(first);
    // Branch lengths are asked for, inner labels are not.
    EXPECT_EQ(tree.lastFlags, std::make_pair(true, false));

    tree.written = "(1,0);";
    // One name for a two-leaf text: the table follows the number of names and is not checked
    // against the leaves.
    document.LoadFromModel(model, {"Gamma"});
    const boost::shared_ptr<Plx::KivData> second = document.GetData();
    ASSERT_TRUE(second);
    // Whoever still holds the first record must not see it change, so loading may not write into
    // the existing one.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetNewick(), "(1,0);");
    EXPECT_EQ(second->GetTranslateTable(), (Table{{"0", "Gamma"}}));
    EXPECT_EQ(first->GetNewick(), "(0,1);");
    EXPECT_EQ(first->GetTranslateTable(), (Table{{"0", "Alpha"}, {"1", "Beta"}}));

    document.LoadFromModel(model, {});
    EXPECT_EQ(document.GetData()->GetNewick(), "(1,0);");
    EXPECT_TRUE(document.GetData()->GetTranslateTable().empty());
}

TEST(KivDataObject, NamesLeavesByIndexInTheTablesOrder)
{
    FakeTree tree;
    CountingModel model(&tree);
    // Counts on both sides of each new digit, where index keys grow longer and string order
    // departs from numeric order.
    for (std::size_t count : {1u, 2u, 9u, 10u, 11u, 12u, 99u, 100u, 101u, 1000u, 1234u})
    {
        SCOPED_TRACE(count);
        std::vector<std::string> names;
        Table expected;
        for (std::size_t i = 0; i < count; ++i)
        {
            names.push_back("leaf " + std::to_string(i));
            expected[std::to_string(i)] = names.back();
        }
        // Leaf names are taken as they are, duplicates included.
        names[0] = names[count - 1];
        expected["0"] = names[0];
        KivDataObject document;
        document.LoadFromModel(model, names);
        EXPECT_EQ(document.GetData()->GetTranslateTable(), expected);
    }

    // Keys sort as strings, so "10" and "11" come between "1" and "2".
    std::vector<std::string> twelve(12, "x");
    KivDataObject document;
    document.LoadFromModel(model, twelve);
    std::vector<std::string> keys;
    for (const auto& entry : document.GetData()->GetTranslateTable())
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "1", "10", "11", "2", "3", "4", "5", "6", "7",
                                              "8", "9"}));
}

// A tree that cannot be written leaves the document's record in place, not an empty one.
TEST(KivDataObject, KeepsItsRecordWhenTheTreeCannotBeWritten)
{
    FakeTree tree;
    tree.raises = true;
    CountingModel model(&tree);

    const boost::shared_ptr<Plx::KivData> record = MakeRecord("(1,2,3);", kThreeLeaves);
    KivDataObject document;
    document.SetData(record);
    // The tree's own exception comes through unconverted, and the document may change its record
    // only after the text has been written.
    EXPECT_THROW(document.LoadFromModel(model, {"a", "b", "c"}), std::runtime_error);
    EXPECT_EQ(document.GetData(), record);
    EXPECT_EQ(record->GetNewick(), "(1,2,3);");
    EXPECT_EQ(record->GetTranslateTable(), kThreeLeaves);

    KivDataObject empty;
    EXPECT_THROW(empty.LoadFromModel(model, {"a"}), std::runtime_error);
    EXPECT_FALSE(empty.GetData());
}

TEST(KivDataObject, SharesTheRecordItIsGiven)
{
    const boost::shared_ptr<Plx::KivData> record = MakeRecord("(1,2);", kThreeLeaves);
    KivDataObject document;
    document.SetData(record);
    EXPECT_EQ(document.GetData(), record);
    // The record is shared, not copied, so a change made through the caller's pointer shows in the
    // document.
    record->SetNewick("(2,1);");
    EXPECT_EQ(document.GetData()->GetNewick(), "(2,1);");

    document.SetData(nullptr);
    EXPECT_FALSE(document.GetData());
    // Setting null gives up the document's share and leaves the test as the sole owner.
    EXPECT_EQ(record.use_count(), 1);
}

TEST(KivDataObjectFactory, CreatesAnEmptyDocumentWithTwoFaces)
{
    const boost::shared_ptr<IKivDataObject> document =
        KivImportExport::KivDataObjectFactory::Create();
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->GetData());

    Plx::CTree tree;
    CountingModel model(&tree);
    Table callers = {{"9", "kept"}};
    document->StoreToModel(model, callers);
    EXPECT_EQ(callers, (Table{{"9", "kept"}}));
    EXPECT_EQ(model.getTreeCalls, 0);

    const boost::shared_ptr<Stowage::IDataObject> hosted =
        boost::dynamic_pointer_cast<Stowage::IDataObject>(document);
    ASSERT_TRUE(hosted);
    EXPECT_EQ(hosted->GetType(), L"KIV");
    // The cast between the two interfaces shares ownership of one object, so the count goes to 2
    // here and to 3 after the cast back.
    EXPECT_EQ(document.use_count(), 2);
    const boost::shared_ptr<IKivDataObject> back =
        boost::dynamic_pointer_cast<IKivDataObject>(hosted);
    EXPECT_EQ(back, document);
    EXPECT_EQ(document.use_count(), 3);

    KivImportExport::KivDataObjectFactory factory;
    KivImportExport::KivDataObjectFactory other;
    EXPECT_EQ(&(factory = other), &factory);
}

TEST(KivDataObject, DocumentOfAnotherKindIsNoTreeDocument)
{
    class OtherDocument : public Stowage::DataObject
    {
    public:
        OtherDocument() : Stowage::DataObject(L"OTHER") {}
    };

    // A document of another class gives a null pointer when cast, which is how a caller can tell
    // that it holds no tree.
    const boost::shared_ptr<Stowage::IDataObject> other = boost::make_shared<OtherDocument>();
    EXPECT_FALSE(boost::dynamic_pointer_cast<IKivDataObject>(other));
}

} // namespace
