/*
 * Runs a table of annotation texts through the labelling function in its three forms and compares
 * the exact strings. Rounding and percentages apply only to a text that is wholly one finite
 * decimal number.
 */
#include "Tools/TreeDrawing/NumberLabel.h"

#include <gtest/gtest.h>

namespace
{

using TreeDrawing::NumberForm;
using TreeDrawing::NumberLabel;

TEST(NumberLabel, ShowsAValueAsAReaderNeedsIt)
{
    struct LabelCase
    {
        const char* value;
        NumberForm form;
        const char* shown;
    };

    // Rounded keeps four significant digits and then drops trailing zeros, so 0.99996 becomes
    // 1.000 and shows as 1, and 999999 becomes 1e6. Percent multiplies values from 0 to 1 by a
    // hundred (0.9876 gives 98.8%), only adds the sign to 95, and rounds 250.123 and -0.2 without
    // a sign.
    const LabelCase cases[] = {
        {"0.912345", NumberForm::Rounded, "0.9123"},
        {"1.0000000000000002", NumberForm::Rounded, "1"},
        {"0.99996", NumberForm::Rounded, "1"},
        {"999.96", NumberForm::Rounded, "1000"},
        {"+0.50", NumberForm::Rounded, "0.5"},
        {"-0.00001", NumberForm::Rounded, "-1e-5"},
        {"-0.0000000", NumberForm::Rounded, "0"},
        {"123456.7", NumberForm::Rounded, "123500"},
        {"999999", NumberForm::Rounded, "1e6"},
        {"0.00012344", NumberForm::Rounded, "0.0001234"},
        {"1.23456e-7", NumberForm::Rounded, "1.235e-7"},
        {"2E8", NumberForm::Rounded, "2e8"},
        {"0.9876", NumberForm::Percent, "98.8%"},
        {"1", NumberForm::Percent, "100%"},
        {"0", NumberForm::Percent, "0%"},
        {"0.50", NumberForm::Percent, "50%"},
        {"95", NumberForm::Percent, "95%"},
        {"250.123", NumberForm::Percent, "250.1"},
        {"-0.2", NumberForm::Percent, "-0.2"},
        {"0.912345", NumberForm::AsWritten, "0.912345"},
        {"1.0000000000000002", NumberForm::AsWritten, "1.0000000000000002"},
        // Texts that are not one finite number stay as written.
        {"Africa", NumberForm::Rounded, "Africa"},
        {"{0.5,0.7}", NumberForm::Percent, "{0.5,0.7}"},
        {"inf", NumberForm::Rounded, "inf"},
        {"nan", NumberForm::Percent, "nan"},
        {"1e999", NumberForm::Rounded, "1e999"},
        {"0x10", NumberForm::Rounded, "0x10"},
        {"12abc", NumberForm::Rounded, "12abc"},
        {"++1", NumberForm::Rounded, "++1"},
        {"", NumberForm::Rounded, ""},
    };
    for (const LabelCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberLabel(c.value, c.form), c.shown);
    }
}

} // namespace
