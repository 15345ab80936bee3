#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Sprites/Sprite/SlicedSpriteMesh.h"
#include "Runtime/Sprites/Sprite/Sprite.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct Quad
{
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// A sprite of w × h pixels at 100 pixels per unit, centred pivot; borders in pixels.
class SlicedSpriteMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_OwnsQueue = GetJobQueue() == nullptr;
        if (m_OwnsQueue)
            CreateJobSystemQueue();
    }
    void TearDown() override
    {
        WaitForJobFence(fence);
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
        if (m_OwnsQueue)
            DestroyJobSystemQueue();
    }

    Sprite& NewSprite(float w, float h, const Vector4f& border = Vector4f(0, 0, 0, 0))
    {
        auto* sprite = static_cast<Sprite*>(Object::CreateObjectOfType(Sprite::GetClassTypeRecord(), 0, kMemBaseObject));
        sprite->SetRect(Rectf(0, 0, w, h));
        sprite->SetPivot(Vector2f(0.5f, 0.5f));
        sprite->SetBorder(border);
        m_Objects.push_back(sprite);
        return *sprite;
    }

    // Generates into the sprite's own render data and waits for the job.
    bool Generate(Sprite& sprite, const Vector2f& size, int mode, bool adaptive = false, float threshold = 0.5f)
    {
        MeshGeometry* target = sprite.GetRenderData().AcquireWritableSharedMeshData();
        const bool scheduled = GenerateSlicedSpriteMesh(fence, target, size, mode, adaptive, sprite, threshold);
        WaitForJobFence(fence);
        sprite.GetRenderData().MarkGeometryChanged();
        return scheduled;
    }

    static std::vector<Quad> Quads(const Sprite& sprite)
    {
        const MeshGeometry& geometry = sprite.GetRenderData().GetMeshData();
        StrideIterator position = geometry.vertexData.MakeStrideIterator(kVertexChannelPosition);
        StrideIterator uv = geometry.vertexData.MakeStrideIterator(kVertexChannelTexCoord0);
        std::vector<Quad> quads;
        for (uint32_t k = 0; k + 3 < geometry.vertexData.GetVertexCount(); k += 4)
        {
            float p0[3], p2[3], t0[2], t2[2];
            std::memcpy(p0, position.pointer + k * position.stride, 12);
            std::memcpy(p2, position.pointer + (k + 2) * position.stride, 12);
            std::memcpy(t0, uv.pointer + k * uv.stride, 8);
            std::memcpy(t2, uv.pointer + (k + 2) * uv.stride, 8);
            quads.push_back(Quad{p0[0], p0[1], p2[0], p2[1], t0[0], t0[1], t2[0], t2[1]});
        }
        return quads;
    }

    static void ExpectQuad(const Quad& expected, const Quad& actual, int index)
    {
        const float* e = &expected.x0;
        const float* a = &actual.x0;
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(e[i], a[i], 1e-5f) << "quad " << index << " value " << i;
    }

    JobDoneFence fence;
    std::vector<Object*> m_Objects;
    bool m_OwnsQueue = false;
};

TEST_F(SlicedSpriteMeshTest, SlicesKeepBordersAndShrinkThemWhenTheSizeIsSmaller)
{
    const struct
    {
        const char* name;
        Vector4f borders;
        Vector2f size;
        std::vector<int> indices;
        // Destination of the first slice, and of the last.
        Vector2f firstPosition, firstSize, lastPosition, lastSize;
    } kCases[] = {
        {"no borders", Vector4f(0, 0, 0, 0), Vector2f(3, 2), {4}, Vector2f(-1.5f, -1), Vector2f(3, 2), Vector2f(-1.5f, -1),
         Vector2f(3, 2)},
        {"nine", Vector4f(0.25f, 0.25f, 0.25f, 0.25f), Vector2f(2, 2), {0, 1, 2, 3, 4, 5, 6, 7, 8}, Vector2f(-1, -1),
         Vector2f(0.25f, 0.25f), Vector2f(0.75f, 0.75f), Vector2f(0.25f, 0.25f)},
        // Borders of 0.5 + 0.5 over 0.5: each scaled to 0.25 and the middle column gone.
        {"borders wider than the size", Vector4f(0.5f, 0, 0.5f, 0), Vector2f(0.5f, 2), {3, 5}, Vector2f(-0.25f, -1),
         Vector2f(0.25f, 2), Vector2f(0, -1), Vector2f(0.25f, 2)},
        // Mirrored about the pivot: the extent flips, the slices inside keep their order.
        {"negative size", Vector4f(0.25f, 0, 0, 0), Vector2f(-2, 1), {3, 4}, Vector2f(-1, -0.5f), Vector2f(0.25f, 1),
         Vector2f(-0.75f, -0.5f), Vector2f(1.75f, 1)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SpriteSlice slices[9];
        const Vector2f origin(-0.5f * c.size.x, -0.5f * c.size.y);
        const int count = ComputeSpriteSlices(slices, c.borders, origin, c.size, Vector2f(1, 1));
        std::vector<int> indices;
        for (int i = 0; i < count; ++i)
            indices.push_back(slices[i].index);
        EXPECT_EQ(c.indices, indices);
        ASSERT_GT(count, 0);
        EXPECT_TRUE(c.firstPosition == slices[0].destinationPosition);
        EXPECT_TRUE(c.firstSize == slices[0].destinationSize);
        EXPECT_TRUE(c.lastPosition == slices[count - 1].destinationPosition);
        EXPECT_TRUE(c.lastSize == slices[count - 1].destinationSize);
    }
}

TEST_F(SlicedSpriteMeshTest, SlicedDrawingStretchesOneQuadPerSlice)
{
    Sprite& plain = NewSprite(100, 100);
    EXPECT_TRUE(Generate(plain, Vector2f(3, 2), kSpriteDrawModeSliced));
    const std::vector<Quad> quads = Quads(plain);
    ASSERT_EQ(1u, quads.size());
    // Without a texture the coordinates cover the whole texture.
    ExpectQuad(Quad{-1.5f, -1, 1.5f, 1, 0, 0, 1, 1}, quads[0], 0);
    const MeshGeometry& geometry = plain.GetRenderData().GetMeshData();
    ASSERT_EQ(1u, geometry.subMeshes.size());
    EXPECT_EQ(6u, geometry.subMeshes[0].indexCount);
    EXPECT_EQ(4u, geometry.subMeshes[0].vertexCount);
    // Clockwise with x right and y up: bottom-left, top-right, bottom-right.
    const uint16_t* indices = geometry.GetIndices();
    EXPECT_EQ(std::vector<uint16_t>({0, 2, 1, 0, 3, 2}), std::vector<uint16_t>(indices, indices + 6));

    Sprite& framed = NewSprite(100, 100, Vector4f(25, 25, 25, 25));
    EXPECT_TRUE(Generate(framed, Vector2f(2, 2), kSpriteDrawModeSliced));
    const std::vector<Quad> nine = Quads(framed);
    ASSERT_EQ(9u, nine.size());
    ExpectQuad(Quad{-1, -1, -0.75f, -0.75f, 0, 0, 0.25f, 0.25f}, nine[0], 0);
    ExpectQuad(Quad{-0.75f, -0.75f, 0.75f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f}, nine[4], 4);
    ExpectQuad(Quad{0.75f, 0.75f, 1, 1, 0.75f, 0.75f, 1, 1}, nine[8], 8);
}

TEST_F(SlicedSpriteMeshTest, ContinuousTilingCutsTheLastTileAndAdaptiveTilingStretchesWholeOnes)
{
    // A centre slice 1 unit wide over 2.5 units: three columns, the last half a tile showing half the slice.
    Sprite& sprite = NewSprite(100, 100);
    EXPECT_TRUE(Generate(sprite, Vector2f(2.5f, 1), kSpriteDrawModeTiled));
    std::vector<Quad> quads = Quads(sprite);
    ASSERT_EQ(3u, quads.size());
    ExpectQuad(Quad{-1.25f, -0.5f, -0.25f, 0.5f, 0, 0, 1, 1}, quads[0], 0);
    ExpectQuad(Quad{0.75f, -0.5f, 1.25f, 0.5f, 0, 0, 0.5f, 1}, quads[2], 2);

    // Threshold 0.5 over 2.4 units: the fraction 0.4 is not above 0.5, so two whole tiles of 1.2.
    EXPECT_TRUE(Generate(sprite, Vector2f(2.4f, 1), kSpriteDrawModeTiled, true, 0.5f));
    quads = Quads(sprite);
    ASSERT_EQ(2u, quads.size());
    ExpectQuad(Quad{-1.2f, -0.5f, 0, 0.5f, 0, 0, 1, 1}, quads[0], 0);
    ExpectQuad(Quad{0, -0.5f, 1.2f, 0.5f, 0, 0, 1, 1}, quads[1], 1);
    // Above the threshold a third tile is added.
    EXPECT_TRUE(Generate(sprite, Vector2f(2.6f, 1), kSpriteDrawModeTiled, true, 0.5f));
    EXPECT_EQ(3u, Quads(sprite).size());
}

// 16383 tiles need 65532 vertices; 16384 need 65536, past the limit: one stretched quad and the error.
TEST_F(SlicedSpriteMeshTest, GeometryPastTheLimitsBecomesOneStretchedQuad)
{
    Sprite& sprite = NewSprite(100, 100);
    LogCapture log;
    EXPECT_TRUE(Generate(sprite, Vector2f(16383, 1), kSpriteDrawModeTiled));
    EXPECT_EQ(65532u, sprite.GetRenderData().GetMeshData().vertexData.GetVertexCount());
    EXPECT_TRUE(log.Entries().empty());

    EXPECT_FALSE(Generate(sprite, Vector2f(16384, 1), kSpriteDrawModeTiled));
    EXPECT_EQ(1, log.Count("Cannot generate 9 slice most likely because the size is too big. Requires 65536 vertices "
                           "and 98304 indices"));
    std::vector<Quad> quads = Quads(sprite);
    ASSERT_EQ(1u, quads.size());
    ExpectQuad(Quad{-8192, -0.5f, 8192, 0.5f, 0, 0, 1, 1}, quads[0], 0);
    const uint16_t* indices = sprite.GetRenderData().GetMeshData().GetIndices();
    EXPECT_EQ(std::vector<uint16_t>({0, 1, 3, 1, 2, 3}), std::vector<uint16_t>(indices, indices + 6));

    // No slice at all: the empty quad, and nothing said.
    log.Clear();
    EXPECT_FALSE(Generate(sprite, Vector2f(0, 0), kSpriteDrawModeSliced));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(4u, sprite.GetRenderData().GetMeshData().vertexData.GetVertexCount());
    EXPECT_EQ(1u, sprite.GetRenderData().GetMeshData().subMeshes.size());
}

// A texture the coordinates can be computed for: the sprite's own rectangle inside it.
TEST_F(SlicedSpriteMeshTest, CoordinatesComeFromTheSpritesRectangleInItsTexture)
{
    auto* texture = static_cast<Texture2D*>(Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemTexture));
    m_Objects.push_back(texture);
    texture->ResetDefaults();
    ASSERT_TRUE(texture->InitTexture(256, 128, kTexFormatRGBA32, 0));
    Sprite& sprite = NewSprite(100, 50);
    SpriteRenderData& rd = sprite.GetRenderData();
    rd.texture = texture;
    // Sprite-local units to texels: the sprite covers texels (0, 0) to (100, 50).
    rd.uvTransform = Vector4f(100, 50, 100, 25);
    EXPECT_TRUE(Generate(sprite, Vector2f(1, 0.5f), kSpriteDrawModeSliced));
    ExpectQuad(Quad{-0.5f, -0.25f, 0.5f, 0.25f, 0, 0, 100.0f / 256, 50.0f / 128}, Quads(sprite)[0], 0);

    // A packing rotation the coordinates cannot follow falls back to the whole texture.
    rd.settingsRaw = 4 << 2;
    EXPECT_TRUE(Generate(sprite, Vector2f(1, 0.5f), kSpriteDrawModeSliced));
    ExpectQuad(Quad{-0.5f, -0.25f, 0.5f, 0.25f, 0, 0, 1, 1}, Quads(sprite)[0], 0);
}

// The job owns its target: releasing the render data meanwhile, or replacing it by a copy, leaves its
// record alive, and the job's reference is gone once the fence is done.
TEST_F(SlicedSpriteMeshTest, RenderDataReplacedWhileJobsRunOnJobWorkers)
{
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 32; ++i)
        sprites.push_back(&NewSprite(100, 100, Vector4f(10, 10, 10, 10)));
    std::vector<JobDoneFence> fences(sprites.size());
    std::vector<MeshGeometry*> watched;
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        SpriteRenderData& rd = sprites[i]->GetRenderData();
        MeshGeometry* target = rd.AcquireWritableSharedMeshData();
        target->AddRef();
        watched.push_back(target);
        ASSERT_TRUE(GenerateSlicedSpriteMesh(fences[i], target, Vector2f(40, 30), kSpriteDrawModeTiled, false,
                                             *sprites[i], 0));
        // The main thread lets go of the render data while the job writes. A copy of the record reads
        // what the job writes, so the render data that is replaced by its own copy waits for the job.
        if (i % 2 == 0)
        {
            rd.Release();
        }
        else
        {
            WaitForJobFence(fences[i]);
            rd.UnshareMeshData();
        }
    }
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        WaitForJobFence(fences[i]);
        EXPECT_EQ(1, watched[i]->GetRefCount()) << i;
        EXPECT_EQ(2u, uint32_t(watched[i]->GetIndices()[1])) << i;
        watched[i]->Release();
    }
}
} // namespace
