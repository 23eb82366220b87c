#include "ImportExport/KivImportExport/KivDataObject.h"

#include <algorithm>
#include <memory>

#include "Bedrock/Exception.h"
#include "ImportExport/KivImportExport/KivMessages.h"

namespace KivImportExport
{

namespace
{

// Leaves are named by their index, counted from 0, in plain decimal.
std::string IndexLabel(std::size_t index)
{
    return std::to_string(index);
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

void KivDataObject::LoadFromModel(Plx::KivDataModel& model, const std::vector<std::string>& leafNames)
{
    Plx::CTree* tree = model.GetTree();
    if (!tree)
        return;
    // The table is built in key order, so each insert lands at the end hint: linear overall,
    // even though "10" sorts before "2".
    std::vector<std::pair<std::string, const std::string*>> entries;
    entries.reserve(leafNames.size());
    for (std::size_t i = 0; i < leafNames.size(); ++i)
        entries.emplace_back(IndexLabel(i), &leafNames[i]);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    Plx::KivData::TranslateTable table;
    for (auto& entry : entries)
        table.emplace_hint(table.end(), std::move(entry.first), *entry.second);

    // The record is filled before the document takes it, so a tree that cannot be written
    // leaves the document with the record it had.
    boost::shared_ptr<Plx::KivData> record(new Plx::KivData);
    record->SetNewick(tree->WriteNewickTreeBlock(true, false));
    record->SetTranslateTable(table);
    m_data = record;
}

void KivDataObject::StoreToModel(Plx::KivDataModel& model, Plx::KivData::TranslateTable& table)
{
    if (!m_data)
        return;
    table = m_data->GetTranslateTable();
    const std::size_t count = table.size();
    if (m_data->GetNewick().empty() || count == 0)
        return;
    Plx::CTree* tree = model.GetTree();
    if (!tree)
        return;

    std::vector<std::unique_ptr<char[]>> copies;
    std::vector<char*> labels;
    copies.reserve(count);
    labels.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        std::string label = IndexLabel(i);
        copies.emplace_back(new char[label.size() + 1]);
        label.copy(copies.back().get(), label.size());
        copies.back()[label.size()] = '\0';
        labels.push_back(copies.back().get());
    }
    std::int16_t status = tree->SetupFromNewick(m_data->GetNewick().c_str(), labels.data(),
                                                static_cast<std::int32_t>(count));
    labels.clear();
    copies.clear();
    if (status != 0)
        throw Bedrock::Exception(L"Error in setting up tree from Newick string!", 0);
}

} // namespace KivImportExport
