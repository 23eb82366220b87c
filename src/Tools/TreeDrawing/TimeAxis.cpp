/*
 * Converts between calendar days and decimal years, reads dates from text and chooses the ticks of
 * a time axis. DateOf and DayOf are the two directions of the conversion, and day and month ticks
 * are stepped as calendar days and turned into decimal years one by one, so uneven months and leap
 * years are respected. The tick makers divide the span by kSteps and take the next round step up,
 * which limits the number of ticks. The functions share no state, and text that is no date gives
 * an empty optional.
 */
#include "Tools/TreeDrawing/TimeAxis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "Tools/TreeDrawing/NumberLabel.h"

namespace TreeDrawing
{

namespace
{

// At most this many steps between ticks: the least round step that keeps to it.
constexpr double kSteps = 7;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInYear(int year)
{
    return IsLeapYear(year) ? 366 : 365;
}

int DaysInMonth(int year, int month)
{
    // `month` runs from 1 to 12 and indexes the table unchecked, so callers must have checked it.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

double DateOf(int year, int month, int day)
{
    // For 2014-10-23, the nine months before give 273 days and the day itself 22 more: 295 / 365
    // makes 2014.808.
    int before = day - 1;
    for (int m = 1; m < month; ++m)
        before += DaysInMonth(year, m);
    return year + static_cast<double>(before) / DaysInYear(year);
}

struct Day
{
    int year;
    int month;
    int day;
};

Day DayOf(double date)
{
    const int year = static_cast<int>(std::floor(date));
    // Half a second's rounding, so that a tick made by DateOf reads back as its own day.
    int days = static_cast<int>(std::floor((date - year) * DaysInYear(year) + 1e-6));
    int month = 1;
    // `days` counts from 0, first within the year and then within the month: 295 in 2014 loses 273
    // over nine months and leaves 22 in month 10, the 23rd.
    while (month < 12 && days >= DaysInMonth(year, month))
        days -= DaysInMonth(year, month++);
    return {year, month, days + 1};
}

// The digits of `text` as a number, or -1 where it holds anything else or nothing.
int Digits(std::string_view text)
{
    // Four digits at most, so the value cannot overflow. A sign counts as something other than a
    // digit and is refused.
    if (text.empty() || text.size() > 4)
        return -1;
    int value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The least of `steps` that is at least `raw`, or the last.
double StepFor(double raw, std::initializer_list<double> steps)
{
    for (const double step : steps)
        if (step >= raw)
            return step;
    return *(steps.end() - 1);
}

// 1, 2 or 5 times a power of ten, at least `raw`.
double RoundStep(double raw)
{
    // `raw` must be above 0 for the logarithm. For 30 the power is 10 and the ratio 3 goes up to
    // 5, so the step is 50; the 10 in the list serves ratios above 5, as 70 gives 100.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    return StepFor(raw / power, {1, 2, 5, 10}) * power;
}

std::string Padded(int value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

std::vector<Tick> DayTicks(double from, double to)
{
    // CalendarTicks calls this for spans under 0.25 years, so the raw step stays below 13.1 days
    // and 14 is enough.
    const double step = StepFor((to - from) * 365.25 / kSteps, {1, 2, 7, 14});
    const int every = static_cast<int>(step);
    std::vector<Tick> ticks;
    for (Day d = DayOf(from); DateOf(d.year, d.month, d.day) <= to;)
    {
        const double at = DateOf(d.year, d.month, d.day);
        // Days 1, 8, 15, 22 of a month for a week, none so near the month's end that the next
        // month's first day crowds it.
        const bool round =
            (d.day - 1) % every == 0 && d.day + every / 2 <= DaysInMonth(d.year, d.month);
        // The walk starts on the day that holds `from`, whose beginning can lie before `from`.
        if (at >= from && round)
            ticks.push_back({at, DateText(at)});
        if (++d.day > DaysInMonth(d.year, d.month))
            d = {d.month == 12 ? d.year + 1 : d.year, d.month % 12 + 1, 1};
    }
    return ticks;
}

std::vector<Tick> MonthTicks(double from, double to)
{
    // Below three years the raw step is under 5.2 months, so 6 is enough. The steps divide 12, so
    // the ticks fall on the same months every year.
    const int every = static_cast<int>(StepFor((to - from) * 12 / kSteps, {1, 2, 3, 6}));
    std::vector<Tick> ticks;
    const Day first = DayOf(from);
    for (int year = first.year, month = first.month; DateOf(year, month, 1) <= to;)
    {
        const double at = DateOf(year, month, 1);
        if (at >= from && (month - 1) % every == 0)
            ticks.push_back({at, std::to_string(year) + "-" + Padded(month, 2)});
        year += month == 12 ? 1 : 0;
        month = month % 12 + 1;
    }
    return ticks;
}

std::vector<Tick> YearTicks(double from, double to)
{
    // A span of 4 years would give a step of 1; anything below 1 would put several ticks under the
    // same year's text.
    const double step = std::max(1.0, RoundStep((to - from) / kSteps));
    std::vector<Tick> ticks;
    // Starts at the first multiple of the step not before `from`: 1993 with a step of 5 starts at
    // 1995.
    for (double year = std::ceil(from / step) * step; year <= to; year += step)
        ticks.push_back({year, std::to_string(static_cast<long long>(year))});
    return ticks;
}

// Ages as geologists write them: "2.5 Ma" (millions of years ago), "500 ka" (thousands).
std::vector<Tick> AgeTicksBefore(double from, double to)
{
    const double step = RoundStep((to - from) / kSteps);
    const double unit = step >= 1e5 ? 1e6 : 1e3;
    const char* const suffix = step >= 1e5 ? " Ma" : " ka";
    std::vector<Tick> ticks;
    // Ages count back from `to`, so that 0 sits exactly at the end of the axis; the list is then
    // turned round to run from early to late.
    for (double age = 0; to - age >= from; age += step)
        ticks.push_back(
            {to - age, age == 0 ? std::string("0") : RoundedNumber(age / unit) + suffix});
    return {ticks.rbegin(), ticks.rend()};
}

} // namespace

std::optional<double> ReadDate(std::string_view text)
{
    if (text.size() < 4)
        return std::nullopt;
    const int year = Digits(text.substr(0, 4));
    if (year < 0)
        return std::nullopt;
    if (text.size() == 4)
        return static_cast<double>(year);
    if (text[4] == '.')
    {
        // Wants a digit after the point, so "2014." is refused: the empty rest reads as -1.
        if (Digits(text.substr(5, 1)) < 0)
            return std::nullopt;
        const std::optional<double> value = ReadNumber(text);
        return value;
    }
    if (text[4] != '-' || (text.size() != 7 && text.size() != 10))
        return std::nullopt;
    const int month = Digits(text.substr(5, 2));
    // The month has to be checked before DaysInMonth uses it for the day below.
    if (text.substr(5, 2).size() != 2 || month < 1 || month > 12)
        return std::nullopt;
    if (text.size() == 7)
        return DateOf(year, month, 1);
    const int day = Digits(text.substr(8, 2));
    if (text[7] != '-' || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return DateOf(year, month, day);
}

std::optional<double> DateInName(std::string_view name)
{
    // Without a separator the whole name is tried, and a name that ends in one leaves an empty
    // text, which is no date.
    const std::size_t cut = name.find_last_of("|_/");
    return ReadDate(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

std::string DateText(double date)
{
    const Day d = DayOf(date);
    return std::to_string(d.year) + "-" + Padded(d.month, 2) + "-" + Padded(d.day, 2);
}

std::vector<Tick> CalendarTicks(double from, double to)
{
    const double span = to - from;
    // Put this way round, the test also turns away a span that is not a number.
    if (!(span > 0))
        return {};
    if (span < 0.25)
        return DayTicks(from, to);
    if (span < 3)
        return MonthTicks(from, to);
    if (span < 1e4)
        return YearTicks(from, to);
    return AgeTicksBefore(from, to);
}

std::vector<Tick> AgeTicks(double span)
{
    if (!(span > 0))
        return {};
    const double step = RoundStep(span / kSteps);
    std::vector<Tick> ticks;
    // Adding the step again and again can land a hair above `span`; the small allowance keeps that
    // last tick.
    for (double age = 0; age <= span * (1 + 1e-9); age += step)
        ticks.push_back({age, RoundedNumber(age)});
    return ticks;
}

} // namespace TreeDrawing
