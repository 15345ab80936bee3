/*
 * Checks how sprite geometry is resized and how its texture coordinates are computed. Resizing is
 * tested on empty render data and on data that already has a colour channel, which must survive.
 * The coordinate test puts two positions through a scale and offset, divides by the texture's size
 * and then tries each mirroring, with expected values written as texels over that size.
 */
#include "Runtime/Meshes/Sprites/SpriteMeshOperations.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

namespace
{
class SpriteMeshOperationsTest : public MeshFixture
{
};

TEST_F(SpriteMeshOperationsTest, ResizingAddsPositionAndUVsAndKeepsOtherChannels)
{
    SpriteRenderData data;
    ASSERT_TRUE(ResizeSpriteVertexData(data, 4));
    EXPECT_EQ(4u, data.GetMeshData().vertexData.GetVertexCount());
    EXPECT_EQ((1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0),
              data.GetMeshData().vertexData.GetChannelMask());

    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    uint32_t streams[kMaxVertexStreams] = {(1u << kVertexChannelPosition) | (1u << kVertexChannelColor), 0, 0, 0};
    SpriteRenderData colored;
    // The reference is used again after the resize, so resizing must work on this same record
    // instead of replacing it.
    VertexData& coloredVertices = colored.GetWritableMeshData().vertexData;
    ASSERT_TRUE(coloredVertices.Resize(2, streams[0], 0, streams, formats));
    ASSERT_TRUE(ResizeSpriteVertexData(colored, 9));
    EXPECT_EQ(9u, coloredVertices.GetVertexCount());
    EXPECT_TRUE(coloredVertices.HasChannel(kVertexChannelColor));
    EXPECT_TRUE(coloredVertices.HasChannel(kVertexChannelTexCoord0));

    ResizeSpriteIndices(data, 6);
    EXPECT_EQ(6u, data.GetMeshData().GetIndexCount());
    // Indices are 16 bits wide: six of them take 12 bytes.
    EXPECT_EQ(12u, data.GetMeshData().indexBuffer.size());
    ResizeSpriteIndices(data, 3);
    EXPECT_EQ(3u, data.GetMeshData().GetIndexCount());
}

TEST_F(SpriteMeshOperationsTest, UVsComeFromTheTransformAndMirrorWithinTheRectangle)
{
    auto* texture = static_cast<Texture2D*>(Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemTexture));
    texture->ResetDefaults();
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatRGBA32, 0));
    const Vector3f positions[2] = {Vector3f(0, 0, 0), Vector3f(1, 2, 0)};
    // Scale 16 with offset 8 in x, 8 with offset 4 in y; the rectangle starts at (8, 4).
    const float transform[4] = {16, 8, 8, 4};
    const float rect[4] = {0, 0, 8, 4};
    const Vector2f pivot(0.5f, 0.5f);
    const Vector2f size(16, 8);
    const Vector2f extra(0, 0);
    struct Case
    {
        // Bit 1 mirrors u and bit 2 mirrors v, so 3 does both. Unmirrored, position (1, 2) gives u
        // = (1 * 16 + 8) / 64 and v = (2 * 8 + 4) / 32; mirrored, u becomes 8/64 - 24/64 = -16/64.
        int flip;
        Vector2f first, second;
    } cases[] = {
        {0, Vector2f(8.0f / 64, 4.0f / 32), Vector2f(24.0f / 64, 20.0f / 32)},
        // U = 8 + 8 - 8 = 8, du = 0: u' = 8/64 - u.
        {1, Vector2f(0, 4.0f / 32), Vector2f(-16.0f / 64, 20.0f / 32)},
        // V = 4 + 4 - 4 = 4, dv = 0: v' = 4/32 - v.
        {2, Vector2f(8.0f / 64, 0), Vector2f(24.0f / 64, -16.0f / 32)},
        {3, Vector2f(0, 0), Vector2f(-16.0f / 64, -16.0f / 32)},
    };
    for (const Case& c : cases)
    {
        Vector2f uvs[2] = {Vector2f(9, 9), Vector2f(9, 9)};
        // The argument 2.0 scales the finished coordinates, which is why the expectations below
        // are doubled.
        ComputeSpriteMeshUVs(uvs, positions, 2, *texture, pivot, size, transform, rect, 2.0f, extra, c.flip);
        EXPECT_FLOAT_EQ(c.first.x * 2, uvs[0].x) << c.flip;
        EXPECT_FLOAT_EQ(c.first.y * 2, uvs[0].y) << c.flip;
        EXPECT_FLOAT_EQ(c.second.x * 2, uvs[1].x) << c.flip;
        EXPECT_FLOAT_EQ(c.second.y * 2, uvs[1].y) << c.flip;
    }
    // A flip value of 4 must write nothing, so the nines stay.
    Vector2f untouched[2] = {Vector2f(9, 9), Vector2f(9, 9)};
    ComputeSpriteMeshUVs(untouched, positions, 2, *texture, pivot, size, transform, rect, 1.0f, extra, 4);
    EXPECT_FLOAT_EQ(9, untouched[1].y);
    Object::DestroyAndFree(texture);
}
} // namespace
