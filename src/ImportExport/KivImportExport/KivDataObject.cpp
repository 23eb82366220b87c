#include "ImportExport/KivImportExport/KivDataObject.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include <boost/make_shared.hpp>

#include "Bedrock/Exception.h"
#include "ImportExport/KivImportExport/IndexLabels.h"
#include "ImportExport/KivImportExport/KivMessages.h"
#include "Plx/TextualOrder.h"

namespace KivImportExport
{

namespace
{

// Adds "0" to leafNames[0], "1" to leafNames[1], ... to an empty table. The labels are produced
// in the table's own order ("0", "1", "10", "11", "2", ...), so each lands at the end: linear.
void AddIndexEntries(const std::vector<std::string>& leafNames, Plx::KivData::TranslateTable& table)
{
    const std::size_t count = leafNames.size();
    if (count == 0)
        return;
    table.emplace_hint(table.end(), "0", leafNames[0]);
    Plx::ForEachTextInTextualOrder(
        count - 1, [&](std::uint64_t index, std::string_view label)
        { table.emplace_hint(table.end(), label, leafNames[static_cast<std::size_t>(index)]); });
}

} // namespace

KivDataObject::KivDataObject() : Stowage::DataObject(KivString(kFormatName)) {}

KivDataObject::~KivDataObject() = default;

const boost::shared_ptr<Plx::KivData>& KivDataObject::GetData() const
{
    return m_data;
}

void KivDataObject::SetData(const boost::shared_ptr<Plx::KivData>& data)
{
    m_data = data;
}

void KivDataObject::LoadFromModel(Plx::KivDataModel& model,
                                  const std::vector<std::string>& leafNames)
{
    Plx::CTree* tree = model.GetTree();
    if (!tree)
        return;
    Plx::KivData::TranslateTable table;
    AddIndexEntries(leafNames, table);

    // The record is filled before the document takes it, so a tree that cannot be written
    // leaves the document with the record it had. Text and table are moved in, not copied.
    const auto record = boost::make_shared<Plx::KivData>();
    record->SetNewick(tree->WriteNewickTreeBlock(true, false));
    record->SetTranslateTable(std::move(table));
    m_data = record;
}

void KivDataObject::StoreToModel(Plx::KivDataModel& model, Plx::KivData::TranslateTable& table)
{
    // Held here, so the text stays alive whatever the host does to the document meanwhile.
    const boost::shared_ptr<Plx::KivData> record = m_data;
    if (!record)
        return;
    table = record->GetTranslateTable();
    const std::size_t count = table.size();
    if (record->GetNewick().empty() || count == 0)
        return;
    Plx::CTree* tree = model.GetTree();
    if (!tree)
        return;

    // Each label is a writable copy of its own, NUL-terminated; they share one block, so a
    // million leaves cost a few megabytes rather than a million allocations.
    IndexLabels labels(count);
    const std::int16_t status = tree->SetupFromNewick(record->GetNewick().c_str(), labels.Get(),
                                                      static_cast<std::int32_t>(count));
    // The copies go with the scope, on either path.
    if (status != 0)
        throw Bedrock::Exception(L"Error in setting up tree from Newick string!", 0);
}

} // namespace KivImportExport
