/*
 * Round-trip tests for the mesh record: a mesh is written to a byte array, read back through the
 * native, byte-swapping and type-tree readers, and compared with its source. The packed form is
 * tested inside that record and also directly, by encoding a mesh into a CompressedMesh, damaging
 * its streams and decoding into another mesh. MakeFullMesh and ExpectSame belong together, because
 * the second checks constants that the first has set. Tests that count log messages open a
 * LogCapture just before the read or decode, so building and writing the source stay out of the
 * count.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/MeshTransfer.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
dynamic_array<uint8_t> WriteMesh(Mesh& mesh, uint32_t flags = 0)
{
    // The writer fills this array through the cache, so CompleteWriting has to run before the
    // array is returned.
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(flags);
    transfer.SetCacheWriter(cacher);
    TransferObjectData(mesh, transfer);
    transfer.CompleteWriting();
    return bytes;
}

// The swap choice is a template argument because the two orders use different transfer types.
// Every call also checks that the reader consumed the record to its last byte without an error, so
// a field missing from one side fails here even if the compared values happen to match.
template <bool kSwap>
void ReadMesh(dynamic_array<uint8_t>& bytes, Mesh& mesh, uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes);
    std::conditional_t<kSwap, BlockReadTransferSwapped, BlockReadTransferNative> transfer(flags);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    TransferObjectData(mesh, transfer);
    EXPECT_EQ(transfer.EndReading(), bytes.size());
    EXPECT_FALSE(transfer.HasError());
}

// Runs the same TransferObjectData as the writers, but records types instead of values. The tree
// therefore describes the current layout and can be used for other records of that layout.
void BuildMeshTree(Mesh& mesh, TypeTree& tree)
{
    TypeTreeBuildTransfer transfer(tree, 0);
    TransferObjectData(mesh, transfer);
}

// Returns the count of bytes consumed instead of checking it, so a caller whose tree describes the
// current layout can compare it with the record size itself.
uint64_t ReadMeshByTree(const TypeTree& tree, dynamic_array<uint8_t>& bytes, Mesh& mesh, uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), flags, kMemDefault);
    TransferObjectData(mesh, transfer);
    return transfer.EndReading();
}

// Copies a raw range into a vector so that EXPECT_EQ compares lengths and contents and prints both
// on failure.
std::vector<uint8_t> Bytes(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

class MeshSerialization : public MeshFixture
{
protected:
    // Six vertices with every common channel, two sub-meshes, a skin over two bones and one blend-shape
    // channel of two frames.
    Mesh* MakeFullMesh()
    {
        // Positions come from the helper; the mask names only the channels added to them.
        Mesh* mesh =
            NewMeshWithPositions(6, (1u << kVertexChannelNormal) | (1u << kVertexChannelColor) |
                                        (1u << kVertexChannelTexCoord0) | (1u << kVertexChannelTangent));
        mesh->SetName("full");
        VertexData& data = mesh->GetWritableGeometry().vertexData;
        for (int c : {int(kVertexChannelNormal), int(kVertexChannelTexCoord0), int(kVertexChannelTangent)})
        {
            // Channels may be interleaved, so each is walked by its own stride, and the copy below
            // takes just as many floats as the channel has components. Odd vertices get (0, 0.6,
            // 0.8, 1) and even ones (0.6, 0, -0.8, -1), which gives both signs of z and w.
            StrideIterator it = data.MakeStrideIterator(c);
            for (uint32_t v = 0; v < 6; ++v, it.pointer += it.stride)
            {
                // Unit length: the packed form keeps x and y and rebuilds z.
                const float value[4] = {v % 2 ? 0.0f : 0.6f, v % 2 ? 0.6f : 0.0f, v % 2 ? 0.8f : -0.8f,
                                        v % 2 ? 1.0f : -1.0f};
                std::memcpy(it.pointer, value, data.GetChannel(c).dimension * sizeof(float));
            }
        }
        StrideIterator color = data.MakeStrideIterator(kVertexChannelColor);
        // The largest value is 5 * 40 + 3 = 203, so no component wraps around, and each of the 24
        // bytes is different.
        for (uint32_t v = 0; v < 6; ++v, color.pointer += color.stride)
            for (int c = 0; c < 4; ++c)
                color.pointer[c] = uint8_t(v * 40 + c);
        // Ten 16-bit indices go in as one triangle list. SetIndices gives all of them to sub-mesh
        // 0, so its count is cut to the first six below and the last four are left for the strip.
        SetIndices(*mesh, {0, 1, 2, 3, 4, 5, 0, 2, 4, 5}, kPrimitiveTriangles);
        MeshGeometry& geometry = mesh->GetWritableGeometry();
        geometry.subMeshes[0].indexCount = 6;
        SubMesh strip;
        // Offsets are in bytes: six indices of two bytes come before the strip. Its four indices
        // end at 12 + 4 * 2 = 20, exactly the buffer size.
        strip.firstByte = 12;
        strip.indexCount = 4;
        strip.topology = kPrimitiveTriangleStrip;
        strip.firstVertex = 0;
        strip.vertexCount = 6;
        strip.localAABB = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
        geometry.subMeshes.push_back(strip);
        // One entry per vertex, with weights that sum to 1: bone 1 takes 0.75 and bone 0 takes
        // 0.25. A skin of any other length is dropped on reading.
        geometry.skin.resize_initialized(6, BoneWeights4{{0.75f, 0.25f, 0, 0}, {1, 0, 0, 0}});
        // Sixteen different elements, so a transposed or shifted matrix can't compare equal.
        Matrix4x4f pose;
        for (int i = 0; i < 16; ++i)
            pose[i] = float(i);
        geometry.bindPoses.push_back(pose);
        geometry.bindPoses.push_back(pose);
        // There must be one hash per bind pose. The reader drops both poses and skin when these
        // counts differ.
        mesh->GetBoneNameHashes().push_back(111);
        mesh->GetBoneNameHashes().push_back(222);
        mesh->SetRootBoneNameHash(333);
        BlendShapeData& shapes = mesh->GetBlendShapes();
        // Each entry holds position, normal and tangent deltas, then the mesh vertex it applies
        // to; 4 and 5 are valid for six vertices.
        shapes.vertices.push_back({Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0), 4});
        shapes.vertices.push_back({Vector3f(0, 2, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 0), 5});
        // Each frame names its first shape vertex and its count, so the two frames cover entries 0
        // and 1. The flags differ between the frames, which exposes swapped normal and tangent
        // flags.
        shapes.shapes.push_back({0, 1, true, false});
        shapes.shapes.push_back({1, 1, false, true});
        // One full weight per frame, in frame order.
        shapes.fullWeights.push_back(50);
        shapes.fullWeights.push_back(100);
        MeshBlendShapeChannel channel;
        channel.name.assign("smile", kMemString);
        channel.nameHash = ComputeCRC32("smile", 5);
        channel.frameIndex = 0;
        channel.frameCount = 2;
        shapes.channels.push_back(channel);
        mesh->AssignBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
        mesh->SetMeshUsageFlags(6);
        return mesh;
    }

    // Compares partly with the other mesh and partly with literals from MakeFullMesh, so both
    // arguments must descend from that mesh. A failed ASSERT only leaves this helper; the calling
    // test goes on.
    static void ExpectSame(Mesh& read, Mesh& written)
    {
        const MeshGeometry& a = read.GetGeometry();
        const MeshGeometry& b = written.GetGeometry();
        EXPECT_STREQ(read.GetName(), written.GetName());
        // Equal counts are asserted first because the loop indexes both arrays by the size of one.
        ASSERT_EQ(a.subMeshes.size(), b.subMeshes.size());
        for (size_t i = 0; i < a.subMeshes.size(); ++i)
        {
            EXPECT_EQ(a.subMeshes[i].firstByte, b.subMeshes[i].firstByte);
            EXPECT_EQ(a.subMeshes[i].indexCount, b.subMeshes[i].indexCount);
            EXPECT_EQ(a.subMeshes[i].topology, b.subMeshes[i].topology);
            EXPECT_EQ(a.subMeshes[i].localAABB.m_Extent.y, b.subMeshes[i].localAABB.m_Extent.y);
        }
        EXPECT_EQ(Bytes(a.indexBuffer.data(), a.indexBuffer.size()),
                  Bytes(b.indexBuffer.data(), b.indexBuffer.size()));
        // A skin entry is four float weights and four 32-bit bone numbers, 32 bytes; a bind pose
        // is sixteen floats, 64 bytes. Comparing bytes demands exact values, so this helper suits
        // raw copies but not packed ones.
        EXPECT_EQ(Bytes(a.skin.data(), a.skin.size() * 32), Bytes(b.skin.data(), b.skin.size() * 32));
        EXPECT_EQ(Bytes(a.bindPoses.data(), a.bindPoses.size() * 64),
                  Bytes(b.bindPoses.data(), b.bindPoses.size() * 64));
        EXPECT_EQ(read.GetBoneNameHashes().size(), 2u);
        EXPECT_EQ(read.GetBoneNameHashes()[1], 222u);
        EXPECT_EQ(read.GetRootBoneNameHash(), 333u);
        // Guards the byte comparison below and shows that the channel layout takes the same room
        // in both meshes.
        ASSERT_EQ(a.vertexData.GetDataSize(), b.vertexData.GetDataSize());
        EXPECT_EQ(a.vertexData.GetChannelMask(), b.vertexData.GetChannelMask());
        EXPECT_EQ(Bytes(a.vertexData.GetData(), a.vertexData.GetDataSize()),
                  Bytes(b.vertexData.GetData(), b.vertexData.GetDataSize()));
        EXPECT_EQ(read.GetBounds().m_Center.x, 1);
        EXPECT_EQ(read.GetMeshUsageFlags(), 6);
        const BlendShapeData& shapes = read.GetBlendShapes();
        ASSERT_EQ(shapes.channels.size(), 1u);
        EXPECT_STREQ(shapes.channels[0].name.c_str(), "smile");
        EXPECT_EQ(shapes.channels[0].nameHash, ComputeCRC32("smile", 5));
        EXPECT_EQ(shapes.channels[0].frameCount, 2);
        ASSERT_EQ(shapes.fullWeights.size(), 2u);
        EXPECT_EQ(shapes.fullWeights[0], 50);
        EXPECT_EQ(shapes.fullWeights[1], 100);
        ASSERT_EQ(shapes.shapes.size(), 2u);
        EXPECT_EQ(shapes.shapes[1].firstVertex, 1u);
        EXPECT_FALSE(shapes.shapes[1].hasNormals);
        EXPECT_TRUE(shapes.shapes[1].hasTangents);
        ASSERT_EQ(shapes.vertices.size(), 2u);
        EXPECT_EQ(shapes.vertices[1].tangent.x, 2);
        EXPECT_EQ(shapes.vertices[1].index, 5u);
    }
};
} // namespace

TEST_F(MeshSerialization, EveryReaderGivesBackWhatWasWritten)
{
    Mesh* written = MakeFullMesh();
    // Makes the device want another colour order, so that the conversion below really changes the
    // mesh. The fixture's TearDown sets this global back to 0.
    GetGraphicsCaps().vertexColorOrder = 1;
    written->ConvertColorOrder(true);
    ASSERT_NE(written->GetStateFlags() & Mesh::kColorsInDeviceOrder, 0);
    dynamic_array<uint8_t> bytes = WriteMesh(*written);
    // Writing must not disturb the mesh in memory: its colours are still in device order
    // afterwards.
    EXPECT_NE(written->GetStateFlags() & Mesh::kColorsInDeviceOrder, 0);
    // The stored record holds colours in the normal order, whatever the mesh held. The source is
    // turned back here because ExpectSame compares vertex bytes, which would otherwise differ in
    // the colours.
    written->RestoreColorOrder(true);
    TypeTree tree(kMemTypeTree);
    BuildMeshTree(*written, tree);

    LogCapture log;
    Mesh* native = NewMesh();
    ReadMesh<false>(bytes, *native);
    ExpectSame(*native, *written);
    Mesh* byTree = NewMesh();
    EXPECT_EQ(ReadMeshByTree(tree, bytes, *byTree), bytes.size());
    ExpectSame(*byTree, *written);
    EXPECT_TRUE(log.Entries().empty());

    // Writing again gives the same bytes; a remap pass changes nothing.
    ReferenceRemapTransfer remap(0, nullptr, false);
    // Runs on the mesh that was just read, before it is written again, so a change made by this
    // pass would show up in the bytes.
    TransferObjectData(*native, remap);
    EXPECT_EQ(Bytes(WriteMesh(*native).data(), bytes.size()), Bytes(bytes.data(), bytes.size()));
}

TEST_F(MeshSerialization, OtherByteOrderSwapsIndicesWordsAndVertices)
{
    Mesh* expected = MakeFullMesh();
    // What a writer of the other order holds: its indices and vertex floats in its own order.
    Mesh* foreign = MakeFullMesh();
    // The index buffer and vertex data are swapped on the mesh itself, and SwapDataByTypeTree then
    // turns the typed numbers of the record. Only both steps together give a record wholly in the
    // other order.
    foreign->SwapIndexBytes();
    foreign->GetWritableGeometry().vertexData.SwapByteOrder();
    dynamic_array<uint8_t> bytes = WriteMesh(*foreign);
    TypeTree tree(kMemTypeTree);
    BuildMeshTree(*foreign, tree);
    dynamic_array<uint8_t> byTreeBytes = bytes;
    // Swaps in place, guided by a tree that must therefore exist already. From here on, bytes is
    // in the foreign order for both readers below.
    SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size());

    Mesh* swapped = NewMesh();
    ReadMesh<true>(bytes, *swapped);
    ExpectSame(*swapped, *expected);
    Mesh* byTree = NewMesh();
    // The tree reader learns of the foreign order from a flag, where ReadMesh takes it as a
    // template argument.
    EXPECT_EQ(ReadMeshByTree(tree, bytes, *byTree, kSwapEndianess), bytes.size());
    ExpectSame(*byTree, *expected);
}

TEST_F(MeshSerialization, CompressedMeshIsWrittenPackedAndRebuilt)
{
    Mesh* written = MakeFullMesh();
    written->SetMeshCompression(2);
    dynamic_array<uint8_t> bytes = WriteMesh(*written);
    TypeTree tree(kMemTypeTree);
    BuildMeshTree(*written, tree);

    // The packed record as the reader sees it: raw arrays empty, sizes of the medium row.
    CompressedMesh packed;
    // Encodes the mesh a second time on its own, since the bit sizes can't be seen from the
    // finished record. The level given here has to match the one set on the mesh.
    packed.Encode(*written, GetMeshCompressionSettings(2));
    EXPECT_EQ(packed.m_Vertices.m_BitSize, 16);
    EXPECT_EQ(packed.m_Normals.m_BitSize, 8);
    EXPECT_EQ(packed.m_FloatColors.m_BitSize, 6);
    EXPECT_EQ(packed.m_UV.m_BitSize, 10);
    EXPECT_EQ(packed.m_UVInfo, 0x5u);
    // The same mesh without compression is the yardstick, so the packed record must be shorter
    // even for six vertices.
    EXPECT_LT(bytes.size(), WriteMesh(*MakeFullMesh()).size());

    Mesh* read = NewMesh();
    ReadMesh<false>(bytes, *read);
    const MeshGeometry& a = read->GetGeometry();
    const MeshGeometry& b = written->GetGeometry();
    ASSERT_EQ(a.vertexData.GetVertexCount(), 6u);
    EXPECT_EQ(a.vertexData.GetChannelMask(), b.vertexData.GetChannelMask());
    // Triangles are packed without loss, so indices are compared exactly while vertex values only
    // need to be close.
    EXPECT_EQ(Bytes(a.indexBuffer.data(), a.indexBuffer.size()),
              Bytes(b.indexBuffer.data(), b.indexBuffer.size()));
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        // Colours are bytes, not floats, and reading them through As<float> would be meaningless.
        // They are checked after the loop.
        if (!b.vertexData.HasChannel(c) || c == kVertexChannelColor)
            continue;
        StrideIterator x = a.vertexData.MakeStrideIterator(c), y = b.vertexData.MakeStrideIterator(c);
        for (uint32_t v = 0; v < 6; ++v, x.pointer += x.stride, y.pointer += y.stride)
            for (int k = 0; k < b.vertexData.GetChannel(c).dimension; ++k)
                EXPECT_NEAR(x.As<float>()[k], y.As<float>()[k], 0.02f) << c << " " << v;
    }
    StrideIterator color = a.vertexData.MakeStrideIterator(kVertexChannelColor);
    // Vertex 5, component 2 was set to 5 * 40 + 2 = 202. Six bits give 64 levels, so neighbouring
    // levels lie at most about 255 / 63 = 4 apart.
    EXPECT_NEAR(color.pointer[color.stride * 5 + 2], 202, 4);
    ASSERT_EQ(a.skin.size(), 6u);
    // Weights are stored in steps of 1/31: 0.75 * 31 = 23.25 becomes 23, and the second weight
    // gets the remaining 8, so the sum is still 1.
    EXPECT_NEAR(a.skin[3].weight[0], 23.0f / 31, 1e-6);
    EXPECT_NEAR(a.skin[3].weight[1], 8.0f / 31, 1e-6);
    EXPECT_EQ(a.skin[3].boneIndex[0], 1);

    // An in-memory copy moves the raw arrays and neither packs nor unpacks.
    Mesh* copy = NewMesh();
    // The flag must be given to both the writer and the reader, as it decides which form the
    // record has. The exact comparison below would fail if the values had gone through the packed
    // form.
    dynamic_array<uint8_t> raw = WriteMesh(*written, kInMemoryObjectCopy);
    ReadMesh<false>(raw, *copy, kInMemoryObjectCopy);
    ExpectSame(*copy, *written);
    // The compression level itself is still carried over, so the copy will be packed when it is
    // later written without the flag.
    EXPECT_EQ(copy->GetMeshCompression(), 2);
}

namespace
{
// The first layouts: a strip flag on sub-meshes, per-channel arrays instead of the vertex record.
struct OldSubMesh
{
    // Declares the same type name as the current sub-mesh, so the tree built from this struct
    // looks like an old record of that type.
    DECLARE_SERIALIZE_TYPE("SubMesh")
    uint32_t firstByte = 0, indexCount = 3;
    int32_t topology = 2;
    // With this flag set the reader must produce a strip; the test later clears it to get plain
    // triangles.
    uint32_t isTriStrip = 1;
    // The order of these calls is the stored layout, since both the tree and the bytes are made by
    // this method.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(firstByte);
        TRANSFER(indexCount);
        TRANSFER(topology);
        TRANSFER(isTriStrip);
    }
};

struct OldMesh
{
    // Takes the current mesh's type name for the same reason as OldSubMesh.
    DECLARE_SERIALIZE_TYPE("Mesh")
    core::string m_Name = core::string("old");
    dynamic_array<OldSubMesh> m_SubMeshes{1, kMemDefault};
    uint8_t m_MeshCompression = 0;
    // Three 16-bit indices, low byte first: 0, 1 and 3. That matches the sub-mesh's indexCount of
    // 3, and 3 is the last of the four vertices.
    dynamic_array<uint8_t> m_IndexBuffer{{0, 0, 1, 0, 3, 0}, kMemDefault};
    dynamic_array<Vector3f> m_Vertices{
        {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0), Vector3f(4, 0, 0)}, kMemDefault};
    // Deliberately shorter than the four vertices: vertices 2 and 3 have no stored coordinate and
    // must read as zero.
    dynamic_array<Vector2f> m_UV{{Vector2f(0.5f, 0.5f), Vector2f(0.25f, 0.75f)}, kMemDefault};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Labels the layout with its version number, which becomes part of what the tree reader is
        // given.
        transfer.SetVersion(5);
        TRANSFER(m_Name);
        TRANSFER(m_SubMeshes);
        TRANSFER(m_MeshCompression);
        // The byte-sized fields before this point can end at any offset. As tree and bytes both
        // come from this method, they agree on the padding.
        transfer.Align();
        TRANSFER(m_IndexBuffer);
        transfer.Align();
        TRANSFER(m_Vertices);
        TRANSFER(m_UV);
    }
};
} // namespace

TEST_F(MeshSerialization, OldLayoutsAreConvertedByTheTreeReader)
{
    OldMesh old;
    old.m_SubMeshes[0].isTriStrip = 1;
    TypeTree tree(kMemTypeTree);
    BuildTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    Mesh* mesh = NewMesh();
    ReadMeshByTree(tree, bytes, *mesh);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    // Only the arrays present in the old record become channels; no normal, tangent or colour
    // channel appears.
    EXPECT_EQ(mesh->GetChannelMask(), (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0));
    const VertexData& data = mesh->GetGeometry().vertexData;
    // Vertex 3 has x = 4 in the old array, which shows that the separate arrays were spread over
    // the right vertices.
    EXPECT_EQ(data.MakeStrideIterator(kVertexChannelPosition, 3).As<float>()[0], 4);
    EXPECT_EQ(data.MakeStrideIterator(kVertexChannelTexCoord0, 1).As<float>()[1], 0.75f);
    // Vertex 3 lies beyond the two stored coordinates, so it is filled with zero.
    EXPECT_EQ(data.MakeStrideIterator(kVertexChannelTexCoord0, 3).As<float>()[0], 0);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(mesh->GetSubMesh(0).topology, uint32_t(kPrimitiveTriangleStrip));

    old.m_SubMeshes[0].isTriStrip = 0;
    old.m_SubMeshes[0].topology = 1;
    // Only values have changed, not the layout, so the tree built above also describes this
    // record.
    dynamic_array<uint8_t> notStrip = WriteToBytes(old);
    Mesh* triangles = NewMesh();
    ReadMeshByTree(tree, notStrip, *triangles);
    EXPECT_EQ(triangles->GetSubMesh(0).topology, uint32_t(kPrimitiveTriangles));
}

TEST(MeshMatrixLayout, StoredRowByRow)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = 0;
    // Row 0, column 3. Memory is column by column, so it sits at 3 * 4 + 0 = 12; stored row by row
    // it is at 0 * 4 + 3 = 3. Likewise (1, 0) is element 1 in memory and element 4 in the record.
    m.Get(0, 3) = 5;
    m.Get(1, 0) = 7;
    dynamic_array<uint8_t> bytes = WriteToBytes(m);
    float stored[16];
    std::memcpy(stored, bytes.data(), sizeof(stored));
    EXPECT_EQ(stored[3], 5); // e03
    EXPECT_EQ(stored[4], 7); // e10
    EXPECT_EQ(m[12], 5);
    EXPECT_EQ(m[1], 7);
}

TEST_F(MeshSerialization, DamagedRecordsAreReportedAndDropped)
{
    // The damage is done to a complete mesh before it is written. The byte stream stays well
    // formed and only its contents disagree, which is why ReadMesh still expects no transfer
    // error.
    struct Case
    {
        const char* name;
        std::function<void(Mesh&)> damage;
        std::function<void(Mesh&)> check;
    };
    // Each entry breaks one rule between two arrays. For example, 40 indices from byte 12 would
    // end at 12 + 80 = 92 in a buffer of 20 bytes, and frame 1 with two vertices would end at
    // entry 3 of 2. The blend-shape cases each look at a different array, because one fault
    // empties the whole set.
    const Case cases[] = {
        {"sub-mesh past the indices", [](Mesh& m) { m.GetWritableGeometry().subMeshes[1].indexCount = 40; },
         [](Mesh& m) { EXPECT_EQ(m.GetSubMeshCount(), 1); }},
        {"unknown topology", [](Mesh& m) { m.GetWritableGeometry().subMeshes[0].topology = 9; },
         [](Mesh& m)
         {
             // Only the broken sub-mesh goes. The strip moves up to slot 0, so sub-mesh numbers
             // can change on reading.
             EXPECT_EQ(m.GetSubMeshCount(), 1);
             EXPECT_EQ(m.GetSubMesh(0).topology, uint32_t(kPrimitiveTriangleStrip));
         }},
        {"index past the vertices", [](Mesh& m) { m.GetWritableGeometry().GetIndices()[2] = 6; },
         [](Mesh& m)
         {
             // Valid indices are 0 to 5. One bad index costs the whole buffer, and no sub-mesh may
             // remain that points into it.
             EXPECT_EQ(m.GetSubMeshCount(), 0);
             EXPECT_TRUE(m.GetGeometry().indexBuffer.empty());
         }},
        {"skin shorter than the vertices",
         [](Mesh& m) { m.GetWritableGeometry().skin.resize_uninitialized(5); },
         [](Mesh& m) { EXPECT_TRUE(m.GetGeometry().skin.empty()); }},
        {"negative bone", [](Mesh& m) { m.GetWritableGeometry().skin[2].boneIndex[1] = -1; },
         [](Mesh& m) { EXPECT_TRUE(m.GetGeometry().skin.empty()); }},
        {"bind poses without names", [](Mesh& m) { m.GetBoneNameHashes().resize_uninitialized(1); },
         [](Mesh& m)
         {
             // One hash for two poses leaves the bones without a full set of names. The skin
             // refers to those bones, so it is dropped with them.
             EXPECT_TRUE(m.GetGeometry().bindPoses.empty());
             EXPECT_TRUE(m.GetGeometry().skin.empty());
         }},
        {"shape vertex past the vertices", [](Mesh& m) { m.GetBlendShapes().vertices[0].index = 6; },
         [](Mesh& m) { EXPECT_TRUE(m.GetBlendShapes().channels.empty()); }},
        {"frame past the shape vertices", [](Mesh& m) { m.GetBlendShapes().shapes[1].vertexCount = 2; },
         [](Mesh& m) { EXPECT_TRUE(m.GetBlendShapes().shapes.empty()); }},
        {"channel past the frames", [](Mesh& m) { m.GetBlendShapes().channels[0].frameCount = 3; },
         [](Mesh& m) { EXPECT_TRUE(m.GetBlendShapes().vertices.empty()); }},
        {"full weights short", [](Mesh& m) { m.GetBlendShapes().fullWeights.resize_uninitialized(1); },
         [](Mesh& m) { EXPECT_TRUE(m.GetBlendShapes().fullWeights.empty()); }},
    };
    for (const Case& c : cases)
    {
        // A fresh mesh for each case, so damage never adds up.
        Mesh* written = MakeFullMesh();
        c.damage(*written);
        dynamic_array<uint8_t> bytes = WriteMesh(*written);
        LogCapture log;
        Mesh* read = NewMesh();
        ReadMesh<false>(bytes, *read);
        // One fault gives exactly one message, even where several arrays are dropped. It is an
        // ASSERT because the next line reads entry 0.
        ASSERT_EQ(log.Entries().size(), 1u) << c.name;
        EXPECT_NE(log.Entries()[0].message.find("Mesh 'full'"), std::string::npos) << c.name;
        c.check(*read);
        // The vertices survive each of these faults.
        EXPECT_EQ(read->GetVertexCount(), 6u) << c.name;
    }
}

// Meshes larger than one decoding block come back whole: every vertex of every channel, with its signs
// and its texture set at the right place of the shared stream.
TEST_F(MeshSerialization, LargePackedMeshesComeBackWhole)
{
    const uint32_t n = 1302; // the last block ends off a multiple of four
    const uint32_t channels = (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent) |
                              (1u << kVertexChannelTexCoord0) | (1u << kVertexChannelTexCoord1) |
                              (1u << kVertexChannelColor);
    Mesh* source = NewMeshWithPositions(n, channels);
    VertexData& data = source->GetWritableGeometry().vertexData;
    // A repeatable value within 0.7 of zero that varies with vertex, channel and component, so
    // data from the wrong place is unlikely to match.
    auto value = [](uint32_t v, int c, int k) { return std::sin(float(v * 7 + c * 13 + k * 3)) * 0.7f; };
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (!data.HasChannel(c) || c == kVertexChannelColor)
            continue;
        // This also overwrites the helper's positions, which would run up to 2602. The smaller
        // range keeps the packing steps well below the tolerance of 0.02.
        StrideIterator it = data.MakeStrideIterator(c);
        for (uint32_t v = 0; v < n; ++v, it.pointer += it.stride)
            for (int k = 0; k < data.GetChannel(c).dimension; ++k)
                it.As<float>()[k] = value(v, c, k);
    }
    // Unit normals and tangents with both signs of z and w; z away from 0, where rebuilding it from x and
    // y loses the precision the comparison asks for.
    for (int c : {int(kVertexChannelNormal), int(kVertexChannelTangent)})
    {
        StrideIterator it = data.MakeStrideIterator(c);
        for (uint32_t v = 0; v < n; ++v, it.pointer += it.stride)
        {
            float* f = it.As<float>();
            // The magnitude of z is now between 0.5 and 1.2 while x and y stay within 0.7, so
            // after scaling to unit length it is still at least 0.5 / sqrt(0.25 + 0.49 + 0.49),
            // about 0.45.
            f[2] = f[2] >= 0 ? f[2] + 0.5f : f[2] - 0.5f;
            const float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
            for (int k = 0; k < 3; ++k)
                f[k] /= length;
            if (c == kVertexChannelTangent)
                f[3] = v % 3 == 0 ? 1.0f : -1.0f;
        }
    }
    CompressedMesh packed;
    packed.Encode(*source, GetMeshCompressionSettings(1));
    Mesh* read = NewMesh();
    ASSERT_TRUE(packed.Decode(*read));
    const VertexData& out = read->GetGeometry().vertexData;
    ASSERT_EQ(out.GetVertexCount(), n);
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (!data.HasChannel(c) || c == kVertexChannelColor)
            continue;
        ASSERT_TRUE(out.HasChannel(c)) << c;
        StrideIterator x = out.MakeStrideIterator(c), y = data.MakeStrideIterator(c);
        // Misses are counted so that a broken channel reports one failure instead of thousands.
        int misses = 0;
        for (uint32_t v = 0; v < n; ++v, x.pointer += x.stride, y.pointer += y.stride)
            for (int k = 0; k < data.GetChannel(c).dimension; ++k)
                misses += std::fabs(x.As<float>()[k] - y.As<float>()[k]) > 0.02f;
        EXPECT_EQ(misses, 0) << "channel " << c;
    }
}

TEST_F(MeshSerialization, CorruptCompressedMeshesLeaveTheMesh)
{
    Mesh* source = MakeFullMesh();
    struct Case
    {
        const char* name;
        std::function<void(CompressedMesh&)> damage;
    };
    const Case cases[] = {
        {"2n - 1 normals", [](CompressedMesh& c) { c.m_Normals.m_NumItems -= 1; }},
        {"positions not in threes", [](CompressedMesh& c) { c.m_Vertices.m_NumItems -= 1; }},
        {"colours not four per vertex", [](CompressedMesh& c) { c.m_FloatColors.m_NumItems = 5; }},
        {"tangent signs short", [](CompressedMesh& c) { c.m_TangentSigns.m_NumItems = 6; }},
        {"index past the vertices",
         [](CompressedMesh& c) {
             // Replaces the whole index stream with a single triangle whose last index is one past
             // the six vertices.
             c.m_Triangles.Pack16(std::vector<uint16_t>{0, 1, 6}.data(), 3);
         }},
        {"bit size above 32", [](CompressedMesh& c) { c.m_Weights.m_BitSize = 33; }},
        {"stream shorter than its items", [](CompressedMesh& c) { c.m_UV.m_Data.resize_uninitialized(1); }},
        // Constant streams store no bits: their counts alone must stay within what 16-bit indices reach.
        {"constant positions past 65536 vertices",
         [](CompressedMesh& c)
         {
             // The other per-vertex streams are emptied so that they can't be rejected first for
             // disagreeing with the new vertex count.
             for (PackedBitVectorFloat* v : {&c.m_Normals, &c.m_Tangents, &c.m_FloatColors})
                 v->Clear();
             c.m_NormalSigns.Clear();
             c.m_TangentSigns.Clear();
             c.m_Vertices.Clear();
             // 65537 vertices of three values each, one more than the 65536 that 16-bit indices
             // can address. The count is set after Clear, so the stream claims items without
             // holding data.
             c.m_Vertices.m_NumItems = 3 * 65537;
         }},
    };
    for (const Case& c : cases)
    {
        CompressedMesh packed;
        packed.Encode(*source, GetMeshCompressionSettings(1));
        c.damage(packed);
        // The target starts with two vertices, a count the six-vertex source can't produce.
        // Finding two afterwards shows that Decode checked the streams before touching the mesh.
        Mesh* target = NewMeshWithPositions(2);
        LogCapture log;
        EXPECT_FALSE(packed.Decode(*target)) << c.name;
        ASSERT_EQ(log.Entries().size(), 1u) << c.name;
        EXPECT_EQ(log.Entries()[0].message, "Corrupt compressed mesh") << c.name;
        EXPECT_EQ(target->GetVertexCount(), 2u) << c.name;
    }
}

TEST_F(MeshSerialization, SkinWeightsAndColourRanges)
{
    struct Case
    {
        BoneWeights4 in;
        std::vector<uint32_t> weights, bones;
        float decoded[4];
    };
    // Weights are stored in 31sts and stop once they sum to 31. For 0.5 and 0.5 that is 15 and 16;
    // a single full weight is just 31. With four bones only three weights are stored, 7 + 7 + 7 =
    // 21, and the fourth is the remaining 10.
    const Case cases[] = {
        {{{0.5f, 0.5f, 0, 0}, {3, 4, 0, 0}}, {15, 16}, {3, 4}, {15.0f / 31, 16.0f / 31, 0, 0}},
        {{{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}},
         {7, 7, 7},
         {1, 2, 3, 4},
         {7.0f / 31, 7.0f / 31, 7.0f / 31, 10.0f / 31}},
        {{{1, 0, 0, 0}, {9, 0, 0, 0}}, {31}, {9}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = NewMeshWithPositions(2);
        // Both vertices get the same skin. Entries vary in length, so the second decodes correctly
        // only if the first consumed exactly its own share.
        mesh->GetWritableGeometry().skin.resize_initialized(2, c.in);
        CompressedMesh packed;
        packed.Encode(*mesh, GetMeshCompressionSettings(1));
        std::vector<uint32_t> weights(packed.m_Weights.m_NumItems), bones(packed.m_BoneIndices.m_NumItems);
        packed.m_Weights.Unpack32(weights.data());
        packed.m_BoneIndices.Unpack32(bones.data());
        std::vector<uint32_t> expectedWeights = c.weights, expectedBones = c.bones;
        // The streams hold the two vertices one after the other, so the expected values are simply
        // repeated.
        expectedWeights.insert(expectedWeights.end(), c.weights.begin(), c.weights.end());
        expectedBones.insert(expectedBones.end(), c.bones.begin(), c.bones.end());
        EXPECT_EQ(weights, expectedWeights);
        EXPECT_EQ(bones, expectedBones);
        Mesh* decoded = NewMesh();
        ASSERT_TRUE(packed.Decode(*decoded));
        ASSERT_EQ(decoded->GetGeometry().skin.size(), 2u);
        for (int s = 0; s < 4; ++s)
            EXPECT_NEAR(decoded->GetGeometry().skin[1].weight[s], c.decoded[s], 1e-6);
        EXPECT_EQ(decoded->GetGeometry().skin[1].boneIndex[0], c.in.boneIndex[0]);
    }

    // Streams that disagree with the vertex count fill what they can and leave the rest zero.
    Mesh* mesh = NewMeshWithPositions(3);
    mesh->GetWritableGeometry().skin.resize_initialized(3, BoneWeights4{{1, 0, 0, 0}, {2, 0, 0, 0}});
    CompressedMesh uneven;
    uneven.Encode(*mesh, GetMeshCompressionSettings(1));
    // Three tens sum to 30, so by the rule above a vertex takes three of them and gets 1/31 as its
    // fourth weight. Three vertices use nine values and leave five over.
    const uint32_t many[] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 31, 31, 31};
    uneven.m_Weights.Pack32(many, 14);
    // A single bone number for entries that need four each: vertex 0 gets it as its first bone,
    // and nothing is left for vertex 1.
    const uint32_t fewBones[] = {5};
    uneven.m_BoneIndices.Pack32(fewBones, 1);
    Mesh* decoded = NewMesh();
    // Unlike the counts in the corrupt cases, uneven skin streams are accepted.
    ASSERT_TRUE(uneven.Decode(*decoded));
    ASSERT_EQ(decoded->GetGeometry().skin.size(), 3u);
    EXPECT_EQ(decoded->GetGeometry().skin[0].boneIndex[0], 5);
    EXPECT_EQ(decoded->GetGeometry().skin[1].boneIndex[0], 0);

    // Colours: a range inside [0, 1] decodes to bytes, one outside to floats; byte colours of up to 8
    // stored bits go through a code table, wider ones through floats, with the same bytes.
    for (float low : {0.0f, -0.5f})
        for (int bits : {8, 12})
        {
            SCOPED_TRACE(::testing::Message() << low << ", " << bits << " bits");
            CompressedMesh colors;
            // Two vertices of four components. Only the first value varies between runs, and it
            // alone decides whether the range leaves [0, 1].
            const float values[8] = {low, 0.25f, 0.5f, 1, 1, 1, 1, 1};
            // Two equal positions give the mesh its vertex count, against which the colours are
            // decoded.
            colors.m_Vertices.Pack(std::vector<float>(6, 1.0f).data(), 3, 12, 2, 16, false);
            colors.m_FloatColors.Pack(values, 4, 16, 2, bits, false);
            Mesh* target = NewMesh();
            ASSERT_TRUE(colors.Decode(*target));
            const ChannelInfo& info = target->GetGeometry().vertexData.GetChannel(kVertexChannelColor);
            EXPECT_EQ(info.format, low < 0 ? kComponentFormatFloat : kComponentFormatColor);
            EXPECT_EQ(info.dimension, 4);
            StrideIterator it = target->GetGeometry().vertexData.MakeStrideIterator(kVertexChannelColor);
            if (low < 0)
                EXPECT_NEAR(it.As<float>()[0], -0.5f, 0.01f);
            else
            {
                // Rounded to the nearest byte: 0.25 * 255 = 63.75 gives 64 and 0.5 * 255 = 127.5
                // gives 128. Both bit sizes must agree on these.
                const uint8_t expected[8] = {0, 64, 128, 255, 255, 255, 255, 255};
                for (int k = 0; k < 8; ++k)
                    EXPECT_EQ(it.pointer[(k / 4) * it.stride + k % 4], expected[k]) << k;
            }
        }

    // A damaged colour range whose values are not numbers still passes as byte colours: each becomes 0.
    for (int bits : {8, 12})
    {
        SCOPED_TRACE(::testing::Message() << "non-finite range, " << bits << " bits");
        CompressedMesh colors;
        const float values[8] = {0.25f, 0.25f, 0.5f, 1, 1, 1, 1, 1};
        colors.m_Vertices.Pack(std::vector<float>(6, 1.0f).data(), 3, 12, 2, 16, false);
        colors.m_FloatColors.Pack(values, 4, 16, 2, bits, false);
        // The range is damaged after packing, so the stored codes stay valid. Scaling them by an
        // infinite range gives minus infinity or, for code 0, NaN, and neither has a defined
        // conversion to a byte.
        colors.m_FloatColors.m_Start = 0.5f;
        colors.m_FloatColors.m_Range = -std::numeric_limits<float>::infinity();
        Mesh* target = NewMesh();
        ASSERT_TRUE(colors.Decode(*target));
        // Asserted first because the loop below reads the channel as bytes.
        ASSERT_EQ(target->GetGeometry().vertexData.GetChannel(kVertexChannelColor).format, kComponentFormatColor);
        StrideIterator it = target->GetGeometry().vertexData.MakeStrideIterator(kVertexChannelColor);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(it.pointer[(k / 4) * it.stride + k % 4], 0) << k;
    }
}
