/*
 * Edits geometry that may be shared by reference count, and tells those who depend on it. Clear,
 * ReshapeVertices and AssignTransformedCopy first detach from other holders, then change the
 * record and set dirty bits. MarkChanged closes an edit: it marks collision meshes stale, drops
 * bone bounds and messages the linked users. Layout changes go through VertexData::Resize with one
 * mask of channels to add or convert and one of channels to remove. After OnWillDestroy the
 * geometry and device buffer pointers are null, so the accessors must not be used any more.
 */
#include "Runtime/Meshes/Mesh/Mesh.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/DeviceBuffers/MeshDeviceBuffers.h"
#include "Runtime/Meshes/VertexData/VertexDataConversion.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"

#include <cstring>

PLIMO_REGISTER_CLASS(Mesh, 43);


namespace
{
// One bit per channel: bits 0, 1 and 7 go to stream 0 and bits 2 to 6 to stream 1. The masks must
// not overlap, or a channel would belong to two streams.
const uint32_t kSkinnedStreamLayout[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};
const float kTangentEpsilon = 0.00001f;

Vector3f ReadVector3(const uint8_t* p)
{
    // Copied bytewise because a channel's address inside an interleaved stream need not suit a
    // direct Vector3f access.
    Vector3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void WriteVector3(uint8_t* p, const Vector3f& v)
{
    std::memcpy(p, &v, sizeof(v));
}
} // namespace

Mesh::Mesh(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Geometry(MeshGeometry::Create(label)),
      m_DeviceBuffers(MeshDeviceBuffers::Create(label)), m_MeshCompression(0), m_IsReadable(1), m_KeepVertices(0),
      m_KeepIndices(0), m_StateFlags(kVerticesDirty | kIndicesDirty),
      m_LocalAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_Shapes(label), m_BoneNameHashes(label),
      m_RootBoneNameHash(0), m_BoneBounds(label),
      m_MaxBoneIndex(-1), m_SkinBuffers(), m_MeshUsageFlags(0), m_OwnerFilterID(0),
      m_Users(this, label)
{
    m_Geometry->subMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    m_CollisionMeshCache.ReleaseMeshes();
    // Null here once OnWillDestroy has run; the checks let an object be destroyed with or without
    // that call.
    if (m_DeviceBuffers != nullptr)
    {
        ReleaseDeviceBuffers();
        m_DeviceBuffers->Release();
    }
    if (m_Geometry != nullptr)
        m_Geometry->Release();
}

void Mesh::OnWillDestroy()
{
    // Users are told first, while geometry and device buffers still exist for their handlers to
    // look at. The list is cleared only afterwards, because NotifyUsers walks it.
    NotifyUsers(kOnDidModifyMeshDelete);
    ObjectLinkList::Clear(m_Users);
    NotifyMeshUsers(m_MeshUsers, kMeshUserDestroyed);
    m_CollisionMeshCache.ReleaseMeshes();
    ReleaseDeviceBuffers();
    m_DeviceBuffers->Release();
    m_DeviceBuffers = nullptr;
    m_Geometry->Release();
    m_Geometry = nullptr;
    NamedObject::OnWillDestroy();
}

void Mesh::PostLoad(PostLoadMode mode)
{
    NamedObject::PostLoad(mode);
    m_CollisionMeshCache.PostLoad();
    FinishLoad(m_IsReadable == 0);
}

void Mesh::PostLoadThreaded()
{
    // Cooks what the usage flags ask for now, so a collider's later request finds the slot filled.
    m_CollisionMeshCache.Prepare(*this, m_MeshUsageFlags);
}

Mesh* Mesh::CreateFromCode(MemLabelIdentifier label, PostLoadMode mode)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateObjectOfType(GetClassTypeRecord(), 0, label));
    if (mesh == nullptr)
        return nullptr;
    mesh->ResetDefaults();
    mesh->PostLoad(mode);
    return mesh;
}

void Mesh::DetachSharedData()
{
    // A count of 1 means no one else holds the record, so it can be edited in place. Otherwise
    // this mesh moves to another record and the other holders keep the old one, so pointers into
    // the geometry must be fetched after this call.
    if (m_Geometry->GetRefCount() == 1)
        return;
    MeshGeometry* copy = MeshGeometry::CreateCopy(*m_Geometry, GetMemoryLabel());
    // If the copy cannot be made, the mesh goes on with a newly created geometry in place of its
    // former contents.
    if (copy == nullptr)
        copy = MeshGeometry::Create(GetMemoryLabel());
    m_Geometry->Release();
    m_Geometry = copy;
}

MeshGeometry* Mesh::AcquireSharedMeshData() const
{
    // The extra reference also makes the next DetachSharedData copy, so the holder's data stays
    // unchanged by edits that detach.
    m_Geometry->AddRef();
    return m_Geometry;
}

MeshDeviceBuffers* Mesh::AcquireDeviceBuffers() const
{
    m_DeviceBuffers->AddRef();
    return m_DeviceBuffers;
}

MeshGeometry& Mesh::GetWritableGeometry()
{
    // Only detaches; no dirty bit is set and no one is notified. A caller that changes the data
    // reports it through MarkChanged.
    DetachSharedData();
    return *m_Geometry;
}

void Mesh::GetStreamLayout(uint32_t out[kMaxVertexStreams]) const
{
    // Skinned meshes and those with blend shapes take the fixed split, whatever streams they have
    // now.
    if (!m_Geometry->skin.empty() || !m_Shapes.channels.empty())
    {
        std::memcpy(out, kSkinnedStreamLayout, sizeof(kSkinnedStreamLayout));
        return;
    }
    m_Geometry->vertexData.GetStreamMasks(out);
    // Stream 0 takes each channel the others do not claim, present or not, so a channel about to
    // be added already has a stream. With 0x04 in stream 1 and nothing in 2 and 3, stream 0 gets
    // all but bit 2.
    out[0] = kVertexChannelMaskAll & ~(out[1] | out[2] | out[3]);
}

void Mesh::ResizeSkin(uint32_t vertexCount)
{
    dynamic_array<BoneWeights4>& skin = m_Geometry->skin;
    // An empty skin means an unskinned mesh and stays empty. Otherwise it must keep one entry per
    // vertex, and added vertices get zero weights.
    if (!skin.empty())
        skin.resize_initialized(vertexCount, BoneWeights4{{0, 0, 0, 0}, {0, 0, 0, 0}});
}

void Mesh::ReshapeVertices(uint32_t vertexCount, uint32_t channels, uint32_t changedChannels,
                           const ChannelFormat formats[kVertexChannelCount],
                           const uint32_t streamMasks[kMaxVertexStreams])
{
    const uint32_t present = GetChannelMask();
    // Tested before detaching, so a call that changes nothing costs no copy. Other formats or
    // stream masks alone do not count as a change; the caller must name the channels in
    // changedChannels.
    if (vertexCount == GetVertexCount() && channels == present && changedChannels == 0)
        return;
    DetachSharedData();
    // Existing colours about to leave the colour format have their order restored first, because
    // after Resize they would no longer be in that format.
    const bool colorChanged = (changedChannels & (1u << kVertexChannelColor)) != 0 &&
                              (present & (1u << kVertexChannelColor)) != 0 &&
                              formats[kVertexChannelColor].format != kComponentFormatColor;
    if (colorChanged)
        RestoreColorOrder(true);
    // Channels to convert and channels to add share one mask. With 0x3 present and 0x6 wanted, 0x4
    // is added and 0x1 removed.
    m_Geometry->vertexData.Resize(vertexCount, changedChannels | (channels & ~present), present & ~channels,
                                  streamMasks, formats);
    ResizeSkin(vertexCount);
    m_StateFlags |= kVerticesDirty;
}

void Mesh::ReshapeVerticesDefault(uint32_t vertexCount, uint32_t channels)
{
    ChannelFormat formats[kVertexChannelCount];
    uint32_t streams[kMaxVertexStreams];
    GetDefaultChannelFormats(formats);
    GetStreamLayout(streams);
    ReshapeVertices(vertexCount, channels, 0, formats, streams);
}

void Mesh::AddChannel(int channel)
{
    ChannelFormat formats[kVertexChannelCount];
    uint32_t streams[kMaxVertexStreams];
    GetDefaultChannelFormats(formats);
    GetStreamLayout(streams);
    VertexData& data = m_Geometry->vertexData;
    data.Resize(data.GetVertexCount(), 1u << channel, 0, streams, formats);
    m_StateFlags |= kVerticesDirty;
}

void Mesh::RemoveChannel(int channel)
{
    ChannelFormat formats[kVertexChannelCount];
    uint32_t streams[kMaxVertexStreams];
    VertexData& data = m_Geometry->vertexData;
    data.GetChannelFormats(formats);
    GetStreamLayout(streams);
    data.Resize(data.GetVertexCount(), 0, 1u << channel, streams, formats);
    m_StateFlags |= kVerticesDirty;
}

void Mesh::SetChannelFormat(int channel, uint8_t format, uint8_t dimension)
{
    ChannelFormat formats[kVertexChannelCount];
    uint32_t streams[kMaxVertexStreams];
    VertexData& data = m_Geometry->vertexData;
    data.GetChannelFormats(formats);
    // The table starts from the present formats, so the other channels keep theirs. The channel
    // index must be below kVertexChannelCount; it is not checked here.
    formats[channel] = ChannelFormat{format, dimension};
    GetStreamLayout(streams);
    data.Resize(data.GetVertexCount(), 1u << channel, 0, streams, formats);
    m_StateFlags |= kVerticesDirty;
}

StrideIterator Mesh::GetVertexChannelIterator(int channel, uint8_t format, uint8_t minDimension) const
{
    const VertexData& data = m_Geometry->vertexData;
    if (channel < 0 || channel >= kVertexChannelCount)
        return StrideIterator{nullptr, 0};
    const ChannelInfo& info = data.GetChannel(channel);
    // The format must match exactly since callers read the bytes as that type. Dimension 0 marks
    // an absent channel and is tested by itself, as a minDimension of 0 would let it through.
    // Callers must test for a null pointer.
    if (info.dimension == 0 || info.format != format || info.dimension < minDimension)
        return StrideIterator{nullptr, 0};
    return data.MakeStrideIterator(channel);
}

void Mesh::NotifyUsers(const MessageDef& message)
{
    // In list order; a user that unlinks itself moves the last node into its place, which is visited next.
    dynamic_array<ObjectLinkEntry, 8>& entries = m_Users.entries;
    size_t i = 0;
    while (i < entries.size())
    {
        const void* peer = entries[i].peer;
        // A peer starts with the pointer to its owning object, which is what this reads.
        Object* owner = *static_cast<Object* const*>(peer);
        MessageData data(GetClassTypeRecord(), this);
        GetMessageHandler().SendMessageToObject(owner, message, data);
        // Advance only if the same peer is still here. With A, B, C linked and A unlinking itself,
        // C lands at 0 and is visited next, then B. The size test covers a user that was last in
        // the list.
        if (i < entries.size() && entries[i].peer == peer)
            ++i;
    }
}

void Mesh::MarkChanged(uint32_t channels, bool indicesChanged)
{
    if (channels != 0)
        m_StateFlags |= kVerticesDirty;
    if (indicesChanged)
        m_StateFlags |= kIndicesDirty;
    // Collision meshes and bone bounds depend on positions and indices, so a change of normals or
    // colours alone keeps them.
    if (indicesChanged || (channels & (1u << kVertexChannelPosition)) != 0)
    {
        m_CollisionMeshCache.MarkOutdated();
        m_BoneBounds.clear_dealloc();
    }
    // Sent last, so handlers find the dirty bits and stale marks already set. It goes out even
    // when no channel and no index change is given.
    NotifyUsers(kOnDidModifyMesh);
}

void Mesh::Clear(bool keepVertexLayout)
{
    DetachSharedData();
    // Taken before the data goes, because MarkChanged at the end needs the channels that were
    // there.
    const uint32_t previousChannels = GetChannelMask();
    m_Geometry->subMeshes.clear();
    m_Geometry->subMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    m_Geometry->indexBuffer.clear_dealloc();
    VertexData& data = m_Geometry->vertexData;
    if (data.GetVertexCount() != 0)
    {
        if (keepVertexLayout)
        {
            ChannelFormat formats[kVertexChannelCount];
            uint32_t streams[kMaxVertexStreams];
            data.GetChannelFormats(formats);
            data.GetStreamMasks(streams);
            data.Resize(0, 0, 0, streams, formats);
        }
        else
            data.Clear();
        m_StateFlags |= kVerticesDirty;
    }
    m_Geometry->skin.clear_dealloc();
    // No colours remain, so a leftover bit would misdescribe the ones set next.
    m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    ClearSkinCaches();
    MarkChanged(previousChannels, true);
}

void Mesh::ClearSkinCaches()
{
    m_BoneBounds.clear_dealloc();
    // These two caches lie in the geometry record, which may be shared; Clear and
    // AssignTransformedCopy detach before they get here.
    m_Geometry->twoBoneCache.clear_dealloc();
    m_Geometry->oneBoneCache.clear_dealloc();
    m_MaxBoneIndex = -1;
    ReleaseSkinBuffers();
}

void Mesh::AssignTransformedCopy(const Mesh& source, const Matrix4x4f& matrix)
{
    // If both meshes share one record, this separates them, so clearing the target below leaves
    // the source intact. The source must be a different mesh object.
    DetachSharedData();
    const VertexData& from = source.m_Geometry->vertexData;
    VertexData& to = m_Geometry->vertexData;
    ChannelFormat formats[kVertexChannelCount];
    uint32_t streams[kMaxVertexStreams];
    from.GetChannelFormats(formats);
    from.GetStreamMasks(streams);
    to.Clear();
    to.Resize(from.GetVertexCount(), from.GetChannelMask(), 0, streams, formats);

    const uint32_t count = from.GetVertexCount();
    const uint32_t geometryChannels =
        (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);
    ConvertChannelsFrom(count, from.GetChannelMask() & ~geometryChannels, from, to);

    Matrix3x3f upper;
    upper.FromMatrix3x4Padded(matrix);
    Matrix3x3f normalMatrix = upper;
    // Normals need the inverse transpose to stay perpendicular under uneven scale. With x doubled,
    // normal (1, 1, 0) becomes (0.5, 1, 0) and the surface direction (1, -1, 0) becomes (2, -1,
    // 0); their dot product is still 0. Tangents run along the surface and take the plain matrix.
    normalMatrix.InvertTranspose();
    for (int c : {int(kVertexChannelPosition), int(kVertexChannelNormal), int(kVertexChannelTangent)})
    {
        const ChannelInfo& info = from.GetChannel(c);
        if (info.dimension == 0)
            continue;
        // The loop below reads and writes three floats per vertex, so other layouts are carried
        // over untransformed.
        if (info.format != kComponentFormatFloat || info.dimension < 3)
        {
            ConvertChannelsFrom(count, 1u << c, from, to);
            continue;
        }
        StrideIterator in = from.MakeStrideIterator(c);
        StrideIterator out = to.MakeStrideIterator(c);
        for (uint32_t v = 0; v < count; ++v, in.pointer += in.stride, out.pointer += out.stride)
        {
            const Vector3f value = ReadVector3(in.pointer);
            Vector3f result;
            if (c == kVertexChannelPosition)
                result = matrix.MultiplyPoint3(value);
            else
            {
                result = (c == kVertexChannelNormal ? normalMatrix : upper).MultiplyVector3(value);
                const float length = Magnitude(result);
                // A vector too short to normalise becomes zero, which avoids a division by zero or
                // nearly zero.
                result = length > kTangentEpsilon ? result / length : Vector3f(0, 0, 0);
            }
            WriteVector3(out.pointer, result);
            // The fourth component follows three 4-byte floats, hence offset 12, and is kept as it
            // was.
            if (info.dimension == 4)
                std::memcpy(out.pointer + 12, in.pointer + 12, 4);
        }
    }
    m_Geometry->indexBuffer = source.m_Geometry->indexBuffer;
    m_Geometry->subMeshes = source.m_Geometry->subMeshes;
    m_Geometry->skin = source.m_Geometry->skin;
    // Colours arrive in the source's order, so its order bit comes along; the other state bits
    // stay this mesh's own.
    m_StateFlags = uint8_t((m_StateFlags & ~kColorsInDeviceOrder) | (source.m_StateFlags & kColorsInDeviceOrder));
    m_LocalAABB = source.m_LocalAABB;
    m_CollisionMeshCache.MarkOutdated();
    MarkChanged(to.GetChannelMask(), true);
    ClearSkinCaches();
}

void Mesh::SwapIndexBytes()
{
    DetachSharedData();
    // Fetched after detaching, so the swap works on this mesh's own record. 0x1234 becomes 0x3412,
    // and a second call restores it.
    uint16_t* indices = m_Geometry->GetIndices();
    for (uint32_t i = 0; i < m_Geometry->GetIndexCount(); ++i)
        indices[i] = uint16_t((indices[i] >> 8) | (indices[i] << 8));
}

const uint16_t* Mesh::GetSubMeshIndexPointer(int index) const
{
    // Only the start is checked against the buffer; a caller that reads the whole sub-mesh must
    // check its end too.
    if (index < 0 || index >= GetSubMeshCount() || m_Geometry->indexBuffer.empty() ||
        m_Geometry->subMeshes[index].firstByte >= m_Geometry->indexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_Geometry->indexBuffer.data() + m_Geometry->subMeshes[index].firstByte);
}

void Mesh::ComputeSubMeshVertexRange(int index, uint32_t& firstVertex, uint32_t& vertexCount) const
{
    firstVertex = 0;
    vertexCount = 0;
    const uint16_t* indices = GetSubMeshIndexPointer(index);
    const SubMesh& subMesh = m_Geometry->subMeshes[index];
    // The end is computed in 64 bits: an indexCount of 0x80000000 doubled would wrap to 0 in 32
    // bits and pass the test.
    if (indices == nullptr || subMesh.indexCount == 0 ||
        subMesh.firstByte + uint64_t(subMesh.indexCount) * 2 > m_Geometry->indexBuffer.size())
        return;
    // Opposite extremes, so the first index sets both. Indices 4, 7, 5 give firstVertex 4 and
    // vertexCount 4, a span that also counts the unused vertex 6.
    uint32_t lowest = 0xFFFF, highest = 0;
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
    {
        lowest = indices[i] < lowest ? indices[i] : lowest;
        highest = indices[i] > highest ? indices[i] : highest;
    }
    firstVertex = lowest;
    vertexCount = highest - lowest + 1;
}

uint32_t Mesh::CountPrimitives(uint32_t topology, uint32_t n)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        // The guard keeps the unsigned subtraction from wrapping for 0 or 1 indices; 5 indices
        // give 3 triangles.
        return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads:
        // Each quad counts as two triangles. Dividing first drops an incomplete quad: 10 indices
        // give 4, not 5.
        return n / 4 * 2;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n >= 1 ? n - 1 : 0;
    case kPrimitivePoints:
        return n;
    default:
        return 0;
    }
}
