#include "Runtime/Core/Modules/EngineVersionText.h"
#include "Runtime/Core/Modules/IAnimation.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ITextRendering.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

#include <gtest/gtest.h>
#include <regex>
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
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d+\.\d+\.\d+[abfpx]\d+ \([0-9a-f]{12}\))"))) << text;
}
} // namespace
