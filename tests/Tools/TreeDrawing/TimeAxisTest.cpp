/*
 * Checks the reading of dates and the choice of axis ticks. Dates are held as fractional years, so
 * a day's position depends on the length of its year. They are found in names, written back as
 * text, and used as the ends of spans. For calendar and age axes, the tests compare the tick
 * texts, and for the calendar also that ticks stay within the span.
 */
#include "Tools/TreeDrawing/TimeAxis.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using TreeDrawing::Tick;

std::vector<std::string> Texts(const std::vector<Tick>& ticks)
{
    std::vector<std::string> texts;
    for (const Tick& tick : ticks)
        texts.push_back(tick.text);
    return texts;
}

TEST(TimeAxis, ReadsDatesInTextsAndNames)
{
    struct DateCase
    {
        const char* name;
        const char* date; // as DateText writes it, "" for none
    };

    // A missing month or day means the first, so 2014-10 gives 2014-10-01. For 2014.5, half of 365
    // days is 182.5, which falls on the day after 182 whole ones, July 2. February 29 is read in
    // 2016 but not in 2015.
    const DateCase cases[] = {
        {"EBOV|G3686|2014-10-23", "2014-10-23"},
        {"KX|2014-10", "2014-10-01"},
        {"Homo_sapiens_1995", "1995-01-01"},
        {"A/swine/Iowa/15/1930", "1930-01-01"},
        {"x|2014.5", "2014-07-02"},
        {"x|2016-02-29", "2016-02-29"},
        {"2014-12-31", "2014-12-31"},
        {"x|2015-02-29", ""},
        {"x|2014-13-01", ""},
        {"x|2014-1-5", ""},
        {"x|14-10-23", ""},
        {"x|2014.", ""},
        {"sample_12", ""},
        {"EBOV|G3686", ""},
        {"Homo sapiens", ""},
        {"", ""},
    };
    for (const DateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto date = TreeDrawing::DateInName(c.name);
        EXPECT_EQ(date ? TreeDrawing::DateText(*date) : "", c.date);
    }
    // 182 days of 2014 have passed when July 2 begins, and January 1 is the whole year exactly.
    EXPECT_EQ(TreeDrawing::ReadDate("2014-07-02"), 2014 + 182.0 / 365);
    EXPECT_EQ(TreeDrawing::ReadDate("2016-01-01"), 2016.0);
}

TEST(TimeAxis, TicksRoundDatesAsTheSpanNeeds)
{
    struct SpanCase
    {
        const char* name;
        double from;
        double to;
        std::vector<std::string> ticks;
    };

    // The result is dereferenced unchecked, so the texts given here must be valid dates.
    const auto date = [](const char* text) { return *TreeDrawing::ReadDate(text); };
    // Ticks fall on round dates, not at equal steps from the start: the weeks case uses the 1st
    // and 15th of a month, the months case every second month from January. For the two longest
    // spans the texts are ages, with 0 at the end of the span, 2020. A span of no length gives no
    // ticks.
    const SpanCase cases[] = {
        {"days",
         date("2014-10-20"),
         date("2014-10-26"),
         {"2014-10-20", "2014-10-21", "2014-10-22", "2014-10-23", "2014-10-24", "2014-10-25",
          "2014-10-26"}},
        {"weeks",
         date("2014-09-25"),
         date("2014-11-20"),
         {"2014-10-01", "2014-10-15", "2014-11-01", "2014-11-15"}},
        {"months",
         date("2013-12-10"),
         date("2014-10-23"),
         {"2014-01", "2014-03", "2014-05", "2014-07", "2014-09"}},
        {"years", 1976.3, 2014.8, {"1980", "1990", "2000", "2010"}},
        {"a year at a time", 2009.5, 2014.2, {"2010", "2011", "2012", "2013", "2014"}},
        {"centuries", 1492, 2020, {"1500", "1600", "1700", "1800", "1900", "2000"}},
        {"thousands of years",
         2020 - 60000,
         2020,
         {"60 ka", "50 ka", "40 ka", "30 ka", "20 ka", "10 ka", "0"}},
        {"millions of years",
         2020 - 6.6e7,
         2020,
         {"60 Ma", "50 Ma", "40 Ma", "30 Ma", "20 Ma", "10 Ma", "0"}},
        {"no span", 2014, 2014, {}},
    };
    for (const SpanCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Tick> ticks = TreeDrawing::CalendarTicks(c.from, c.to);
        EXPECT_EQ(Texts(ticks), c.ticks);
        for (const Tick& tick : ticks)
        {
            EXPECT_GE(tick.at, c.from);
            EXPECT_LE(tick.at, c.to);
        }
    }
    // The steps are 0.05 and 200. The last tick is the greatest multiple within the age, so 0.35
    // is left out for 0.33, while 1000 falls on the end and is kept.
    EXPECT_EQ(Texts(TreeDrawing::AgeTicks(0.33)),
              (std::vector<std::string>{"0", "0.05", "0.1", "0.15", "0.2", "0.25", "0.3"}));
    EXPECT_EQ(Texts(TreeDrawing::AgeTicks(1000)),
              (std::vector<std::string>{"0", "200", "400", "600", "800", "1000"}));
}

} // namespace
