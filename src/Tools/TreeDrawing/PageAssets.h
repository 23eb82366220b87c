#pragma once
// The page's script and style sheet, made from page/TreePage.js and page/TreePage.css.

#include <string_view>

namespace TreeDrawing
{

extern const std::string_view kPageScript;
extern const std::string_view kPageStyle;

} // namespace TreeDrawing
