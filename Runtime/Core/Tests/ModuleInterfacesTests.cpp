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
    SetIAnimation(nullptr);

    // Slots are independent of each other.
    FakePhysics physics;
    FakeText text;
    SetIPhysics(&physics);
    SetITextRendering(&text);
    EXPECT_EQ(GetIPhysics(), &physics);
    EXPECT_EQ(GetITextRendering(), &text);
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

TEST(EngineVersionText, IsTheVersionThenTwelveHexDigitsOfRevision)
{
    const std::string text = GetEngineVersionText();
    const size_t blank = text.find(' ');
    ASSERT_NE(blank, std::string::npos) << text;
    const std::string version = text.substr(0, blank);
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << text;
    EXPECT_NE(version.find_first_of("abfpx"), std::string::npos) << text;
    const std::string revision = text.substr(blank + 1);
    ASSERT_EQ(revision.size(), 14u) << text;
    EXPECT_EQ(revision.front(), '(');
    EXPECT_EQ(revision.back(), ')');
    EXPECT_EQ(revision.find_first_not_of("0123456789abcdef", 1), 13u) << text;
}
} // namespace
