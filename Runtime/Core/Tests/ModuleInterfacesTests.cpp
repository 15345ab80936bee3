/*
 * Checks that process-wide module slots start empty, return the pointer last set and can be
 * emptied again, that some other interface getters answer null, and that the engine version text
 * has a fixed shape. The fakes do no work; their addresses are what the tests compare. Slots are
 * global state, so a test that fills one has to empty it before its fake goes out of scope.
 */
#include "Runtime/Core/Modules/EngineVersionText.h"
#include "Runtime/Core/Modules/IAnimation.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ITextRendering.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace
{
struct FakeAnimation : IAnimation
{
};
struct FakePhysics : IPhysics
{
};
struct FakeText : TextRendering::ITextRendering
{
    const TextRendering::TextGenerator* GetGenerator(const UTF16String&,
                                                     const TextRendering::TextGenerationSettings&) override
    {
        return nullptr;
    }
    Vector2f GetCursorPosition(const TextRendering::TextGenerator&, const Rectf&, int32_t) override
    {
        return Vector2f(0.0f, 0.0f);
    }
    int32_t GetCursorIndex(const TextRendering::TextGenerator&, const Rectf&, const Vector2f&) override { return 0; }
    int32_t GetCharactersThatFit(TextRendering::Font*, const UTF16String&, int32_t, int32_t, float) override
    {
        return 0;
    }
};

TEST(ModuleInterfaces, SlotsAreEmptyUntilInstalledAndHoldTheLastModule)
{
    EXPECT_EQ(GetIAnimation(), nullptr);
    FakeAnimation first, second;
    SetIAnimation(&first);
    EXPECT_EQ(GetIAnimation(), &first);
    SetIAnimation(nullptr);
    EXPECT_EQ(GetIAnimation(), nullptr);
    SetIAnimation(&second);
    EXPECT_EQ(GetIAnimation(), &second);
    // The slot holds a bare pointer to a local, so it is emptied before the fakes are destroyed.
    SetIAnimation(nullptr);

    // Slots are independent of each other.
    FakePhysics physics;
    FakeText text;
    SetIPhysics(&physics);
    SetITextRendering(&text);
    EXPECT_EQ(GetIPhysics(), &physics);
    EXPECT_EQ(GetITextRendering(), &text);
    // Filling two slots must not leak into their neighbours; this also relies on nothing else in
    // the process having set these two.
    EXPECT_EQ(GetIRaycast(), nullptr);
    EXPECT_EQ(GetIAudio(), nullptr);
    SetIPhysics(nullptr);
    SetITextRendering(nullptr);
}

TEST(ModuleInterfaces, InterfacesNoModuleInstallsAlwaysAnswerNull)
{
    for (void* slot :
         {GetIPhysics2D(), GetOcclusionCullingInterface(), GetVRDeviceInterface(), GetOptionalInterface1(),
          GetOptionalInterface2(), GetOptionalInterface3(), GetOptionalInterface4(), GetOptionalInterface5(),
          GetOptionalInterface6(), GetOptionalInterface7()})
        EXPECT_EQ(slot, nullptr);
}

TEST(EngineVersionText, IsTheTenCharacterVersionStringThenTwelveHexDigitsOfRevision)
{
    const std::string version = GetEngineVersionString();
    // Fatal on mismatch, since the checks below index into the string.
    ASSERT_EQ(version.size(), 10u) << version;
    // Year first, then minor, revision, release letter and build.
    EXPECT_EQ(version.find_first_not_of("0123456789"), 4u) << version;
    EXPECT_EQ(version[4], '.') << version;
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    EXPECT_NE(version.find_first_of("abfpx"), std::string::npos) << version;

    const std::string text = GetEngineVersionText();
    // The 15 extra characters are " (" (2), the revision (12) and ")" (1), so 10 + 15 = 25.
    ASSERT_EQ(text.size(), version.size() + 15) << text;
    EXPECT_EQ(text.substr(0, version.size() + 2), version + " (") << text;
    EXPECT_EQ(text.back(), ')') << text;
    // The search starts at index 12, just past " (", and must first fail at index 24, the closing
    // bracket; indices 12 to 23 are therefore all lowercase hex digits.
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef", version.size() + 2), text.size() - 1) << text;
}
} // namespace
