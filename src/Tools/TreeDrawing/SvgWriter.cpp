/*
 * Turns a finished layout into SVG text, appending piece by piece to one string and working out no
 * positions of its own. Boxes, wedges, lines and labels follow in that order, and SVG paints later
 * elements over earlier ones, so the boxes lie at the back and the texts on top. Coordinates and
 * sizes inside the drawing share one number format. Write renders the whole text before it sets up
 * the output file.
 */
#include "Tools/TreeDrawing/SvgWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Tools/TreeDrawing/DisplayText.h"
#include "Tools/TreeDrawing/DrawingRules.h"
#include "Tools/TreeDrawing/LabelStyle.h"
#include "Tools/TreeDrawing/OutputFile.h"
#include "Tools/TreeDrawing/TextMeasurer.h"
#include "Tools/TreeDrawing/TraitColours.h"

namespace TreeDrawing
{

namespace
{

// Two decimals at most, without trailing zeros: enough for a pixel, and short.
void Number(std::string& out, double value)
{
    char text[40];
    // A value such as -0.001 rounds to negative zero, which to_chars would write with its sign;
    // the test against 0 below swaps it for plain zero.
    const double rounded = std::round(value * 100) / 100;
    auto end = std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded,
                             std::chars_format::fixed, 2)
                   .ptr;
    // A finite value has a point and two decimals here, so the loop stops at the point at the
    // latest and zeros before it stay: 12.50 becomes 12.5 and 100.00 becomes 100.
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    out.append(text, end);
}

// ` name="value"`.
void AppendAttribute(std::string& out, const char* name, double value)
{
    ((out += ' ') += name) += "=\"";
    Number(out, value);
    out += '"';
}

// Each box a rectangle of its own, as they rarely share a colour.
void AppendBoxes(std::string& out, const Layout& layout)
{
    for (const Box& b : layout.boxes)
    {
        out += "<rect";
        AppendAttribute(out, "x", b.x);
        AppendAttribute(out, "y", b.y);
        AppendAttribute(out, "width", b.width);
        AppendAttribute(out, "height", b.height);
        out += " fill=\"" + HexColour(b.colour) + "\"";
        // SVG fills at full opacity by default, so the attribute is written only for a see-through
        // box.
        if (b.opacity < 1)
            AppendAttribute(out, "fill-opacity", b.opacity);
        out += "/>\n";
    }
}

// The wedges in one path, each a closed triangle.
void AppendWedges(std::string& out, const Layout& layout)
{
    if (layout.wedges.empty())
        return;
    out += "<path fill=\"";
    out += kWedgeFill;
    out += "\" stroke=\"black\" stroke-width=\"";
    Number(out, layout.lineWidth);
    out += "\" d=\"";
    // A tip at (10, 20) and a base at x 50 from 15 to 25 give "M10 20L50 15V25Z": V keeps the x of
    // the base, and Z draws the third side back to the tip.
    for (const Wedge& w : layout.wedges)
    {
        out += 'M';
        Number(out, w.tipX);
        out += ' ';
        Number(out, w.tipY);
        out += 'L';
        Number(out, w.baseX);
        out += ' ';
        Number(out, w.baseTop);
        out += 'V';
        Number(out, w.baseBottom);
        out += 'Z';
    }
    out += "\"/>\n";
}

// The lines of one colour in one path.
void AppendSegments(std::string& out, const Layout& layout, Rgb colour)
{
    out += "<path fill=\"none\" stroke=\"";
    out += colour == kBlack ? std::string("black") : HexColour(colour);
    // Square caps run half a line width past each end, which fills the corner where two separate
    // segments meet at a right angle; flat ends would leave a notch.
    out += "\" stroke-linecap=\"square\" stroke-width=\"";
    Number(out, layout.lineWidth);
    out += "\" d=\"";
    for (const Segment& s : layout.segments)
    {
        // Each call goes through all the segments and keeps one colour, so the time grows with the
        // number of colours times the number of segments.
        if (s.colour != colour)
            continue;
        out += 'M';
        Number(out, s.x1);
        out += ' ';
        Number(out, s.y1);
        out += 'L';
        Number(out, s.x2);
        out += ' ';
        Number(out, s.y2);
    }
    out += "\"/>\n";
}

// The lines in one path a colour, the colours in the order in which they first come.
void AppendSegments(std::string& out, const Layout& layout)
{
    std::vector<Rgb> colours;
    for (const Segment& s : layout.segments)
        if (std::find(colours.begin(), colours.end(), s.colour) == colours.end())
            colours.push_back(s.colour);
    // Where lines of two colours cross, the colour that came first in the layout lies underneath,
    // whatever the order of the single segments.
    for (const Rgb colour : colours)
        AppendSegments(out, layout, colour);
}

void AppendLabels(std::string& out, const Layout& layout)
{
    out += "<g font-family=\"";
    out += kFontFamily;
    // Where that font is missing, a viewer's own sans-serif font is the nearest in width.
    out += ", sans-serif\" xml:space=\"preserve\">\n";
    for (const Label& label : layout.labels)
    {
        out += "<text class=\"";
        // The class picks its rule from the style sheet that Render writes with LabelStyleSheet,
        // so the names in both must agree.
        out += StyleOf(label.kind).name;
        out += "\" x=\"";
        Number(out, label.x);
        out += "\" y=\"";
        Number(out, label.y);
        out += "\" font-size=\"";
        Number(out, label.fontSize);
        // Both branches also close the font-size attribute and the tag. With the end anchor, x is
        // where the text ends rather than where it starts.
        out += label.anchorEnd ? "\" text-anchor=\"end\">" : "\">";
        AppendMarkupText(out, label.text);
        out += "</text>\n";
    }
    out += "</g>\n";
}

} // namespace

std::string SvgWriter::Render(const Layout& layout)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    out += std::to_string(layout.width) + "\" height=\"" + std::to_string(layout.height);
    out += "\" viewBox=\"0 0 " + std::to_string(layout.width) + " " +
           std::to_string(layout.height) + "\">\n";
    out += "<style>" + LabelStyleSheet("fill") + "</style>\n";
    // An SVG has no background of its own; this must come before the shapes, or it would cover
    // them.
    out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    AppendBoxes(out, layout);
    AppendWedges(out, layout);
    AppendSegments(out, layout);
    AppendLabels(out, layout);
    out += "</svg>\n";
    return out;
}

void SvgWriter::Write(const Layout& layout, const std::string& path, const std::string& shownName)
{
    const std::string text = Render(layout);
    OutputFile file(path, shownName);
    file.Write(text.data(), text.size());
    file.Close();
}

} // namespace TreeDrawing
