#pragma once
// Calendar time for a tree measured in years: dates read from texts and leaf names, and the
// ticks of an axis, in years, months or days as its span needs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TreeDrawing
{

// Dates are decimal years: a day is its year plus the days of the year before it over the days
// of that year, so 2014-01-01 is 2014.0 and 2014.5 falls on 2014-07-02.
//
// "2014-10-23", "2014-10" (its first day), "2014" (its first day) or a decimal year "2014.81",
// a year having four digits; nothing for any other text or an impossible day (2015-02-29).
std::optional<double> ReadDate(std::string_view text);

// The date that ends a leaf's name, after its last "|", "_" or "/": "EBOV|G3686|2014-10-23",
// "Homo_1995", "A/swine/Iowa/1930"; nothing where the last part is not a date.
std::optional<double> DateInName(std::string_view name);

// The date as the ticks write it, "2014-10-23", at the precision of a day.
std::string DateText(double date);

struct Tick
{
    double at; // a date, or an age for AgeTicks
    std::string text;
};

// Ticks from `from` to `to` (dates, from < to), at most eight, at round dates: days
// ("2014-10-23") for a span under a quarter of a year, months ("2014-10") under three years,
// years ("1995") under ten thousand, and beyond that ages before `to` ("2.5 Ma", "500 ka").
std::vector<Tick> CalendarTicks(double from, double to);

// Ticks of ages from 0 to `span` (time before the latest leaf, in the tree's units), at most
// eight, at round numbers.
std::vector<Tick> AgeTicks(double span);

} // namespace TreeDrawing
