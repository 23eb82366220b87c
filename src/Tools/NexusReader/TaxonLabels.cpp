/*
 * Keeps the labels end to end in one string and finds them through ranges into it, trying
 * neighbours first and a lazily built hash index after that.
 */
#include "Tools/NexusReader/TaxonLabels.h"

#include "Bedrock/Text.h"

namespace NexusReader
{

void TaxonLabels::Clear()
{
    m_text.clear();
    m_labels.clear();
    m_upperText = {};
    m_index = {};
}

void TaxonLabels::Add(std::string_view label)
{
    m_labels.push_back({m_text.size(), label.size()});
    m_text += label;
    m_upperText = {};
    m_index = {};
}

std::size_t TaxonLabels::FindNext(std::string_view name, std::size_t previous) const
{
    const std::size_t size = m_labels.size();
    const std::size_t after = previous == kNone ? 0 : previous + 1;
    const std::size_t before = previous == kNone ? size - 1 : previous - 1;
    // At the start of a walk these are the first and last labels. The subtraction wraps for an
    // empty list or after label 0, and the test against size rules that out.
    for (const std::size_t near : {after, before})
        if (near < size && GetLabel(near) == name)
            return near;
    return Find(name);
}

std::size_t TaxonLabels::Find(std::string_view name) const
{
    if (m_labels.empty())
        return kNone;
    if (m_index.empty())
    {
        m_upperText = Bedrock::ToUpper(m_text);
        m_index.reserve(m_labels.size());
        // emplace keeps an entry already there, so of Homo and HOMO the one added first is found.
        for (std::size_t i = 0; i < m_labels.size(); ++i)
            m_index.emplace(
                std::string_view(m_upperText).substr(m_labels[i].offset, m_labels[i].size),
                static_cast<std::uint32_t>(i));
    }
    const auto found = m_index.find(Bedrock::ToUpper(std::string(name)));
    return found == m_index.end() ? kNone : found->second;
}

} // namespace NexusReader
