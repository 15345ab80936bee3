/*
 * Exercises a mesh from its geometry in memory through to the buffers and draw streams built from
 * it. The cases build small meshes whose vertex i sits at (i, 2i, -i), so expected bounds and
 * transforms can be worked out by hand, then read results back from the mesh, the message log or
 * the recording device's counters. Edits leave dirty bits behind, and an upload or a request for
 * draw streams turns those into device buffers. Code that writes skin data straight into the
 * geometry has to clear the skin caches itself. Device capabilities are global state, so cases
 * that depend on them set them before the call under test.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/DrawStreamSet.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/DeviceBuffers/DeviceIndexConversion.h"
#include "Runtime/Meshes/DeviceBuffers/MeshDeviceBuffers.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
// Copies three floats straight out of the channel without looking at its format, so it suits float
// positions with at least three components; half positions would be misread.
Vector3f Position(const VertexData& data, uint32_t index)
{
    Vector3f p;
    std::memcpy(&p, data.MakeStrideIterator(kVertexChannelPosition, index).pointer, sizeof(p));
    return p;
}

// Compares per component with a tolerance of 1e-5, enough for rounding in bounds and transforms;
// the label tells apart the several vectors one case checks.
void ExpectVector(const Vector3f& a, const Vector3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Replaces the skin and gives the mesh the stated number of identity bind poses. That number is
// independent of the indices in the skin, which lets a case supply indices outside the bone range.
void SetSkin(Mesh& mesh, const std::vector<BoneWeights4>& skin, size_t bindPoses)
{
    MeshGeometry& geometry = mesh.GetWritableGeometry();
    geometry.skin.assign(skin.data(), skin.data() + skin.size());
    geometry.bindPoses.clear();
    Matrix4x4f identity;
    identity.SetIdentity();
    for (size_t i = 0; i < bindPoses; ++i)
        geometry.bindPoses.push_back(identity);
    // The weights were written behind the mesh's back. Without this call, weights, index checks
    // and bone bounds cached from an earlier skin would still be returned.
    mesh.ClearSkinCaches();
}
} // namespace

// Shows copy on write for shared geometry: a held snapshot stays unchanged while the mesh moves on
// to its own copy. The job reads the snapshot in a loop so that reads and the edit can overlap in
// time.
TEST_F(MeshFixture, EditsCopyTheGeometryAJobHoldsOnAnotherThread)
{
    Mesh* mesh = NewMeshWithPositions(64);
    // Takes a reference on the current geometry. While it is held, a request for writable geometry
    // must produce a copy, and this case has to release it at the end.
    MeshGeometry* snapshot = mesh->AcquireSharedMeshData();
    std::atomic<bool> go{false};
    float sum = 0;
    std::thread job(
        [&]
        {
            // Holds the job back until just before the edit, so that its fifty rounds of reading
            // are likely to run alongside the write.
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < 50; ++round)
            {
                // Starting over each round leaves the sum of the last full pass, which would show
                // a write that leaked into the snapshot.
                sum = 0;
                for (uint32_t v = 0; v < snapshot->vertexData.GetVertexCount(); ++v)
                    sum += Position(snapshot->vertexData, v).x;
            }
        });
    go = true;
    // The edit happens while the job reads: the mesh gets a private copy.
    StrideIterator it = mesh->GetWritableGeometry().vertexData.MakeStrideIterator(kVertexChannelPosition);
    const float moved[3] = {100, 0, 0};
    std::memcpy(it.pointer, moved, sizeof(moved));
    // The join must come before sum is read, since sum is a plain float written by the job.
    job.join();
    // The x values are 0 to 63, which add up to 2016. Had the edit reached the snapshot, vertex 0
    // would add 100 to that.
    EXPECT_EQ(sum, 63.0f * 64 / 2);
    EXPECT_NE(&mesh->GetGeometry(), snapshot);
    EXPECT_EQ(Position(snapshot->vertexData, 0).x, 0.0f);
    EXPECT_EQ(Position(mesh->GetGeometry().vertexData, 0).x, 100.0f);
    // The mesh gave up its reference when it took the copy, so the job's reference is the last one
    // and the release below ends the snapshot's life.
    EXPECT_EQ(snapshot->GetRefCount(), 1);
    snapshot->Release();
    EXPECT_EQ(mesh->GetGeometry().GetRefCount(), 1);
}

// Clearing removes vertices and indices in both modes; the flag decides whether the channel layout
// survives. The bounds are left as they were assigned, so a caller that wants them empty has to
// compute them again.
TEST_F(MeshFixture, ClearKeepsOrDropsTheLayoutAndLeavesTheBounds)
{
    for (bool keep : {true, false})
    {
        Mesh* mesh = NewMeshWithPositions(100, 1u << kVertexChannelNormal);
        SetIndices(*mesh, {0, 1, 2}, kPrimitiveTriangles);
        const AABB bounds(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
        mesh->AssignBounds(bounds);
        mesh->Clear(keep);
        EXPECT_EQ(mesh->GetVertexCount(), 0u) << keep;
        // 0x3 is position and normal, the two channels the mesh was built with.
        EXPECT_EQ(mesh->GetChannelMask(), keep ? 0x3u : 0u) << keep;
        EXPECT_EQ(mesh->GetGeometry().vertexData.GetData(), nullptr);
        // One empty sub-mesh remains after clearing, so sub-mesh 0 can still be asked for.
        ASSERT_EQ(mesh->GetSubMeshCount(), 1);
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
        EXPECT_EQ(mesh->GetGeometry().GetIndexCount(), 0u);
        EXPECT_EQ(mesh->GetBounds().m_Center.x, 1.0f);
        EXPECT_EQ(mesh->GetBounds().m_Extent.z, 6.0f);
    }
}

// Bounds are stored as centre and extent, where the extent is half the size. The mesh's box takes
// in unindexed vertices and blend shapes, while a sub-mesh's box covers just the vertices its
// indices name.
TEST_F(MeshFixture, BoundsCoverBlendShapesAndEachSubMesh)
{
    Mesh* empty = NewMesh();
    empty->AssignBounds(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)));
    // With no vertices the result is a zero box at the origin, replacing the assigned one rather
    // than leaving it or producing an inverted box.
    empty->ComputeBounds();
    ExpectVector(empty->GetBounds().m_Center, Vector3f(0, 0, 0), "empty centre");
    ExpectVector(empty->GetBounds().m_Extent, Vector3f(0, 0, 0), "empty extent");

    Mesh* mesh = NewMeshWithPositions(5);
    SetIndices(*mesh, {1, 2, 3}, kPrimitiveTriangles);
    mesh->ComputeBounds();
    // Vertices 0 to 4 span (0, 0, -4) to (4, 8, 0), giving centre (2, 4, -2) and extent (2, 4, 2).
    ExpectVector(mesh->GetBounds().m_Center, Vector3f(2, 4, -2), "centre");
    ExpectVector(mesh->GetBounds().m_Extent, Vector3f(2, 4, 2), "extent");
    ExpectVector(mesh->GetSubMesh(0).localAABB.m_Center, Vector3f(2, 4, -2), "sub-mesh centre");
    // Vertices 1 to 3 span (1, 2, -3) to (3, 6, -1). The centre equals the mesh's, so the extent
    // is what tells the two boxes apart.
    ExpectVector(mesh->GetSubMesh(0).localAABB.m_Extent, Vector3f(1, 2, 1), "sub-mesh extent");

    // A shape moving vertex 4 up by 10 widens the mesh's bounds, not the sub-mesh's.
    mesh->GetBlendShapes().vertices.push_back({Vector3f(0, 10, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 4});
    MeshMessageLog().clear();
    mesh->RecalculateBounds();
    // Vertex 4 rises from y 8 to 18, so y runs from 0 to 18 and its extent grows from 4 to 9.
    ExpectVector(mesh->GetBounds().m_Extent, Vector3f(2, 9, 2), "with shapes");
    ExpectVector(mesh->GetSubMesh(0).localAABB.m_Extent, Vector3f(1, 2, 1), "sub-mesh with shapes");

    // Half positions are read through a conversion.
    mesh->SetChannelFormat(kVertexChannelPosition, kComponentFormatHalf, 4);
    mesh->ComputeBounds();
    ExpectVector(mesh->GetBounds().m_Extent, Vector3f(2, 9, 2), "half positions");
}

// Messages go out in list order, and a user may leave from inside its own handler. Leaving can
// change the order of those that remain, so users must not rely on it.
TEST_F(MeshFixture, UsersHearChangesInOrderAndMayUnlinkThemselves)
{
    Mesh* mesh = NewMeshWithPositions(3);
    std::vector<MeshUserRecorder*> users;
    for (const char* name : {"a", "b", "c"})
    {
        MeshUserRecorder* user = static_cast<MeshUserRecorder*>(
            Object::CreateObjectOfType(MeshUserRecorder::GetClassTypeRecord(), 0, kMemDefault));
        user->label = name;
        SingleObjectLink::Attach(mesh->GetUsers(), user->link);
        users.push_back(user);
    }
    MeshMessageLog().clear();
    mesh->MarkChanged(1, false);
    mesh->AssignBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(MeshMessageLog(),
              (std::vector<std::string>{"a:modify", "b:modify", "c:modify", "a:bounds", "b:bounds", "c:bounds"}));

    // The first user leaves while handling: the others still hear this message, it hears no more.
    users[0]->unlinkWhenTold = true;
    MeshMessageLog().clear();
    mesh->MarkChanged(1, false);
    mesh->MarkChanged(1, false);
    // The log shows c taking the place of a when a leaves: the list a, b, c becomes c, b. The walk
    // has to visit that same place again, or c would miss the message.
    EXPECT_EQ(MeshMessageLog(), (std::vector<std::string>{"a:modify", "c:modify", "b:modify", "c:modify",
                                                          "b:modify"}));
    EXPECT_EQ(mesh->GetUsers().GetCount(), 2);

    MeshMessageLog().clear();
    // The case destroys the mesh itself, so the mesh is first taken off the fixture's list to keep
    // it from being destroyed twice.
    m_Meshes.clear();
    Object::DestroyAndFree(mesh);
    EXPECT_EQ(MeshMessageLog(), (std::vector<std::string>{"c:delete", "b:delete"}));
    for (MeshUserRecorder* user : users)
    {
        // Destroying the mesh detached the remaining links, so the users can be destroyed
        // afterwards without reaching into a mesh that is gone.
        EXPECT_FALSE(user->link.IsAttached());
        Object::DestroyAndFree(user);
    }
}

// Covers data derived from the four-weight skin: reduced weights, the highest bone index and the
// bone boxes. These are cached, so a change to the skin takes effect once the caches are cleared.
TEST_F(MeshFixture, BoneCachesRenormaliseAndIndexChecksAreCached)
{
    Mesh* mesh = NewMeshWithPositions(3);
    SetSkin(*mesh,
            {{{0.5f, 0.25f, 0.25f, 0}, {1, 2, 3, 0}}, {{0, 0, 1, 0}, {4, 5, 6, 0}}, {{1, 0, 0, 0}, {2, 0, 0, 0}}},
            7);
    const BoneWeights2* two = static_cast<const BoneWeights2*>(mesh->GetBoneWeights(2));
    ASSERT_NE(two, nullptr);
    // Dropping to two weights keeps 0.5 and 0.25, which add up to 0.75; dividing by that gives 2/3
    // and 1/3.
    EXPECT_FLOAT_EQ(two[0].weight[0], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 1.0f / 3.0f);
    EXPECT_EQ(two[0].boneIndex[1], 2);
    // First two weights 0: the first bone alone, not a division by zero.
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[1].weight[1], 0.0f);
    EXPECT_EQ(two[1].boneIndex[0], 4);
    const int32_t* one = static_cast<const int32_t*>(mesh->GetBoneWeights(1));
    ASSERT_NE(one, nullptr);
    // With one bone per vertex no weight is stored, just the first bone index, even for vertex 1,
    // whose first weight is 0.
    EXPECT_EQ(std::vector<int32_t>(one, one + 3), (std::vector<int32_t>{1, 4, 2}));
    // Three weights per vertex is not a form the mesh offers. Four is the stored form, so the
    // geometry's own array is returned without a copy.
    EXPECT_EQ(mesh->GetBoneWeights(3), nullptr);
    EXPECT_EQ(mesh->GetBoneWeights(4), mesh->GetGeometry().skin.data());

    // The argument is a bone count, so the highest index 6 passes for 7 bones and fails for 6.
    EXPECT_TRUE(mesh->CheckBoneIndices(7));
    EXPECT_FALSE(mesh->CheckBoneIndices(6));
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 6);

    // Bone bounds: each bone's box holds the vertices it moves with weight above 0.
    const dynamic_array<MinMaxAABB>& boxes = mesh->GetBoneBounds();
    ASSERT_EQ(boxes.size(), 7u);
    // Bone 2 moves vertex 0 with weight 0.25 and vertex 2 with weight 1, so its box spans (0, 0,
    // 0) and (2, 4, -2).
    ExpectVector(boxes[2].m_Min, Vector3f(0, 0, -2), "bone 2 min");
    ExpectVector(boxes[2].m_Max, Vector3f(2, 4, 0), "bone 2 max");
    // Bone 4 is named with weight 0 only, so its box stays inverted, with min above max. Users of
    // these boxes must test for that before using one.
    EXPECT_GT(boxes[4].m_Min.x, boxes[4].m_Max.x);

    // A negative index fails every check until the caches are cleared.
    SetSkin(*mesh, {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {-1, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}}}, 2);
    LogCapture log;
    EXPECT_TRUE(mesh->GetBoneBounds().empty());
    EXPECT_TRUE(log.Contains("Bone index is not within the number of bones.", kLogModeError));
    EXPECT_FALSE(mesh->CheckBoneIndices(1000));
    // The failed check is remembered as -2, which is why even a limit of 1000 bones is refused and
    // why mending the index below does not help at first.
    EXPECT_EQ(mesh->GetMaxBoneIndex(), -2);
    mesh->GetWritableGeometry().skin[1].boneIndex[0] = 1;
    EXPECT_FALSE(mesh->CheckBoneIndices(1000));
    mesh->ClearSkinCaches();
    EXPECT_TRUE(mesh->CheckBoneIndices(2));
}

// Positions take the whole matrix, while normals and tangents are turned and brought back to unit
// length. Colours, indices and the assigned bounds come across unchanged.
TEST_F(MeshFixture, TransformedCopyMovesPointsAndTurnsDirections)
{
    Mesh* source = NewMeshWithPositions(2, (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent) |
                                               (1u << kVertexChannelColor));
    MeshGeometry& geometry = source->GetWritableGeometry();
    for (uint32_t v = 0; v < 2; ++v)
    {
        const float normal[3] = {0, 0, 1};
        // Vertex 1 gets a zero tangent to test normalising a vector without length; w is -1 so
        // that a lost sign would show.
        const float tangent[4] = {v == 0 ? 1.0f : 0.0f, 0, 0, -1};
        std::memcpy(geometry.vertexData.MakeStrideIterator(kVertexChannelNormal, v).pointer, normal, 12);
        std::memcpy(geometry.vertexData.MakeStrideIterator(kVertexChannelTangent, v).pointer, tangent, 16);
        std::memset(geometry.vertexData.MakeStrideIterator(kVertexChannelColor, v).pointer, 0x40 + int(v), 4);
    }
    SetIndices(*source, {0, 1, 0}, kPrimitiveTriangles);
    source->AssignBounds(AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1)));

    // Scale x by 2, then move by (10, 0, 0).
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 0) = 2;
    // The z axis is scaled as well, by 4, so that a normal along z would come out with the wrong
    // length if it were not normalised.
    matrix.Get(2, 2) = 4;
    matrix.Get(0, 3) = 10;
    Mesh* copy = NewMesh();
    copy->AssignTransformedCopy(*source, matrix);
    const VertexData& data = copy->GetGeometry().vertexData;
    EXPECT_EQ(copy->GetChannelMask(), source->GetChannelMask());
    // Vertex 1 at (1, 2, -1) becomes (2 * 1 + 10, 2, 4 * -1).
    ExpectVector(Position(data, 1), Vector3f(12, 2, -4), "position");
    Vector3f normal, tangent;
    float w;
    std::memcpy(&normal, data.MakeStrideIterator(kVertexChannelNormal, 0).pointer, 12);
    std::memcpy(&tangent, data.MakeStrideIterator(kVertexChannelTangent, 0).pointer, 12);
    std::memcpy(&w, data.MakeStrideIterator(kVertexChannelTangent, 0).pointer + 12, 4);
    ExpectVector(normal, Vector3f(0, 0, 1), "normal");
    ExpectVector(tangent, Vector3f(1, 0, 0), "tangent");
    // The tangent's fourth component is a sign, not a direction, so the matrix must leave it
    // alone.
    EXPECT_EQ(w, -1.0f);
    std::memcpy(&tangent, data.MakeStrideIterator(kVertexChannelTangent, 1).pointer, 12);
    ExpectVector(tangent, Vector3f(0, 0, 0), "zero tangent");
    EXPECT_EQ(data.MakeStrideIterator(kVertexChannelColor, 1).pointer[2], 0x41);
    EXPECT_EQ(copy->GetGeometry().GetIndexCount(), 3u);
    // The bounds are the source's assigned ones, neither transformed nor computed from the moved
    // vertices.
    EXPECT_EQ(copy->GetBounds().m_Center.x, 9.0f);
    // No shared collision mesh was made from the old geometry: nothing is outdated.
    EXPECT_FALSE(copy->IsCollisionMeshStale());
}

// Incomplete primitives are dropped and strips too short for one primitive give 0 instead of
// wrapping below zero. Quads count as triangles: 10 indices hold two whole quads, hence 4.
// Topology 6, which is not handled, gives 0.
TEST(Mesh, CountPrimitivesPerTopology)
{
    struct Case
    {
        uint32_t topology, indices, primitives;
    } cases[] = {{kPrimitiveTriangles, 7, 2},     {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveTriangleStrip, 1, 0},
                 {kPrimitiveTriangleStrip, 0, 0}, {kPrimitiveQuads, 10, 4},        {kPrimitiveLines, 5, 2},
                 {kPrimitiveLineStrip, 1, 0},     {kPrimitiveLineStrip, 0, 0},     {kPrimitiveLineStrip, 4, 3},
                 {kPrimitivePoints, 9, 9},        {6, 9, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Mesh::CountPrimitives(c.topology, c.indices), c.primitives) << c.topology << " " << c.indices;
}

// An upload builds what the dirty bits ask for and clears them. Quads keep their original indices
// at the front of the index buffer, with a triangle version appended, so either form can be drawn
// from the one buffer.
TEST_F(MeshFixture, UploadFollowsDirtyBitsAndAddsTriangleCopiesOfQuads)
{
    Mesh* mesh = NewMeshWithPositions(8, 1u << kVertexChannelTexCoord0);
    SetIndices(*mesh, {0, 1, 2, 3, 4, 5, 6, 7}, kPrimitiveQuads);
    EXPECT_EQ(m_Device->buffersCreated, 0);
    // Made from code, the mesh already completed a load of its empty geometry.
    const int releasesBefore = m_Device->geometryReleases;
    mesh->UploadIfDirty();
    const MeshDeviceBuffers& buffers = mesh->GetDeviceBuffers();
    ASSERT_NE(buffers.indexBuffer, nullptr);
    // The quad 0, 1, 2, 3 is split along its 0 to 2 diagonal into 0, 1, 2 and 0, 2, 3.
    EXPECT_EQ(BufferIndices(buffers.indexBuffer),
              (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // Eight 16-bit indices take 16 bytes, so the triangles start there; two quads give four
    // triangles, or 12 indices.
    EXPECT_EQ(mesh->GetSubMesh(0).convertedFirstByte, 16u);
    EXPECT_EQ(mesh->GetSubMesh(0).convertedIndexCount, 12u);
    ASSERT_NE(buffers.vertexStreams[0].buffer, nullptr);
    // Three floats of position and two of texture coordinate make 12 + 8 = 20 bytes, and eight
    // vertices make 160.
    EXPECT_EQ(buffers.vertexStreams[0].stride, 20u);
    EXPECT_EQ(buffers.vertexStreams[0].buffer->GetBufferSize(), 160u);
    EXPECT_EQ(buffers.vertexFormat->GetChannelMask(), 0x09u);
    EXPECT_EQ(m_Device->geometryReleases, releasesBefore + 1);
    // The two lowest state bits are the dirty bits, and both are clear after the upload.
    EXPECT_EQ(mesh->GetStateFlags() & 3, 0);

    const DrawBuffersRange range = mesh->GetSubMeshDrawRange(0, false);
    EXPECT_EQ(range.topology, kPrimitiveTriangles);
    EXPECT_EQ(range.firstIndexByte, 16u);
    EXPECT_EQ(range.indexCount, 12u);
    // Passing true asks for the sub-mesh in its own topology; false gives the triangle copy.
    EXPECT_EQ(mesh->GetSubMeshDrawRange(0, true).topology, kPrimitiveQuads);

    // Nothing dirty, nothing uploaded; only the changed part is uploaded again.
    const int created = m_Device->buffersCreated;
    mesh->UploadIfDirty();
    EXPECT_EQ(m_Device->buffersCreated, created);
    mesh->MarkChanged(1, false);
    mesh->UploadIfDirty();
    // Marking with 1 and false dirties the vertices alone, so a single buffer is created and the
    // index buffer is kept.
    EXPECT_EQ(m_Device->buffersCreated, created + 1);
    EXPECT_EQ(mesh->GetDeviceBuffers().indexBuffer, buffers.indexBuffer);
}

// Triangle copies are appended behind the existing indices, which stay in place because sub-meshes
// address them by byte offset. Plain triangle lists, and ranges outside the index data, get no
// copy.
TEST_F(MeshFixture, StripsDropDegenerateTrianglesAndKeepWinding)
{
    dynamic_array<SubMesh> subMeshes(kMemTempAlloc);
    SubMesh strip;
    strip.indexCount = 6;
    strip.topology = kPrimitiveTriangleStrip;
    subMeshes.push_back(strip);
    SubMesh list;
    list.firstByte = 12;
    list.indexCount = 3;
    subMeshes.push_back(list);
    SubMesh outside = strip;
    outside.firstByte = 100;
    subMeshes.push_back(outside);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    for (uint16_t i : {0, 1, 2, 2, 3, 4, 7, 8, 9})
        indices.push_back(i);
    ConvertStripsAndQuadsForDevice(subMeshes, indices);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 3, 4, 7, 8, 9, 0, 1, 2, 3, 2, 4}));
    // Nine original indices of two bytes each come first, so the copy starts at byte 18.
    EXPECT_EQ(subMeshes[0].convertedFirstByte, 18u);
    EXPECT_EQ(subMeshes[0].convertedIndexCount, 6u);
    EXPECT_EQ(subMeshes[1].convertedIndexCount, 0u);
    EXPECT_EQ(subMeshes[2].convertedIndexCount, 0u);
}

// The usage decides how changed data reaches the device: a static buffer is replaced by a new one,
// a dynamic buffer of the same size is filled in place and keeps its address.
TEST_F(MeshFixture, StaticBuffersAreRecreatedAndDynamicOnesRefilled)
{
    Mesh* mesh = NewMeshWithPositions(4);
    SetIndices(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    mesh->UploadIfDirty();
    GfxBuffer* first = mesh->GetDeviceBuffers().vertexStreams[0].buffer;
    EXPECT_EQ(first->GetDesc().usage, kGfxBufferUsageStatic);
    mesh->MarkChanged(1, false);
    mesh->UploadIfDirty();
    EXPECT_EQ(m_Device->buffersUpdated, 0);
    const int deletedBefore = m_Device->buffersDeleted;

    mesh->SetBuffersDynamic();
    mesh->UploadIfDirty();
    GfxBuffer* dynamicBuffer = mesh->GetDeviceBuffers().vertexStreams[0].buffer;
    EXPECT_EQ(dynamicBuffer->GetDesc().usage, kGfxBufferUsageDynamic);
    // Switching the usage replaces both the vertex and the index buffer, since the old ones were
    // created as static.
    EXPECT_EQ(m_Device->buffersDeleted, deletedBefore + 2);
    mesh->MarkChanged(1, true);
    mesh->UploadIfDirty();
    EXPECT_EQ(mesh->GetDeviceBuffers().vertexStreams[0].buffer, dynamicBuffer);
    // Passing true also marks the indices, so two buffers are refilled.
    EXPECT_EQ(m_Device->buffersUpdated, 2);
    EXPECT_EQ(m_Device->buffersDeleted, deletedBefore + 2);
}

TEST_F(MeshFixture, AnUnreadableMeshDropsItsCopiesAndStillDraws)
{
    Mesh* mesh = NewMeshWithPositions(3);
    SetIndices(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    mesh->SetIsReadable(false);
    mesh->FinishLoad(true);
    EXPECT_EQ(mesh->GetGeometry().GetIndexCount(), 0u);
    EXPECT_EQ(mesh->GetGeometry().vertexData.GetData(), nullptr);
    // Counts and sub-mesh ranges outlive the dropped data, because drawing still needs them.
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 3u);
    DrawStreamSet set;
    EXPECT_TRUE(mesh->FillDrawStreams(set, 1, nullptr, false));
    EXPECT_NE(set.indexBuffer, nullptr);
    EXPECT_EQ(set.streamCount, 1u);
    EXPECT_NE(set.declaration, nullptr);

    Mesh* kept = NewMeshWithPositions(3);
    SetIndices(*kept, {0, 1, 2}, kPrimitiveTriangles);
    kept->SetKeepIndices(true);
    kept->SetKeepVertices(true);
    kept->FinishLoad(true);
    EXPECT_EQ(kept->GetGeometry().GetIndexCount(), 3u);
    EXPECT_NE(kept->GetGeometry().vertexData.GetData(), nullptr);
}

// Asking for draw streams also uploads a dirty mesh, as no case here uploads first. Streams are
// numbered with the mesh's own first, followed by defaults or those of the additional mesh.
TEST_F(MeshFixture, DrawStreamsAddDefaultsAndANoBufferDeviceDrawsNothing)
{
    GetGraphicsCaps().defaultVertexChannels = 0x04;
    Mesh* mesh = NewMeshWithPositions(3);
    SetIndices(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    DrawStreamSet set;
    ASSERT_TRUE(mesh->FillDrawStreams(set, 0x05, nullptr, false));
    ASSERT_EQ(set.streamCount, 2u);
    EXPECT_EQ(set.streams[1].stride, 8u);
    // This refers into a vector that can move its elements when another declaration is recorded,
    // so it must be used before the next request for streams.
    const VertexChannelsInfo& declared = m_Device->declarations.back();
    EXPECT_EQ(declared.channels[kVertexChannelColor].stream, 1);
    EXPECT_EQ(declared.channels[kVertexChannelColor].format, kComponentFormatColor);

    // An additional-streams mesh brings its own stream and channels.
    Mesh* extra = NewMesh();
    extra->ReshapeVerticesDefault(3, 1u << kVertexChannelTexCoord1);
    DrawStreamSet both;
    ASSERT_TRUE(mesh->FillDrawStreams(both, 0x11, extra, false));
    EXPECT_EQ(both.streamCount, 2u);
    EXPECT_EQ(m_Device->declarations.back().channels[kVertexChannelTexCoord1].stream, 1);

    m_Device->refuseBuffers = true;
    // A new mesh is needed here, because the first one already has its buffers and would not ask
    // the device again.
    Mesh* starved = NewMeshWithPositions(3);
    DrawStreamSet none;
    EXPECT_FALSE(starved->FillDrawStreams(none, 1, nullptr, false));
    EXPECT_EQ(none.streamCount, 0u);
    EXPECT_EQ(none.indexBuffer, nullptr);
}

// Skin buffers are made on request, one for each supported number of bones per vertex, and kept
// until the skin caches are cleared.
TEST_F(MeshFixture, SkinBuffersHoldTheWeightsPerBonesPerVertex)
{
    Mesh* mesh = NewMeshWithPositions(2);
    SetIndices(*mesh, {0, 1, 0}, kPrimitiveTriangles);
    SetSkin(*mesh, {{{0.6f, 0.2f, 0.2f, 0}, {3, 1, 2, 0}}, {{1, 0, 0, 0}, {5, 0, 0, 0}}}, 6);
    EXPECT_EQ(mesh->GetSkinBuffer(3), nullptr);
    GfxBuffer* two = mesh->GetSkinBuffer(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetBufferSize(), 32u);
    BoneWeights2 stored;
    std::memcpy(&stored, static_cast<RecordingGfxDevice::Buffer*>(two)->bytes.data(), sizeof(stored));
    // The two kept weights, 0.6 and 0.2, are divided by their sum: 0.6 / 0.8 = 0.75.
    EXPECT_FLOAT_EQ(stored.weight[0], 0.75f);
    EXPECT_EQ(stored.boneIndex[0], 3);
    EXPECT_EQ(stored.boneIndex[1], 1);
    EXPECT_EQ(mesh->GetSkinBuffer(2), two);
    EXPECT_EQ(mesh->GetSkinBuffer(4)->GetBufferSize(), 64u);
    EXPECT_EQ(mesh->GetSkinBuffer(1)->GetBufferSize(), 8u);
    const int deleted = m_Device->buffersDeleted;
    mesh->ClearSkinCaches();
    // The buffers for one, two and four bones go; the refused request for three had created none.
    EXPECT_EQ(m_Device->buffersDeleted, deleted + 3);
}

// The state flag records that colour bytes are in the device's order. It must be dropped when the
// colours become floats, and a later conversion must leave float colours alone.
TEST_F(MeshFixture, ColourOrderFollowsTheDevice)
{
    Mesh* mesh = NewMeshWithPositions(2, 1u << kVertexChannelColor);
    GetGraphicsCaps().vertexColorOrder = 1;
    mesh->ConvertColorOrder(true);
    EXPECT_NE(mesh->GetStateFlags() & Mesh::kColorsInDeviceOrder, 0);
    // Re-formatting the colours brings them back to their stored order first.
    ChannelFormat formats[kVertexChannelCount];
    uint32_t streams[kMaxVertexStreams];
    GetDefaultChannelFormats(formats);
    formats[kVertexChannelColor] = {kComponentFormatFloat, 4};
    // The current stream assignment is passed back in, so the reshape changes the colour format
    // without moving channels between streams.
    mesh->GetStreamLayout(streams);
    mesh->ReshapeVertices(2, 0x05, 1u << kVertexChannelColor, formats, streams);
    EXPECT_EQ(mesh->GetStateFlags() & Mesh::kColorsInDeviceOrder, 0);
    mesh->ConvertColorOrder(true);
    EXPECT_EQ(mesh->GetStateFlags() & Mesh::kColorsInDeviceOrder, 0);
}

// A format the device cannot read is converted while loading is finished. The number of components
// is kept, so a half position with four components becomes four floats.
TEST_F(MeshFixture, UnsupportedChannelFormatsBecomeFloatAtLoad)
{
    Mesh* mesh = NewMeshWithPositions(2);
    mesh->SetChannelFormat(kVertexChannelPosition, kComponentFormatHalf, 4);
    StrideIterator it = mesh->GetWritableGeometry().vertexData.MakeStrideIterator(kVertexChannelPosition, 1);
    EXPECT_EQ(mesh->GetVertexChannelIterator(kVertexChannelPosition, kComponentFormatFloat, 3).pointer, nullptr);
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint8_t halfMask = caps.vertexFormatDimensionMask[kComponentFormatHalf];
    caps.vertexFormatDimensionMask[kComponentFormatHalf] = 0;
    mesh->FinishLoad(false);
    // The capabilities are shared by the whole process, so the mask is put back as soon as the
    // load has used it.
    caps.vertexFormatDimensionMask[kComponentFormatHalf] = halfMask;
    (void)it;
    const ChannelInfo& position = mesh->GetGeometry().vertexData.GetChannel(kVertexChannelPosition);
    EXPECT_EQ(position.format, kComponentFormatFloat);
    EXPECT_EQ(position.dimension, 4);
    ExpectVector(Position(mesh->GetGeometry().vertexData, 1), Vector3f(1, 2, -1), "converted position");
    // A request for three floats accepts a channel of four; before the conversion it failed
    // because of the format, not the dimension.
    EXPECT_NE(mesh->GetVertexChannelIterator(kVertexChannelPosition, kComponentFormatFloat, 3).pointer, nullptr);
}
