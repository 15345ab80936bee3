// Halos drawn by a camera render: which halos show, how they fade near the camera, and the one strip
// they make on the recording device.
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Effects/EffectGeometry.h"
#include "Runtime/RenderLoops/Effects/HaloRegistry.h"
#include "Runtime/RenderLoops/Effects/HaloRendering.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"

#include <vector>

namespace
{
// What HaloShaders answers for the halo shader. It lives at file level because the service is a
// plain function pointer and cannot reach the fixture; a test switches halos off by setting mode
// to 0.
BuiltinShaderSettings s_HaloSetting;

BuiltinShaderSettings HaloShaders(int32_t index)
{
    return index == kBuiltinShaderLightHalo ? s_HaloSetting : BuiltinShaderSettings{0, 0};
}

class HaloRendering : public CameraRenderingScene
{
protected:
    void SetUp() override
    {
        CameraRenderingScene::SetUp();
        ShaderLab::SubShader* subShader = shaderlabtest::MakeSubShader({shaderlabtest::MakePass()});
        m_Runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        m_Runtime->AddSubShader(subShader);
        m_Shader = Shader::CreateFromCode("Test/Halo");
        m_Shader->SetShaderLabShader(m_Runtime);
        m_Runtime->PostLoad(m_Shader);
        // Set anew for each test, so a mode changed by one does not carry over. The shader has to
        // exist by now, since its instance id is stored.
        s_HaloSetting = BuiltinShaderSettings{1, m_Shader->GetInstanceID()};
        LightingServices lighting;
        lighting.builtinShaderSettings = &HaloShaders;
        SetLightingServices(lighting);
        camera = AddCamera("Main");
        GetCameraRenderList().SetCurrentCamera(camera);
    }
    void TearDown() override
    {
        // The shader lets go of the runtime before that is deleted, so it holds no dangling
        // pointer when it is destroyed itself.
        m_Shader->SetShaderLabShader(nullptr);
        PLIMO_DELETE(m_Runtime, kMemShader);
        Object::DestroyAndFree(m_Shader);
        CameraRenderingScene::TearDown();
    }

    // A halo at a world position, without a transform so that the position stays as given.
    int32_t Add(const Vector3f& at, ColorRGBA8 color, float size = 1.0f, uint32_t layerMask = 1)
    {
        const int32_t handle = halos.AddHalo();
        halos.UpdateHalo(handle, nullptr, color, layerMask, size);
        // AddHalo appends, so the new entry is the last one. UpdateHalo was given no transform, so
        // the position is written here.
        halos.GetEntries().back().worldPosition = at;
        return handle;
    }

    void Render(const CullResults& results = CullResults())
    {
        RenderHalos(&halos, results, *GetDefaultPassContext(), camera->GetWorldToCameraMatrix());
    }

    // Checks that there was one unindexed triangle strip and returns its vertices, or an empty
    // list when the number of draws is wrong. The 24-byte stride is a position of 12 bytes, a
    // colour of 4 and a texture coordinate of 8.
    std::vector<EffectVertex> DrawnVertices(uint32_t expectedCount)
    {
        const std::vector<RecordingDynamicVBO::Draw> draws = device->Vbo().Draws();
        EXPECT_EQ(draws.size(), 1u);
        // EXPECT_EQ does not stop the test, so this keeps draws[0] from being read when there is
        // none.
        if (draws.size() != 1)
            return {};
        EXPECT_EQ(draws[0].stride, 24u);
        EXPECT_EQ(draws[0].availableChannels, kEffectVertexChannels);
        EXPECT_EQ(draws[0].ranges.size(), 1u);
        EXPECT_EQ(draws[0].ranges[0].topology, kPrimitiveTriangleStrip);
        EXPECT_EQ(draws[0].ranges[0].vertexCount, expectedCount);
        EXPECT_EQ(draws[0].ranges[0].indexCount, 0u);
        std::vector<EffectVertex> vertices = device->Vbo().Vertices<EffectVertex>(draws[0].chunkId);
        EXPECT_EQ(vertices.size(), size_t(expectedCount));
        return vertices;
    }

    HaloRegistry halos;
    Camera* camera = nullptr;

private:
    Shader* m_Shader = nullptr;
    ShaderLab::RuntimeShader* m_Runtime = nullptr;
};
} // namespace

// A new handle is the last entry's plus one, or 1 in an empty registry. With 1 and 3 left the next
// is 4, and after 4 is removed it is 4 again, so a handle kept after its removal can come to mean
// another halo.
TEST(HaloRegistry, HandlesGrowFromTheLastEntry)
{
    HaloRegistry halos;
    EXPECT_EQ(halos.AddHalo(), 1);
    EXPECT_EQ(halos.AddHalo(), 2);
    EXPECT_EQ(halos.AddHalo(), 3);
    halos.RemoveHalo(2);
    ASSERT_EQ(halos.GetCount(), 2u);
    EXPECT_EQ(halos.GetEntries()[0].handle, 1);
    EXPECT_EQ(halos.GetEntries()[1].handle, 3);
    EXPECT_EQ(halos.AddHalo(), 4);
    // The last one's number comes back; an unknown handle changes nothing.
    halos.RemoveHalo(4);
    EXPECT_EQ(halos.AddHalo(), 4);
    halos.RemoveHalo(9);
    halos.UpdateHalo(9, nullptr, ColorRGBA8(1, 2, 3, 4), 2, 5.0f);
    EXPECT_EQ(halos.GetCount(), 3u);
    const HaloEntry* fresh = halos.Find(4);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->color, ColorRGBA8(0, 0, 0, 255));
    EXPECT_EQ(fresh->size, 1.0f);
    EXPECT_EQ(fresh->layerMask, 1u);
}

// The camera sits at z = -10 looking down +z: a halo at world z is 10 + z units in front of it.
TEST_F(HaloRendering, AHaloFadesWithinTwiceItsSizeOfTheCamera)
{
    // Depth 1.5 with size 1 is inside the fade range of 2: 200 * 129 / 256 = 100.8 is cut to 100.
    // The second halo has depth 10, well beyond twice its size of 2.
    Add(Vector3f(0.25f, 0.5f, -8.5f), ColorRGBA8(200, 100, 50, 255));
    Add(Vector3f(0, 0, 0), ColorRGBA8(200, 100, 50, 255), 2.0f);
    const Matrix4x4f view = device->GetViewMatrix();
    Render();
    const std::vector<EffectVertex> vertices = DrawnVertices(2 * kHaloVertexCount);
    ASSERT_EQ(vertices.size(), size_t(2 * kHaloVertexCount));

    // 1.5 sizes in front: each channel times 129 / 256.
    for (int i = 0; i < kHaloVertexCount; ++i)
        EXPECT_EQ(vertices[i].color, ColorRGBA8(100, 50, 25, 128)) << i;
    EXPECT_EQ(vertices[kHaloVertexCount].color, ColorRGBA8(200, 100, 50, 255)) << "far enough: unchanged";

    // In view space: the raised centre doubled at both ends, the ring at the halo's depth.
    const EffectVertex* first = vertices.data();
    // The strip alternates between centre and ring, 21 vertices a halo. Doubling the centre at
    // both ends gives the triangles between two halos no area, so separate halos can share one
    // strip. The centre sits 0.333 nearer the camera than the ring, as view space looks down -z.
    for (int i : {0, 1, 3, 19, 20})
    {
        EXPECT_FLOAT_EQ(first[i].position.x, 0.25f) << i;
        EXPECT_FLOAT_EQ(first[i].position.z, -1.5f + 0.333f) << i;
        EXPECT_EQ(first[i].uv[0], 0.5f) << i;
        EXPECT_EQ(first[i].uv[1], 0.5f) << i;
    }
    // Eight points on a square reaching one size from the centre, x from 0.25 - 1 to 0.25 + 1;
    // vertex 18 repeats vertex 2 to close the loop.
    struct
    {
        int vertex;
        float x, y, u, v;
    } ring[] = {{2, -0.75f, 0.5f, 0, 0.5f},    {4, -0.75f, -0.5f, 0, 0}, {6, 0.25f, -0.5f, 0.5f, 0},
                {8, 1.25f, -0.5f, 1, 0},       {10, 1.25f, 0.5f, 1, 0.5f}, {12, 1.25f, 1.5f, 1, 1},
                {14, 0.25f, 1.5f, 0.5f, 1},    {16, -0.75f, 1.5f, 0, 1}, {18, -0.75f, 0.5f, 0, 0.5f}};
    for (const auto& r : ring)
    {
        EXPECT_FLOAT_EQ(first[r.vertex].position.x, r.x) << r.vertex;
        EXPECT_FLOAT_EQ(first[r.vertex].position.y, r.y) << r.vertex;
        EXPECT_FLOAT_EQ(first[r.vertex].position.z, -1.5f) << r.vertex;
        EXPECT_EQ(first[r.vertex].uv[0], r.u) << r.vertex;
        EXPECT_EQ(first[r.vertex].uv[1], r.v) << r.vertex;
    }
    // The strip is drawn with an identity view, which the camera gets back afterwards.
    EXPECT_EQ(0, std::memcmp(&device->GetViewMatrix(), &view, sizeof(Matrix4x4f)));
}

TEST_F(HaloRendering, HalosOffTheMaskBehindOrTooCloseAreSkipped)
{
    // Clears only layer bit 4. The first halo has that bit alone, the second has depth -2, and the
    // third has depth 0.5, less than its size. The fourth also has bit 1, and one shared bit is
    // enough to show it.
    camera->SetCullingMask(~4u);
    Add(Vector3f(0, 0, 0), ColorRGBA8(255, 0, 0, 255), 1.0f, 4);
    Add(Vector3f(0, 0, -12), ColorRGBA8(0, 255, 0, 255));
    Add(Vector3f(0, 0, -9.5f), ColorRGBA8(0, 0, 255, 255));
    Add(Vector3f(1, 0, 0), ColorRGBA8(9, 9, 9, 255), 1.0f, 1 | 4);
    Render();
    const std::vector<EffectVertex> vertices = DrawnVertices(kHaloVertexCount);
    ASSERT_FALSE(vertices.empty());
    EXPECT_EQ(vertices[0].color, ColorRGBA8(9, 9, 9, 255));

    // With nothing left to draw there is no draw at all.
    halos.RemoveHalo(4);
    device->Vbo().Draws();
    const size_t before = device->Vbo().Draws().size();
    Render();
    EXPECT_EQ(device->Vbo().Draws().size(), before);
}

TEST_F(HaloRendering, SixtyFiveHalosMakeOneDrawOfTwoBlocks)
{
    for (int i = 0; i < 65; ++i)
        Add(Vector3f(float(i) * 0.01f, 0, 0), ColorRGBA8(uint8_t(i), 0, 0, 255));
    Render();
    // 65 halos * 21 vertices = 1365: working in blocks of 64 must not split the draw.
    const std::vector<EffectVertex> vertices = DrawnVertices(1365);
    ASSERT_EQ(vertices.size(), 1365u);
    // The halo of the second block lands after the first block's 64.
    EXPECT_EQ(vertices[64 * kHaloVertexCount].color, ColorRGBA8(64, 0, 0, 255));
    EXPECT_FLOAT_EQ(vertices[64 * kHaloVertexCount].position.x, 0.64f);
    // The last vertex of the first block, index 1343, directly before the second block's first at
    // 1344.
    EXPECT_EQ(vertices[63 * kHaloVertexCount + 20].color, ColorRGBA8(63, 0, 0, 255));
}

TEST_F(HaloRendering, NothingIsDrawnWithAReplacementShaderOrWithoutTheHaloShader)
{
    Add(Vector3f(0, 0, 0), ColorRGBA8(255, 255, 255, 255));
    CullResults replaced;
    replaced.replacementShader = Shader::CreateFromCode("Test/Replacement");
    Render(replaced);
    EXPECT_TRUE(device->Vbo().Draws().empty());
    Object::DestroyAndFree(replaced.replacementShader);

    s_HaloSetting.mode = 0;
    Render();
    EXPECT_TRUE(device->Vbo().Draws().empty());
    // Drawing again with the mode restored shows that the setting is read on each render and that
    // the halo itself was visible all along.
    s_HaloSetting.mode = 1;
    Render();
    EXPECT_EQ(device->Vbo().Draws().size(), 1u);
}
