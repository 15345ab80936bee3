/*
 * Builds the mesh of a single detail patch and checks its vertex counts, object placement and size
 * limit, along with the removal of layers that name no prototype. The fixture makes terrain data
 * with one patch of 8 × 8 cells; a test then adds prototypes, adds layers that refer to them by
 * index, and calls Build. Expected counts come from cells times objects a cell times the 4
 * vertices or 6 indices of the test quad. Built meshes belong to the fixture until TearDown, so
 * tests must not free them.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Details/DetailPatchMeshes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A unit billboard quad, as texture prototypes are reduced to.
void MakeQuad(DetailGeometry& geometry)
{
    // The quad stands on y = 0 and is one unit wide about x = 0, so a prototype's width and height
    // scale it directly. The tangents expected in BillboardsSpreadByTangents follow this vertex
    // order.
    const Vector3f positions[4] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                   Vector3f(0.5f, 0, 0)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
    {
        // The four arrays run in parallel, one entry a vertex, so they must grow together.
        geometry.vertices.push_back(positions[i]);
        geometry.normals.push_back(Vector3f(0, 0, 1));
        geometry.uvs.push_back(uvs[i]);
        geometry.colors.push_back(ColorRGBA8(255, 255, 255, 255));
    }
    geometry.triangles.assign(triangles, triangles + 6);
}

class DetailPatchMeshTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Data = static_cast<TerrainData*>(
            Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Data->ResetDefaults();
        Heightmap& heightmap = m_Data->GetHeightmap();
        // 17 samples a side at scale 1 span 16 units, the terrain size that Build passes on.
        heightmap.SetResolution(17, 17);
        heightmap.SetScale(Vector3f(1, 1, 1));
        Details().SetPatchCount(1);
        Details().SetPatchSamples(8);
        // AddLayer writes to entry 0, so the patch has to exist before a test adds layers.
        Details().GetPatches().resize_initialized(1);
    }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            Object::DestroyAndFree(mesh);
        Object::DestroyAndFree(m_Data);
    }
    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }
    // Returns a reference into the prototype array: set fields through it before adding another
    // prototype, as growth may move the elements. The order of adding gives the index that
    // AddLayer takes.
    DetailPrototype& AddPrototype(int32_t mode, bool withGeometry = true)
    {
        DetailPrototype prototype;
        prototype.renderMode = mode;
        if (withGeometry)
            MakeQuad(prototype.geometry);
        Details().GetPrototypes().push_back(prototype);
        return Details().GetPrototypes().back();
    }
    // A layer of the one patch with every cell holding value.
    void AddLayer(uint8_t prototype, uint8_t value)
    {
        DetailPatch& patch = Details().GetPatches()[0];
        // Layer n owns bytes n · 64 to n · 64 + 63 of numberOfObjects, so an index and its block
        // must be added together.
        patch.layerIndices.push_back(prototype);
        for (int i = 0; i < 64; ++i)
            patch.numberOfObjects.push_back(value);
    }
    // Gives null when the patch has nothing to draw in this mode; any other mesh is recorded for
    // TearDown and only borrowed by the caller.
    Mesh* Build(int32_t mode, float density)
    {
        Mesh* mesh = BuildPatchMesh(Details(), 0, 0, Vector3f(16, 1, 16), mode, density);
        if (mesh != nullptr)
            m_Meshes.push_back(mesh);
        return mesh;
    }
    static std::vector<float> Channel(const Mesh& mesh, int channel, int dimension)
    {
        // Component k of vertex v lies at v · dimension + k, which the index sums in the tests
        // rely on.
        std::vector<float> out(size_t(mesh.GetVertexCount()) * size_t(dimension));
        mesh.ExtractChannelFloats(channel, dimension, out.data());
        return out;
    }

    TerrainData* m_Data = nullptr;
    std::vector<Mesh*> m_Meshes;
};
} // namespace

// Dithering: a byte of 1 at density 1 is one object a cell; at 0.5 only cells whose dither value is above
// 32 keep theirs; density 0 makes nothing, hence no mesh.
TEST_F(DetailPatchMeshTest, DensityIsDitheredPerCell)
{
    AddPrototype(2);
    AddLayer(0, 1);
    int aboveHalf = 0;
    // An offset of 32/64 gives 32.5 and counts, 31/64 gives 31.5 and does not. Half of the 64
    // cells must pass, or the 0.5 case below would expect the wrong number.
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 8; ++z)
            aboveHalf += DetailDitherOffset(x, z) * 64 + 0.5f > 32 ? 1 : 0;
    EXPECT_EQ(32, aboveHalf);
    struct Case
    {
        float density;
        uint32_t objects;
    };
    for (const Case& c : {Case{1, 64}, Case{0.5f, 32}, Case{0, 0}})
    {
        uint32_t vertices = 0;
        uint32_t indices = 0;
        // The count taken beforehand has to agree with the mesh built: 64 objects are 256 vertices
        // and 384 indices, 32 are 128 and 192.
        CountPatchGeometry(Details(), Details().GetPatches()[0], 2, c.density, vertices, indices);
        EXPECT_EQ(c.objects * 4, vertices) << c.density;
        EXPECT_EQ(c.objects * 6, indices) << c.density;
        Mesh* mesh = Build(2, c.density);
        if (c.objects == 0)
            EXPECT_EQ(nullptr, mesh);
        else
        {
            ASSERT_NE(nullptr, mesh);
            EXPECT_EQ(c.objects * 4, mesh->GetVertexCount());
            EXPECT_EQ(61u, mesh->GetHideFlags());
        }
    }
}

// The same patch gives the same mesh every time; objects stay inside their cells on the terrain.
TEST_F(DetailPatchMeshTest, SamePatchBuildsIdenticalMeshes)
{
    AddPrototype(2);
    AddLayer(0, 3);
    Mesh* first = Build(2, 1);
    Mesh* second = Build(2, 1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(Channel(*first, kVertexChannelPosition, 3), Channel(*second, kVertexChannelPosition, 3));
    EXPECT_EQ(Channel(*first, kVertexChannelColor, 4), Channel(*second, kVertexChannelColor, 4));
    const std::vector<float> uv1 = Channel(*first, kVertexChannelTexCoord1, 2);
    for (float value : uv1)
    {
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 1.0f);
    }
    // With two floats a vertex and four vertices a quad, element 8 begins the second object.
    EXPECT_NE(uv1[0], uv1[8]) << "objects are scattered";
}

// Billboards have all four vertices at the base point; only the tangents spread the quad, and the
// bounds grow to hold it. Layers of another mode, or without geometry, are skipped.
TEST_F(DetailPatchMeshTest, BillboardsSpreadByTangents)
{
    DetailPrototype& grass = AddPrototype(0);
    // Equal minimum and maximum leave no variation in size, so exact tangents can be expected.
    grass.minWidth = grass.maxWidth = 2;
    grass.minHeight = grass.maxHeight = 3;
    AddPrototype(0, false);
    AddPrototype(1);
    AddLayer(0, 1);
    // Five objects a cell in each layer that mode 0 must skip: building either would push the
    // count past 64 quads.
    AddLayer(1, 5);
    AddLayer(2, 5);
    Mesh* mesh = Build(0, 1);
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(64u * 4, mesh->GetVertexCount());
    const std::vector<float> positions = Channel(*mesh, kVertexChannelPosition, 3);
    const std::vector<float> tangents = Channel(*mesh, kVertexChannelTangent, 4);
    for (int i = 1; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(positions[size_t(k)], positions[size_t(3 * i + k)]);
    // The quad's x of ±0.5 times width 2 gives ±1, and its y of 0 or 1 times height 3 gives 0 or
    // 3.
    const float expected[16] = {-1, 0, 0, 0, -1, 3, 0, 0, 1, 3, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], tangents[size_t(i)]);
    // A quad 3 high on a base at 0 has its centre and half height at 1.5; bounds fitted to the
    // base points alone would fail.
    EXPECT_GE(mesh->GetBounds().m_Extent.y, 1.5f);
    EXPECT_GE(mesh->GetBounds().m_Center.y, 1.5f);

    // The mesh prototype's layer makes the vertex-lit mesh alone.
    Mesh* lit = Build(1, 1);
    ASSERT_NE(nullptr, lit);
    EXPECT_EQ(64u * 5 * 4, lit->GetVertexCount());
    EXPECT_EQ(nullptr, Build(2, 1));
}

// A full patch stops at 65000 vertices with the warning.
TEST_F(DetailPatchMeshTest, VertexLimitCutsThePatch)
{
    AddPrototype(2);
    // Two layers of 255 in 64 cells ask for 32640 quads, or 130560 vertices. The limit of 65000 is
    // 16250 whole quads, so the cut splits no object.
    AddLayer(0, 255);
    AddLayer(0, 255);
    LogCapture log;
    Mesh* mesh = Build(2, 1);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(65000u, mesh->GetVertexCount());
    EXPECT_TRUE(
        log.Contains("The combined number of detail object vertices in one single patch is exceeding the "
                     "limit (65k). Try decreasing detail density or detail resolution per patch.",
                     kLogModeWarning));
}

// Layers of prototypes that do not exist are dropped with their density block, each index said once.
TEST_F(DetailPatchMeshTest, InvalidLayersAreRemovedOnce)
{
    AddPrototype(2);
    AddLayer(7, 1);
    AddLayer(0, 2);
    AddLayer(7, 3);
    // The copy starts with layers 7, 0, 7 and the next line makes them 7, 9, 7, so nothing valid
    // is left in it.
    Details().GetPatches().push_back(Details().GetPatches()[0]);
    Details().GetPatches()[1].layerIndices[1] = 9;
    LogCapture log;
    ValidateDetailLayers(Details());
    // Index 7 occurs four times over the two patches, yet may be reported once.
    EXPECT_EQ(1, log.Count("Detail removed: invalid detail layer 7"));
    EXPECT_EQ(1, log.Count("Detail removed: invalid detail layer 9"));
    EXPECT_EQ(2u, log.Entries().size());
    const DetailPatch& patch = Details().GetPatches()[0];
    ASSERT_EQ(1u, patch.layerIndices.size());
    ASSERT_EQ(64u, patch.numberOfObjects.size());
    // The value 2 marks the middle layer's block: the bytes before and after it went with their
    // own layers.
    EXPECT_EQ(2, patch.numberOfObjects[0]);
    EXPECT_TRUE(Details().GetPatches()[1].layerIndices.empty());
}
