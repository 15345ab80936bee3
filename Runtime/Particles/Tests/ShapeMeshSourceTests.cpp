/*
 * Checks where the shape module gets its mesh triangles and what placement makes of them: choice
 * of sub-mesh, sorting by area, colours, and following a source that changes or disappears.
 * MakeShapeMesh builds flat meshes and PlaceFixture gives particles known start values, so a
 * change can be put down to the shape. UpdateMeshSource and AttachToSystem refresh the triangle
 * list; AcquireMeshData does so too and holds the geometry for PlaceParticles until
 * ReleaseMeshData. Tests that acquire therefore also release, before they destroy the mesh.
 */
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A mesh in z = 0 of one sub-mesh per index list, each with its topology; vertex colours when given.
Mesh* MakeShapeMesh(const std::vector<Vector3f>& positions,
                    const std::vector<std::vector<uint16_t>>& subMeshes,
                    const std::vector<uint32_t>& topologies, const std::vector<uint32_t>& colors = {})
{
    // Each sub-mesh needs an entry in topologies at its own index, and colors needs one entry per
    // vertex when given. The caller destroys the returned mesh.
    Mesh* mesh = Mesh::CreateFromCode();
    mesh->SetPositions(positions.data(), uint32_t(positions.size()));
    std::vector<Vector3f> normals(positions.size(), Vector3f(0, 0, 1));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    if (!colors.empty())
        mesh->SetColorsBytes(colors.data(), uint32_t(colors.size()));
    mesh->ResizeSubMeshList(uint32_t(subMeshes.size()), false);
    for (size_t s = 0; s < subMeshes.size(); ++s)
        EXPECT_TRUE(mesh->SetIndices(subMeshes[s].data(), uint32_t(subMeshes[s].size()), int(s),
                                     topologies[s], true));
    return mesh;
}

// Sub-mesh 0: one small triangle; sub-mesh 1: a unit quad of two triangles.
Mesh* TwoSubMeshes()
{
    // The small triangle has area 0.125 and the quad's two have 0.5 each. It stands first in the
    // index lists, so getting the largest first takes a real sort.
    return MakeShapeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 0}, {5.5f, 5, 0}, {5, 5.5f, 0}},
                         {{4, 5, 6}, {0, 1, 2, 1, 3, 2}}, {kPrimitiveTriangles, kPrimitiveTriangles});
}

uint32_t PackedShapeColor(ColorRGBA8 c)
{
    // The bytes are copied as they lie in memory, so the value has the same layout as ColorRGBA8
    // on any byte order; the size check stops the build if the two sizes ever differ.
    uint32_t v;
    static_assert(sizeof(v) == sizeof(c));
    std::memcpy(&v, &c, sizeof(v));
    return v;
}

struct PlaceFixture
{
    PlaceFixture()
    {
        emission.SetIdentity();
        settings.randomSeed = 3;
    }
    // count particles at the origin with the given colour, then placed by the shape.
    void Place(ShapeModule& shape, size_t count, ColorRGBA8 color = ColorRGBA8(255, 255, 255, 255))
    {
        buffer.Reserve(count);
        buffer.Resize(count);
        // Slots up to the capacity are filled, not only the first count, so work done in whole
        // groups past the count also meets defined values. data() gives access past the current
        // size.
        for (size_t i = 0; i < buffer.GetCapacity(); ++i)
        {
            // Placement adds to this start position: a mesh point at x 0.25 ends at -6.75, and a
            // particle left alone stays at -7 on every axis.
            buffer.position.x.data()[i] = buffer.position.y.data()[i] = buffer.position.z.data()[i] = -7.0f;
            buffer.velocity.x.data()[i] = buffer.velocity.y.data()[i] = buffer.velocity.z.data()[i] = 0.0f;
            buffer.color.data()[i] = color;
        }
        shape.PlaceParticles(settings, state, buffer, accumulator, emission, 0, false, uint32_t(count));
    }
    ParticleSystemMainSettings settings;
    // State and accumulator carry over from one Place to the next, while the particle arrays are
    // filled anew.
    ParticleRuntimeState state;
    ParticleBuffer buffer;
    EmissionAccumulator accumulator;
    Matrix3x3f emission;
};
} // namespace

TEST(ShapeMeshSource, UsedSubMeshesGiveTheTrianglesLargestFirst)
{
    Mesh* mesh = TwoSubMeshes();
    const struct
    {
        bool useIndex;
        int32_t index;
        size_t triangles;
        size_t colors;
        // The index is clamped to the sub-meshes there are and written back: 5 becomes 1 and -2
        // becomes 0.
        int32_t clampedIndex;
    } cases[] = {
        {false, 0, 3, 2, 0},
        {true, 1, 2, 1, 1},
        {true, 5, 2, 1, 1},
        {true, -2, 1, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "use index " << c.useIndex << " index " << c.index);
        ShapeModule shape;
        shape.type = kShapeMesh;
        shape.m_Mesh.SetInstanceID(mesh->GetInstanceID());
        shape.m_UseMeshMaterialIndex = c.useIndex;
        shape.m_MeshMaterialIndex = c.index;
        shape.UpdateMeshSource();
        EXPECT_EQ(shape.GetCurrentMesh(), mesh);
        EXPECT_EQ(shape.m_MeshMaterialIndex, c.clampedIndex);
        const dynamic_array<MeshTriangleRecord>& triangles = shape.GetTriangles();
        ASSERT_EQ(triangles.size(), c.triangles);
        EXPECT_EQ(shape.GetMeshColors().size(), c.colors);
        float sum = 0.0f;
        for (size_t i = 0; i < triangles.size(); ++i)
        {
            sum += triangles[i].area;
            if (i > 0)
                EXPECT_GE(triangles[i - 1].area, triangles[i].area);
            // 0.2 lies between the two areas in this mesh, 0.125 and 0.5, and so tells the
            // sub-meshes apart.
            const bool small = triangles[i].area < 0.2f;
            // Ordinals count the used sub-meshes from 0.
            EXPECT_EQ(triangles[i].subMesh, c.useIndex ? 0 : (small ? 0 : 1));
        }
        EXPECT_FLOAT_EQ(shape.GetTotalArea(), sum);
        // Neither vertex colours nor a renderer's material exist here, which leaves white.
        EXPECT_EQ(shape.GetMeshColors()[0], ColorRGBA8(255, 255, 255, 255));
        shape.ForgetMesh();
    }
    Object::DestroyAndFree(mesh);
}

TEST(ShapeMeshSource, StripsAreUnrolledAndLinesOrPointsPlaceNothing)
{
    Mesh* strip = MakeShapeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 3}},
                                {kPrimitiveTriangleStrip});
    ShapeModule shape;
    shape.type = kShapeMesh;
    shape.m_Mesh.SetInstanceID(strip->GetInstanceID());
    shape.UpdateMeshSource();
    // Four strip indices make the triangles 0 1 2 and 1 2 3 (in either winding), each of area 0.5.
    EXPECT_EQ(shape.GetTriangles().size(), 2u);
    EXPECT_FLOAT_EQ(shape.GetTotalArea(), 1.0f);
    shape.ForgetMesh();

    for (uint32_t topology : {uint32_t(kPrimitiveLines), uint32_t(kPrimitivePoints)})
    {
        SCOPED_TRACE(testing::Message() << "topology " << topology);
        // Sub-mesh 0 is made of plain triangles, yet one sub-mesh of lines or points among those
        // in use is enough to reject the whole mesh.
        Mesh* mesh = MakeShapeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                                   {{0, 1, 2, 1, 3, 2}, {0, 1, 2, 3}}, {kPrimitiveTriangles, topology});
        ShapeModule lines;
        lines.type = kShapeMesh;
        lines.m_Mesh.SetInstanceID(mesh->GetInstanceID());
        Matrix4x4f identity;
        identity.SetIdentity();
        lines.AcquireMeshData(identity);
        EXPECT_EQ(lines.GetCurrentMesh(), nullptr);
        EXPECT_TRUE(lines.GetTriangles().empty());
        EXPECT_FALSE(lines.HoldsMeshData());
        PlaceFixture f;
        f.Place(lines, 8);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(f.buffer.position.x[i], -7.0f) << "the particles keep what the initial module gave";
        lines.ReleaseMeshData();
        Object::DestroyAndFree(mesh);
    }
    Object::DestroyAndFree(strip);
}

TEST(ShapeMeshSource, PlacedParticlesLieOnTheMeshTintedByItsColours)
{
    // Grey 128 halves each colour: 255 x 128 / 255 = 128, 128 x 128 / 255 = 64.25, stored as 64,
    // and 0 stays 0.
    const uint32_t grey = PackedShapeColor(ColorRGBA8(128, 128, 128, 255));
    Mesh* mesh = MakeShapeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 1, 3, 2}},
                               {kPrimitiveTriangles}, {grey, grey, grey, grey});
    for (int32_t mode : {kShapePlaceVertex, kShapePlaceEdge, kShapePlaceTriangle})
    {
        SCOPED_TRACE(testing::Message() << "placement " << mode);
        ShapeModule shape;
        shape.type = kShapeMesh;
        shape.placementMode = mode;
        shape.m_Mesh.SetInstanceID(mesh->GetInstanceID());
        shape.m_Position = Vector3f(0, 0, 2);
        Matrix4x4f identity;
        identity.SetIdentity();
        shape.AcquireMeshData(identity);
        ASSERT_TRUE(shape.HoldsMeshData());
        PlaceFixture f;
        f.Place(shape, 40, ColorRGBA8(255, 128, 0, 255));
        for (size_t i = 0; i < 40; ++i)
        {
            EXPECT_EQ(f.buffer.position.z[i], -7.0f + 2.0f)
                << "added to the start position, moved by the shape";
            EXPECT_GE(f.buffer.position.x[i], -7.0f - 1e-6f);
            EXPECT_LE(f.buffer.position.x[i], -6.0f + 1e-6f);
            EXPECT_NEAR(f.buffer.velocity.z[i], 1.0f, 1e-6f) << "along the normal";
            const ColorRGBA8 c = f.buffer.color[i];
            // A vertex placement takes the colour of one corner, with no weights, so the result is
            // exact.
            if (mode == kShapePlaceVertex)
                EXPECT_EQ(c, ColorRGBA8(128, 64, 0, 255));
            else
            {
                // Mixed corners lose up to one step per weight to the byte weights.
                EXPECT_NEAR(c.r, 128, 2);
                EXPECT_NEAR(c.g, 64, 2);
                EXPECT_EQ(c.b, 0);
                EXPECT_NEAR(c.a, 255, 3);
            }
        }
        // Changed while the mesh data is still held: placement reads the flag itself, so no new
        // acquire is needed.
        shape.m_UseMeshColors = false;
        f.Place(shape, 4, ColorRGBA8(255, 128, 0, 255));
        EXPECT_EQ(f.buffer.color[0], ColorRGBA8(255, 128, 0, 255)) << "white leaves the colour as it was";
        shape.ReleaseMeshData();
        EXPECT_FALSE(shape.HoldsMeshData());
    }
    Object::DestroyAndFree(mesh);
}

TEST(ShapeMeshSource, ARendererThatSwitchesMeshesIsFollowedAtTheNextStep)
{
    Mesh* first = TwoSubMeshes();
    Mesh* second = MakeShapeMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{0, 1, 2}}, {kPrimitiveTriangles});
    GameObject* host = NewGameObjectWithComponents("Drawn", "Transform", "MeshRenderer", nullptr);
    MeshRenderer* renderer = host->QueryComponent<MeshRenderer>();
    renderer->AssignCachedMesh(first->GetInstanceID());

    ShapeModule shape;
    shape.type = kShapeMeshRenderer;
    shape.m_MeshRenderer.SetInstanceID(renderer->GetInstanceID());
    shape.UpdateMeshSource();
    EXPECT_EQ(shape.GetCurrentMesh(), first);
    EXPECT_EQ(shape.GetTriangles().size(), 3u);
    EXPECT_EQ(shape.GetMeshBounds().m_Center, renderer->GetLocalAABB().m_Center);

    renderer->AssignCachedMesh(second->GetInstanceID());
    Matrix4x4f identity;
    identity.SetIdentity();
    // No UpdateMeshSource in between: the acquire itself has to notice the new mesh. Its one
    // triangle has area 4 x 4 / 2 = 8.
    shape.AcquireMeshData(identity);
    EXPECT_EQ(shape.GetCurrentMesh(), second);
    ASSERT_EQ(shape.GetTriangles().size(), 1u);
    EXPECT_FLOAT_EQ(shape.GetTotalArea(), 8.0f);
    shape.ReleaseMeshData();

    // The shape still stores the renderer's instance ID after this; the next acquire finds no
    // object behind it and must clear the mesh and the bounds.
    DestroyObjectImmediateChecked(host, true);
    shape.AcquireMeshData(identity);
    EXPECT_EQ(shape.GetCurrentMesh(), nullptr) << "a renderer that is gone leaves no mesh";
    EXPECT_EQ(shape.GetMeshBounds().m_Extent, Vector3f(0, 0, 0));
    shape.ReleaseMeshData();
    Object::DestroyAndFree(first);
    Object::DestroyAndFree(second);
}

TEST(ShapeMeshSource, TheSystemHearsItsMeshChangeAndGoAway)
{
    Mesh* mesh = TwoSubMeshes();
    GameObject* host = NewGameObjectWithComponents("Emitter", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *host->QueryComponent<ParticleSystem>();
    ShapeModule& shape = system.GetModules().shape;
    shape.type = kShapeMesh;
    shape.m_Mesh.SetInstanceID(mesh->GetInstanceID());
    // Type and mesh are set first because attaching builds the triangles at once. From here on the
    // shape follows the mesh without another update call.
    shape.AttachToSystem(system, system.GetSettings());
    ASSERT_EQ(shape.GetTriangles().size(), 3u);

    const uint16_t one[3] = {0, 1, 2};
    // Sub-mesh 1 shrinks from two triangles to one, which with the one in sub-mesh 0 makes two.
    mesh->SetIndices(one, 3, 1, kPrimitiveTriangles, true);
    EXPECT_EQ(shape.GetTriangles().size(), 2u) << "rebuilt when the geometry changed";

    Object::DestroyAndFree(mesh);
    EXPECT_EQ(shape.GetCurrentMesh(), nullptr);
    EXPECT_TRUE(shape.GetTriangles().empty());
    // shape is a reference into the system, so the host goes last, after the final check.
    DestroyObjectImmediateChecked(host, true);
}

TEST(ShapeMeshSource, HeldGeometryOutlivesAnEditOfTheMesh)
{
    Mesh* mesh = MakeShapeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {kPrimitiveTriangles});
    ShapeModule shape;
    shape.type = kShapeMesh;
    shape.placementMode = kShapePlaceVertex;
    shape.m_Mesh.SetInstanceID(mesh->GetInstanceID());
    Matrix4x4f identity;
    identity.SetIdentity();
    shape.AcquireMeshData(identity);
    // Only after the acquire do the corners move by 10. The held corners end at x -7 or -6, the
    // moved ones would end at 3 or 4, so one upper bound tells them apart.
    const Vector3f moved[3] = {{10, 0, 0}, {11, 0, 0}, {10, 1, 0}};
    mesh->SetPositions(moved, 3);
    PlaceFixture f;
    f.Place(shape, 12);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_LE(f.buffer.position.x[i], -6.0f + 1e-6f) << "the step reads the geometry it took";
    shape.ReleaseMeshData();
    Object::DestroyAndFree(mesh);
}
