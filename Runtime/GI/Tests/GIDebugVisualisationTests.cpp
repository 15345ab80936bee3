/*
 * Runs the GI debug drawing helpers without a real GPU and compares the results with values worked
 * out by hand. The layout test is plain arithmetic, while the decode test steers its answers
 * through the global format caps and a colour space callback. The bounds test installs a recording
 * device and reads back the vertices it was given. The state they change is process-wide, so the
 * decode and bounds tests put it back at their end for whatever runs next.
 */
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GI/Debug/GIDebugVisualisation.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode/ImmediateModeState.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Images/GraphicsFormat.h"

#include <gtest/gtest.h>

#include <vector>

// The GI debug view's layout on the screen, the texture decode by type and the bounds box.

namespace
{
TEST(GIDebugVisualisation, TheTextureKeepsItsAspectInTheScaledScreenOrShowsAtItsOwnSize)
{
    const struct
    {
        float scale;
        // The border is the texture rectangle grown by one pixel on each side: x is 5 - 1 = 4, the
        // width 1014 + 2 = 1016 and the height 507 + 2 = 509.
        RectInt texture, border;
    } rows[] = {
        // a = 0.5; (1024 - 10 + 0.5) -> 1014, (768 - 10 + 0.5) -> 758; height min(507, 758).
        {1.0f, {5, 5, 1014, 507}, {4, 4, 1016, 509}},
        {0.0f, {5, 5, 64, 32}, {4, 4, 66, 34}},
        {-1.0f, {5, 5, 64, 32}, {4, 4, 66, 34}},
        // Half the screen: 507 wide -> 253 high, 253 / 0.5 = 506 wide.
        {0.5f, {5, 5, 506, 253}, {4, 4, 508, 255}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.scale);
        const GIDebugTextureLayout layout = ComputeGIDebugTextureLayout(64, 32, 1024, 768, row.scale);
        EXPECT_TRUE(row.texture == layout.texture) << layout.texture.width << " x " << layout.texture.height;
        EXPECT_TRUE(row.border == layout.border) << layout.border.width << " x " << layout.border.height;
    }
    // Height to width is 64 / 16 = 4, so the full width of 1014 would need 4056 rows. The 758
    // available rows win, and the width follows as 758 / 4 = 189.5, cut to 189.
    const GIDebugTextureLayout tall = ComputeGIDebugTextureLayout(16, 64, 1024, 768, 1.0f);
    EXPECT_EQ(758, tall.texture.height) << "the screen height limits a tall texture";
    EXPECT_EQ(189, tall.texture.width);
}

// Has static storage so that the query lambda, which captures nothing, can still read it.
int s_ColorSpace = 0;

TEST(GIDebugVisualisation, EachTextureTypeDecodesByItsOwnValues)
{
    const GraphicsFormat rgb9e5 = GetGraphicsFormatFromTextureFormat(kTexFormatRGB9e5Float, false);
    // A reference into the live caps table, so the loop's writes reach the decode functions at
    // once. The copy taken next is what restores the entry.
    uint32_t& caps = GetGraphicsCaps().formatCaps[rgb9e5];
    const uint32_t savedCaps = caps;
    SetActiveColorSpaceQuery([] { return s_ColorSpace; });
    const Vector4f baked(2, 2.2f, 0, 0);
    const struct
    {
        int32_t type;
        bool rgb9e5;
        int colorSpace;
        Vector4f decode;
        float toLinear;
    } rows[] = {
        {kGITextureIrradiance, false, 1, {5, 1, 0, 0}, 0},
        {kGITextureIrradiance, true, 1, {-1, 1, 0, 0}, 0},
        {kGITextureIrradiance, false, 0, {5, 1, 0, 0}, 1},
        {kGITextureEmissive, false, 0, {97, 1, 0, 0}, 1},
        {kGITextureBakedEmissive, false, 1, {97, 1, 0, 0}, 0},
        {kGITextureBaked, false, 0, baked, 0},
        {kGITextureAlbedo, false, 0, {-1, 1, 0, 0}, 0},
        {kGITextureDirectionality, true, 0, {-1, 1, 0, 0}, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " rgb9e5 " << row.rgb9e5 << " space " << row.colorSpace);
        // Sets or clears the sample bit alone and leaves the format's other usages as they were.
        // With the bit set, irradiance expects -1 as its first decode value, without it 5.
        caps = row.rgb9e5 ? caps | (1u << kUsageSample) : caps & ~(1u << kUsageSample);
        s_ColorSpace = row.colorSpace;
        EXPECT_TRUE(row.decode == GetGIDebugDecodeValues(row.type, baked));
        EXPECT_EQ(row.toLinear, GetGIDebugConvertToLinear(row.type));
    }
    SetActiveColorSpaceQuery(nullptr);
    caps = savedCaps;
}

TEST(GIDebugVisualisation, TheBoundsBoxIsTwelveEdgesOnePercentOutside)
{
    // The factory has to be in place before CreateGfxDevice, and it is what makes the downcast to
    // DrawRecordingDevice valid.
    SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)(); });
    SetSelectedRenderingAPI(3);
    CreateGfxDevice(0);
    DrawRecordingDevice& device = static_cast<DrawRecordingDevice&>(CurrentGfxDevice());
    // Counting from here keeps chunks that already exist out of the result.
    const size_t before = device.Vbo().ChunkCount();
    DrawWireBoxImmediate(device, AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)));
    ASSERT_EQ(before + 6, device.Vbo().ChunkCount()) << "bottom, top and the four uprights";
    std::vector<std::vector<Vector3f>> batches;
    for (uint32_t id = uint32_t(before); id < uint32_t(before + 6); ++id)
    {
        std::vector<Vector3f> positions;
        for (const ImmediateModeVertex& v : device.Vbo().Vertices<ImmediateModeVertex>(id))
            positions.push_back(v.position);
        batches.push_back(positions);
    }
    const float x = 1.01f, y = 2.02f, z = 3.03f;
    auto near = [](const Vector3f& a, float ex, float ey, float ez)
    { return std::abs(a.x - ex) < 1e-5f && std::abs(a.y - ey) < 1e-5f && std::abs(a.z - ez) < 1e-5f; };
    for (int face = 0; face < 2; ++face)
    {
        SCOPED_TRACE(face == 0 ? "bottom" : "top");
        // The points come in pairs, so indices 1, 3, 5 and 7 are edge ends. Following them goes
        // round the four corners, and 7 lands where 0 began.
        ASSERT_EQ(8u, batches[face].size()) << "four edges, one pair each";
        const float fy = face == 0 ? -y : y;
        EXPECT_TRUE(near(batches[face][0], -x, fy, -z));
        EXPECT_TRUE(near(batches[face][1], x, fy, -z));
        EXPECT_TRUE(near(batches[face][3], x, fy, z));
        EXPECT_TRUE(near(batches[face][5], -x, fy, z));
        EXPECT_TRUE(near(batches[face][7], -x, fy, -z)) << "the face closes";
    }
    // An upright starts at the bottom and ends at the top. Its x must agree at both ends, while z
    // is compared by size alone, so the order of the four corners is left open.
    for (int upright = 0; upright < 4; ++upright)
    {
        ASSERT_EQ(2u, batches[2 + upright].size());
        EXPECT_NEAR(-y, batches[2 + upright][0].y, 1e-5f);
        EXPECT_NEAR(y, batches[2 + upright][1].y, 1e-5f);
        EXPECT_NEAR(batches[2 + upright][0].x, batches[2 + upright][1].x, 1e-6f);
        EXPECT_NEAR(std::abs(batches[2 + upright][0].z), z, 1e-5f);
    }
    DestroyGfxDevice();
    SetGfxDeviceFactory(nullptr);
    SetSelectedRenderingAPI(0);
}

TEST(GIDebugVisualisation, WithoutItsShadersTheViewDrawsNothing)
{
    // No shader name map: every pass refuses, and a UV set of -1 refuses before looking.
    EXPECT_EQ(-1, SetGIDebugColorPass(kGIDebugOverlayColor));
    EXPECT_EQ(-1, SetGIDebugTexturePass(nullptr, kGITextureAlbedo, Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)));
    EXPECT_EQ(-1, SetGIDebugUVLayoutPass(kGIDebugOverlayColor, Vector4f(1, 1, 0, 0), kGIDebugRealtimeUVs));
    EXPECT_EQ(-1, SetGIDebugUVLayoutPass(kGIDebugOverlayColor, Vector4f(1, 1, 0, 0), -1));
}
} // namespace
