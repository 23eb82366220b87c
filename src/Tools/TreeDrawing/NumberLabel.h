#pragma once
// How a node's value is shown beside it, in the pictures and in the page alike.

#include <optional>
#include <string>
#include <string_view>

namespace TreeDrawing
{

enum class NumberForm
{
    Rounded,   // four significant digits, trailing zeros dropped: 0.912345 -> "0.9123"
    Percent,   // a proportion as a percentage with at most one decimal: 0.9876 -> "98.8%"
    AsWritten, // the text of the file
};

// A value's text as a number: an optional sign, digits with an optional point, an optional
// exponent; nothing for any other text, or a number that is not finite.
std::optional<double> ReadNumber(std::string_view text);

// `value` as a reader needs it. Rounded writes what lies between 1e-4 and 1e6 (in size) with
// plain digits, "0.0001234", "123500", and anything else with an exponent, "1.235e-5"; Percent
// takes a value from 0 to 1 as a proportion and a value above 1 up to 100 as a percentage
// already, and rounds any other as Rounded does. A text that is not a number, or a list of them
// ({0.5,0.7}), is given as written.
std::string NumberLabel(std::string_view value, NumberForm form);

// A number as NumberForm::Rounded shows it.
std::string RoundedNumber(double value);

} // namespace TreeDrawing
