/*
 * Fixes how numbers are converted and written as text, through tables of inputs and expected
 * results. Float-to-integer conversion clamps out-of-range input, while integer parsing refuses
 * it. Formatting is checked twice, against the exact text and by parsing finite results back to
 * the same number.
 */
#include "Platform/Brenic/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

TEST(BrenicNumbers, FloatToInt32TruncatesSaturatesAndMapsNaNToZero)
{
    const struct
    {
        double value;
        // The smallest value is written as -2147483647 - 1 because 2147483648 does not fit an int
        // literal.
        int32_t expected;
    } cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {2147483646.7, 2147483646},
        {2147483647.0, 2147483647},
        {3e9, 2147483647},
        {-2147483648.0, -2147483647 - 1},
        {-3e9, -2147483647 - 1},
        {std::numeric_limits<double>::infinity(), 2147483647},
        {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brenic::FloatToInt32(c.value), c.expected) << c.value;
}

TEST(BrenicNumbers, TextIsInvariantAndTheShortestThatReadsBack)
{
    // Exponent form starts at different sizes: 123456789012345 stays plain as a double and 1e15
    // does not, while a single already changes between 1234567 and 1e7. For small numbers 0.0001
    // is plain and 0.00001 becomes 1E-05.
    const struct
    {
        double value;
        // Selects the formatter. Floats are widened to double without loss in this table, so
        // casting back restores them; formatted as a double, 0.1f would need far more digits than
        // "0.1".
        bool single;
        const char* expected;
    } cases[] = {
        {0.1, false, "0.1"},
        {0.1f, true, "0.1"},
        {1.0 / 3.0, false, "0.3333333333333333"},
        {1.0f / 3.0f, true, "0.33333334"},
        {-1234.5, false, "-1234.5"},
        {100.0, false, "100"},
        {123456789012345.0, false, "123456789012345"},
        {1e15, false, "1E+15"},
        {1.5e20, false, "1.5E+20"},
        {0.0001, false, "0.0001"},
        {0.00001, false, "1E-05"},
        {1234567.0f, true, "1234567"},
        {1e7f, true, "1E+07"},
        {0.0, false, "0"},
        {-0.0, false, "-0"},
        {std::nan(""), false, "NaN"},
        {std::numeric_limits<double>::infinity(), true, "Infinity"},
        {-std::numeric_limits<double>::infinity(), false, "-Infinity"},
    };
    for (const auto& c : cases)
    {
        char text[32];
        if (c.single)
            brenic::FormatSingle(static_cast<float>(c.value), text, sizeof text);
        else
            brenic::FormatDouble(c.value, text, sizeof text);
        EXPECT_STREQ(text, c.expected) << c.value;
        double back = 0;
        // NaN is unequal even to itself, so it and the infinities are checked as text only.
        if (std::isfinite(c.value))
        {
            ASSERT_TRUE(brenic::ParseDouble(text, &back)) << text;
            if (c.single)
            {
                // The comparison has to be made as float: "0.33333334" parses to a double that
                // differs from the widened 1.0f / 3.0f, but both narrow to the same float.
                EXPECT_EQ(static_cast<float>(back), static_cast<float>(c.value)) << text;
            }
            else
            {
                // -0.0 and 0.0 compare equal, so a lost sign would be caught by the text
                // comparison above, not here.
                EXPECT_EQ(back, c.value) << text;
            }
        }
    }

    char text[32];
    // The minimum has no positive counterpart in int32_t, so a formatter that negates first would
    // overflow on it.
    brenic::FormatInt32(-2147483647 - 1, text, sizeof text);
    EXPECT_STREQ(text, "-2147483648");
}

TEST(BrenicNumbers, ParsingTakesWholeInvariantTexts)
{
    // Spaces around the number and a leading plus are accepted. One past the maximum is refused,
    // as are trailing letters and a comma.
    const struct
    {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"42", true, 42}, {" -7 ", true, -7}, {"+3", true, 3}, {"2147483648", false, 0},
        {"4,2", false, 0}, {"", false, 0},    {"12a", false, 0},
    };
    for (const auto& c : cases)
    {
        int32_t value = 0;
        EXPECT_EQ(brenic::ParseInt32(c.text, &value), c.ok) << c.text;
        // After a refused parse the content of value is left unchecked, so the table's 0 in those
        // rows is just a filler.
        if (c.ok)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    double value = 0;
    EXPECT_TRUE(brenic::ParseDouble("2.5", &value));
    EXPECT_EQ(value, 2.5);
    EXPECT_FALSE(brenic::ParseDouble("2,5", &value));
}
