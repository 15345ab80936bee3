/*
 * Expands small meshes into particle vertices and compares the floats with values worked out by
 * hand, first for one particle at a time and then through the job that writes vertices and indices
 * for several. In the fixture, SetStreams lays out the particle's record and fills the table that
 * points into it; Expand then runs a vertex writer over a mesh and returns just the floats it
 * wrote. Particle values that feed the record have to be set before SetStreams, while the
 * transform, colour and frame are read at Expand.
 */
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Particles/Rendering/MeshParticleBatches.h"
#include "Runtime/Particles/Rendering/MeshParticleGeometry.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"
#include "Runtime/Particles/Rendering/ParticleRendererSettings.h"
#include "Runtime/Particles/Rendering/ParticleVertexStreams.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
// A two-vertex mesh with the channels asked for; colours, when given, are one byte value per vertex.
Mesh* MakeExpanderMesh(bool normals, bool tangents, std::initializer_list<int> uvSets,
                       const std::vector<uint32_t>& colors = {})
{
    // The caller owns the mesh and has to release it with Object::DestroyAndFree once nothing uses
    // its geometry.
    Mesh* mesh = Mesh::CreateFromCode();
    const Vector3f positions[2] = {{1, 0, 0}, {0, 2, 0}};
    mesh->SetPositions(positions, 2);
    if (normals)
    {
        const Vector3f n[2] = {{1, 0, 0}, {0, 0, 1}};
        mesh->SetNormals(n, 2);
    }
    if (tangents)
    {
        const Vector4f t[2] = {{1, 0, 0, -1}, {0, 1, 0, 1}};
        mesh->SetTangents(t, 2);
    }
    for (int set : uvSets)
    {
        // The sets differ so that a test can tell which one was read: vertex 0 of set s holds (0.1
        // * (s + 1), 0.2), which makes set 0 (0.1, 0.2) and set 2 (0.3, 0.2).
        const float uv[4] = {0.1f * float(set + 1), 0.2f, 0.3f, 0.4f * float(set + 1)};
        mesh->SetTexCoords(set, uv, 2, 2);
    }
    if (!colors.empty())
        mesh->SetColorsBytes(colors.data(), 2);
    return mesh;
}

// One particle (index 0) and the stream state of a list, as the mesh job prepares them.
struct ExpanderFixture
{
    ParticleBuffer buffer;
    ParticleRenderData data;
    ParticleWriterSettings settings;
    ParticleRenderScratch scratch;
    // The particle's own values, packed once per particle. The table's position entry points here,
    // so the fixture must stay where it was built and not be copied.
    alignas(16) uint8_t records[256] = {};
    StreamLocationTable table{};
    Matrix4x4f T;
    // axes[k] is the direction that mesh axis k turns to; this start value is no rotation. It
    // carries no size, which is found in T alone.
    MeshParticleOrientation R{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Vector3f pivot{0, 0, 0};
    ColorRGBA8 color{255, 255, 255, 255};
    float frame = 0;

    ExpanderFixture()
    {
        // A fatal gtest assertion does not compile in a constructor, so a failed resize is
        // reported here without stopping.
        EXPECT_TRUE(buffer.Resize(1));
        buffer.position.x[0] = buffer.position.y[0] = buffer.position.z[0] = 0;
        buffer.velocity.x[0] = buffer.velocity.y[0] = buffer.velocity.z[0] = 0;
        buffer.moduleVelocity.x[0] = buffer.moduleVelocity.y[0] = buffer.moduleVelocity.z[0] = 0;
        buffer.rotation.z[0] = 0;
        buffer.birthSize.x[0] = 1;
        buffer.agePercent[0] = 10;
        buffer.particleSeed[0] = 1;
        T.SetIdentity();
        // The scratch data borrows the address of the member, so a test can change frame between
        // two Expand calls without setting anything up again.
        scratch.animationFrames = &frame;
    }

    void SetStreams(std::initializer_list<uint8_t> streams, bool custom, uint16_t uvChannelCount)
    {
        // Filling the whole list with the end mark first means that the streams copied in below
        // are terminated wherever they stop, and that nothing remains from an earlier call.
        std::memset(settings.streams, kParticleStreamListEnd, sizeof(settings.streams));
        int n = 0;
        for (uint8_t s : streams)
            settings.streams[n++] = s;
        settings.useCustomVertexStreams = custom;
        settings.uvChannelCount = uvChannelCount;
        ParticleVertexLayout layout;
        BuildParticleVertexLayout(settings.streams, layout);
        // Without custom streams there is no per-particle record, and a stride of 0 says so to
        // both the stream writer and the vertex writers.
        settings.customStride = custom ? layout.packedSize : 0;
        // A recognisable fill shows up in the comparisons if a slot that should be written is left
        // alone, and wipes what an earlier call stored.
        std::memset(records, 0xCD, sizeof(records));
        WriteParticleVertexStreams(settings.streams, records, settings.customStride, 0, data.frameCount, buffer,
                                   nullptr, table);
        // Position takes no room in the packed record, so its entry marks the start of the record
        // as a whole.
        table.entries[kParticleStreamPosition] = records;
    }

    std::vector<float> Expand(const Mesh& mesh, bool animated = false)
    {
        const MeshGeometry& geometry = mesh.GetGeometry();
        // The vertex writers need only the geometry and its vertex count, so the entry has no
        // indices.
        const ParticleMeshEntry entry{nullptr, 0, &geometry, geometry.vertexData.GetVertexCount()};
        // There is room for 64 floats per vertex, and a stream list must not need more. The extra
        // float keeps the buffer non-empty for a mesh without vertices, and -7 marks what was not
        // written.
        std::vector<float> out(64 * entry.vertexCount + 1, -7.0f);
        uint8_t* cursor = reinterpret_cast<uint8_t*>(out.data());
        if (animated)
            WriteMeshParticleVerticesUVAnimated(entry, 0, data, scratch, color, settings, T, R, pivot, buffer,
                                                settings.customStride, table, &cursor);
        else
            WriteMeshParticleVertices(entry, 0, data, color, settings, T, R, pivot, buffer, settings.customStride,
                                      table, &cursor);
        // The writer moves the cursor past its last vertex, so the distance from the start is the
        // number of floats written. A writer that emits too much or too little fails the size
        // checks in the tests.
        out.resize(size_t(reinterpret_cast<float*>(cursor) - out.data()));
        return out;
    }

    // Reads the start of the particle's record as floats, at most 64 of them. After Expand it
    // shows the values which the vertex writer put there.
    std::vector<float> Record(size_t floats) const
    {
        std::vector<float> r(floats);
        std::memcpy(r.data(), records, floats * sizeof(float));
        return r;
    }
};

// Packs red into the lowest byte, the order in which the four bytes lie in memory on a
// little-endian machine: (200, 100, 7, 255) becomes 0xFF0764C8.
uint32_t ByteColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// A colour takes one float's room in the vertex but is four bytes. Copying the bits keeps them,
// where a cast would convert the numeric value.
uint32_t ColorWord(float word)
{
    uint32_t c;
    std::memcpy(&c, &word, 4);
    return c;
}
} // namespace

TEST(MeshParticleExpander, ColoursNormalsAndTangentsWithTheirDefaults)
{
    // No mesh colours: the particle's own colour exactly.
    {
        ExpanderFixture f;
        f.color = ColorRGBA8(200, 100, 7, 255);
        f.SetStreams({kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor, kParticleStreamTangent},
                     false, 0);
        Mesh* mesh = MakeExpanderMesh(false, false, {});
        const std::vector<float> v = f.Expand(*mesh);
        // Eleven floats per vertex: three of position, three of normal, one colour word and four
        // of tangent, which puts the colour at index 6.
        ASSERT_EQ(v.size(), 2u * 11u);
        EXPECT_EQ(ColorWord(v[6]), ByteColor(200, 100, 7, 255));
        // Missing normals and tangents write zeros.
        for (int k : {3, 4, 5, 7, 8, 9, 10})
            EXPECT_EQ(v[k], 0.0f) << k;
        Object::DestroyAndFree(mesh);
    }
    // Mesh colour 0 gives 0, 127 with a particle channel of 255 gives 127.
    {
        ExpanderFixture f;
        f.SetStreams({kParticleStreamPosition, kParticleStreamColor}, false, 0);
        // The mesh has normals and tangents, but the stream list does not ask for them, so a
        // vertex is only position and colour.
        Mesh* mesh = MakeExpanderMesh(true, true, {}, {ByteColor(0, 127, 255, 127), ByteColor(127, 0, 1, 255)});
        const std::vector<float> v = f.Expand(*mesh);
        ASSERT_EQ(v.size(), 2u * 4u);
        EXPECT_EQ(ColorWord(v[3]), ByteColor(0, 127, 255, 127));
        EXPECT_EQ(ColorWord(v[7]), ByteColor(127, 0, 1, 255));
        Object::DestroyAndFree(mesh);
    }
}

TEST(MeshParticleExpander, CoordinateSetsRepeatTheNearestLowerSet)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> sets;
        // The number of coordinate sets to write, whether the mesh has them or not. Set 0 takes
        // two floats, set 1 four and set 2 two, so three sets after a position make 11 floats.
        uint16_t count;
        // A set is filled from a lower one, never from a higher one: with set 1 alone, set 0 has
        // nothing below it and stays zero.
        std::vector<float> vertex0;
    } cases[] = {
        // Set 1 repeats set 0, in four floats with two zeros; set 2 its own.
        {"sets 0 and 2 of 3", {0, 2}, 3, {1, 0, 0, 0.1f, 0.2f, 0.1f, 0.2f, 0, 0, 0.3f, 0.2f}},
        {"no sets", {}, 2, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"set 1 alone", {1}, 2, {1, 0, 0, 0, 0, 0.2f, 0.2f, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpanderFixture f;
        f.SetStreams({kParticleStreamPosition}, false, c.count);
        Mesh* mesh = MakeExpanderMesh(false, false, c.sets);
        const std::vector<float> v = f.Expand(*mesh);
        ASSERT_EQ(v.size(), 2 * c.vertex0.size());
        for (size_t k = 0; k < c.vertex0.size(); ++k)
            EXPECT_FLOAT_EQ(v[k], c.vertex0[k]) << k;
        Object::DestroyAndFree(mesh);
    }
}

TEST(MeshParticleExpander, SizeTurnsAndPerParticleRecords)
{
    ExpanderFixture f;
    // Size (2, 1, 1) after a quarter turn about z: positions scale, normals and tangents only turn.
    f.R = MeshParticleOrientation{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    f.T.SetIdentity();
    for (int row = 0; row < 3; ++row)
    {
        // The columns of T are the turned axes, the first one doubled for the size: (0, 2, 0),
        // (-1, 0, 0) and (0, 0, 1). R keeps unit length, which is why normals and velocity do not
        // grow.
        f.T.Get(row, 0) = f.R.axes[0][row] * 2.0f;
        f.T.Get(row, 1) = f.R.axes[1][row];
        f.T.Get(row, 2) = f.R.axes[2][row];
    }
    f.T.Get(0, 3) = 5;
    // The two velocities add up to (3, 0, 0), which the quarter turn takes to (0, 3, 0) with speed
    // 3.
    f.buffer.velocity.x[0] = 1;
    f.buffer.moduleVelocity.x[0] = 2;
    f.SetStreams({kParticleStreamPosition, kParticleStreamNormal, kParticleStreamVelocity, kParticleStreamSpeed,
                  kParticleStreamCenter, kParticleStreamVertexIndex, kParticleStreamUV2, kParticleStreamTangent},
                 true, 0);
    // The stride counts velocity, speed, centre, vertex index and the coordinate pair. Position,
    // normal and tangent come from the mesh for each vertex and take no part in it.
    ASSERT_EQ(f.settings.customStride, 12 + 4 + 12 + 4 + 8);
    Mesh* mesh = MakeExpanderMesh(true, true, {0});
    const std::vector<float> v = f.Expand(*mesh);
    const size_t floats = 3 + 3 + 10 + 4;
    ASSERT_EQ(v.size(), 2 * floats);
    // Mesh values and record values are interleaved in the vertex: position and normal, then the
    // ten floats of the record, then the tangent with its w of -1 unturned. The centre is the
    // translation of T, as the buffer's position is zero. The mesh has only set 0, and the custom
    // coordinate stream gives zeros instead of repeating it.
    const std::vector<float> expected0 = {5, 2, 0, 0, 1, 0,  // (1, 0, 0) scaled by 2 and turned; its normal turned
                                          0, 3, 0, 3, 5, 0, 0, 0, 0, 0, // velocity turned, speed, centre, index, set 2
                                          0, 1, 0, -1};
    for (size_t k = 0; k < floats; ++k)
        EXPECT_FLOAT_EQ(v[k], expected0[k]) << k;
    EXPECT_FLOAT_EQ(v[floats + 0], 5 - 2.0f) << "(0, 2, 0) turned to (-2, 0, 0), unscaled along y";
    // The index follows six floats of position and normal and seven of velocity, speed and centre.
    // It is the one record value that changes between the vertices of a particle.
    EXPECT_EQ(v[floats + 6 + 7], 1.0f) << "vertex index";

    // A mesh without vertices writes none, and still fills the particle's own slots.
    Mesh* empty = Mesh::CreateFromCode();
    f.SetStreams({kParticleStreamPosition, kParticleStreamVelocity, kParticleStreamSpeed, kParticleStreamCenter},
                 true, 0);
    // The centre of 5 can only come from T, which Expand passes on, so the record is completed
    // even when there is no vertex to write.
    EXPECT_TRUE(f.Expand(*empty).empty());
    const std::vector<float> record = f.Record(7);
    const std::vector<float> expected = {0, 3, 0, 3, 5, 0, 0};
    for (size_t k = 0; k < record.size(); ++k)
        EXPECT_FLOAT_EQ(record[k], expected[k]) << k;
    Object::DestroyAndFree(mesh);
    Object::DestroyAndFree(empty);
}

TEST(MeshParticleExpander, SheetFramesOnTheGridAndFromSprites)
{
    ExpanderFixture f;
    f.data.textureSheetBits = 4u | (4u << 12) | (3u << 24) | (1u << 30);
    f.data.frameCount = 16;
    // Tiles of 0.25 make four columns and four rows, enough for the 16 frames.
    f.data.tileSize[0] = f.data.tileSize[1] = 0.25f;
    f.SetStreams({kParticleStreamPosition}, false, 2);
    Mesh* mesh = MakeExpanderMesh(false, false, {0, 1});
    // Set 0 (0.1, 0.2) of vertex 0, set 1 (0.2, 0.2).
    struct Case
    {
        float frame;
        std::vector<float> sets;
    } grid[] = {
        // Frame 8 (row 2, column 0), then frame 9 (row 2, column 1) with blend 0 and position 8.
        {0.5f, {0.025f, 0.3f, 0.3f, 0.3f, 0.0f, 8.0f}},
        // The last frame's next frame lies below the sheet.
        {15.0f / 16.0f, {0.775f, -0.2f + 0.25f, 0.05f, -0.2f, 0.0f, 15.0f}},
    };
    // A frame is a fraction of the sheet: 0.5 * 16 is frame 8. Rows count from the top, so row 2
    // starts at v = 1 - 3 * 0.25 = 0.25, and v = 0.2 becomes 0.2 * 0.25 + 0.25 = 0.3. Set 0 is
    // placed in the current frame and set 1 in the next, followed by the blend and the frame
    // position.
    for (const Case& c : grid)
    {
        SCOPED_TRACE(c.frame);
        f.frame = c.frame;
        const std::vector<float> v = f.Expand(*mesh, true);
        ASSERT_EQ(v.size(), 2u * 9u);
        for (size_t k = 0; k < c.sets.size(); ++k)
            EXPECT_NEAR(v[3 + k], c.sets[k], 1e-6f) << k;
    }

    // Sprites: the next frame stops at the last sprite.
    const SpriteUVRecord sprites[3] = {{0, 0, 0.5f, 0.5f, 0, 0, 1, 1},
                                       {0.5f, 0, 1, 0.5f, 0, 0, 1, 1},
                                       {0, 0.5f, 0.5f, 1, 0, 0, 1, 1}};
    f.data.uvMode = 1;
    f.data.sprites = sprites;
    f.data.spriteCount = 3;
    f.data.frameCount = 3;
    // 0.9 * 3 is 2.7: sprite 2 with a blend of 0.7. Its rectangle starts at (0, 0.5) and is half
    // the sheet wide and high, so (0.1, 0.2) lands on (0.05, 0.6).
    f.frame = 0.9f;
    const std::vector<float> v = f.Expand(*mesh, true);
    EXPECT_FLOAT_EQ(v[3], 0.05f);
    EXPECT_FLOAT_EQ(v[4], 0.6f);
    EXPECT_FLOAT_EQ(v[5], 0.1f) << "sprite 2 again";
    EXPECT_FLOAT_EQ(v[6], 0.6f);
    EXPECT_NEAR(v[7], 0.7f, 1e-6f);
    EXPECT_NEAR(v[8], 2.7f, 1e-6f);
    Object::DestroyAndFree(mesh);
}

namespace
{
// Rotation by an angle in radians about x, y or z for axis 0, 1 or 2, acting on column vectors.
// Taking the other two axes in cyclic order gives all three the same sense: for z, a is x and b is
// y, and a positive angle turns x towards y.
Matrix4x4f MeshTestRotation(int axis, float angle)
{
    Matrix4x4f m;
    m.SetIdentity();
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    m.Get(a, a) = std::cos(angle);
    m.Get(a, b) = -std::sin(angle);
    m.Get(b, a) = std::sin(angle);
    m.Get(b, b) = std::cos(angle);
    return m;
}
} // namespace

TEST(MeshParticleJob, ParticlesTurnAboutZThenXThenYAndBatchesRestartTheirIndices)
{
    // Three particles of a 30000-vertex mesh: the third starts a batch of its own.
    Mesh* mesh = Mesh::CreateFromCode();
    std::vector<Vector3f> positions(30000, Vector3f(0, 0, 0));
    positions[0] = Vector3f(1, 0, 0);
    mesh->SetPositions(positions.data(), uint32_t(positions.size()));
    const uint16_t triangle[3] = {0, 1, 2};
    const MeshGeometry& geometry = mesh->GetGeometry();
    // The entry borrows both the triangle and the mesh's geometry, so the mesh is destroyed only
    // after the last write.
    const ParticleMeshEntry entry{triangle, 3, &geometry, 30000};

    ParticleBuffer buffer;
    ASSERT_TRUE(buffer.Resize(3));
    ASSERT_TRUE(buffer.SetHas3DRotation(true));
    std::vector<ColorRGBA8> colors(4, ColorRGBA8(255, 255, 255, 255));
    for (size_t i = 0; i < 3; ++i)
    {
        buffer.position.x[i] = float(i);
        buffer.position.y[i] = 2;
        buffer.position.z[i] = 3;
        buffer.velocity.x[i] = buffer.velocity.y[i] = buffer.velocity.z[i] = 0;
        buffer.moduleVelocity.x[i] = buffer.moduleVelocity.y[i] = buffer.moduleVelocity.z[i] = 0;
        buffer.rotation.x[i] = 0.3f;
        buffer.rotation.y[i] = 0.5f;
        buffer.rotation.z[i] = 0.7f;
        buffer.birthSize.x[i] = 2;
        // An age of 100 percent makes the middle particle a dead one, between two that live.
        buffer.agePercent[i] = i == 1 ? 100.0f : 10.0f;
        buffer.particleSeed[i] = uint32_t(i);
    }
    ParticleRenderData data;
    // With identity matrices and world alignment, the particle's own rotation is the only one left
    // in the result.
    data.viewMatrix.SetIdentity();
    data.cameraToWorld.SetIdentity();
    data.particleToWorld.SetIdentity();
    data.systemRotation.SetIdentity();
    ParticleWriterSettings settings;
    settings.renderMode = kParticleRenderMesh;
    settings.renderAlignment = kParticleAlignWorld;
    std::memset(settings.streams, kParticleStreamListEnd, sizeof(settings.streams));
    settings.streams[0] = kParticleStreamPosition;
    ParticleRenderScratch scratch;
    scratch.colors = colors.data();

    MeshParticleBatchTable batches;
    batches.meshCount = 1;
    batches.meshVertexCount[0] = 30000;
    batches.meshIndexCount[0] = 3;
    // The writer depends on this table, so it is built first, from the same seeds and particle
    // count. Two particles use 60000 vertices and a third would reach 90000, hence two batches.
    BuildMeshParticleBatches(batches, buffer.particleSeed.data(), 3);
    ASSERT_EQ(batches.boundaryCount, 2);
    std::vector<float> vertices(3 * 3 * 30000, -1.0f);
    std::vector<uint16_t> indices(9, 0xFFFF);
    ASSERT_TRUE(WriteMeshParticles(reinterpret_cast<uint8_t*>(vertices.data()), indices.data(), data, settings,
                                   &entry, 1, batches, buffer, scratch, false));
    // Particle 1 adds the 30000 vertices before it in its batch; particle 2 is first in a new
    // batch and starts from 0 again.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 30000, 30001, 30002, 0, 1, 2}));

    // The product is Y * X * Z, and with column vectors the rightmost factor acts first. Vertex 0
    // is (1, 0, 0), which the birth size of 2 makes (2, 0, 0) before it turns.
    Matrix4x4f expected = MeshTestRotation(1, 0.5f);
    expected *= MeshTestRotation(0, 0.3f);
    expected *= MeshTestRotation(2, 0.7f);
    const Vector3f turned = expected.MultiplyVector3({2, 0, 0});
    EXPECT_NEAR(vertices[0], 0 + turned.x, 1e-4f);
    EXPECT_NEAR(vertices[1], 2 + turned.y, 1e-4f);
    EXPECT_NEAR(vertices[2], 3 + turned.z, 1e-4f);
    // A dead particle shrinks to its centre.
    EXPECT_EQ(vertices[3 * 30000 + 0], 1.0f);
    // The dead particle's 30000 vertices are still written, all places kept, so the vertices of
    // the particle after it stay where the batch table counts them.
    EXPECT_EQ(vertices[3 * 30000 + 1], 2.0f);
    // The shape module's alignment turns the other way.
    ASSERT_TRUE(WriteMeshParticles(reinterpret_cast<uint8_t*>(vertices.data()), indices.data(), data, settings,
                                   &entry, 1, batches, buffer, scratch, true));
    // Each angle changes sign but the factors keep their order, so this is not the inverse of the
    // rotation above, which would also need the order reversed.
    Matrix4x4f reversed = MeshTestRotation(1, -0.5f);
    reversed *= MeshTestRotation(0, -0.3f);
    reversed *= MeshTestRotation(2, -0.7f);
    const Vector3f back = reversed.MultiplyVector3({2, 0, 0});
    EXPECT_NEAR(vertices[0], 0 + back.x, 1e-4f);
    EXPECT_NEAR(vertices[2], 3 + back.z, 1e-4f);
    Object::DestroyAndFree(mesh);
}
