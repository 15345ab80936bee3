/*
 * Tests how vertex layouts become shared formats and how a format turns a requested channel set
 * into a device declaration. The manager hands out one format per distinct layout. A format first
 * reduces the request to the channels it can supply, then looks for a cached declaration, and asks
 * the device when there is none. The recording device keeps the layouts it is asked for, so its
 * count shows whether the cache answered.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// These handles are constructed before the runtime starts, when no manager need exist yet; the
// last case checks that they have been resolved by then. The two equal masks are there to show
// sharing.
StaticVertexFormat s_PositionColor(0x05);
StaticVertexFormat s_PositionColorAgain(0x05);
StaticVertexFormat s_PositionNormalUV(0x0B);

class DeclarationDevice final : public RecordingGfxDevice
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override
    {
        layouts.push_back(layout);
        // The running count serves as a distinct, non-null handle. It points to nothing, so it may
        // be compared but not dereferenced.
        return reinterpret_cast<VertexDeclaration*>(uintptr_t(layouts.size()));
    }
    std::vector<VertexChannelsInfo> layouts;
};

// Lays the masked channels out in one stream in their default formats; tests alter the result to
// get other layouts.
VertexChannelsInfo SingleStream(uint32_t mask)
{
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    VertexChannelsInfo layout;
    BuildSingleStreamChannels(mask, formats, layout.channels);
    return layout;
}

bool Same(const ChannelInfo& a, const ChannelInfo& b)
{
    // Compares raw bytes, so stream, offset, format and dimension must match together.
    return std::memcmp(&a, &b, sizeof(ChannelInfo)) == 0;
}

class MeshVertexFormatFixture : public ::testing::Test
{
protected:
    // The capabilities are global and some cases change the default channels, so they are saved
    // here and restored after the case.
    void SetUp() override { m_Caps = GetGraphicsCaps(); }
    void TearDown() override { GetGraphicsCaps() = m_Caps; }

    GraphicsCaps m_Caps;
    DeclarationDevice m_Device;
    MeshVertexFormatManager m_Manager;
};
} // namespace

// Formats are looked up by the whole layout, so equal layouts give the same pointer, and serial
// ids count up from 1 as new formats are made.
TEST_F(MeshVertexFormatFixture, IdenticalLayoutsShareOneFormat)
{
    MeshVertexFormat* a = m_Manager.GetMeshVertexFormat(SingleStream(0x0B));
    MeshVertexFormat* b = m_Manager.GetMeshVertexFormat(SingleStream(0x0B));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetSerialId(), 1);
    EXPECT_EQ(a->GetChannelMask(), 0x0Bu);
    // Any byte counts, even one of an absent channel.
    VertexChannelsInfo odd = SingleStream(0x0B);
    // The tangent is not in 0x0B, so the channel mask stays the same and only this byte sets the
    // two layouts apart.
    odd.channels[kVertexChannelTangent].offset = 1;
    MeshVertexFormat* c = m_Manager.GetMeshVertexFormat(odd);
    EXPECT_NE(a, c);
    EXPECT_EQ(c->GetSerialId(), 2);
    EXPECT_EQ(c->GetChannelMask(), 0x0Bu);
    EXPECT_EQ(m_Manager.GetFormatCount(), 2u);
}

// The cache key is the reduced channel set together with the second format. Three requests that
// reduce to 0x09 share one entry, and the two with the second format share another.
TEST_F(MeshVertexFormatFixture, DeclarationsAreCachedPerChannelSetAndSecondFormat)
{
    MeshVertexFormat* format = m_Manager.GetMeshVertexFormat(SingleStream(0x09));
    MeshVertexFormat* second = m_Manager.GetMeshVertexFormat(SingleStream(0x10));
    VertexDeclaration* plain = format->GetVertexDeclaration(m_Device, 0x09);
    EXPECT_EQ(format->GetVertexDeclaration(m_Device, 0x09), plain);
    // The normal is neither there nor a default: it is dropped and the same entry answers.
    EXPECT_EQ(format->GetVertexDeclaration(m_Device, 0x0B), plain);
    VertexDeclaration* withSecond = format->GetVertexDeclaration(m_Device, 0x19, second);
    EXPECT_NE(withSecond, plain);
    EXPECT_EQ(format->GetVertexDeclaration(m_Device, 0x19, second), withSecond);
    EXPECT_EQ(format->GetCachedDeclarationCount(), 2u);
    ASSERT_EQ(m_Device.layouts.size(), 2u);
    // The second format's channels follow the first's streams.
    const ChannelInfo& uv1 = m_Device.layouts[1].channels[kVertexChannelTexCoord1];
    // The first format fills stream 0, so texture coordinate 1 moves from stream 0 of its own
    // layout to stream 1.
    EXPECT_EQ(uv1.stream, 1);
    EXPECT_EQ(uv1.offset, 0);
    EXPECT_EQ(uv1.dimension, 2);
}

// A declaration belongs to the device that made it: once that device is gone the next device is asked.
TEST_F(MeshVertexFormatFixture, DeclarationsOfADestroyedDeviceAreNotHandedOut)
{
    MeshVertexFormat* format = m_Manager.GetMeshVertexFormat(SingleStream(0x09));
    {
        DeclarationDevice earlier;
        // Fills the cache with a declaration from a device that ends with this scope, while the
        // format lives on.
        format->GetVertexDeclaration(earlier, 0x09);
        ASSERT_EQ(earlier.layouts.size(), 1u);
    }
    format->GetVertexDeclaration(m_Device, 0x09);
    EXPECT_EQ(m_Device.layouts.size(), 1u);
    // The count is 1, not 2: the entry of the lost device is gone rather than kept beside the new
    // one.
    EXPECT_EQ(format->GetCachedDeclarationCount(), 1u);
}

// A requested channel the mesh lacks is resolved in one of three ways: a texture coordinate falls
// back to coordinate 0, a channel the device has a default for gets a default stream, and anything
// else is dropped.
TEST_F(MeshVertexFormatFixture, MissingChannelsMapToTexCoordZeroOrDefaultStreams)
{
    VertexChannelsInfo twoStreams = SingleStream(0x09);
    twoStreams.channels[kVertexChannelTexCoord0].stream = 1;
    twoStreams.channels[kVertexChannelTexCoord0].offset = 0;
    MeshVertexFormat* format = m_Manager.GetMeshVertexFormat(twoStreams);

    // Texture coordinate 2 reuses coordinate 0's data and dimension.
    VertexChannelsInfo texCoords = format->BuildDeclarationLayout(format->GetEffectiveChannels(0x29), nullptr);
    EXPECT_TRUE(Same(texCoords.channels[kVertexChannelTexCoord2], twoStreams.channels[kVertexChannelTexCoord0]));
    // Texture coordinate 1 was not requested in 0x29, so it stays absent, with dimension 0, even
    // though coordinate 0 could have stood in for it.
    EXPECT_EQ(texCoords.channels[kVertexChannelTexCoord1].dimension, 0);

    // Without the device's default a missing normal is dropped.
    EXPECT_EQ(format->GetEffectiveChannels(0x03), 0x01u);
    // 0x86 is normal, colour and tangent, so the request 0x87 now keeps all three beside the
    // position.
    GetGraphicsCaps().defaultVertexChannels = 0x86;
    const uint32_t effective = format->GetEffectiveChannels(0x87);
    EXPECT_EQ(effective, 0x87u);
    VertexChannelsInfo defaults = format->BuildDeclarationLayout(effective, nullptr);
    // Normal and tangent share the first free stream, colour takes the next.
    EXPECT_TRUE(Same(defaults.channels[kVertexChannelNormal], ChannelInfo{2, 0, kComponentFormatColor, 4}));
    EXPECT_TRUE(Same(defaults.channels[kVertexChannelColor], ChannelInfo{3, 0, kComponentFormatColor, 4}));
    EXPECT_TRUE(Same(defaults.channels[kVertexChannelTangent], ChannelInfo{2, 4, kComponentFormatColor, 4}));
    EXPECT_TRUE(Same(defaults.channels[kVertexChannelPosition], twoStreams.channels[kVertexChannelPosition]));
}

TEST(StaticVertexFormat, HandlesResolveToSharedFormatsAtRuntimeStart)
{
    ASSERT_NE(GetMeshVertexFormatManager(), nullptr);
    ASSERT_NE(s_PositionColor.GetVertexFormat(), nullptr);
    EXPECT_EQ(s_PositionColor.GetVertexFormat(), s_PositionColorAgain.GetVertexFormat());
    EXPECT_NE(s_PositionColor.GetVertexFormat(), s_PositionNormalUV.GetVertexFormat());
    const VertexChannelsInfo& layout = s_PositionNormalUV.GetVertexFormat()->GetLayout();
    // Position and normal take 12 bytes each, which puts the texture coordinate at 24.
    EXPECT_EQ(layout.channels[kVertexChannelTexCoord0].offset, 24);
    // A layout built by hand reaches the same format as the handle, so static handles and direct
    // lookups share one manager.
    EXPECT_EQ(GetMeshVertexFormatManager()->GetMeshVertexFormat(SingleStream(0x05)), s_PositionColor.GetVertexFormat());
}
