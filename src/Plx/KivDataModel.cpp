/*
 * Lends its one tree out as a raw pointer, which SetTree invalidates by destroying the old tree.
 */
#include "Plx/KivDataModel.h"

namespace Plx
{

KivDataModel::KivDataModel() = default;

KivDataModel::~KivDataModel() = default;

CTree* KivDataModel::GetTree()
{
    return m_tree.get();
}

void KivDataModel::SetTree(std::unique_ptr<CTree> tree)
{
    m_tree = std::move(tree);
}

} // namespace Plx
