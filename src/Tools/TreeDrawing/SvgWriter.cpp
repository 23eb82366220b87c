#include "Tools/TreeDrawing/SvgWriter.h"

#include <charconv>
#include <cmath>

#include "Tools/TreeDrawing/OutputFile.h"
#include "Tools/TreeDrawing/PangoTextMeasurer.h"

namespace TreeDrawing
{

namespace
{

// Two decimals at most, without trailing zeros: enough for a pixel, and short.
void Number(std::string& out, double value)
{
    char text[40];
    const double rounded = std::round(value * 100) / 100;
    auto end = std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded,
                             std::chars_format::fixed, 2)
                   .ptr;
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    out.append(text, end);
}

void Escaped(std::string& out, const std::string& text)
{
    for (const char c : text)
    {
        switch (c)
        {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
}

const char* ClassOf(LabelKind kind)
{
    switch (kind)
    {
    case LabelKind::Leaf:
        return "leaf";
    case LabelKind::Summary:
        return "summary";
    case LabelKind::Inner:
        return "inner";
    case LabelKind::Scale:
        return "scale";
    case LabelKind::Title:
        return "title";
    }
    return "";
}

} // namespace

std::string SvgWriter::Render(const Layout& layout)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    out += std::to_string(layout.width) + "\" height=\"" + std::to_string(layout.height);
    out += "\" viewBox=\"0 0 " + std::to_string(layout.width) + " " +
           std::to_string(layout.height) + "\">\n";
    out += "<style>.summary{fill:#333}.inner{fill:#666}.title{font-weight:bold}</style>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    if (!layout.wedges.empty())
    {
        out += "<path fill=\"#d9d9d9\" stroke=\"black\" stroke-width=\"";
        Number(out, layout.lineWidth);
        out += "\" d=\"";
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
    if (!layout.segments.empty())
    {
        out += "<path fill=\"none\" stroke=\"black\" stroke-linecap=\"square\" stroke-width=\"";
        Number(out, layout.lineWidth);
        out += "\" d=\"";
        for (const Segment& s : layout.segments)
        {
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
    out += "<g font-family=\"";
    out += PangoTextMeasurer::kFontFamily;
    // Where that font is missing, a viewer's own sans-serif font is the nearest in width.
    out += ", sans-serif\" xml:space=\"preserve\">\n";
    for (const Label& label : layout.labels)
    {
        out += "<text class=\"";
        out += ClassOf(label.kind);
        out += "\" x=\"";
        Number(out, label.x);
        out += "\" y=\"";
        Number(out, label.y);
        out += "\" font-size=\"";
        Number(out, label.fontSize);
        out += label.anchorEnd ? "\" text-anchor=\"end\">" : "\">";
        Escaped(out, label.text);
        out += "</text>\n";
    }
    out += "</g>\n</svg>\n";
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
