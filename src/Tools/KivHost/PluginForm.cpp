#include "Tools/KivHost/PluginForm.h"

#include <algorithm>
#include <array>

#include "Plx/NewickLabel.h"
#include "Plx/NexusLineRules.h"

namespace KivHost
{

namespace
{

bool Triggers(const FormRule& rule, std::string_view text)
{
    switch (rule.trigger)
    {
    case FormTrigger::kByte:
        return text.find_first_of(rule.bytes) != std::string_view::npos;
    case FormTrigger::kKeyword:
    case FormTrigger::kEndLine:
        return text.find(rule.bytes) != std::string_view::npos;
    case FormTrigger::kEmpty:
        return text.empty();
    }
    return false;
}

// The fit of each byte in a leaf name, or in an inner label, by the first rule of its bytes that
// takes effect there; and a mark on the first letter of each keyword of a name, which is looked
// for only where one of them stands.
constexpr unsigned char kMayStartKeyword = 0x80;

std::array<unsigned char, 256> ByteFits(unsigned places)
{
    std::array<unsigned char, 256> fits{};
    for (const FormRule& rule : kFormRules)
    {
        if ((rule.places & places) == 0 || rule.fit == FormFit::kNone)
            continue;
        if (rule.trigger != FormTrigger::kByte)
        {
            if (!rule.bytes.empty())
                fits[static_cast<unsigned char>(rule.bytes.front())] |= kMayStartKeyword;
            continue;
        }
        for (const char c : rule.bytes)
        {
            unsigned char& fit = fits[static_cast<unsigned char>(c)];
            if ((fit & ~kMayStartKeyword) == 0)
                fit = static_cast<unsigned char>(fit | static_cast<unsigned char>(rule.fit));
        }
    }
    return fits;
}

const std::array<unsigned char, 256>& LeafNameFits()
{
    static const std::array<unsigned char, 256> fits = ByteFits(kInName | kInUnquotedName);
    return fits;
}

const std::array<unsigned char, 256>& InnerLabelFits()
{
    static const std::array<unsigned char, 256> fits = ByteFits(kInInnerLabel);
    return fits;
}

// Applies the byte fits to `text`, into `fitted`; true when one changed it.
bool FitBytes(std::string_view text, const std::array<unsigned char, 256>& fits,
              std::string& fitted, bool& mayHoldKeyword)
{
    fitted.clear();
    fitted.reserve(text.size());
    bool changed = false;
    mayHoldKeyword = false;
    for (const char c : text)
    {
        const unsigned char mark = fits[static_cast<unsigned char>(c)];
        mayHoldKeyword = mayHoldKeyword || (mark & kMayStartKeyword) != 0;
        switch (static_cast<FormFit>(mark & ~kMayStartKeyword))
        {
        case FormFit::kDrop:
            changed = true;
            break;
        case FormFit::kUnderscore:
            fitted += '_';
            changed = true;
            break;
        default:
            fitted += c;
        }
    }
    return changed;
}

// Lower-cases every occurrence of `keyword` in `text`; true when there was one.
bool LowerKeyword(std::string& text, std::string_view keyword)
{
    bool found = false;
    for (std::size_t at = text.find(keyword); at != std::string::npos;
         at = text.find(keyword, at + keyword.size()))
    {
        for (std::size_t i = at; i < at + keyword.size(); ++i)
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
        found = true;
    }
    return found;
}

} // namespace

unsigned RuleHolder(const FormRule& rule, std::string_view label, std::string_view written,
                    bool last)
{
    if (rule.trigger == FormTrigger::kEndLine)
    {
        std::string line = std::string(label) + ' ' + std::string(written);
        line += last ? ';' : ',';
        if (!Plx::IsNexusEndLine(line))
            return 0;
    }
    if ((rule.places & kInLabel) != 0 && Triggers(rule, label))
        return static_cast<unsigned>(kInLabel);
    const bool quoted = !written.empty() && written.front() == '\'';
    const unsigned nameBits = kInName | (quoted ? 0u : static_cast<unsigned>(kInUnquotedName));
    return (rule.places & nameBits) != 0 && Triggers(rule, written) ? static_cast<unsigned>(kInName)
                                                                    : 0u;
}

bool FitLeafName(std::string_view name, std::string& fitted)
{
    const auto& fits = LeafNameFits();
    // Most names hold none of it.
    if (std::none_of(name.begin(), name.end(),
                     [&](char c) { return fits[static_cast<unsigned char>(c)] != 0; }))
    {
        fitted.assign(name);
        return false;
    }
    bool mayHoldKeyword = false;
    bool changed = FitBytes(name, fits, fitted, mayHoldKeyword);
    if (!mayHoldKeyword)
        return changed;
    // No keyword holds another's start, so the order of the rules does not matter.
    for (const FormRule& rule : kFormRules)
        if (rule.trigger != FormTrigger::kByte && rule.fit == FormFit::kLowerCase &&
            (rule.places & kInName) != 0)
            changed = LowerKeyword(fitted, rule.bytes) || changed;
    return changed;
}

bool FitInnerLabel(std::string_view label, std::string& fitted, std::string& written)
{
    bool mayHoldKeyword = false;
    const bool changed = FitBytes(label, InnerLabelFits(), fitted, mayHoldKeyword);
    written.clear();
    Plx::AppendNewickLabel(written, fitted);
    return changed;
}

} // namespace KivHost
