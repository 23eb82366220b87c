#pragma once
// The host's tree model: holds at most one tree.

#include <memory>

#include "Plx/CTree.h"

namespace Plx
{

class PLX_EXPORT KivDataModel
{
public:
    KivDataModel();
    virtual ~KivDataModel();

    // The model's tree, or null when it holds none.
    virtual CTree* GetTree();

    void SetTree(std::unique_ptr<CTree> tree);

private:
    std::unique_ptr<CTree> m_tree;
};

} // namespace Plx
