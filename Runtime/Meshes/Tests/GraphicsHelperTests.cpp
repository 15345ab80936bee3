/*
 * Checks the clear, quad and render-target helpers by running them against a device that records
 * calls. The fixture installs a factory that builds a HelperDevice, so the device made by
 * CreateGfxDevice can also be reached through s_Device. A case sets a viewport, capability flags
 * or surface actions, calls a helper and then reads what the device kept. The capability flags
 * outlive a test, so they are saved after creation and put back before the device is destroyed.
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Meshes/Rendering/GraphicsHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Draws recorded, with a 200x100 colour target whose viewport a case sets, and its clears and targets.
class HelperDevice final : public DrawRecordingDevice
{
public:
    HelperDevice()
    {
        m_Target = AllocRenderSurface(true);
        m_Target->width = 200;
        m_Target->height = 100;
        m_Target->colorSurface = 1;
    }
    ~HelperDevice() override { DeallocRenderSurface(m_Target); }

    void SetViewport(const RectInt& rect) override { viewport = rect; }
    RectInt GetViewport() override { return viewport; }
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return RenderSurfaceHandle(m_Target); }
    void Clear(uint32_t flags, const ColorRGBA&, float depth, int stencil) override
    {
        // std::to_string writes a float with six decimals, so flags 7, depth 1 and stencil 3
        // become "clear:7:1.000000:3"; the colour is left out.
        events.push_back("clear:" + std::to_string(flags) + ":" + std::to_string(depth) + ":" +
                         std::to_string(stencil));
    }
    void ApplyRenderTargets(const GfxRenderTargetSetup& setup) override
    {
        // The copied setup still points at the live surfaces, whose actions the helper resets
        // afterwards, so the load actions have to be copied during the call.
        applied = setup;
        for (int i = 0; i < setup.colorCount; ++i)
            actions.push_back(setup.color[i].object->loadAction);
    }
    RenderSurfaceBase* Target() { return m_Target; }

    RectInt viewport = {0, 0, 200, 100};
    GfxRenderTargetSetup applied;
    std::vector<int> actions;

private:
    RenderSurfaceBase* m_Target;
};

class GraphicsHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory goes in before CreateGfxDevice, as s_Device is set when it runs. The lambda
        // captures nothing, so it stores the pointer in a static member.
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                s_Device = PLIMO_NEW(HelperDevice, kMemGfxDevice)();
                return s_Device;
            });
        SetSelectedRenderingAPI(3);
        ASSERT_NE(nullptr, CreateGfxDevice(0));
        m_Caps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_Caps;
        DestroyGfxDevice();
        s_Device = nullptr;
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
    }

    static inline HelperDevice* s_Device = nullptr;
    GraphicsCaps m_Caps;
};

TEST_F(GraphicsHelperTest, ClearsPartOfTheTargetByDrawingUnlessTheDeviceCan)
{
    struct Case
    {
        RectInt viewport;
        bool partialClears;
        bool drawAll;
        bool deviceClears;
    } cases[] = {
        {{0, 0, 200, 100}, false, false, true},
        {{0, 0, 200, 100}, false, true, false},
        {{0, 0, 100, 100}, false, false, false},
        {{0, 0, 100, 100}, true, false, true},
        {{10, 0, 190, 100}, false, false, false},
    };
    // A full viewport goes to the device unless drawsAllClears is set, a partial one needs
    // hasPartialViewportClear. The last row ends at the right edge (10 + 190 = 200) but starts at
    // 10, so it still counts as partial.
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasPartialViewportClear = c.partialClears;
        GetGraphicsCaps().drawsAllClears = c.drawAll;
        s_Device->viewport = c.viewport;
        s_Device->events.clear();
        // Without the clear shader the drawn path draws nothing.
        GraphicsHelperClear(kGfxClearAll, ColorRGBA(1, 0, 0, 1), 1.0f, 3, nullptr);
        if (c.deviceClears)
            EXPECT_EQ(std::vector<std::string>({"clear:7:1.000000:3"}), s_Device->events);
        else
            EXPECT_TRUE(s_Device->events.empty());
    }
}

TEST_F(GraphicsHelperTest, QuadChunksCoverTheUnitSquareWithFlippableCoordinates)
{
    struct Vertex
    {
        float x, y, z, u, v;
    };
    // Origin, then size: u runs from 0.25 to 0.25 + 0.5 = 0.75 and v from 0.5 to 0.5 + 0.25 =
    // 0.75. Flipping swaps the two v values and leaves u alone.
    const float uvRect[4] = {0.25f, 0.5f, 0.5f, 0.25f};
    for (bool flip : {false, true})
    {
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(FillQuadChunk(*s_Device, flip, uvRect, chunk));
        const std::vector<Vertex> vertices = s_Device->Vbo().Vertices<Vertex>(chunk.id);
        ASSERT_EQ(4u, vertices.size());
        const float low = flip ? 0.75f : 0.5f;
        const float high = flip ? 0.5f : 0.75f;
        const Vertex expected[4] = {
            {0, 0, 0.1f, 0.25f, low}, {0, 1, 0.1f, 0.25f, high}, {1, 1, 0.1f, 0.75f, high}, {1, 0, 0.1f, 0.75f, low}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(expected[i].x, vertices[i].x) << i;
            EXPECT_FLOAT_EQ(expected[i].y, vertices[i].y) << i;
            EXPECT_FLOAT_EQ(expected[i].z, vertices[i].z) << i;
            EXPECT_FLOAT_EQ(expected[i].u, vertices[i].u) << i;
            EXPECT_FLOAT_EQ(expected[i].v, vertices[i].v) << i;
        }
        DrawQuadChunk(*s_Device, 0x9, chunk);
        const auto draws = s_Device->Vbo().Draws();
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(0x9u, draws.back().availableChannels);
        // Five floats per Vertex make 20 bytes.
        EXPECT_EQ(20u, draws.back().stride);
    }
    // With memory refused, the fill has to report false, so a caller knows there is no chunk to
    // draw.
    s_Device->Vbo().refuseMemory = true;
    DynamicVBOChunkHandle refused;
    EXPECT_FALSE(FillQuadChunk(*s_Device, false, uvRect, refused));
}

TEST_F(GraphicsHelperTest, TargetsFromSurfacesPassOnAndClearPendingActions)
{
    RenderSurfaceBase* color = s_Device->Target();
    color->loadAction = 2;
    color->storeAction = 1;
    RenderSurfaceBase* colors[1] = {color};
    SetRenderTargetsFromSurfaces(*s_Device, 1, colors, nullptr, 2, 3, 4, 0x10);
    // The device saw load action 2, yet the surface holds 0 below: the actions are reset after the
    // targets are applied, not before.
    EXPECT_EQ(std::vector<int>({2}), s_Device->actions);
    EXPECT_EQ(1, s_Device->applied.colorCount);
    EXPECT_EQ(2, s_Device->applied.mipLevel);
    EXPECT_EQ(3, s_Device->applied.cubemapFace);
    EXPECT_EQ(4, s_Device->applied.depthSlice);
    EXPECT_EQ(0x10u, s_Device->applied.flags);
    EXPECT_EQ(0, color->loadAction);
    EXPECT_EQ(0, color->storeAction);
}
} // namespace
