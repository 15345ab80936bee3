/*
 * Checks the sprite render record: reading its older stored layout, sharing its geometry and
 * device buffers by reference count, and the names and formats drawing needs. The old layout is
 * imitated by small templates that are written to bytes along with their type tree and read back
 * into the current record. The sharing tests hold extra references, as a job or a draw would, and
 * check that a change goes to a private copy while the other holders keep theirs. Each acquired
 * reference has to be released once by whoever acquired it.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/DeviceBuffers/MeshDeviceBuffers.h"
#include "Runtime/Meshes/Sprites/SpriteMeshOperations.h"
#include "Runtime/Meshes/Sprites/SpriteRenderData.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
// The vertex of the layout before the vertex record, in either of its versions.
template <int kVersion>
struct OldSpriteVertex
{
    // The stored type name is that of the real vertex, not of this template, because the type tree
    // is built from it.
    DECLARE_SERIALIZE_TYPE("SpriteVertex")
    Vector3f pos;
    Vector2f uv;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        TRANSFER(pos);
        // Only version 1 stores uv. In version 2 the member still exists in memory but is not
        // written to the stream.
        if (kVersion == 1)
            TRANSFER(uv);
    }
};

// Render data as the first layout stored it: vertices and indices instead of the geometry record.
template <int kVertexVersion>
struct OldSpriteRenderData
{
    DECLARE_SERIALIZE_TYPE("SpriteRenderData")
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    dynamic_array<OldSpriteVertex<kVertexVersion>> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> indices{kMemTempAlloc};
    // Values that differ from each other, so the test can tell that the rectangle was read and its
    // fields not swapped.
    Rectf textureRect = Rectf(1, 2, 3, 4);
    uint32_t settingsRaw = 8;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of the transfers below is the order of the bytes. An odd number of 16-bit
        // indices would end off a four-byte boundary, hence the Align before the rectangle.
        transfer.SetVersion(1);
        TRANSFER(texture);
        TRANSFER(alphaTexture);
        TRANSFER(vertices);
        TRANSFER(indices);
        transfer.Align();
        TRANSFER(textureRect);
        TRANSFER(settingsRaw);
    }
};

template <int kVertexVersion>
void ReadOld(OldSpriteRenderData<kVertexVersion>& old, SpriteRenderData& data)
{
    // The tree describes the old fields and versions; reading through it lets the current record
    // match fields by description and convert what it no longer has.
    TypeTree tree(kMemTypeTree);
    BuildTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    ReadByTree(tree, bytes, data);
}

template <int kVertexVersion>
OldSpriteRenderData<kVertexVersion> MakeOldQuad()
{
    OldSpriteRenderData<kVertexVersion> old;
    // Vertex 3 becomes position (3, -3, 0) with uv (0.75, 0.25), the numbers the conversion test
    // looks for.
    for (int v = 0; v < 4; ++v)
        old.vertices.push_back({Vector3f(float(v), float(-v), 0), Vector2f(0.25f * v, 1 - 0.25f * v)});
    for (uint16_t i : {0, 1, 2, 2, 3, 0})
        old.indices.push_back(i);
    return old;
}

Vector2f UVAt(const SpriteRenderData& data, uint32_t vertex)
{
    Vector2f uv;
    // The iterator gives a raw byte address, so the value is copied out instead of being read
    // through a cast pointer. The vertex must be below the vertex count, as nothing here checks
    // it.
    std::memcpy(&uv, data.GetMeshData().vertexData.MakeStrideIterator(kVertexChannelTexCoord0, vertex).pointer,
                sizeof(uv));
    return uv;
}

TEST(SpriteRenderData, TheFirstLayoutBecomesOneWholeSubMesh)
{
    OldSpriteRenderData<1> old = MakeOldQuad<1>();
    SpriteRenderData data;
    ReadOld(old, data);
    const MeshGeometry& geometry = data.GetMeshData();
    ASSERT_EQ(4u, geometry.vertexData.GetVertexCount());
    ASSERT_EQ(6u, geometry.GetIndexCount());
    // Six indices of two bytes each make 12 bytes.
    EXPECT_EQ(0, std::memcmp(old.indices.data(), geometry.GetIndices(), 12));
    ASSERT_EQ(1u, geometry.subMeshes.size());
    EXPECT_EQ(6u, geometry.subMeshes[0].indexCount);
    EXPECT_EQ(4u, geometry.subMeshes[0].vertexCount);
    EXPECT_EQ(0u, geometry.subMeshes[0].firstByte);
    EXPECT_EQ(uint32_t(kPrimitiveTriangles), geometry.subMeshes[0].topology);
    Vector3f position;
    std::memcpy(&position, geometry.vertexData.MakeStrideIterator(kVertexChannelPosition, 3).pointer, 12);
    EXPECT_EQ(-3.0f, position.y);
    EXPECT_EQ(0.75f, UVAt(data, 3).x) << "the first vertex version carries uv";
    EXPECT_EQ(3.0f, data.textureRect.width);
    EXPECT_EQ(8u, data.settingsRaw);
    EXPECT_EQ(-1.0f, data.atlasRectOffset.x) << "absent fields keep their values";

    // Later vertex versions have no uv: the conversion gives zero coordinates.
    OldSpriteRenderData<2> later = MakeOldQuad<2>();
    SpriteRenderData fromLater;
    ReadOld(later, fromLater);
    ASSERT_EQ(4u, fromLater.GetMeshData().vertexData.GetVertexCount());
    EXPECT_EQ(0.0f, UVAt(fromLater, 3).x);
    EXPECT_EQ(0.0f, UVAt(fromLater, 3).y);
}

// Either half alone is no geometry: what the record held before the read stays.
TEST(SpriteRenderData, HalfOfTheFirstLayoutLeavesTheGeometryAsItWas)
{
    for (bool keepVertices : {true, false})
    {
        SpriteRenderData data;
        OldSpriteRenderData<1> whole = MakeOldQuad<1>();
        // Fills the record with four vertices and six indices first, so that the second read has
        // something it could wrongly replace.
        ReadOld(whole, data);
        OldSpriteRenderData<1> half;
        if (keepVertices)
            half.vertices.push_back({Vector3f(9, 9, 9), Vector2f(9, 9)});
        else
            half.indices.push_back(0);
        ReadOld(half, data);
        EXPECT_EQ(4u, data.GetMeshData().vertexData.GetVertexCount()) << keepVertices;
        EXPECT_EQ(6u, data.GetMeshData().GetIndexCount()) << keepVertices;
        EXPECT_EQ(1u, data.GetMeshData().subMeshes.size()) << keepVertices;
    }
}

TEST(SpriteRenderData, UnsharingCopiesOnceAndLeavesOtherHoldersTheirRecord)
{
    SpriteRenderData data;
    ResizeSpriteIndices(data, 3);
    MeshGeometry* held = data.AcquireSharedMeshData();
    // One reference belongs to the render data and one to held.
    EXPECT_EQ(2, held->GetRefCount());
    // With two holders the record is copied. The render data moves its reference to the copy,
    // which leaves held's count at 1.
    data.UnshareMeshData();
    const MeshGeometry* copy = &data.GetMeshData();
    EXPECT_NE(held, copy);
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(3u, copy->GetIndexCount());
    data.UnshareMeshData();
    EXPECT_EQ(copy, &data.GetMeshData()) << "a private record is not copied again";

    // The writable acquisition unshares first: the job's target is never the record others read.
    MeshGeometry* other = data.AcquireSharedMeshData();
    MeshGeometry* target = data.AcquireWritableSharedMeshData();
    EXPECT_NE(other, target);
    // Again two references, the render data's and the caller's: the fresh copy is private to these
    // two.
    EXPECT_EQ(2, target->GetRefCount());
    // Gives back just the three references acquired here; the render data still has its own and
    // drops it when destroyed.
    for (MeshGeometry* record : {held, other, target})
        record->Release();
}

// A job keeps its reference while the render data is released on the main thread.
TEST(SpriteRenderData, ARecordHeldOnAnotherThreadOutlivesRelease)
{
    auto* data = new SpriteRenderData();
    ResizeSpriteIndices(*data, 6);
    MeshGeometry* jobReference = data->AcquireWritableSharedMeshData();
    // Set only after the main thread has released, so the job cannot look at the count too early.
    std::atomic<bool> released{false};
    std::thread job(
        [&]
        {
            while (!released.load())
                std::this_thread::yield();
            // The main thread has dropped its reference: this one is the last.
            EXPECT_EQ(1, jobReference->GetRefCount());
            // Writes the last of the six indices, which is valid only while the record's memory is
            // still alive.
            jobReference->GetIndices()[5] = 7;
            jobReference->Release();
        });
    data->Release();
    // A second release must do nothing; dropping the reference twice would take the job's away.
    data->Release();
    released = true;
    job.join();
    delete data;
}

class SpriteRenderDataDeviceTest : public MeshFixture
{
};

// New geometry: the device copies go, from a private buffer record, and both flags are set.
TEST_F(SpriteRenderDataDeviceTest, MarkingTheGeometryChangedReleasesThePrivateBuffers)
{
    SpriteRenderData data;
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetIndex;
    data.GetWritableGpuBuffers()->indexBuffer = m_Device->CreateBuffer(desc, nullptr);
    // This second reference stands for a draw in progress and makes the buffer record shared.
    MeshDeviceBuffers* draw = data.AcquireGpuBuffers();
    // Cleared first, so that finding them set below proves the call did it.
    data.materialChanged = data.geometryChanged = false;

    data.MarkGeometryChanged();
    EXPECT_NE(draw, data.GetGpuBuffers()) << "a record another holder draws from is replaced";
    EXPECT_NE(nullptr, draw->indexBuffer) << "and keeps its buffers";
    EXPECT_TRUE(data.materialChanged && data.geometryChanged);

    // The replacement record has one holder, so this time its buffer is deleted in place rather
    // than left to another.
    data.GetWritableGpuBuffers()->indexBuffer = m_Device->CreateBuffer(desc, nullptr);
    const int deleted = m_Device->buffersDeleted;
    data.MarkGeometryChanged();
    EXPECT_EQ(deleted + 1, m_Device->buffersDeleted);
    EXPECT_EQ(nullptr, data.GetGpuBuffers()->indexBuffer);

    // The old record still owns its index buffer. The buffers go first, since after Release the
    // record may no longer exist.
    draw->ReleaseAll(*m_Device);
    draw->Release();
}

// The drawing side finds its names and formats made when the runtime started.
TEST(SpriteRenderData, TheDrawingSidesNamesAndFormatsExistFromStartUp)
{
    EXPECT_STREQ("_RendererColor", FastPropertyName::GetName(GetSpriteRendererColorProperty().index));
    EXPECT_STREQ("_Flip", FastPropertyName::GetName(GetSpriteFlipProperty().index));
    const struct
    {
        SpriteVertexFormat format;
        // One bit per shader channel that must be present: 13 is 1 + 4 + 8, channels 0, 2 and 3.
        // The normal adds channel 1 and the tangent channel 7, as in 143 = 128 + 15.
        uint32_t mask;
    } kFormats[] = {{kSpriteVertexFormatColorUV, 13},
                    {kSpriteVertexFormatNormalColorUV, 15},
                    {kSpriteVertexFormatColorUVTangent, 141},
                    {kSpriteVertexFormatNormalColorUVTangent, 143}};
    for (const auto& f : kFormats)
    {
        const StaticVertexFormat& handle = GetSpriteVertexFormat(f.format);
        ASSERT_NE(nullptr, handle.GetVertexFormat()) << f.mask;
        const VertexChannelsInfo& layout = handle.GetVertexFormat()->GetLayout();
        // Checks absent channels as well as present ones: a channel whose bit is clear must have
        // dimension 0.
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
            EXPECT_EQ((f.mask >> channel & 1) != 0, layout.channels[channel].dimension != 0)
                << f.mask << " channel " << channel;
    }
}
} // namespace
