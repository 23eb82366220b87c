#pragma once
// The names that a person sees for a host tree's leaves.

#include <string>
#include <string_view>
#include <vector>

#include "Plx/CTree.h"
#include "Plx/KivData.h"

namespace KivHost
{

// A leaf's name is its own label's entry in the translation table, or the label itself where the
// table has no such entry. The views point into `table` or the tree, and stay valid while both do.
std::string_view LeafName(const Plx::CTree::Node& leaf, const Plx::KivData::TranslateTable& table);

// LeafName of every leaf, by leaf index. One walk along the table rather than a lookup per leaf,
// which misses the cache at every level of the table: seconds for a million leaves.
std::vector<std::string_view> LeafNames(const Plx::CTree& tree,
                                        const Plx::KivData::TranslateTable& table);

// The same names as strings of their own, for a caller that lets the table go before it is done
// with them: each is moved out of its entry, which is left with an unspecified name, and copied
// only for a further leaf of the same label.
std::vector<std::string> TakeLeafNames(const Plx::CTree& tree, Plx::KivData::TranslateTable& table);

} // namespace KivHost
