#pragma once
// How each kind of label is painted, one table for every renderer: the SVG, cairo and the page.

#include <array>
#include <string>

#include "Tools/TreeDrawing/Layout.h"

namespace TreeDrawing
{

struct LabelStyle
{
    LabelKind kind;
    const char* name;   // the SVG's and the page's class of the label
    unsigned char grey; // 0 black .. 255 white
    bool bold;

    // The grey as cairo takes it, 0..1.
    double Grey() const { return grey / 255.0; }

    // The grey as CSS writes it: "#333", or "#1a1a1a" where the short form cannot say it.
    std::string CssColour() const;
};

// One row a kind, in the order of LabelKind.
const std::array<LabelStyle, 7>& LabelStyles();

const LabelStyle& StyleOf(LabelKind kind);

// The rules of the styles that differ from plain black text, as CSS: ".inner{fill:#666}" for a
// grey (`colourProperty` "fill" in SVG, "color" in HTML), ".title{font-weight:bold}".
std::string LabelStyleSheet(const char* colourProperty);

} // namespace TreeDrawing
