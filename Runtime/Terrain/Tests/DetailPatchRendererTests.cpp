/*
 * Renders detail patches for a camera frame by frame and checks which are cached, which are
 * submitted, and with what mesh, material and shader values. Frame empties the camera's list, runs
 * the renderer once and returns what it submitted. The renderer is made on first use and kept for
 * the whole test, so its caches and wave phase carry over from one frame to the next; a test that
 * wants patches built afresh has to call ClearCache. The returned pointers are good until the next
 * Frame or TearDown empties the list.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/IntermediateRendererList.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Details/DetailPatchRenderer.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A 16 × 16 terrain of 4 × 4 detail patches of 4 samples, waving grass in every cell of every patch, and
// a camera south of it looking north.
class DetailPatchRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Data = static_cast<TerrainData*>(
            Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Data->ResetDefaults();
        // 16 units a side divided into 4 patches make each patch 4 units wide, the figure behind
        // the distances and windows in the tests.
        m_Data->GetHeightmap().SetResolution(17, 17);
        m_Data->GetHeightmap().SetScale(Vector3f(1, 1, 1));
        m_Grass = Texture2D::CreateFromCode(kMemTerrain);
        m_Grass->InitTexture(4, 4, kTexFormatRGBA32, 0);
        DetailDatabase& details = m_Data->GetDetailDatabase();
        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(m_Grass);
        grass.renderMode = 2;
        details.GetPrototypes().push_back(grass);
        details.SetPatchCount(4);
        details.SetPatchSamples(4);
        for (int i = 0; i < 16; ++i)
        {
            DetailPatch patch;
            // Index 0 is the grass prototype added above, the one prototype in the database.
            patch.layerIndices.push_back(0);
            // One byte for each of the 4 × 4 cells, asking for two objects, so that half density
            // has something to take away.
            patch.numberOfObjects.resize_initialized(16, 2);
            details.GetPatches().push_back(patch);
        }
        details.SetWavingGrass(0.5f, 0.25f, 2, ColorRGBA(0.5f, 0.25f, 1, 1));
        m_CameraObject = NewGameObjectWithComponents("Eye", "Transform", "Camera", nullptr);
        // The component belongs to the game object; this pointer is borrowed and ends with the
        // hierarchy in TearDown.
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        // Halfway along x and one unit outside the edge at z = 0, so the first row of patches lies
        // straight ahead.
        PlaceCamera(Vector3f(8, 2, -1));
    }
    void TearDown() override
    {
        // The submitted renderers point to meshes from the patch renderer's caches and sit in a
        // list owned by the camera, so they go first, while both still exist.
        ClearIntermediateRendererList(m_Camera->GetIntermediateRenderers());
        // The renderer was made for this terrain data and has to go before the data is destroyed.
        m_Renderer.reset();
        DestroyGameObjectHierarchy(*m_CameraObject);
        Object::DestroyAndFree(m_Data);
        Object::DestroyAndFree(m_Grass);
    }
    void PlaceCamera(const Vector3f& position)
    {
        m_CameraObject->QueryComponent<Transform>()->SetPosition(position);
    }
    // Made at the first call, after SetUp has filled the terrain data. It is given the data's
    // instance ID rather than a pointer, and a terrain position at the origin.
    DetailPatchRenderer& Renderer()
    {
        if (m_Renderer == nullptr)
            m_Renderer.reset(new DetailPatchRenderer(m_Data->GetInstanceID(), Vector3f(0, 0, 0)));
        return *m_Renderer;
    }
    // One frame; the submitted renderers are taken off the camera's list.
    std::vector<MeshIntermediateRenderer*> Frame(bool release, float distance, float density,
                                                 DetailFrameTime time = DetailFrameTime())
    {
        // Without this, renderers from the frame before would be returned again as if newly
        // submitted.
        ClearIntermediateRendererList(m_Camera->GetIntermediateRenderers());
        Renderer().Render(*m_Camera, 0, release, distance, density, time);
        std::vector<MeshIntermediateRenderer*> submitted;
        // The cast holds because the patch renderer is the one thing that submits to this camera
        // here.
        for (const RendererCullNode& node : m_Camera->GetIntermediateRenderers().nodes)
            submitted.push_back(static_cast<MeshIntermediateRenderer*>(node.renderer));
        return submitted;
    }
    // Keeps the order of the cache, so comparing the result with a list checks order as well as
    // content.
    static std::vector<int32_t> CachedPatches(const DetailPatchRenderer& renderer, int mode)
    {
        std::vector<int32_t> patches;
        for (const DetailPatchRenderer::CacheEntry& entry : renderer.GetCache(mode))
            patches.push_back(entry.patch);
        return patches;
    }

    TerrainData* m_Data = nullptr;
    Texture2D* m_Grass = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    std::unique_ptr<DetailPatchRenderer> m_Renderer;
};
} // namespace

// Near patches in view are drawn with their patch mesh and the mode's material, one renderer each; far
// ones are left out, and with release on only the window around the camera stays cached.
TEST_F(DetailPatchRendererTest, VisiblePatchesAreSubmittedWithTheirMeshAndMaterial)
{
    // From z = -1 a distance of 2 reaches z = 1, inside row 0; row 1 begins at z = 4, which is 5
    // units away.
    const std::vector<MeshIntermediateRenderer*> drawn = Frame(true, 2, 1);
    ASSERT_FALSE(drawn.empty());
    const Material* material = Renderer().GetMaterial(2);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(61u, material->GetHideFlags());
    std::vector<const Mesh*> meshes;
    for (const DetailPatchRenderer::CacheEntry& entry : Renderer().GetCache(2))
        if (entry.visible)
            meshes.push_back(entry.mesh);
    // The sizes must match before the loop pairs the two lists by index. The pairing also requires
    // submission to follow cache order.
    ASSERT_EQ(meshes.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_EQ(meshes[i], drawn[i]->GetMesh());
        EXPECT_EQ(material->GetInstanceID(), drawn[i]->GetMaterial(0));
        EXPECT_EQ(0, drawn[i]->GetShadowCastingMode());
    }
    // Window: the camera stands before patch (2, 0); radius ceil(4·2/16) + 1 = 2 patches, so rows 0 to 2.
    for (const DetailPatchRenderer::CacheEntry& entry : Renderer().GetCache(2))
        EXPECT_LE(entry.z, 2) << entry.patch;
    for (const DetailPatchRenderer::CacheEntry& entry : Renderer().GetCache(2))
        if (entry.visible)
            EXPECT_EQ(0, entry.z) << "row 1 is beyond 2 units";
    EXPECT_TRUE(Renderer().GetCache(0).empty()) << "no billboard shader: no billboards";
    // Element 0 is read only when the cache has an entry, so an empty cache passes too.
    EXPECT_TRUE(Renderer().GetCache(1).empty() || !Renderer().GetCache(1)[0].visible);
}

// Density 0 makes every entry empty; a camera far outside still gets a window clamped to the terrain;
// with release off every patch is cached at the first frame and the caches keep the density they were
// built with until cleared.
TEST_F(DetailPatchRendererTest, CachesFollowTheWindowAndKeepTheirDensity)
{
    EXPECT_TRUE(Frame(true, 5, 0).empty());
    // A patch without objects still gets a cache entry, marked empty and holding no mesh.
    ASSERT_FALSE(Renderer().GetCache(2).empty());
    for (const DetailPatchRenderer::CacheEntry& entry : Renderer().GetCache(2))
        EXPECT_TRUE(entry.empty && entry.mesh == nullptr) << entry.patch;
    // Entries built at density 0 would otherwise stay and hide the patches from the frames below.
    Renderer().ClearCache();

    // The camera's cell is -500 / 4 = -125 and the radius ceil(4·5/16) + 1 = 3, so both ends of
    // the window fall below 0 and clamp to it, leaving patch 0. Clamping the cell first would give
    // a window of several patches.
    PlaceCamera(Vector3f(-500, 2, -500));
    EXPECT_TRUE(Frame(true, 5, 1).empty());
    EXPECT_EQ(std::vector<int32_t>({0}), CachedPatches(Renderer(), 2)) << "clamped to the corner patch";

    PlaceCamera(Vector3f(8, 2, -1));
    Frame(false, 5, 1);
    std::vector<int32_t> all;
    for (int32_t i = 0; i < 16; ++i)
        all.push_back(i);
    // Patch 0 may still be there from the frame before, also built at density 1; the full list
    // must come out in index order either way.
    EXPECT_EQ(all, CachedPatches(Renderer(), 2));
    const uint32_t full = Renderer().GetCache(2)[0].mesh->GetVertexCount();
    Frame(false, 5, 0.5f);
    EXPECT_EQ(full, Renderer().GetCache(2)[0].mesh->GetVertexCount()) << "cached at density 1";
    Renderer().ClearCache();
    // The same call as before ClearCache, but now the patches are built anew and the lower density
    // shows in the vertex count.
    Frame(false, 5, 0.5f);
    EXPECT_GT(full, Renderer().GetCache(2)[0].mesh->GetVertexCount());
}

// The six values each mode's renderers share; the wave phase moves with game time only while playing.
TEST_F(DetailPatchRendererTest, WavingGrassValuesPerMode)
{
    Frame(true, 5, 1, DetailFrameTime{0.02f, false});
    EXPECT_EQ(0.0f, Renderer().GetWavePhase());
    Frame(true, 5, 1, DetailFrameTime{0.02f, true});
    // The step is 0.02 · 0.5 · 0.05 = 0.0005. The frame that was not playing added nothing, so the
    // phase is exactly one step.
    EXPECT_FLOAT_EQ(0.02f * 0.5f * 0.05f, Renderer().GetWavePhase());

    // Grass exists in mode 2 alone, yet the values must be set for every mode, whether or not it
    // has patches to draw.
    for (int mode = 0; mode < DetailPatchRenderer::kModeCount; ++mode)
    {
        const ShaderPropertySheet& props = *Renderer().GetProperties(mode);
        // Looks a value up by name in two steps, from name to property ID and from ID to an index
        // among the properties of that type. It holds a reference to the renderer's own sheet.
        struct Reader
        {
            const ShaderPropertySheet& sheet;
            float GetFloat(const char* name) const
            {
                return sheet.GetFloat(sheet.FindPropertyIndex(FastPropertyName::IDFromString(name),
                                                              ShaderPropertySheet::kFloat));
            }
            Vector4f GetVector(const char* name) const
            {
                return sheet.GetVector(sheet.FindPropertyIndex(FastPropertyName::IDFromString(name),
                                                               ShaderPropertySheet::kVector));
            }
        } sheet{props};
        // The view distance of 5 squared; the same 25 returns in _WaveAndDistance.w and, as 1/25,
        // in _CameraPosition.w.
        EXPECT_FLOAT_EQ(25.0f, sheet.GetFloat("_maxDistanceSqr")) << mode;
        const Vector4f camera = sheet.GetVector("_CameraPosition");
        EXPECT_EQ(Vector4f(8, 2, -1, 1.0f / 25), camera) << mode;
        const Vector4f wave = sheet.GetVector("_WaveAndDistance");
        EXPECT_FLOAT_EQ(Renderer().GetWavePhase(), wave.x);
        EXPECT_FLOAT_EQ(0.8f, wave.y);
        // Mode 1 differs from the other modes in this one component.
        EXPECT_FLOAT_EQ(mode == 1 ? 0.0f : 1.5f, wave.z) << mode;
        EXPECT_FLOAT_EQ(25.0f, wave.w);
        EXPECT_EQ(Vector4f(0.5f, 0.25f, 1, 1), sheet.GetVector("_WavingTint"));
        const Vector4f right = sheet.GetVector("_CameraRight");
        const Vector4f up = sheet.GetVector("_CameraUp");
        // The camera is placed but not turned, so its up axis is +y and its right axis runs along
        // x. The check on right.x accepts either sign.
        EXPECT_NEAR(0.0f, up.x, 1e-5f);
        EXPECT_NEAR(1.0f, up.y, 1e-5f);
        EXPECT_NEAR(1.0f, std::fabs(right.x), 1e-5f) << "across the view";
        EXPECT_EQ(0.0f, right.w);
    }
}
