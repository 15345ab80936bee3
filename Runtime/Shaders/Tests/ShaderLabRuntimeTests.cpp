/*
 * Checks the shader runtime's shared state, the time values it hands to a device and its error
 * list. The first two cases read or change state that lasts for the whole process: registries
 * filled before the tests start, and the global maximum LOD, which its case resets before use and
 * leaves at INT_MAX. The time case fills a local null device and reads the vectors back through
 * ExpectBuiltin. The error case works on a list of its own.
 */
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/ShaderLab/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
TEST(ShaderLabRuntime, StartUpMadeTheRegistriesAndResolvedTheQueuedGrabName)
{
    // The runtime steps ran before any case: built-in keywords and tags have their first ids.
    EXPECT_EQ(ShaderKeywords::GetOrCreate("SPOT"), 0);
    EXPECT_EQ(ShaderKeywords::GetOrCreate("EDITOR_VISUALIZATION"), 31);
    EXPECT_EQ(ShaderTagRegistry::GetBuiltinTag(kShaderTagLightMode), 1);
    EXPECT_EQ(ShaderTagRegistry::GetBuiltinTag(kShaderTagRenderPipeline), 17);
    EXPECT_EQ(ShaderTagRegistry::GetLightModeTag(1), ShaderTagRegistry::GetBuiltinTag(kShaderTagVertex));
    // Asking for a built-in name gives back its existing id and adds nothing.
    EXPECT_EQ(ShaderTagRegistry::GetOrCreateID(core::string("Vertex")), 4);
    EXPECT_EQ(ShaderTagRegistry::GetName(4), core::string("Vertex"));
    // Resolved at static initialisation, before the registry existed.
    const FastPropertyName grab = ShaderLab::GetDefaultGrabTextureName();
    EXPECT_GT(grab.index, 0);
    EXPECT_EQ(grab.index, FastPropertyName::IDFromString("_GrabTexture"));
    EXPECT_EQ(ShaderLab::GetRenderPipelineName(), core::string());
    EXPECT_EQ(ShaderLab::GetDefaultBufferHandle(), 0);
}

TEST(ShaderLabRuntime, GlobalMaximumLODIsSetOnceUntilReset)
{
    // Whatever ran before, the next initialisation now takes effect.
    ShaderLab::ResetGlobalMaximumLOD();
    ShaderLab::InitGlobalMaximumLOD();
    EXPECT_EQ(ShaderLab::GetGlobalMaximumLOD(), INT_MAX);
    ShaderLab::SetGlobalMaximumLOD(300);
    // Does nothing while a value is set, so the 300 stays.
    ShaderLab::InitGlobalMaximumLOD();
    EXPECT_EQ(ShaderLab::GetGlobalMaximumLOD(), 300);
    // Leaves the value at 300 and only lets the next initialisation replace it.
    ShaderLab::ResetGlobalMaximumLOD();
    EXPECT_EQ(ShaderLab::GetGlobalMaximumLOD(), 300);
    ShaderLab::InitGlobalMaximumLOD();
    EXPECT_EQ(ShaderLab::GetGlobalMaximumLOD(), INT_MAX);
}

// Compares with a small float tolerance, since values such as 1 / 0.02 are not exact. The trace
// names the vector that failed.
void ExpectBuiltin(const GfxDevice& device, int index, float x, float y, float z, float w)
{
    SCOPED_TRACE(index);
    const BuiltinVector& v = device.GetBuiltinVector(index);
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

TEST(ShaderLabRuntime, TimeValuesFillTheDevicesBuiltinVectors)
{
    NullGfxDevice device;
    ASSERT_FALSE(device.AreBuiltinsDirty());
    const float pi = 3.1415927f;
    // The time given is not negative, so the clock's 99 is ignored. Vector 73 then holds 10 / 20,
    // 10, 2 * 10 and 3 * 10, and the sines and cosines use 10 / 8, 10 / 4, 10 / 2 and 10.
    ShaderLab::SetTimeShaderValues(device, 10.0f, ShaderLab::FrameTimes{99.0, 0.02f, 0.04f});
    EXPECT_TRUE(device.AreBuiltinsDirty());
    ExpectBuiltin(device, 73, 0.5f, 10, 20, 30);
    ExpectBuiltin(device, 74, std::sin(1.25f), std::sin(2.5f), std::sin(5.0f), std::sin(10.0f));
    ExpectBuiltin(device, 75, std::cos(1.25f), std::cos(2.5f), std::cos(5.0f), std::cos(10.0f));
    ExpectBuiltin(device, 76, std::fmod(10.0f, pi), std::fmod(20.0f, pi), std::fmod(30.0f, pi),
                  std::fmod(40.0f, pi));
    // Each frame time is followed by its inverse: 1 / 0.02 = 50 and 1 / 0.04 = 25.
    ExpectBuiltin(device, 77, 0.02f, 50, 0.04f, 25);
    // A built-in vector's property id is its index with bit 30 set.
    EXPECT_EQ(FastPropertyName::GetName(static_cast<int32_t>(0x40000000u | 76)), core::string("_PiTime"));

    // Both frame times are held between 0.005 and 0.2, each on its own. Zero and negative times
    // come out as 0.005, so the inverse is at most 200 and never divides by zero.
    struct Case
    {
        float delta;
        float smooth;
        float clamped;
        float clampedSmooth;
    } cases[] = {
        {0.5f, 0.001f, 0.2f, 0.005f},
        {0.001f, 0.5f, 0.005f, 0.2f},
        {0.0f, -1.0f, 0.005f, 0.005f},
    };
    for (const Case& c : cases)
    {
        // A negative time takes the clock's.
        ShaderLab::SetTimeShaderValues(device, -1.0f, ShaderLab::FrameTimes{4.0, c.delta, c.smooth});
        ExpectBuiltin(device, 73, 0.2f, 4, 8, 12);
        ExpectBuiltin(device, 77, c.clamped, 1.0f / c.clamped, c.clampedSmooth, 1.0f / c.clampedSmooth);
    }
}

// Five calls leave four records: the third repeats the second in message, platform and flag. The
// same message as error and as warning counts as two, with the error first. "Another" comes first
// by message and by platform alike.
TEST(ShaderLabRuntime, ErrorListIsOrderedAndKeepsOneOfEachRecord)
{
    ShaderLab::ShaderErrors errors;
    errors.AddError("Invalid channel binding (3 to 9)", 5, true);
    errors.AddError("Invalid channel binding (3 to 9)", 5, false);
    errors.AddError("Invalid channel binding (3 to 9)", 5, false);
    errors.AddError("Invalid channel binding (1 to 2)", 5, false);
    errors.AddError("Another", 2, false);
    struct Expected
    {
        const char* message;
        int platform;
        bool warning;
    } expected[] = {
        {"Another", 2, false},
        {"Invalid channel binding (1 to 2)", 5, false},
        {"Invalid channel binding (3 to 9)", 5, false},
        {"Invalid channel binding (3 to 9)", 5, true},
    };
    // Stops the test on a wrong count, as the loop would otherwise read past the end of the
    // expected rows.
    ASSERT_EQ(errors.GetErrors().size(), 4u);
    size_t i = 0;
    for (const ShaderLab::ShaderError& error : errors.GetErrors())
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(error.message, core::string(expected[i].message));
        EXPECT_EQ(error.platform, expected[i].platform);
        EXPECT_EQ(error.warning, expected[i].warning);
        // Neither line nor file is passed in, so the defaults must show: -1 and an empty name.
        EXPECT_EQ(error.line, -1);
        EXPECT_TRUE(error.file.empty());
        EXPECT_FALSE(error.secondFlag);
        ++i;
    }
}
} // namespace
