/*
 * Checks the two-way mapping between key codes and key names. Fixed pairs pin the table down, a
 * sweep over all codes below kKeyCodeCount finds the gaps and duplicates, and bad input must give
 * 0 or an empty string. The name lookup needs a map that CleanupInputManagerClass drops and
 * InitializeInputManagerClass builds, so the last test leaves it built for whatever runs next.
 */
#include "Runtime/PlayerLoop/Input/KeyNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
TEST(KeyNames, TableHasItsFixedNames)
{
    struct Case
    {
        int32_t code;
        const char* name;
    };
    // Mostly the edges of the numbered runs, where an offset would be wrong first. The last one
    // follows from 350 + 10 * 20 + 19 = 569.
    const Case cases[] = {
        {8, "backspace"},
        {9, "tab"},
        {12, "clear"},
        {13, "return"},
        {19, "pause"},
        {27, "escape"},
        {32, "space"},
        {33, "!"},
        {34, "\""},
        {39, "'"},
        {48, "0"},
        {64, "@"},
        {91, "["},
        {92, "\\"},
        {96, "`"},
        {97, "a"},
        {122, "z"},
        {127, "delete"},
        {160, "world 0"},
        {255, "world 95"},
        {256, "[0]"},
        {265, "[9]"},
        {266, "[.]"},
        {270, "[+]"},
        {271, "enter"},
        {272, "equals"},
        {273, "up"},
        {276, "left"},
        {281, "page down"},
        {282, "f1"},
        {296, "f15"},
        {300, "numlock"},
        {306, "left ctrl"},
        {313, "alt gr"},
        {322, "undo"},
        {323, "mouse 0"},
        {329, "mouse 6"},
        {330, "joystick button 0"},
        {349, "joystick button 19"},
        {350, "joystick 1 button 0"},
        {369, "joystick 1 button 19"},
        {370, "joystick 2 button 0"},
        {569, "joystick 11 button 19"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.name, GetKeyName(c.code)) << c.code;
        EXPECT_EQ(c.code, KeyNameToCode(c.name)) << c.name;
    }
}

TEST(KeyNames, NinetyTwoCodesHaveNoNameAndNamesAreUnique)
{
    const std::set<int32_t> unnamedRanges[] = {};
    (void)unnamedRanges;
    auto listedAsUnnamed = [](int32_t code)
    {
        const int32_t singles[] = {10, 11, 37};
        for (int32_t s : singles)
            if (code == s)
                return true;
        // Both ends are included. The ranges cover 8 + 5 + 7 + 4 + 26 + 4 + 32 + 3 = 89 codes, and
        // the three singles make 92.
        const int32_t ranges[][2] = {{0, 7},   {14, 18},   {20, 26},   {28, 31},
                                     {65, 90}, {123, 126}, {128, 159}, {297, 299}};
        for (const auto& r : ranges)
            if (code >= r[0] && code <= r[1])
                return true;
        return false;
    };
    int unnamed = 0;
    std::set<std::string> names;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        const std::string name = GetKeyName(code);
        EXPECT_EQ(listedAsUnnamed(code), name.empty()) << code;
        if (name.empty())
        {
            ++unnamed;
            continue;
        }
        // The insert reports false when another code already gave the same name, which would make
        // the reverse lookup ambiguous.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(code, KeyNameToCode(name.c_str())) << name;
        EXPECT_EQ(name, KeyCodeToName(code).c_str());
    }
    EXPECT_EQ(92, unnamed);
}

TEST(KeyNames, UnknownNamesAndCodesGiveNothing)
{
    // Matching is exact in case and spacing, and the numbered names stop at mouse 6 and joystick
    // 11.
    for (const char* name : {"", "Right", "RIGHT", "A", "mouse 7", "joystick 12 button 0", "right "})
        EXPECT_EQ(0, KeyNameToCode(name)) << name;
    EXPECT_EQ(0, KeyNameToCode(static_cast<const char*>(nullptr)));
    // 570 is one past the last named code, joystick 11 button 19.
    for (int32_t code : {-1, 570, 100000})
        EXPECT_STREQ("", GetKeyName(code));
    EXPECT_EQ(0u, KeyCodeToName(65).size());
}

TEST(KeyNames, MapIsBuiltOnceUntilTheClassIsCleanedUp)
{
    ASSERT_TRUE(IsKeyNameMapBuilt());
    // Building over an existing map must leave the lookups working.
    BuildKeyNameMap();
    EXPECT_EQ(275, KeyNameToCode("right"));
    CleanupInputManagerClass();
    EXPECT_EQ(0, KeyNameToCode("right"));
    InitializeInputManagerClass();
    EXPECT_EQ(275, KeyNameToCode("right"));
}
} // namespace
