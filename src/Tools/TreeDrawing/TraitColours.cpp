/*
 * Gives each node a colour for its value of one trait, and builds the legend to match. ColourTrait
 * decides between two ways: a gradient from the lowest to the highest value when all the values
 * present are numbers and more than kMaxCategories of them differ, and otherwise a palette colour
 * for each value, handed out by frequency. Either way `ofNode` has one entry for each input value
 * in the same order, and an empty value is black and stays out of the legend.
 */
#include "Tools/TreeDrawing/TraitColours.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "Tools/TreeDrawing/NumberLabel.h"

namespace TreeDrawing
{

namespace
{

// Twelve hues that stay apart from each other, from grey and from black lines on white.
constexpr Rgb kPalette[kMaxCategories] = {0x4e79a7, 0xf28e2b, 0xe15759, 0x76b7b2,
                                          0x59a14f, 0xedc948, 0xb07aa1, 0xff9da7,
                                          0x9c755f, 0x17becf, 0xbcbd22, 0x6b6ecf};
// Shared by all the values that get no palette colour of their own.
constexpr Rgb kOther = 0xb0b0b0;
// A gradient from dark blue to yellow-green that stays readable on white and in grey.
constexpr Rgb kStops[] = {0x440154, 0x3b528b, 0x21918c, 0x4fb85a, 0xa3c41c};
constexpr std::size_t kStopCount = sizeof kStops / sizeof kStops[0];
// 33 levels make 32 steps, 8 between each two of the five stops, so every stop is itself one of
// the levels.
constexpr double kLevels = 33;

double Channel(Rgb colour, int shift)
{
    return static_cast<double>((colour >> shift) & 0xFF);
}

TraitColours Categories(const std::vector<std::string_view>& values)
{
    // Hashed: a key such as a range can have a value a node, 100,000 of them.
    std::unordered_map<std::string_view, std::size_t> counts;
    for (const std::string_view value : values)
        if (!value.empty())
            ++counts[value];
    // The hash map has no dependable order. The values are distinct, so count and then bytes order
    // them fully, and the same input gets the same colours each time.
    std::vector<std::pair<std::string_view, std::size_t>> byCount(counts.begin(), counts.end());
    // The most frequent first; among equals, byte order.
    std::sort(byCount.begin(), byCount.end(),
              [](const auto& a, const auto& b)
              { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    const bool cut = byCount.size() > kMaxCategories;
    // The grey entry takes one of the places: with a limit of 12, 15 values leave 11 with their
    // own colour and 4 under "other (4 values)".
    const std::size_t kept = cut ? kMaxCategories - 1 : byCount.size();
    TraitColours colours;
    std::unordered_map<std::string_view, Rgb> colourOf;
    colourOf.reserve(byCount.size());
    for (std::size_t i = 0; i < byCount.size(); ++i)
        colourOf[byCount[i].first] = i < kept ? kPalette[i] : kOther;
    for (std::size_t i = 0; i < kept; ++i)
        colours.legend.push_back({kPalette[i], std::string(byCount[i].first)});
    if (cut)
        colours.legend.push_back(
            {kOther, "other (" + std::to_string(byCount.size() - kept) + " values)"});
    colours.ofNode.reserve(values.size());
    for (const std::string_view value : values)
        colours.ofNode.push_back(value.empty() ? kBlack : colourOf[value]);
    return colours;
}

} // namespace

Rgb GradientColour(double value, double low, double high)
{
    // In kLevels steps, so that a drawing holds few colours however many values it shows.
    const double exact = high > low ? std::clamp((value - low) / (high - low), 0.0, 1.0) : 0.5;
    // For 30 between 0 and 100, 0.3 * 32 = 9.6 rounds to level 10, or 0.3125; over the four
    // intervals that is 1.25, a quarter of the way from stop 1 to stop 2.
    const double at = std::round(exact * (kLevels - 1)) / (kLevels - 1);
    const double scaled = at * static_cast<double>(kStopCount - 1);
    // The highest value scales to 4, the last stop; held to 3, it blends stops 3 and 4 with a part
    // of 1, and `stop + 1` stays inside the table.
    const auto stop = std::min(static_cast<std::size_t>(scaled), kStopCount - 2);
    const double part = scaled - static_cast<double>(stop);
    Rgb colour = 0;
    for (const int shift : {16, 8, 0})
    {
        const double channel =
            Channel(kStops[stop], shift) * (1 - part) + Channel(kStops[stop + 1], shift) * part;
        colour |= static_cast<Rgb>(std::lround(channel)) << shift;
    }
    return colour;
}

std::string HexColour(Rgb colour)
{
    const char* const digits = "0123456789abcdef";
    std::string text = "#";
    // Goes from the top four bits of 24 down, so leading zeros are kept: 0x00ff00 gives "#00ff00".
    for (int shift = 20; shift >= 0; shift -= 4)
        text += digits[(colour >> shift) & 0xF];
    return text;
}

TraitColours ColourTrait(const std::vector<std::string_view>& values)
{
    std::vector<std::optional<double>> numbers;
    numbers.reserve(values.size());
    std::map<double, std::size_t> distinct;
    bool allNumbers = true;
    for (const std::string_view value : values)
    {
        // An empty value means that the node has none, and does not stop the others from counting
        // as numbers.
        numbers.push_back(value.empty() ? std::nullopt : ReadNumber(value));
        if (!value.empty() && !numbers.back())
            allNumbers = false;
        // Only the size of the map matters, so it stops growing at one more than the limit, which
        // already settles the choice.
        if (numbers.back() && distinct.size() <= kMaxCategories)
            ++distinct[*numbers.back()];
    }
    // Categories compares texts, not numbers, so two spellings of one number, counted once in
    // `distinct`, get separate colours there.
    if (!allNumbers || distinct.size() <= kMaxCategories)
        return Categories(values);

    double low = 0;
    double high = 0;
    bool first = true;
    for (const auto& number : numbers)
        if (number)
        {
            // Starting from the first number rather than 0 keeps a range such as 50 to 90 from
            // being stretched down to 0.
            low = first ? *number : std::min(low, *number);
            high = first ? *number : std::max(high, *number);
            first = false;
        }
    TraitColours colours;
    colours.numeric = true;
    colours.ofNode.reserve(values.size());
    for (const auto& number : numbers)
        colours.ofNode.push_back(number ? GradientColour(*number, low, high) : kBlack);
    // The legend shows every stop, but only its two ends carry a text, the lowest and highest
    // value.
    for (std::size_t i = 0; i < kStopCount; ++i)
        colours.legend.push_back({kStops[i], std::string()});
    colours.legend.front().text = RoundedNumber(low);
    colours.legend.back().text = RoundedNumber(high);
    return colours;
}

} // namespace TreeDrawing
