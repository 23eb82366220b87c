#pragma once
// The page's script, bundled from the modules of page/, and its style sheet, page/TreePage.css.

#include <string_view>

namespace TreeDrawing
{

extern const std::string_view kPageScript;
extern const std::string_view kPageStyle;

} // namespace TreeDrawing
