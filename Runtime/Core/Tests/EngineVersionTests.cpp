/*
 * Parses version texts, compares the resulting fields, validity and logged error with a table,
 * then checks how versions are ordered. Parsing reports a problem through the log and IsValid, so
 * each text gets its own LogCapture.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/EngineVersion.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
std::array<int, 5> Fields(const EngineVersion& v)
{
    return {v.m_Major, v.m_Minor, v.m_Revision, v.m_ReleaseType, v.m_Build};
}
} // namespace

TEST(EngineVersion, ParsesFieldsAndReportsMalformedText)
{
    // Release types a, b, f, p and x become 0 to 4, and a valid text without one gets 2, as "5"
    // shows. After an error the fields read so far stay: "5.0.0fz" keeps type 2 from its f, while
    // "5,0" never reaches a type and keeps 0.
    const struct
    {
        const char* text;
        std::array<int, 5> fields;
        const char* error; // null: none
    } cases[] = {
        {"1.2.3f4", {1, 2, 3, 2, 4}, nullptr},
        {"5.0.0a1", {5, 0, 0, 0, 1}, nullptr},
        {"5", {5, 0, 0, 2, 0}, nullptr},
        {"2017.4", {2017, 4, 0, 2, 0}, nullptr},
        {"5.0.0X7", {5, 0, 0, 4, 0}, nullptr},
        {"5.0.0B12 trailing", {5, 0, 0, 1, 12}, nullptr},
        {"", {0, 0, 0, 2, 0}, nullptr},
        {"5.0.0q1",
         {5, 0, 0, 0, 0},
         "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q"},
        {"5,0", {5, 0, 0, 0, 0}, "Invalid version provided - separator (.) or end of string expected, got ,"},
        {"5.x",
         {5, 0, 0, 0, 0},
         "Invalid version provided - number digit(0 - 9) or end of string expected, got x"},
        {"5.0.0fz",
         {5, 0, 0, 2, 0},
         "Invalid version provided - number digit(0 - 9) or end of string expected, got z"},
        {"2147483647.1", {2147483647, 1, 0, 2, 0}, nullptr},
        {"1.99999999999999999999.3f1", {1, 0, 0, 0, 0}, "Invalid version provided - number out of range"},
        {"2147483648", {0, 0, 0, 0, 0}, "Invalid version provided - number out of range"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        const EngineVersion version(c.text);
        EXPECT_EQ(Fields(version), c.fields) << c.text;
        EXPECT_EQ(version.IsValid(), c.error == nullptr) << c.text;
        if (c.error != nullptr)
            EXPECT_TRUE(log.Contains(c.error, kLogModeError)) << c.text;
        else
            EXPECT_TRUE(log.Entries().empty()) << c.text;
    }
}

TEST(EngineVersion, OrdersFieldByField)
{
    const EngineVersion gate("5.0.0a1");
    EXPECT_TRUE(gate < EngineVersion("5.0.0b1"));
    // The first differing field decides: 1 is below 5, although f ranks above a.
    EXPECT_TRUE(EngineVersion("1.2.3f4") < gate);
    EXPECT_TRUE(gate > EngineVersion("1.2.3f4"));
    EXPECT_FALSE(gate < EngineVersion("5.0.0a1"));
    EXPECT_TRUE(EngineVersion("5.0.0f9") < EngineVersion("5.0.0p1"));
    // The revision outranks the release type, so 1 beats 0 even though x ranks above a.
    EXPECT_TRUE(EngineVersion("5.0.1a1") > EngineVersion("5.0.0x"));
    EXPECT_TRUE(EngineVersion("4.9") < gate);
}
