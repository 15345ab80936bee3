/*
 * Warms up shader variant collections on a recording device and checks which passes get prepared
 * and how frames are opened around the work. A test first calls MakeDevice, which installs a
 * factory and creates the device through it. The device notes its frame calls in its event list,
 * and a callback collects the prepared passes in a list shared by the file. The LOD, the factory
 * and the hooks are global, so the fixture puts them back when it ends.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/GfxDevice/Testing/RecordingDynamicVBO.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Shaders/Tests/TestVariantCollection.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Shaders/Tests/TestShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace shaderlabtest;

namespace
{
// A recording device that counts its frames and may pose as a real back end.
class WarmUpDevice final : public DrawRecordingDevice
{
public:
    explicit WarmUpDevice(bool real)
    {
        // Without this the device keeps the renderer of its base class, and warming up then draws
        // nothing.
        if (real)
            m_RendererId = kGfxRendererOpenGLES3x;
    }
    void BeginFrame() override
    {
        // Noted before the base class runs, so the event stands ahead of whatever the base call
        // records.
        events.push_back("begin");
        DrawRecordingDevice::BeginFrame();
    }
    void EndFrame() override
    {
        events.push_back("end");
        DrawRecordingDevice::EndFrame();
    }
};

// The factory lambda captures nothing, so it takes its argument from here. It must be set before
// the device is created.
bool s_RealDevice = false;
// Only a view of the current device: DestroyGfxDevice ends its life, after which this is null.
WarmUpDevice* s_Device = nullptr;

class ShaderWarmUp : public ::testing::Test
{
protected:
    void MakeDevice(bool real)
    {
        s_RealDevice = real;
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                s_Device = PLIMO_NEW(WarmUpDevice, kMemGfxDevice)(s_RealDevice);
                return s_Device;
            });
        // Sub-programs go back through the device, as the player's start-up wires them.
        GfxDeviceNeighbourHooks hooks = GetGfxDeviceNeighbourHooks();
        // Set on a copy of the current hooks, so the others stay as they are.
        hooks.destroySubProgram = &ShaderLab::SubProgram::Destroy;
        SetGfxDeviceNeighbourHooks(hooks);
        SetSelectedRenderingAPI(3);
        // A fatal failure leaves only this helper, and the calling test would run on.
        ASSERT_NE(CreateGfxDevice(0), nullptr);
    }
    // Also called directly by a test that goes through several devices, so each call must be
    // matched by a MakeDevice before it.
    void TearDown() override
    {
        // The device goes first, while its hooks are still in place.
        DestroyGfxDevice();
        s_Device = nullptr;
        SetGfxDeviceNeighbourHooks(GfxDeviceNeighbourHooks());
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        ShaderLab::SetGlobalMaximumLOD(kSavedLOD);
    }
    // Keeps the frame events alone, since the device records other calls in the same list.
    std::vector<std::string> FrameEvents() const
    {
        std::vector<std::string> frames;
        for (const std::string& event : s_Device->events)
            if (event == "begin" || event == "end")
                frames.push_back(event);
        return frames;
    }

    // Read when the fixture is constructed, before a test body can change the LOD.
    const int kSavedLOD = ShaderLab::GetGlobalMaximumLOD();
};

struct Prepared
{
    std::string shader;
    int subShader;
    int lightMode;
};
// Outlives a single test, so it has to be cleared before each use.
std::vector<Prepared> s_Prepared;

// Stands in for the real preparation step: it notes the pass it was handed and draws nothing, so
// null buffers will do.
void Record(Shader& shader, int subShaderIndex, ShaderLab::Pass& pass,
            const ShaderVariantCollection::Variant&, DynamicVBO*, const DynamicVBOChunkHandle*,
            ShaderPassContext&)
{
    s_Prepared.push_back({shader.GetName(), subShaderIndex, pass.GetLightMode()});
}

// Passes built by hand need their light mode worked out from the tags before they can be matched.
// The same pointer is returned, so the call fits inside a list of passes.
ShaderLab::Pass* Computed(ShaderLab::Pass* pass)
{
    pass->ComputeLightModeAndFlags();
    return pass;
}

ShaderLab::Pass* GrabPass(const char* lightMode)
{
    ShaderLab::Pass* pass = PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassGrab);
    pass->tags[Tag("LIGHTMODE")] = Tag(lightMode);
    return Computed(pass);
}
} // namespace

// With the LOD at 300 the sub-shader of 600 is passed over and the one of 100 serves, hence index
// 1. Of the four variants of the plain shader, types 0 and 1 find a pass, while 14 and 5 find
// none.
TEST_F(ShaderWarmUp, VariantsFindTheFirstMatchingPassWithinTheLOD)
{
    MakeDevice(false);
    TestShader plain("Test/WarmUpPlain");
    TestShader grabbing("Test/WarmUpGrab");
    ShaderLab::RuntimeShader* plainLab = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
    // Too detailed for the LOD in force, then the one that serves.
    plainLab->AddSubShader(MakeSubShader({Computed(LightModePass("ALWAYS"))}, 600));
    plainLab->AddSubShader(
        MakeSubShader({Computed(LightModePass("VERTEX")), Computed(LightModePass("ALWAYS"))}, 100));
    plain->SetShaderLabShader(plainLab);
    ShaderLab::RuntimeShader* grabLab = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
    grabLab->AddSubShader(MakeSubShader({GrabPass("FORWARDBASE")}));
    grabLab->AddSubShader(MakeSubShader({Computed(LightModePass("FORWARDBASE"))}));
    grabbing->SetShaderLabShader(grabLab);
    ShaderLab::SetGlobalMaximumLOD(300);

    TestVariantCollection collection;
    collection->AddVariant(grabbing->GetInstanceID(), {ShaderKeywordSet(), 4});
    collection->AddVariant(plain->GetInstanceID(), {ShaderKeywordSet(), 0});
    collection->AddVariant(plain->GetInstanceID(), {ShaderKeywordSet(), 1});
    collection->AddVariant(plain->GetInstanceID(), {ShaderKeywordSet(), 14});
    collection->AddVariant(plain->GetInstanceID(), {ShaderKeywordSet(), 5});
    // No shader has this ID, and its variant is skipped without ending the walk.
    collection->AddVariant(123456789, {ShaderKeywordSet(), 0});
    s_Prepared.clear();
    collection->ForEachVariantPass(&Record, nullptr, nullptr);
    // The grab pass found first is not prepared, and the normal pass behind it is not looked for.
    ASSERT_EQ(s_Prepared.size(), 2u);
    EXPECT_EQ(s_Prepared[0].shader, "Test/WarmUpPlain");
    EXPECT_EQ(s_Prepared[0].subShader, 1);
    EXPECT_EQ(s_Prepared[0].lightMode, 0);
    EXPECT_EQ(s_Prepared[1].lightMode, 1);
    // The shaders are kept in ascending order of ID, whatever order they were added in.
    EXPECT_LT(collection->GetShaders()[0].shaderInstanceID, collection->GetShaders()[1].shaderInstanceID);
    // Each shader lets go of its lab before the lab is deleted, so no shader is left with a
    // dangling pointer.
    plain->SetShaderLabShader(nullptr);
    grabbing->SetShaderLabShader(nullptr);
    PLIMO_DELETE(plainLab, kMemShader);
    PLIMO_DELETE(grabLab, kMemShader);
}

// Runs the same steps on both kinds of device: a warm-up outside a frame, a repeated one, and one
// inside a frame that is already open.
TEST_F(ShaderWarmUp, FramesAreOpenedOnlyWhenNeededAndOnlyOnce)
{
    TestShader shader("Test/WarmUpFrames");
    ShaderLab::RuntimeShader* lab = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
    lab->AddSubShader(MakeSubShader({Computed(LightModePass("ALWAYS"))}));
    shader->SetShaderLabShader(lab);
    for (bool real : {false, true})
    {
        MakeDevice(real);
        TestVariantCollection collection;
        collection->AddVariant(shader->GetInstanceID(), {ShaderKeywordSet(), 0});
        const size_t chunksBefore = s_Device->Vbo().Draws().size();
        // Held by value, because the comparison after the warm-up needs the old matrix and not the
        // device's current one.
        const Matrix4x4f projection = s_Device->GetProjectionMatrix();
        collection->WarmUp();
        EXPECT_EQ(FrameEvents(), (std::vector<std::string>{"begin", "end"})) << real;
        // The device matrices are as they were.
        EXPECT_EQ(std::memcmp(&projection, &s_Device->GetProjectionMatrix(), sizeof(projection)), 0);
        if (real)
        {
            // The triangle: three zero vertices of 60 bytes, drawable for every variant.
            const RecordingDynamicVBO::Chunk chunk = s_Device->Vbo().ChunkCopy(0);
            EXPECT_EQ(chunk.record.stride, 60u);
            EXPECT_EQ(chunk.endedVertices, 3u);
            // 3 vertices of 60 bytes make 180, all of them zero.
            EXPECT_EQ(chunk.vertices, std::vector<unsigned char>(180, 0));
        }
        else
            EXPECT_EQ(s_Device->Vbo().Draws().size(), chunksBefore);
        // Once only.
        collection->WarmUp();
        // Still the two events of the first call, so the second one opened no frame.
        EXPECT_EQ(FrameEvents().size(), 2u);
        EXPECT_TRUE(collection->IsWarmedUp());

        // Inside the caller's frame none is begun or ended.
        TestVariantCollection inFrame;
        inFrame->AddVariant(shader->GetInstanceID(), {ShaderKeywordSet(), 0});
        s_Device->BeginFrame();
        // Cleared after BeginFrame, so the test's own "begin" isn't mistaken for one made by the
        // warm-up.
        s_Device->events.clear();
        inFrame->WarmUp();
        EXPECT_TRUE(FrameEvents().empty());
        s_Device->EndFrame();
        // Ends this device so that the next round can make its own. The fixture's final call is
        // matched by the MakeDevice after the loop.
        TearDown();
    }
    // Shaders are let go with a device present.
    MakeDevice(false);
    shader->SetShaderLabShader(nullptr);
    PLIMO_DELETE(lab, kMemShader);
}
