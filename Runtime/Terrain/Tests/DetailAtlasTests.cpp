/*
 * Checks how a detail database turns its prototypes into geometry and packs their textures into
 * one atlas. The fixture builds terrain data, textures, meshes and prototype game objects in
 * memory and frees them after each test. One test looks at the geometry before any atlas is
 * involved; the other follows the atlas through PrepareAtlasThreaded and RefreshPrototypes and
 * compares the remapped coordinates.
 */
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Owns what a test creates through its helpers. An object made in another way is not in these
// lists and has to be freed by the test itself.
class DetailAtlasTest : public testing::Test
{
protected:
    // m_Data is also entered in m_Datas by NewData, so TearDown frees it with the others.
    void SetUp() override { m_Data = NewData(); }
    void TearDown() override
    {
        // Users go before what they use: terrain data first, then the prototype game objects, then
        // meshes, materials and textures. The last list runs backwards because a material is made
        // after the texture it refers to.
        for (TerrainData* data : m_Datas)
            Object::DestroyAndFree(data);
        for (GameObject* gameObject : m_GameObjects)
            DestroyGameObjectHierarchy(*gameObject);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            Object::DestroyAndFree(*it);
    }
    TerrainData* NewData()
    {
        auto* data = static_cast<TerrainData*>(
            Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
        data->ResetDefaults();
        m_Datas.push_back(data);
        return data;
    }
    // Creates an object of the given type in its default state and hands it to the fixture, so the
    // caller must not free it.
    template <class T>
    T* Keep()
    {
        T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        object->ResetDefaults();
        m_Objects.push_back(object);
        return object;
    }
    Texture2D* NewTexture(int32_t width, int32_t height, const ColorRGBA8& color)
    {
        Texture2D* texture = Texture2D::CreateFromCode(kMemTerrain);
        texture->InitTexture(width, height, kTexFormatRGBA32, 0);
        // SetPixels32 gets one colour per pixel, so the buffer has to cover the full size: 32 x 8
        // needs 256 entries.
        std::vector<ColorRGBA8> pixels(size_t(width) * size_t(height), color);
        texture->SetPixels32(0, pixels.data(), int64_t(pixels.size()));
        m_Objects.push_back(texture);
        return texture;
    }
    // Adds the prototype and, if there is a texture, its preload entry. A null texture adds no
    // preload entry, so the two lists then differ in length. The returned reference points into
    // the prototype list and may not survive the next addition.
    DetailPrototype& AddTexturePrototype(DetailDatabase& details, Texture2D* texture)
    {
        DetailPrototype prototype;
        prototype.prototypeTexture = PPtr<Texture2D>(texture);
        details.GetPrototypes().push_back(prototype);
        if (texture != nullptr)
            details.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(texture));
        return details.GetPrototypes().back();
    }
    // A one-triangle mesh with only positions and coordinates, drawn with materialCount materials.
    void AddMeshPrototype(DetailDatabase& details, int materialCount, Texture2D* texture)
    {
        // The component names end with a nullptr. The object needs both a filter for the mesh and
        // a renderer for the materials, as the code below queries each without a null check.
        GameObject* gameObject =
            NewGameObjectWithComponents("Stone", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_GameObjects.push_back(gameObject);
        Mesh* mesh = Keep<Mesh>();
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        const float uvs[6] = {0, 0, 1, 0, 0, 1};
        const uint16_t triangle[3] = {0, 1, 2};
        mesh->SetPositions(positions, 3);
        mesh->SetTexCoords(0, uvs, 2, 3);
        mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles, true);
        gameObject->QueryComponent<MeshFilter>()->AssignMesh(mesh->GetInstanceID());
        MeshRenderer* renderer = gameObject->QueryComponent<MeshRenderer>();
        // The slots must exist before the loop assigns a material to each of them.
        renderer->SetMaterialCount(materialCount);
        for (int i = 0; i < materialCount; ++i)
        {
            Material* material = Keep<Material>();
            material->SetTexture(FastPropertyName::IDFromString("_MainTex"), texture);
            renderer->SetMaterial(material->GetInstanceID(), i);
        }
        DetailPrototype prototype;
        // Makes the database take the geometry from the game object and not from prototypeTexture,
        // which stays unset.
        prototype.usePrototypeMesh = 1;
        prototype.prototype.SetInstanceID(gameObject->GetInstanceID());
        details.GetPrototypes().push_back(prototype);
        if (texture != nullptr)
            details.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(texture));
    }

    TerrainData* m_Data = nullptr;
    std::vector<TerrainData*> m_Datas;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};
} // namespace

// A texture prototype is the 4-vertex quad whatever its texture; a mesh prototype brings its mesh with
// white colours and up normals where the mesh has none; two materials, or a texture prototype without a
// texture, make no geometry.
TEST_F(DetailAtlasTest, PrototypesAreReducedToGeometry)
{
    DetailDatabase& details = m_Data->GetDetailDatabase();
    Texture2D* grass = NewTexture(32, 8, ColorRGBA8(0, 200, 0, 255));
    // The order fixes the indices checked below: 0 is the grass quad, 1 has no texture, 2 is a
    // mesh with one material and 3 is a mesh with two.
    AddTexturePrototype(details, grass);
    AddTexturePrototype(details, nullptr);
    AddMeshPrototype(details, 1, nullptr);
    AddMeshPrototype(details, 2, nullptr);
    dynamic_array<Texture2D*> textures(kMemTempAlloc);
    details.ExtractPrototypeGeometry(textures);
    // There is one slot per prototype, including those without a texture or geometry, so indices
    // in textures and in the prototype list agree. The assertion also guards the access to
    // textures[0].
    ASSERT_EQ(4u, textures.size());
    EXPECT_EQ(grass, textures[0]);

    const DetailGeometry& quad = details.GetPrototypes()[0].geometry;
    ASSERT_EQ(4u, quad.vertices.size());
    ASSERT_EQ(6u, quad.triangles.size());
    // The vertices run bottom, top, top, bottom, as the heights below show. The bottom pair is
    // grey with alpha 0 and the top pair white with alpha 255.
    const ColorRGBA8 colors[4] = {ColorRGBA8(160, 160, 160, 0), ColorRGBA8(255, 255, 255, 255),
                                  ColorRGBA8(255, 255, 255, 255), ColorRGBA8(160, 160, 160, 0)};
    const float heights[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(colors[i], quad.colors[size_t(i)]) << i;
        EXPECT_EQ(heights[i], quad.vertices[size_t(i)].y) << i;
        // Vertices 0 and 1 are at x = -0.5, vertices 2 and 3 at 0.5. The quad stays one unit wide
        // although the grass texture is 32 x 8.
        EXPECT_EQ(i < 2 ? -0.5f : 0.5f, quad.vertices[size_t(i)].x) << i;
    }
    // Both triangles share the diagonal between vertices 0 and 2, which splits the quad in two.
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(triangles[i], quad.triangles[size_t(i)]);

    EXPECT_TRUE(details.GetPrototypes()[1].geometry.vertices.empty());
    const DetailGeometry& stone = details.GetPrototypes()[2].geometry;
    ASSERT_EQ(3u, stone.vertices.size());
    EXPECT_EQ(3u, stone.triangles.size());
    for (size_t i = 0; i < 3; ++i)
    {
        // The mesh was built without colours or normals, so these values must have been filled in
        // by the extraction.
        EXPECT_EQ(ColorRGBA8(255, 255, 255, 255), stone.colors[i]);
        EXPECT_EQ(Vector3f(0, 1, 0), stone.normals[i]);
    }
    EXPECT_TRUE(details.GetPrototypes()[3].geometry.vertices.empty()) << "two materials";
    EXPECT_TRUE(details.GetPrototypes()[3].geometry.triangles.empty());
}

// Without prototypes the atlas is a 2 x 2 texture; with them the coordinates land in each texture's
// rectangle. The loading thread's atlas and the main thread's give the same coordinates; a preload
// texture not in memory leaves the atlas to the main thread.
TEST_F(DetailAtlasTest, AtlasRectanglesRemapCoordinates)
{
    // The fixture's data has no prototypes yet, which makes it the empty case.
    DetailDatabase& empty = m_Data->GetDetailDatabase();
    empty.RefreshPrototypes();
    ASSERT_NE(nullptr, empty.GetAtlas());
    EXPECT_EQ(2, empty.GetAtlas()->GetDataWidth());
    EXPECT_EQ(2, empty.GetAtlas()->GetDataHeight());
    EXPECT_EQ(61u, empty.GetAtlas()->GetHideFlags());
    EXPECT_FALSE(empty.IsDirty());

    Texture2D* red = NewTexture(16, 16, ColorRGBA8(255, 0, 0, 255));
    Texture2D* blue = NewTexture(8, 8, ColorRGBA8(0, 0, 255, 255));
    TerrainData* threadedData = NewData();
    TerrainData* mainData = NewData();
    // Both databases get the same textures in the same order, so a difference in coordinates can
    // come only from the way the atlas was made.
    for (TerrainData* data : {threadedData, mainData})
    {
        AddTexturePrototype(data->GetDetailDatabase(), red);
        AddTexturePrototype(data->GetDetailDatabase(), blue);
    }
    DetailDatabase& threaded = threadedData->GetDetailDatabase();
    threaded.PrepareAtlasThreaded();
    ASSERT_NE(nullptr, threaded.GetAtlas());
    // The atlas from the threaded step has no instance ID yet. RefreshPrototypes gives it one,
    // which the next check confirms.
    EXPECT_EQ(0, threaded.GetAtlas()->GetInstanceID());
    threaded.RefreshPrototypes();
    EXPECT_NE(0, threaded.GetAtlas()->GetInstanceID());
    EXPECT_EQ(int32_t(kTexWrapClamp), threaded.GetAtlas()->GetSettings().m_WrapU);
    DetailDatabase& main = mainData->GetDetailDatabase();
    main.RefreshPrototypes();
    for (size_t p = 0; p < 2; ++p)
    {
        const DetailGeometry& a = threaded.GetPrototypes()[p].geometry;
        const DetailGeometry& b = main.GetPrototypes()[p].geometry;
        // Stops the test if the sizes differ, because the loop indexes both arrays by the size of
        // the first. The coordinates are then compared exactly, with no tolerance.
        ASSERT_EQ(a.uvs.size(), b.uvs.size());
        for (size_t i = 0; i < a.uvs.size(); ++i)
            EXPECT_EQ(a.uvs[i], b.uvs[i]) << p << " " << i;
    }
    // The red quad's far corner is its rectangle's corner, inside the atlas and short of the blue one.
    const Vector2f corner = main.GetPrototypes()[0].geometry.uvs[2];
    EXPECT_GT(corner.x, 0.0f);
    EXPECT_LE(corner.x, 1.0f);
    // Vertex 2 is the quad's top corner at x = 0.5, so its coordinate is the far corner of the
    // texture's rectangle. Different corners for red and blue show that each prototype was mapped
    // to its own rectangle.
    EXPECT_LT(main.GetPrototypes()[1].geometry.uvs[2].x, 1.0f);
    EXPECT_NE(main.GetPrototypes()[0].geometry.uvs[2], main.GetPrototypes()[1].geometry.uvs[2]);

    TerrainData* waiting = NewData();
    DetailDatabase& late = waiting->GetDetailDatabase();
    AddTexturePrototype(late, red);
    // Adds a second preload entry whose ID belongs to no object the test has made. The threaded
    // step must then produce no atlas at all, not one holding just the red texture.
    late.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>());
    late.GetPreloadTextureAtlasData().back().SetInstanceID(987654);
    late.PrepareAtlasThreaded();
    EXPECT_EQ(nullptr, late.GetAtlas());
    late.RefreshPrototypes();
    ASSERT_NE(nullptr, late.GetAtlas());
    EXPECT_EQ(Vector2f(1, 1), late.GetPrototypes()[0].geometry.uvs[2])
        << "alone, the red quad fills the atlas";
    // The unresolved entry takes no room: the atlas is as wide as the 16-pixel red texture, the
    // only one a prototype uses.
    EXPECT_EQ(16, late.GetAtlas()->GetDataWidth());

    // A preload list that is not one texture a prototype is packed again on the main thread.
    TerrainData* unevenData = NewData();
    DetailDatabase& uneven = unevenData->GetDetailDatabase();
    // The mesh prototype has no texture, so the preload list holds only blue while there are two
    // prototypes. Matched by position, blue would go to prototype 0 and not to prototype 1.
    AddMeshPrototype(uneven, 1, nullptr);
    AddTexturePrototype(uneven, blue);
    uneven.PrepareAtlasThreaded();
    uneven.RefreshPrototypes();
    EXPECT_EQ(Vector2f(0, 0), uneven.GetPrototypes()[0].geometry.uvs[0]) << "no texture: an empty rectangle";
    // Blue is the only texture packed, so its rectangle is the whole atlas and the quad's far
    // corner stays at (1, 1).
    EXPECT_EQ(Vector2f(1, 1), uneven.GetPrototypes()[1].geometry.uvs[2]);
}
