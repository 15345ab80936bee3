#include "Platform/CoreText/SystemFonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
const SystemFontTableEntry kFaces[] = {
    {"Sans-Regular", "Sans", "Regular", "/fonts/Sans.ttf", false, false},
    {"Sans-Bold", "Sans", "Bold", "/fonts/Sans-Bold.ttf", true, false},
    {"Serif-Italic", "Serif", "Italic", "/fonts/Serif-Italic.ttf", false, true},
};
const char* const kFallbacks[] = {"Sans", "Serif", nullptr};

class SystemFontTable : public ::testing::Test
{
protected:
    void SetUp() override { SetSystemFontTable(kFaces, 3, kFallbacks); }
    void TearDown() override { SetSystemFontTable(nullptr, 0, nullptr); }
};
} // namespace

// The face with the traits, else the family's nearest face with its own traits, else nothing.
TEST_F(SystemFontTable, LookupsFindTheFamilysNearestFace)
{
    const struct
    {
        const char* family;
        bool bold, italic;
        const char* path;
        bool foundBold, foundItalic;
    } kCases[] = {
        {"Sans", false, false, "/fonts/Sans.ttf", false, false},
        {"sans", true, false, "/fonts/Sans-Bold.ttf", true, false},
        {"Sans", true, true, "/fonts/Sans-Bold.ttf", true, false},
        // No bold serif: the italic face, reported as not bold, so a caller makes the bold itself.
        {"Serif", true, true, "/fonts/Serif-Italic.ttf", false, true},
        {"Mono", false, false, "", false, false},
        {"", false, false, "", false, false},
    };
    for (const auto& c : kCases)
    {
        const SystemFontInfo info = FindSystemFont(c.family, c.bold, c.italic);
        SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        EXPECT_EQ(c.path, info.path);
        EXPECT_EQ(c.foundBold, info.bold);
        EXPECT_EQ(c.foundItalic, info.italic);
        EXPECT_EQ(info.path.empty(), info.fontName.empty());
        EXPECT_EQ(info.path.empty(), info.familyName.empty());
        EXPECT_EQ(info.path.empty(), info.styleName.empty());
    }
    EXPECT_EQ(kFallbacks, GetSystemFallbackFontNames());
}

// Through fontconfig: the DejaVu faces the project installs, and no face for a family nobody has.
TEST(SystemFonts, FontconfigFindsInstalledFamiliesOnly)
{
    const SystemFontInfo bold = FindSystemFont("DejaVu Sans", true, false);
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_EQ("DejaVu Sans", bold.familyName);
    ASSERT_GE(bold.path.size(), std::strlen("DejaVuSans-Bold.ttf"));
    EXPECT_EQ("DejaVuSans-Bold.ttf", bold.path.substr(bold.path.size() - std::strlen("DejaVuSans-Bold.ttf")));
    EXPECT_FALSE(bold.fontName.empty());

    // Italic of a family without italic faces: the family's best face, not another family's italic.
    // The math family has none; a machine without it has only the core faces, where Sans has none.
    const char* family = FindSystemFont("DejaVu Math TeX Gyre", false, false).path.empty()
                             ? "DejaVu Sans"
                             : "DejaVu Math TeX Gyre";
    const SystemFontInfo upright = FindSystemFont(family, false, true);
    EXPECT_EQ(family, upright.familyName);
    EXPECT_FALSE(upright.path.empty());
    EXPECT_FALSE(upright.italic);

    const SystemFontInfo missing = FindSystemFont("No Such Family Anywhere", false, false);
    EXPECT_TRUE(missing.path.empty());
    EXPECT_TRUE(missing.familyName.empty());

    // Built once: the same list every time, ending in null, each family once.
    const char* const* names = GetSystemFallbackFontNames();
    ASSERT_NE(nullptr, names);
    EXPECT_EQ(names, GetSystemFallbackFontNames());
    int count = 0;
    for (const char* const* name = names; *name != nullptr; ++name, ++count)
        for (const char* const* other = names; other != name; ++other)
            EXPECT_STRNE(*other, *name);
    EXPECT_GT(count, 0);
}
