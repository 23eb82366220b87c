#pragma once
// SplitAnnotation: the KEY=VALUE pairs of a node's annotation, as tree programs write them.

#include <string_view>
#include <utility>
#include <vector>

namespace NexusReader
{

// The pairs of an annotation's text (what follows "[&"): "prob=0.98,height_95%_HPD={1.2,3.4},
// name=\"a,b\"" gives prob 0.98, height_95%_HPD {1.2,3.4} and name a,b. Commas inside braces and
// double quotes do not split; a value's double quotes are taken off; blanks around keys and
// values are dropped. A part without "=" ("U", "R", "W 0.5") is no pair.
std::vector<std::pair<std::string_view, std::string_view>> SplitAnnotation(std::string_view text);

} // namespace NexusReader
