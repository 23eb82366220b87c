/*
 * Keeps one constant table of label styles and derives from it both the lookup by kind and the
 * style sheet, so the renderers that read it agree.
 */
#include "Tools/TreeDrawing/LabelStyle.h"

namespace TreeDrawing
{

namespace
{

// Summaries and inner labels are grey, so that the leaves' names stand out.
const std::array<LabelStyle, 7> kStyles = {{
    {LabelKind::Leaf, "leaf", 0, false},
    {LabelKind::Summary, "summary", 0x33, false},
    {LabelKind::Inner, "inner", 0x66, false},
    {LabelKind::Scale, "scale", 0, false},
    {LabelKind::Title, "title", 0, true},
    {LabelKind::Axis, "axis", 0, false},
    {LabelKind::Legend, "legend", 0, false},
}};

} // namespace

// Repeats the grey's two hex digits for red, green and blue. 0x33 has equal digits and gives
// "#333"; 0x1a gives "#1a1a1a".
std::string LabelStyle::CssColour() const
{
    const char* const digits = "0123456789abcdef";
    const char high = digits[grey >> 4];
    const char low = digits[grey & 0xF];
    if (high == low)
        return {'#', high, high, high};
    return {'#', high, low, high, low, high, low};
}

const std::array<LabelStyle, 7>& LabelStyles()
{
    return kStyles;
}

const LabelStyle& StyleOf(LabelKind kind)
{
    // The kind's value is the row number, unchecked, so a new LabelKind needs its row at the same
    // position.
    return kStyles[static_cast<std::size_t>(kind)];
}

std::string LabelStyleSheet(const char* colourProperty)
{
    std::string css;
    for (const LabelStyle& style : kStyles)
    {
        // Black is the default, so a grey of 0 adds no rule.
        if (style.grey != 0)
            css += std::string(".") + style.name + "{" + colourProperty + ":" + style.CssColour() +
                   "}";
        if (style.bold)
            css += std::string(".") + style.name + "{font-weight:bold}";
    }
    return css;
}

} // namespace TreeDrawing
