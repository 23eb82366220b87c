/*
 * Turns the text of a value into the short form shown beside a node. NumberLabel parses with
 * ReadNumber, returns text that is no number unchanged, and otherwise formats it as a percentage
 * or through RoundedNumber; both end in Fixed, which trims the decimals.
 */
#include "Tools/TreeDrawing/NumberLabel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace TreeDrawing
{

namespace
{

// `digits` decimals at most, without trailing zeros, and never "-0".
std::string Fixed(double value, int digits)
{
    // Room for the longest finite double in fixed notation, 309 digits before the point, with its
    // sign, point and the few decimals asked for here.
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    char* end = result.ptr;
    // Without decimals the trailing zeros belong to the number: trimming would turn "1200" into
    // "12".
    if (digits > 0)
    {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    std::string out(text, end);
    return out == "-0" ? "0" : out;
}

} // namespace

std::string RoundedNumber(double value)
{
    if (value == 0)
        return "0";
    // The exponent after rounding to four digits, so that 999.96 counts as 1000.
    const int raw = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // Scales the value so that four digits stand before the point. For 999.96 raw is 2 and scale
    // 10, so 9999.6 rounds to 10000 and gives 1000, whose exponent is then 3.
    const double scale = std::pow(10.0, 3 - raw);
    double rounded = std::round(value * scale) / scale;
    // A value so small that its scale overflows is shown as it is.
    if (!std::isfinite(rounded))
        rounded = value;
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
    if (exponent >= -4 && exponent < 6)
        return Fixed(rounded, std::max(0, 3 - exponent));
    // 0.00002 has exponent -5 and mantissa 2, written "2e-5".
    const double mantissa = rounded / std::pow(10.0, exponent);
    return Fixed(mantissa, 3) + "e" + std::to_string(exponent);
}

std::optional<double> ReadNumber(std::string_view text)
{
    // std::from_chars takes a minus sign but no plus, so a leading plus is dropped first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, which refuses "12abc"; "inf" and "nan" do parse and are
    // refused as not finite.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string NumberLabel(std::string_view value, NumberForm form)
{
    const std::optional<double> number = ReadNumber(value);
    if (!number || form == NumberForm::AsWritten)
        return std::string(value);
    // Exactly 1 counts as a proportion and gives "100%"; 95.5 stays "95.5%"; 150 falls through to
    // plain rounding.
    if (form == NumberForm::Percent && *number >= 0 && *number <= 100)
        return Fixed(*number <= 1 ? *number * 100 : *number, 1) + "%";
    return RoundedNumber(*number);
}

} // namespace TreeDrawing
