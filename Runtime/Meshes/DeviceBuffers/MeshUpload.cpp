/*
 * Moves a mesh's vertices and indices to the device, gathers the streams a draw needs and fits the
 * data to the formats the device reads. Dirty bits in m_StateFlags drive the uploads:
 * RefreshDeviceBuffers acts on them and clears them, and ReleaseDeviceBuffers sets them again.
 * Geometry and device buffers can be shared between holders, which is what DetachSharedData and
 * DetachBuffers are for. Skin buffers are made on demand and thrown away by a refresh. On load the
 * formats are settled first, then the upload runs, and only then may the memory copy go.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/DeviceBuffers/DeviceIndexConversion.h"
#include "Runtime/Meshes/DeviceBuffers/MeshDeviceBuffers.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Rendering/MeshRenderingData.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"

#include <cstring>

// Uploading, drawing and what the device needs of a mesh's data.

namespace
{
enum
{
    kSkinBufferFour = 0,
    kSkinBufferTwo = 1,
    kSkinBufferOne = 2,
};

// The usage chosen here decides later whether CanRefillBuffer lets a buffer be reused.
GfxBufferDesc DescriptionFor(size_t size, GfxBufferTarget target, uint8_t stateFlags)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    desc.usage = (stateFlags & Mesh::kDynamicBuffers) != 0 ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
    desc.usageHint = (stateFlags & Mesh::kSecondUsageHint) != 0 ? 1u : 0u;
    return desc;
}
} // namespace

void Mesh::UploadIfDirty()
{
    if ((m_StateFlags & (kVerticesDirty | kIndicesDirty)) != 0)
        RefreshDeviceBuffers();
}

// Without a device this returns with the dirty bits still set, so a later call can do the work.
void Mesh::RefreshDeviceBuffers()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;

    // Stays empty unless there are strips or quads to convert; further down, empty means that the
    // mesh's own indices are uploaded.
    dynamic_array<uint16_t> converted(kMemTempAlloc);
    const bool indicesDirty = (m_StateFlags & kIndicesDirty) != 0;
    if (indicesDirty && m_Geometry->GetIndexCount() >= 1)
    {
        bool needsCopies = false;
        for (const SubMesh& subMesh : m_Geometry->subMeshes)
            needsCopies |= subMesh.topology == kPrimitiveQuads || subMesh.topology == kPrimitiveTriangleStrip;
        if (needsCopies)
        {
            converted.assign(m_Geometry->GetIndices(), m_Geometry->GetIndices() + m_Geometry->GetIndexCount());
            // The conversion writes the place and size of each copy into the sub-meshes, which
            // other holders of the geometry must not see change. It also has to come before the
            // reference is acquired below, so that held is the detached geometry.
            DetachSharedData();
            ConvertStripsAndQuadsForDevice(m_Geometry->subMeshes, converted);
        }
    }

    // The device may read the geometry until it gives this reference back.
    MeshGeometry* held = AcquireSharedMeshData();
    DetachBuffers();
    const char* name = GetName();

    if ((m_StateFlags & kVerticesDirty) != 0)
    {
        const VertexData& data = held->vertexData;
        ReleaseSkinBuffers();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const VertexStream& stream = data.GetStream(s);
            // A stream with nothing to upload loses its old buffer, or draws would go on using
            // stale vertices.
            if (stream.channelMask == 0 || data.GetVertexCount() == 0 || data.GetData() == nullptr)
            {
                m_DeviceBuffers->ReleaseVertexStream(*device, s);
                continue;
            }
            // A stride of 24 and 100 vertices make a buffer of 2400 bytes, read from the stream's
            // offset.
            const GfxBufferDesc desc =
                DescriptionFor(size_t(stream.stride) * data.GetVertexCount(), kGfxBufferTargetVertex, m_StateFlags);
            m_DeviceBuffers->UpdateOrCreateVertexStream(*device, s, desc, data.GetData() + stream.offset,
                                                        stream.stride, name);
        }
        VertexChannelsInfo layout;
        std::memcpy(layout.channels, data.GetChannels(), sizeof(layout.channels));
        MeshVertexFormatManager* formats = GetMeshVertexFormatManager();
        m_DeviceBuffers->vertexFormat = formats != nullptr ? formats->GetMeshVertexFormat(layout) : nullptr;
    }

    if (indicesDirty)
    {
        // The converted array still begins with the original indices. A single quad of 4 indices
        // gives 4 + 6 = 10, so the buffer takes 20 bytes and the copy starts at byte 8.
        const uint32_t count = converted.empty() ? held->GetIndexCount() : uint32_t(converted.size());
        if (count < 1)
            m_DeviceBuffers->ReleaseIndexBuffer(*device);
        else
        {
            const GfxBufferDesc desc = DescriptionFor(size_t(count) * 2, kGfxBufferTargetIndex, m_StateFlags);
            m_DeviceBuffers->UpdateOrCreateIndexBuffer(
                *device, desc, converted.empty() ? static_cast<const void*>(held->GetIndices()) : converted.data(),
                name);
        }
    }

    device->ReleaseSharedRenderData(held);
    m_StateFlags &= uint8_t(~(kVerticesDirty | kIndicesDirty));
    ReleaseSkinBuffers();
}

// Gives the mesh a MeshDeviceBuffers of its own when the current one is shared, so that pointers
// replaced here do not change for other holders. The copy is made before the release because it
// reads the old object.
void Mesh::DetachBuffers()
{
    if (m_DeviceBuffers->GetRefCount() == 1)
        return;
    MeshDeviceBuffers* copy = MeshDeviceBuffers::CreateCopy(*m_DeviceBuffers, GetMemoryLabel());
    m_DeviceBuffers->Release();
    m_DeviceBuffers = copy;
}

void Mesh::ReleaseDeviceBuffers()
{
    DetachBuffers();
    if (GfxDevice* device = GetUncheckedGfxDevice())
        m_DeviceBuffers->ReleaseAll(*device);
    ReleaseSkinBuffers();
    // With both bits set, the next refresh builds the buffers again from the geometry.
    m_StateFlags |= kVerticesDirty | kIndicesDirty;
}

// Collects the buffers for a draw. With append set only streams are added, and the index buffer,
// default streams and declaration stay as the caller has them. A mesh without a device, vertex
// format or vertices clears the whole set, even when appending.
bool Mesh::FillDrawStreams(DrawStreamSet& out, uint32_t requestedChannels, Mesh* additional, bool append)
{
    // FinishLoad may have dropped the vertices of a mesh that is neither readable nor keeps them;
    // a refresh would then find no data and release the streams.
    if ((m_IsReadable != 0 || m_KeepVertices != 0) && (m_StateFlags & (kVerticesDirty | kIndicesDirty)) != 0)
        RefreshDeviceBuffers();
    const MeshDeviceBuffers& buffers = *m_DeviceBuffers;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || buffers.vertexFormat == nullptr || GetVertexCount() == 0)
    {
        out.Clear();
        return false;
    }
    if (!append)
    {
        out.indexBuffer = buffers.indexBuffer;
        out.streamCount = 0;
    }
    for (const VertexStreamSource& stream : buffers.vertexStreams)
    {
        if (stream.buffer != nullptr)
            out.AppendStream(stream.buffer, stream.stride);
    }
    uint32_t available = GetChannelMask();
    MeshVertexFormat* second = nullptr;
    if (additional != nullptr)
    {
        additional->UploadIfDirty();
        const MeshDeviceBuffers& extra = *additional->m_DeviceBuffers;
        bool contributed = false;
        for (const VertexStreamSource& stream : extra.vertexStreams)
        {
            if (stream.buffer != nullptr)
                contributed |= out.AppendStream(stream.buffer, stream.stride);
        }
        // The second format joins the declaration only if one of its streams was taken, as the
        // declaration would otherwise describe channels with no buffer behind them.
        if (contributed)
        {
            available |= additional->GetChannelMask();
            second = extra.vertexFormat;
        }
    }
    if (!append)
    {
        AddDefaultVertexStreams(*device, out, GetVertexCount(), requestedChannels, available);
        out.declaration = buffers.vertexFormat->GetVertexDeclaration(*device, requestedChannels, second);
    }
    return out.indexBuffer != nullptr || out.streamCount != 0;
}

DrawBuffersRange Mesh::GetSubMeshDrawRange(int subMeshIndex, bool deviceTessellates) const
{
    return MakeSubMeshDrawRange(*m_Geometry, subMeshIndex, deviceTessellates);
}

// Makes the buffer on first use and keeps it, one slot per bone count, until ReleaseSkinBuffers.
// Null comes back when the mesh has no weights, cannot be drawn or has no index buffer.
GfxBuffer* Mesh::GetSkinBuffer(int bonesPerVertex)
{
    const void* weights = GetBoneWeights(bonesPerVertex);
    DrawStreamSet streams;
    if (weights == nullptr || !FillDrawStreams(streams, GetChannelMask(), nullptr, false) ||
        streams.indexBuffer == nullptr)
        return nullptr;
    const int slot = bonesPerVertex == 4 ? kSkinBufferFour : bonesPerVertex == 2 ? kSkinBufferTwo : kSkinBufferOne;
    // The slot is looked at only after FillDrawStreams, because a refresh in there deletes the
    // skin buffers and empties the slots.
    if (m_SkinBuffers[slot] != nullptr)
        return m_SkinBuffers[slot];
    // With 4 bones a vertex takes 32 bytes, so 100 vertices take 3200.
    const size_t bytesPerVertex = bonesPerVertex == 4 ? 32 : bonesPerVertex == 2 ? 16 : bonesPerVertex == 1 ? 4 : 1;
    GfxBufferDesc desc;
    desc.size = bytesPerVertex * m_Geometry->skin.size();
    desc.target = kGfxBufferTargetVertex;
    m_SkinBuffers[slot] = GetUncheckedGfxDevice()->CreateBuffer(desc, weights);
    // GPU skinning reads the bone indices as 32-bit integers, as they are stored.
    return m_SkinBuffers[slot];
}

void Mesh::ReleaseSkinBuffers()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    for (GfxBuffer*& buffer : m_SkinBuffers)
    {
        if (buffer != nullptr && device != nullptr)
            device->DeleteBuffer(buffer);
        // An emptied slot is what makes the next GetSkinBuffer create a buffer from the current
        // weights.
        buffer = nullptr;
    }
}

void Mesh::SetBuffersDynamic()
{
    if ((m_StateFlags & kDynamicBuffers) != 0)
        return;
    // From here on DescriptionFor asks for dynamic usage, which lets later uploads refill a buffer
    // in place. The flag alone alters no existing buffer, hence the change mark that follows.
    m_StateFlags |= kDynamicBuffers;
    MarkChanged(GetChannelMask(), true);
}

// Writes through m_Geometry, so callers detach first.
void Mesh::RewriteColors()
{
    // Devices here take 8-bit colours as stored, so a rewrite keeps every word; the order bit still
    // tells which order the data is in.
    StrideIterator colors = m_Geometry->vertexData.MakeStrideIterator(kVertexChannelColor);
    for (uint32_t v = 0; colors.pointer != nullptr && v < GetVertexCount(); ++v, colors.pointer += colors.stride)
    {
        uint32_t word;
        std::memcpy(&word, colors.pointer, 4);
        std::memcpy(colors.pointer, &word, 4);
    }
}

// Brings kColorsInDeviceOrder in line with the device. With convertData false only the flag moves
// and the geometry is neither detached nor written.
void Mesh::ConvertColorOrder(bool convertData)
{
    const ChannelInfo& color = m_Geometry->vertexData.GetChannel(kVertexChannelColor);
    if (color.dimension == 0 || color.format != kComponentFormatColor)
    {
        // Without a channel in the packed colour format there is no order to track.
        m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
        return;
    }
    const bool deviceOrder = GetGraphicsCaps().vertexColorOrder != 0;
    if (((m_StateFlags & kColorsInDeviceOrder) != 0) == deviceOrder)
        return;
    if (convertData)
    {
        DetachSharedData();
        RewriteColors();
    }
    m_StateFlags = uint8_t(deviceOrder ? (m_StateFlags | kColorsInDeviceOrder) : (m_StateFlags & ~kColorsInDeviceOrder));
}

void Mesh::RestoreColorOrder(bool convertData)
{
    if ((m_StateFlags & kColorsInDeviceOrder) == 0)
        return;
    if (convertData)
    {
        DetachSharedData();
        RewriteColors();
    }
    m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
}

// Switches channels the device cannot read to floats, by adjusting a table of formats and handing
// it to a single Resize.
void Mesh::DropUnsupportedChannelFormats()
{
    VertexData& data = m_Geometry->vertexData;
    ChannelFormat formats[kVertexChannelCount];
    data.GetChannelFormats(formats);
    const GraphicsCaps& caps = GetGraphicsCaps();
    uint32_t marked = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        ChannelFormat& format = formats[c];
        // The last test also keeps an unknown format from indexing the mask table below.
        if (format.dimension == 0 || format.format == kComponentFormatFloat || format.format >= kComponentFormatCount)
            continue;
        // Bit dimension - 1 stands for a dimension: a channel of 4 components tests bit 3, value
        // 8.
        if ((caps.vertexFormatDimensionMask[format.format] & (1u << (format.dimension - 1))) != 0)
            continue;
        format.format = kComponentFormatFloat;
        // A converted normal has three floats, whatever dimension its packed form had.
        if (c == kVertexChannelNormal)
            format.dimension = 3;
        marked |= 1u << c;
    }
    uint32_t streams[kMaxVertexStreams];
    GetStreamLayout(streams);
    data.Resize(data.GetVertexCount(), marked, 0, streams, formats);
    // This follows the resize because a colour channel just turned into floats must lose its order
    // bit.
    ConvertColorOrder(true);
}

void Mesh::FinishLoad(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = 0;
    ClearSkinCaches();
    DropUnsupportedChannelFormats();
    UploadIfDirty();
    // Memory is given up only after the upload has read it, and only for a mesh that is neither
    // readable nor skinned. Detaching first leaves other holders of the geometry their data.
    if (m_IsReadable == 0 && m_Geometry->skin.empty())
    {
        DetachSharedData();
        if (m_KeepVertices == 0)
            m_Geometry->vertexData.ReleaseData();
        if (m_KeepIndices == 0)
            m_Geometry->indexBuffer.clear_dealloc();
    }
}
