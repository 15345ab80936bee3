/*
 * Edits meshes through their setters, the channel and index functions and the filter instancing
 * call, then compares what reads back with worked values. The fixture's NewScriptedMesh gives many
 * cases the same start: six vertices and two sub-meshes with nine indices. Refused edits are
 * checked in two ways, by a MeshState taken before the call and by a LogCapture alive during it.
 * Indices are stored in 16 bits, so byte offsets and buffer sizes here are twice the index counts.
 * In channel reads and writes, element type 0 means floats and 1 means colours packed in 32 bits.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/MeshChannelAccess.h"
#include "Runtime/Meshes/Mesh/MeshInstancing.h"
#include "Runtime/Meshes/Mesh/MeshNormals.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Everything an edit could change, to show a refused edit changed nothing.
struct MeshState
{
    uint32_t vertexCount;
    uint32_t channels;
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    // Five numbers per sub-mesh, flattened so that the vector's own comparison does the work. The
    // sub-mesh's localAABB is not among them, so a change to that box alone would go unnoticed.
    std::vector<uint32_t> subMeshes;
    AABB bounds;

    explicit MeshState(const Mesh& mesh)
        : vertexCount(mesh.GetVertexCount()), channels(mesh.GetChannelMask()), bounds(mesh.GetBounds())
    {
        const MeshGeometry& g = mesh.GetGeometry();
        // A mesh without vertices may have no data block; the byte vector then stays empty.
        if (g.vertexData.GetData() != nullptr)
            vertices.assign(g.vertexData.GetData(), g.vertexData.GetData() + g.vertexData.GetDataSize());
        indices.assign(g.indexBuffer.begin(), g.indexBuffer.end());
        for (const SubMesh& s : g.subMeshes)
            subMeshes.insert(subMeshes.end(),
                             {s.firstByte, s.indexCount, s.topology, s.firstVertex, s.vertexCount});
    }
    bool operator==(const MeshState& o) const
    {
        return vertexCount == o.vertexCount && channels == o.channels && vertices == o.vertices &&
               indices == o.indices && subMeshes == o.subMeshes && bounds.m_Center == o.bounds.m_Center &&
               bounds.m_Extent == o.bounds.m_Extent;
    }
};

// Vertex i sits at (i * scale, i % 2, -i), so the scale stretches x alone. Six vertices at scale 1
// span (0, 0, -5) to (5, 1, 0), which the bounds checks below rely on.
std::vector<Vector3f> Positions(uint32_t count, float scale = 1.0f)
{
    std::vector<Vector3f> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(Vector3f(float(i) * scale, float(i % 2), -float(i)));
    return out;
}

std::vector<float> ReadFloats(const Mesh& mesh, int channel, int dimension)
{
    // The 123 filler makes a float that the read leaves unwritten show up as a mismatch, even
    // where zeros are expected.
    std::vector<float> out(mesh.GetVertexCount() * dimension, 123.0f);
    EXPECT_TRUE(ReadMeshChannel(mesh, channel, 0, dimension, out.data()));
    return out;
}

std::vector<uint32_t> AllIndices(const Mesh& mesh)
{
    dynamic_array<uint32_t> out(kMemTempAlloc);
    mesh.GetAllIndices(out);
    return std::vector<uint32_t>(out.begin(), out.end());
}

void ExpectBounds(const Mesh& mesh, const Vector3f& min, const Vector3f& max)
{
    // The box stores a centre and an extent, so its corners are computed and compared with a small
    // tolerance.
    const AABB& b = mesh.GetBounds();
    const Vector3f lo = b.GetMin(), hi = b.GetMax();
    EXPECT_NEAR(lo.x, min.x, 1e-5f);
    EXPECT_NEAR(lo.y, min.y, 1e-5f);
    EXPECT_NEAR(lo.z, min.z, 1e-5f);
    EXPECT_NEAR(hi.x, max.x, 1e-5f);
    EXPECT_NEAR(hi.y, max.y, 1e-5f);
    EXPECT_NEAR(hi.z, max.z, 1e-5f);
}

class MeshScriptingFixture : public MeshFixture
{
protected:
    // Six vertices with positions, normals, 8-bit colours and uvs; sub-mesh 0 holds two triangles and
    // sub-mesh 1 one.
    Mesh* NewScriptedMesh()
    {
        // Positions come first because they fix the vertex count that the normals, colours and uvs
        // must match. The checks are EXPECT and not ASSERT, since a fatal assertion cannot be used
        // in a function that returns a value.
        Mesh* mesh = NewMesh();
        const std::vector<Vector3f> positions = Positions(6);
        EXPECT_TRUE(mesh->SetPositions(positions.data(), 6));
        const std::vector<Vector3f> normals(6, Vector3f(0, 1, 0));
        mesh->SetNormals(normals.data(), 6);
        const std::vector<uint32_t> colours = {0x11223344, 0x55667788, 0x99AABBCC,
                                               0xDDEEFF00, 0x01020304, 0x05060708};
        mesh->SetColorsBytes(colours.data(), 6);
        const std::vector<float> uvs = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f, 0.25f, 0.75f};
        mesh->SetTexCoords(0, uvs.data(), 2, 6);
        // Both sub-meshes must exist before triangles can be set on index 1.
        mesh->ResizeSubMeshList(2, false);
        const int32_t first[6] = {0, 1, 2, 2, 3, 4};
        // This is the one triangle that names vertex 5, so shrinking the mesh below six vertices
        // is refused while it stands. Its indices start at byte 12, behind the six of sub-mesh 0.
        const int32_t second[3] = {5, 4, 3};
        EXPECT_TRUE(SetMeshTriangles(*mesh, 0, first, 6, true));
        EXPECT_TRUE(SetMeshTriangles(*mesh, 1, second, 3, true));
        return mesh;
    }
};
} // namespace

TEST_F(MeshScriptingFixture, RefusedEditsLogTheirMessageAndChangeNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(Mesh&)> edit;
        const char* message;
        // Says whether the log entry carries the mesh's instance ID; the entries for mismatched
        // normals, tangents, colours and uvs carry 0.
        bool withInstanceID;
    };
    // One more than 65535, the largest count that PositionLimitsAndTheTooSmallCheck shows to be
    // accepted.
    const std::vector<Vector3f> many(65536, Vector3f(0, 0, 0));
    const std::vector<float> floats(64, 1.0f);
    const uint32_t words[4] = {0, 0, 0, 0};
    const uint32_t badIndex[3] = {0, 1, 9};
    // The mesh has six vertices and two sub-meshes, and each row breaks one rule against that: 4
    // normals for 6 vertices, sub-mesh 2 where the last is 1, 7 indices where triangles need a
    // multiple of 3, index 9 where the last vertex is 5. The null pointer is cast because
    // SetIndices takes both 16-bit and 32-bit indices.
    const Case cases[] = {
        {"too many positions", [&](Mesh& m) { m.SetPositions(many.data(), 65536); },
         "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", true},
        {"too few positions", [&](Mesh& m) { m.SetPositions(many.data(), 3); },
         "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
         "triangles array.",
         true},
        {"normals", [&](Mesh& m) { m.SetNormals(many.data(), 4); },
         "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
         "array.",
         false},
        {"tangents", [&](Mesh& m) { m.SetTangents(reinterpret_cast<const Vector4f*>(floats.data()), 5); },
         "Mesh.tangents is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
         "array.",
         false},
        {"8-bit colours", [&](Mesh& m) { m.SetColorsBytes(words, 4); },
         "Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
         "array.",
         false},
        {"float colours", [&](Mesh& m) { m.SetColorsFloat(floats.data(), 7); },
         "Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
         "array.",
         false},
        {"second uv set", [&](Mesh& m) { m.SetTexCoords(1, floats.data(), 3, 2); },
         "Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
         "array.",
         false},
        {"null triangles",
         [&](Mesh& m) { m.SetIndices(static_cast<const uint32_t*>(nullptr), 3, 0, 0, true); },
         "failed setting triangles. triangles is NULL", true},
        {"no such sub-mesh", [&](Mesh& m) { m.SetIndices(badIndex, 0, 2, kPrimitiveTriangles, true); },
         "Failed setting triangles. Submesh index is out of bounds.", true},
        {"seven triangle indices",
         [&](Mesh& m)
         { m.SetIndices(reinterpret_cast<const uint32_t*>(words), 7, 0, kPrimitiveTriangles, true); },
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", true},
        {"index past the vertices", [&](Mesh& m) { m.SetIndices(badIndex, 3, 1, kPrimitiveTriangles, true); },
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, "
         "VertexCount: 6",
         true},
        {"reading no such sub-mesh",
         [&](Mesh& m)
         {
             // A read can be refused too; it returns false, logs once and must leave the mesh as
             // it was.
             dynamic_array<uint32_t> out(kMemTempAlloc);
             EXPECT_FALSE(m.AppendSubMeshIndices(2, out));
         },
         "Failed getting triangles. Submesh index is out of bounds.", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new mesh per case keeps one row from affecting the next. The capture starts after the
        // mesh is built, so the single entry expected below can come from the edit alone.
        Mesh* mesh = NewScriptedMesh();
        const MeshState before(*mesh);
        LogCapture log;
        c.edit(*mesh);
        const std::vector<LogCapture::Entry> entries = log.Entries();
        // Fatal, because the lines below index the first entry.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, c.message);
        EXPECT_EQ(entries[0].logType, kLogTypeError);
        EXPECT_EQ(entries[0].instanceID, c.withInstanceID ? mesh->GetInstanceID() : 0);
        EXPECT_TRUE(MeshState(*mesh) == before);
    }
}

TEST_F(MeshScriptingFixture, ReadingLineOrPointTrianglesFailsButOtherSubMeshesStillCount)
{
    Mesh* mesh = NewScriptedMesh();
    const uint16_t line[2] = {0, 5};
    // Growing the list to three keeps the first two sub-meshes and their indices, as the full read
    // below shows.
    mesh->ResizeSubMeshList(3, false);
    ASSERT_TRUE(mesh->SetIndices(line, 2, 2, kPrimitiveLines, true));
    LogCapture log;
    // The line sub-mesh adds nothing and logs one error, while the nine indices of the two
    // triangle sub-meshes are still returned.
    EXPECT_EQ(AllIndices(*mesh), (std::vector<uint32_t>{0, 1, 2, 2, 3, 4, 5, 4, 3}));
    EXPECT_EQ(log.Count("Failed getting triangles. Submesh topology is lines or points."), 1);
}

TEST_F(MeshScriptingFixture, PositionLimitsAndTheTooSmallCheck)
{
    Mesh* mesh = NewMesh();
    // 65535 is the last count that is accepted; the refused-edit table uses 65536.
    const std::vector<Vector3f> most = Positions(65535);
    EXPECT_TRUE(mesh->SetPositions(most.data(), 65535));
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);

    Mesh* referenced = NewScriptedMesh();
    const std::vector<Vector3f> three = Positions(3);
    {
        // The block ends this capture before the second one below starts, so the expected refusal
        // does not count against the edit that should be silent.
        LogCapture log;
        EXPECT_FALSE(referenced->SetPositions(three.data(), 3));
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    // Once no triangle names vertex 5 the smaller array is taken.
    ASSERT_TRUE(SetMeshTriangles(*referenced, -1, nullptr, 0, true));
    EXPECT_EQ(referenced->GetSubMeshCount(), 1);
    LogCapture log;
    EXPECT_TRUE(referenced->SetPositions(three.data(), 3));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(referenced->GetVertexCount(), 3u);
    // The count went from 6 to 3, so the bounds were recalculated: (0, 0, 0), (1, 1, -1) and (2,
    // 0, -2) give this box.
    ExpectBounds(*referenced, Vector3f(0, 0, -2), Vector3f(2, 1, 0));
}

// Packed vertices land in the channels whether the mesh lays them out the same way (one copy) or in
// other streams (a skinned mesh); the channels not given go, and the count checks are those of the
// positions.
TEST_F(MeshScriptingFixture, PackedVerticesFillTheirChannelsInEitherLayout)
{
    struct Packed
    {
        Vector3f position;
        uint32_t colour;
        float u, v;
    };
    // SetPackedVertices learns the layout from the channel mask alone, so the struct must be
    // tight: 12 bytes of position, 4 of colour and 8 of uv. Padding would shift the later
    // channels.
    static_assert(sizeof(Packed) == 24);
    std::vector<Packed> packed;
    // Every vertex gets its own values, so a wrong stride or a swapped vertex shows. The largest
    // colour byte is 4 * 6 = 24, so multiplying never carries from one byte into the next.
    for (uint32_t i = 0; i < 6; ++i)
        packed.push_back(
            Packed{Vector3f(float(i), 2.0f * float(i), -1), 0x01020304u * (i + 1), 0.5f * float(i), 1});
    const uint32_t channels =
        (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);

    Mesh* fresh = NewMesh();
    Mesh* skinned = NewScriptedMesh();
    // One entry per vertex. Having skin data is what makes this mesh lay out its channels in other
    // streams than the packed input.
    skinned->GetWritableGeometry().skin.resize_initialized(6, BoneWeights4{{1, 0, 0, 0}, {0, 0, 0, 0}});
    for (Mesh* mesh : {fresh, skinned})
    {
        const bool wasSkinned = mesh == skinned;
        ASSERT_TRUE(mesh->SetPackedVertices(channels, packed.data(), 6, true)) << wasSkinned;
        // The mask replaces the old channel set instead of adding to it, so the normals of the
        // skinned mesh must be gone.
        EXPECT_EQ(channels, mesh->GetChannelMask()) << "the normals go";
        const std::vector<float> p = ReadFloats(*mesh, kVertexChannelPosition, 3);
        const std::vector<float> uv = ReadFloats(*mesh, kVertexChannelTexCoord0, 2);
        uint32_t colours[6] = {};
        ASSERT_TRUE(ReadMeshChannel(*mesh, kVertexChannelColor, 1, 0, colours));
        for (uint32_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(p[i * 3 + 1], 2.0f * float(i)) << wasSkinned << " vertex " << i;
            EXPECT_EQ(colours[i], packed[i].colour) << wasSkinned << " vertex " << i;
            EXPECT_EQ(uv[i * 2], 0.5f * float(i)) << wasSkinned << " vertex " << i;
        }
        // x runs from 0 to 5, y from 0 to 2 * 5 = 10 and z stays at -1. The bounds are therefore
        // taken from the new positions in both layouts.
        ExpectBounds(*mesh, Vector3f(0, 0, -1), Vector3f(5, 10, -1));
    }
    EXPECT_NE(skinned->GetGeometry().vertexData.MakeStrideIterator(kVertexChannelColor).stride,
              fresh->GetGeometry().vertexData.MakeStrideIterator(kVertexChannelColor).stride)
        << "the skinned mesh keeps its colours in a stream of their own";

    // Fewer vertices than the triangles use, or more than the indices reach: said, and nothing changes.
    const MeshState before(*skinned);
    {
        LogCapture log;
        EXPECT_FALSE(skinned->SetPackedVertices(channels, packed.data(), 3, true));
        EXPECT_TRUE(
            log.Contains("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                         "referenced by the triangles array."));
        // The array holds six vertices, so the count has to be refused before any vertex data is
        // read.
        EXPECT_FALSE(skinned->SetPackedVertices(channels, packed.data(), 65536, true));
        EXPECT_TRUE(
            log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    }
    EXPECT_TRUE(MeshState(*skinned) == before);
}

TEST_F(MeshScriptingFixture, GrowingAColouredMeshGivesNewVerticesWhiteAndZeros)
{
    Mesh* mesh = NewMesh();
    const std::vector<Vector3f> four = Positions(4);
    ASSERT_TRUE(mesh->SetPositions(four.data(), 4));
    const std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
    mesh->SetNormals(normals.data(), 4);
    const uint32_t colours[4] = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10};
    mesh->SetColorsBytes(colours, 4);
    const std::vector<float> uvs(8, 0.5f);
    mesh->SetTexCoords(0, uvs.data(), 2, 4);

    // Channels other than the position keep the format they are stored in.
    mesh->SetChannelFormat(kVertexChannelNormal, kComponentFormatHalf, 3);
    const std::vector<Vector3f> six = Positions(6, 2.0f);
    ASSERT_TRUE(mesh->SetPositions(six.data(), 6));
    EXPECT_EQ(mesh->GetGeometry().vertexData.GetChannel(kVertexChannelNormal).format, kComponentFormatHalf);
    uint32_t readColours[6];
    ASSERT_TRUE(ReadMeshChannel(*mesh, kVertexChannelColor, 1, 0, readColours));
    // Vertices 0 to 3 keep their colours; 4 and 5 are new and get white, while the other added
    // channels start at zero.
    EXPECT_EQ(
        std::vector<uint32_t>(readColours, readColours + 6),
        (std::vector<uint32_t>{0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10, 0xFFFFFFFF, 0xFFFFFFFF}));
    const std::vector<float> n = ReadFloats(*mesh, kVertexChannelNormal, 3);
    // Three floats per vertex put vertex 4 at float 12, so the tail from there is the two new
    // normals. Float 2 is the z of vertex 0, kept from before.
    EXPECT_EQ(std::vector<float>(n.begin() + 12, n.end()), std::vector<float>(6, 0.0f));
    EXPECT_EQ(n[2], 1.0f);
    const std::vector<float> uv = ReadFloats(*mesh, kVertexChannelTexCoord0, 2);
    // With two floats per vertex the new vertices start at float 8, and float 7 is the last one of
    // the old vertex 3.
    EXPECT_EQ(std::vector<float>(uv.begin() + 8, uv.end()), std::vector<float>(4, 0.0f));
    EXPECT_EQ(uv[7], 0.5f);
    const std::vector<float> p = ReadFloats(*mesh, kVertexChannelPosition, 3);
    // Float 15 is the x of vertex 5: 5 * 2 = 10. The positions are all taken from the new array,
    // the first four included.
    EXPECT_EQ(p[15], 10.0f);
    ExpectBounds(*mesh, Vector3f(0, 0, -5), Vector3f(10, 1, 0));
}

TEST_F(MeshScriptingFixture, BoundsFollowTheVertexCountAndTheIndexFlags)
{
    Mesh* mesh = NewScriptedMesh();
    ExpectBounds(*mesh, Vector3f(0, 0, -5), Vector3f(5, 1, 0));
    // At scale 10 the last vertex moves from x = 5 to x = 50, far enough for a stale box to be
    // told from a fresh one.
    std::vector<Vector3f> moved = Positions(6, 10.0f);
    // The same count again keeps the bounds; only a new count recalculates them.
    ASSERT_TRUE(mesh->SetPositions(moved.data(), 6));
    ExpectBounds(*mesh, Vector3f(0, 0, -5), Vector3f(5, 1, 0));
    mesh->RecalculateBounds();
    ExpectBounds(*mesh, Vector3f(0, 0, -5), Vector3f(50, 1, 0));

    const uint32_t tri[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(tri, 3, 1, kPrimitiveTriangles, true));
    const SubMesh& s = mesh->GetSubMesh(1);
    // The vertex range is derived from the indices: the lowest is 0 and the highest 2, so three
    // vertices from 0. With recalculation on, the box covers those vertices and ends at x = 2 * 10
    // = 20.
    EXPECT_EQ(s.firstVertex, 0u);
    EXPECT_EQ(s.vertexCount, 3u);
    EXPECT_NEAR(s.localAABB.GetMax().x, 20.0f, 1e-5f);

    // Without recalculation the sub-mesh keeps its old box; the whole-range flag takes the mesh's.
    const uint32_t far[3] = {3, 4, 5};
    ASSERT_TRUE(mesh->SetIndices(far, 3, 1, kPrimitiveTriangles, false));
    // Vertices 3 to 5 reach x = 50, but the box still ends at 20. The vertex range does follow the
    // new indices whatever the flag says.
    EXPECT_NEAR(mesh->GetSubMesh(1).localAABB.GetMax().x, 20.0f, 1e-5f);
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 3u);
    ASSERT_TRUE(mesh->SetSubMeshIndices(far, 3, 1, kPrimitiveTriangles, Mesh::kIndicesWholeMeshRange));
    // With the whole-range flag the indices are not used to narrow the range: it becomes all six
    // vertices, although the lowest index is 3.
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 0u);
    EXPECT_EQ(mesh->GetSubMesh(1).vertexCount, 6u);
    EXPECT_NEAR(mesh->GetSubMesh(1).localAABB.m_Extent.x, mesh->GetBounds().m_Extent.x, 1e-5f);
}

TEST_F(MeshScriptingFixture, ChannelsAreRemovedByEmptyArraysAndBadTexCoordsAreSilent)
{
    Mesh* mesh = NewScriptedMesh();
    {
        const MeshState before(*mesh);
        LogCapture log;
        // Six vertices of up to four floats. The zeros differ from the stored uvs, so a write that
        // got through to set 0 would change the snapshot.
        const float values[24] = {};
        // The count of six is right in these calls, so what is refused is the set (4 and -1,
        // outside 0 to 3) or the dimension (5). Unlike a wrong count, these log nothing.
        mesh->SetTexCoords(4, values, 2, 6);
        mesh->SetTexCoords(0, values, 5, 6);
        mesh->SetTexCoords(-1, values, 2, 6);
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_TRUE(MeshState(*mesh) == before);
    }
    // The message log is shared, so entries from building the mesh are dropped before the recorder
    // is attached to the mesh's users.
    MeshMessageLog().clear();
    MeshUserRecorder* user = static_cast<MeshUserRecorder*>(
        Object::CreateObjectOfType(MeshUserRecorder::GetClassTypeRecord(), 0, kMemDefault));
    user->label = "r";
    SingleObjectLink::Attach(mesh->GetUsers(), user->link);
    // A null array with a count of 0 removes the channel. Each removal sends the users one modify
    // message, hence three entries labelled "r" below.
    WriteMeshChannel(*mesh, kVertexChannelNormal, 0, 3, nullptr, 0);
    WriteMeshChannel(*mesh, kVertexChannelColor, 1, 4, nullptr, 0);
    WriteMeshChannel(*mesh, kVertexChannelTexCoord0, 0, 2, nullptr, 0);
    // Bit 0 is the position, the one channel left.
    EXPECT_EQ(mesh->GetChannelMask(), 1u);
    EXPECT_EQ(MeshMessageLog(), (std::vector<std::string>{"r:modify", "r:modify", "r:modify"}));
    // The recorder was created by hand and not by the fixture, so the test destroys it itself.
    Object::DestroyAndFree(user);
}

TEST_F(MeshScriptingFixture, IndexCountsPerTopologyAndSubMeshRepacking)
{
    Mesh* mesh = NewScriptedMesh();
    // Six is not a multiple of four, and quads accept it. Indices 0, 1, 2, 3 read back as 0, 1, 2
    // and 0, 2, 3, while 4 and 5 form no quad.
    const uint32_t quad[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_TRUE(mesh->SetIndices(quad, 6, 1, kPrimitiveQuads, true));
    EXPECT_EQ(mesh->GetSubMesh(1).topology, uint32_t(kPrimitiveQuads));
    // Quads read back as two triangles each; the stray pair of the last quad is ignored.
    EXPECT_EQ(AllIndices(*mesh), (std::vector<uint32_t>{0, 1, 2, 2, 3, 4, 0, 1, 2, 0, 2, 3}));

    const uint32_t back[3] = {5, 4, 3};
    ASSERT_TRUE(mesh->SetIndices(back, 3, 1, kPrimitiveTriangles, true));
    ASSERT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    // Shrinking sub-mesh 0 from six indices to three pulls sub-mesh 1 down from byte 12 to byte 6.
    // The buffer then holds six indices in 12 bytes, with no gap between the sub-meshes.
    const uint32_t shorter[3] = {1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(shorter, 3, 0, kPrimitiveTriangles, true));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);
    EXPECT_EQ(mesh->GetGeometry().indexBuffer.size(), 12u);
    EXPECT_EQ(AllIndices(*mesh), (std::vector<uint32_t>{1, 2, 3, 5, 4, 3}));

    // Growing sub-mesh 0 again moves sub-mesh 1 up behind it with its indices intact.
    const uint32_t longer[9] = {0, 1, 2, 2, 3, 4, 4, 5, 0};
    ASSERT_TRUE(mesh->SetIndices(longer, 9, 0, kPrimitiveTriangles, true));
    // Nine 16-bit indices in front put the start at byte 18.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 18u);
    EXPECT_EQ(AllIndices(*mesh), (std::vector<uint32_t>{0, 1, 2, 2, 3, 4, 4, 5, 0, 5, 4, 3}));

    // Only the range: zero indices stand in for the new ones.
    ASSERT_TRUE(mesh->SetSubMeshIndices(nullptr, 6, 1, kPrimitiveTriangles, Mesh::kIndicesNoData));
    EXPECT_EQ(AllIndices(*mesh), (std::vector<uint32_t>{0, 1, 2, 2, 3, 4, 4, 5, 0, 5, 4, 3, 0, 0, 0}));

    // A strip sub-mesh reads back as its triangles without the degenerate ones.
    const uint16_t strip[6] = {0, 1, 2, 2, 3, 4};
    ASSERT_TRUE(mesh->SetIndices(strip, 6, 1, kPrimitiveTriangleStrip, true));
    dynamic_array<uint32_t> out(kMemTempAlloc);
    ASSERT_TRUE(mesh->AppendSubMeshIndices(1, out));
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end()), (std::vector<uint32_t>{0, 1, 2, 3, 2, 4}));

    // With no sub-mesh left, no index has an owner and the buffer must be empty.
    mesh->ResizeSubMeshList(0, false);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0);
    EXPECT_TRUE(mesh->GetGeometry().indexBuffer.empty());
}

TEST_F(MeshScriptingFixture, TrianglesForSubMeshMinusOneLeaveExactlyOneSubMesh)
{
    Mesh* mesh = NewScriptedMesh();
    mesh->ResizeSubMeshList(3, false);
    // The new sub-mesh is empty and starts behind the nine existing indices, 9 * 2 = 18 bytes in.
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 18u);
    const int32_t tri[3] = {3, 4, 5};
    // Sub-mesh -1 replaces the whole list: three sub-meshes become one, and the buffer shrinks to
    // its three indices, 6 bytes. The dirty flag has to be set along with that.
    ASSERT_TRUE(SetMeshTriangles(*mesh, -1, tri, 3, true));
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(AllIndices(*mesh), (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(mesh->GetGeometry().indexBuffer.size(), 6u);
    EXPECT_NE(mesh->GetStateFlags() & Mesh::kIndicesDirty, 0);
}

TEST_F(MeshScriptingFixture, ChannelsRoundTripForEveryElementType)
{
    Mesh* mesh = NewScriptedMesh();
    const uint32_t n = mesh->GetVertexCount();
    for (int channel : {int(kVertexChannelPosition), int(kVertexChannelNormal), int(kVertexChannelTangent),
                        int(kVertexChannelTexCoord0), int(kVertexChannelTexCoord1),
                        int(kVertexChannelTexCoord2), int(kVertexChannelTexCoord3)})
    {
        for (int dimension : {2, 3, 4})
        {
            const bool fixed = channel == kVertexChannelPosition || channel == kVertexChannelNormal ||
                               channel == kVertexChannelTangent;
            // Positions and normals are stored with three components and tangents with four, so
            // other dimensions are skipped for them. A uv set takes the dimension it is written
            // with, so all three are tried.
            const int stored = channel == kVertexChannelTangent ? 4 : (fixed ? 3 : dimension);
            if (fixed && dimension != stored)
                continue;
            SCOPED_TRACE(testing::Message() << "channel " << channel << " dimension " << dimension);
            std::vector<float> values(n * dimension);
            // Multiples of 0.5 are exact in a float, so the values can be compared for equality
            // after the round trip.
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = float(i) * 0.5f - 3.0f;
            WriteMeshChannel(*mesh, channel, 0, dimension, values.data(), n);
            EXPECT_EQ(ReadFloats(*mesh, channel, dimension), values);
            EXPECT_EQ(mesh->GetGeometry().vertexData.GetChannel(channel).dimension, stored);
        }
    }
    // Colours both ways: bytes read as floats over 255, floats read back as they were.
    const uint32_t bytes[6] = {0xFF000080, 0, 0xFFFFFFFF, 0x01020304, 0x80808080, 0x00FF00FF};
    WriteMeshChannel(*mesh, kVertexChannelColor, 1, 0, bytes, n);
    float asFloats[24];
    ASSERT_TRUE(ReadMeshChannel(*mesh, kVertexChannelColor, 0, 0, asFloats));
    EXPECT_FLOAT_EQ(asFloats[0], 128 / 255.0f);
    EXPECT_FLOAT_EQ(asFloats[3], 1.0f);
    uint32_t back[6];
    ASSERT_TRUE(ReadMeshChannel(*mesh, kVertexChannelColor, 1, 0, back));
    EXPECT_EQ(std::memcmp(back, bytes, sizeof(bytes)), 0);
    std::vector<float> colours(n * 4);
    // The values cycle through 0, 0.25, 0.5, 0.75 and 1. Vertex 1 takes elements 4 to 7, which
    // gives 1, 0, 0.25, 0.5.
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = float(i % 5) / 4.0f;
    WriteMeshChannel(*mesh, kVertexChannelColor, 0, 0, colours.data(), n);
    // Writing floats switches the stored format to float, which is why they come back exactly and
    // not rounded to steps of 1/255.
    EXPECT_EQ(mesh->GetGeometry().vertexData.GetChannel(kVertexChannelColor).format, kComponentFormatFloat);
    std::vector<float> colourBack(n * 4);
    ASSERT_TRUE(ReadMeshChannel(*mesh, kVertexChannelColor, 0, 0, colourBack.data()));
    EXPECT_EQ(colourBack, colours);
    ASSERT_TRUE(ReadMeshChannel(*mesh, kVertexChannelColor, 1, 0, back));
    // Vertex 1 is (1, 0, 0.25, 0.5): red full, green none.
    EXPECT_EQ(back[1] & 0xFFFFu, 0x00FFu);

    // Dimensions 5 and 1 are refused for normals, and the first 7 still being there shows that the
    // refusal left the output alone.
    float unused[4] = {7, 7, 7, 7};
    EXPECT_FALSE(ReadMeshChannel(*mesh, kVertexChannelNormal, 0, 5, unused));
    EXPECT_FALSE(ReadMeshChannel(*mesh, kVertexChannelNormal, 0, 1, unused));
    EXPECT_EQ(unused[0], 7.0f);
}

TEST_F(MeshScriptingFixture, HalfChannelsReadAsFloatsAndAbsentOnesAsZeros)
{
    Mesh* mesh = NewScriptedMesh();
    // These components are all exact in half precision, so converting to half and back loses
    // nothing and the bytes can be compared.
    const std::vector<Vector3f> normals = {
        Vector3f(0, 1, 0),  Vector3f(0.5f, -0.25f, 2),     Vector3f(1, 0, 0),
        Vector3f(0, 0, -1), Vector3f(0.125f, 0.5f, 0.75f), Vector3f(3, 2, 1)};
    mesh->SetNormals(normals.data(), 6);
    mesh->SetChannelFormat(kVertexChannelNormal, kComponentFormatHalf, 3);
    ASSERT_EQ(mesh->GetGeometry().vertexData.GetChannel(kVertexChannelNormal).format, kComponentFormatHalf);
    const std::vector<float> read = ReadFloats(*mesh, kVertexChannelNormal, 3);
    EXPECT_EQ(std::memcmp(read.data(), normals.data(), read.size() * 4), 0);
    // The mesh has no tangents and no fourth uv set. The read still succeeds and writes zeros over
    // the filler: 6 * 4 floats and 6 * 2.
    EXPECT_EQ(ReadFloats(*mesh, kVertexChannelTangent, 4), std::vector<float>(24, 0.0f));
    EXPECT_EQ(ReadFloats(*mesh, kVertexChannelTexCoord3, 2), std::vector<float>(12, 0.0f));
}

TEST_F(MeshScriptingFixture, RecalculatedNormalsAreAreaWeighted)
{
    // Vertex 0 is shared by a 2x2 triangle facing +z and a 1x1 triangle facing +x; vertex 5 is in none.
    Mesh* mesh = NewMesh();
    const Vector3f positions[6] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0),
                                   Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(9, 9, 9)};
    ASSERT_TRUE(mesh->SetPositions(positions, 6));
    // Storing the positions as half makes the recalculation convert them back to float first,
    // which the format check after it confirms.
    mesh->SetChannelFormat(kVertexChannelPosition, kComponentFormatHalf, 3);
    // The first triangle has edges (2, 0, 0) and (0, 2, 0), whose cross product is (0, 0, 4); the
    // second has (0, 1, 0) and (0, 0, 1), giving (1, 0, 0). The cross product grows with the area,
    // so the larger face pulls vertex 0 towards +z.
    const int32_t triangles[6] = {0, 1, 2, 0, 3, 4};
    ASSERT_TRUE(SetMeshTriangles(*mesh, 0, triangles, 6, true));
    mesh->RecalculateNormals();
    EXPECT_EQ(mesh->GetGeometry().vertexData.GetChannel(kVertexChannelPosition).format,
              kComponentFormatFloat);
    const std::vector<float> n = ReadFloats(*mesh, kVertexChannelNormal, 3);
    // Face normals (0, 0, 4) and (1, 0, 0): their sum (1, 0, 4) normalised.
    const float length = std::sqrt(17.0f);
    EXPECT_NEAR(n[0], 1 / length, 1e-6f);
    EXPECT_NEAR(n[1], 0, 1e-6f);
    EXPECT_NEAR(n[2], 4 / length, 1e-6f);
    // Vertices 1 and 3 belong to one triangle each and take its direction unmixed: float 5 is the
    // z of vertex 1, float 9 the x of vertex 3.
    EXPECT_NEAR(n[5], 1, 1e-6f);
    EXPECT_NEAR(n[9], 1, 1e-6f);
    // Vertex 5 is in no triangle, so its sum is zero and must stay zero instead of being divided
    // by a zero length.
    EXPECT_EQ(std::vector<float>(n.begin() + 15, n.end()), std::vector<float>(3, 0.0f));
}

TEST(MeshNormals, DegenerateTrianglesAndUnusedVerticesGiveZero)
{
    const float positions[12] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 5, 5, 5};
    float normals[12];
    // Filling with 0x7F bytes gives huge floats, so a normal that is never written cannot pass for
    // zero.
    std::memset(normals, 0x7F, sizeof(normals));
    // A flat triangle along x, one repeating a corner and one past the vertices add nothing.
    const uint32_t indices[9] = {0, 1, 2, 1, 1, 0, 0, 1, 7};
    // Four vertices and three triangles, with 12 bytes from one vertex to the next. Index 7 is
    // past the four vertices, so that triangle must be skipped whole and add nothing to vertices 0
    // and 1 either.
    ComputeVertexNormals(StrideIterator{reinterpret_cast<uint8_t*>(const_cast<float*>(positions)), 12},
                         indices, 4, 3, StrideIterator{reinterpret_cast<uint8_t*>(normals), 12});
    EXPECT_EQ(std::vector<float>(normals, normals + 12), std::vector<float>(12, 0.0f));
}

TEST_F(MeshScriptingFixture, FilterInstancingCopiesOnceAndWarnsOutsidePlay)
{
    Mesh* shared = NewScriptedMesh();
    shared->SetName("Rock");
    GameObject* filter = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemDefault));
    filter->SetName("Boulder");
    LogCapture log;
    // A shared mesh is copied: the name gains " Instance" and the copy records the filter as its
    // owner. With the last argument true, no message is logged.
    Mesh* instance = InstantiateMeshForFilter(shared, *filter, true);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance, shared);
    // The instance was not made by NewMesh, so it is added to the fixture's list by hand.
    m_Meshes.push_back(instance);
    EXPECT_STREQ(instance->GetName(), "Rock Instance");
    EXPECT_EQ(instance->GetOwnerFilterID(), filter->GetInstanceID());
    EXPECT_EQ(AllIndices(*instance), AllIndices(*shared));
    // The mesh already belongs to this filter, so the same pointer comes back and nothing is
    // copied. That is also why there is no message, although the last argument is false.
    EXPECT_EQ(InstantiateMeshForFilter(instance, *filter, false), instance);
    EXPECT_TRUE(log.Entries().empty());

    // Nothing to copy: a new mesh named after the filter, with the edit-mode report.
    Mesh* fresh = InstantiateMeshForFilter(nullptr, *filter, false);
    ASSERT_NE(fresh, nullptr);
    m_Meshes.push_back(fresh);
    EXPECT_STREQ(fresh->GetName(), "Boulder");
    EXPECT_EQ(fresh->GetOwnerFilterID(), filter->GetInstanceID());
    const std::vector<LogCapture::Entry> entries = log.Entries();
    // The capture has been alive since before the first call, so one entry in total means that
    // only the last call reported.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message,
              "Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will "
              "leak meshes. Please use MeshFilter.sharedMesh instead.");
    EXPECT_EQ(entries[0].instanceID, filter->GetInstanceID());
    Object::DestroyAndFree(filter);
}

TEST_F(MeshScriptingFixture, MeshesMadeFromCodeAreRegisteredAndEmpty)
{
    // A mesh made this way has to be complete without further steps: it can be found by its
    // instance ID, and it has one sub-mesh even with no vertices.
    Mesh* mesh = Mesh::CreateFromCode(kMemGeometry, kPostLoadCloned);
    ASSERT_NE(mesh, nullptr);
    m_Meshes.push_back(mesh);
    EXPECT_NE(mesh->GetInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(mesh->GetInstanceID()), mesh);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_TRUE(mesh->IsReadable());
}
