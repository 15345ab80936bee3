/*
 * Implements the mesh's editing and reading of vertex channels, index ranges and the sub-mesh
 * list. Setters detach the shared geometry, bring the channel to the format they write, copy the
 * values in and mark what changed. Index edits pass the checks of SetSubMeshIndices, then
 * ReplaceSubMeshIndices splices the new range into one buffer where sub-meshes lie end to end.
 * Readers convert channels into the caller's memory, or widen indices into triangle lists, which
 * RecalculateNormals feeds to ComputeVertexNormals.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshNormals.h"
#include "Runtime/Meshes/Strips/TriangleStrips.h"
#include "Runtime/Meshes/VertexData/VertexDataConversion.h"

#include <cstring>

namespace
{
// The index buffer holds 16-bit indices, so this is the most vertices a mesh can address.
const uint32_t kMaxVertexCount = 65535;

void LogOutOfBounds(const char* name)
{
    LogReport(
        kLogModeError, 0,
        "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
        name);
}

// Here i counts indices, not bytes; 16-bit values are widened to 32.
uint32_t ReadIndex(const void* indices, uint32_t i, bool sixteenBit)
{
    return sixteenBit ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
}
} // namespace

// Copies count packed elements into an existing channel. The caller has already detached the
// geometry, given the channel a format of elementSize bytes and made sure count does not exceed
// the vertex count. Null values leave the channel's contents alone.
void Mesh::WriteChannel(int channel, const void* values, uint32_t elementSize, uint32_t count)
{
    StrideIterator out = m_Geometry->vertexData.MakeStrideIterator(channel);
    if (out.pointer == nullptr || values == nullptr)
        return;
    // A stride equal to the element size means the elements are contiguous, so one copy does.
    if (out.stride == elementSize)
    {
        std::memcpy(out.pointer, values, size_t(count) * elementSize);
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(values);
    // Only the channel's own bytes are written, so interleaved neighbours survive: 12-byte
    // positions in a 24-byte stream write 12 bytes and step 24.
    for (uint32_t v = 0; v < count; ++v, in += elementSize, out.pointer += out.stride)
        std::memcpy(out.pointer, in, elementSize);
}

// Called before WriteChannel so that the channel exists and its elements have the size about to be
// copied. A channel already in that format is not touched.
void Mesh::EnsureChannelFormat(int channel, uint8_t format, uint8_t dimension)
{
    const ChannelInfo& info = m_Geometry->vertexData.GetChannel(channel);
    if (info.format == format && info.dimension == dimension)
        return;
    SetChannelFormat(channel, format, dimension);
}

// Converts one channel into packed elements at out, which needs room for them all: 100 vertices of
// three floats take 1200 bytes.
void Mesh::ExtractChannel(int channel, uint8_t format, uint8_t dimension, void* out) const
{
    const uint32_t count = GetVertexCount();
    // Cleared first, so an absent channel reads as zeros.
    std::memset(out, 0, size_t(count) * GetVertexFormatSize(format) * dimension);
    VertexData view(kMemTempAlloc);
    // The view only wraps the caller's memory, so the conversion writes straight into out.
    view.InitExternal(out, count, channel, format, dimension);
    ConvertChannelsFrom(count, 1u << channel, m_Geometry->vertexData, view);
}

// Tells whether the mesh may have count vertices, logging the reason if not. Callers ask before
// they change anything, so a refusal leaves the mesh as it was.
bool Mesh::VertexCountFits(uint32_t count) const
{
    if (count > kMaxVertexCount)
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return false;
    }
    // Growing cannot put an existing index out of range, so the scan is needed only when
    // shrinking. Going from 8 vertices to 6 fails if any index is 6 or 7.
    if (count >= GetVertexCount())
        return true;
    const uint16_t* indices = m_Geometry->GetIndices();
    for (uint32_t i = 0; i < m_Geometry->GetIndexCount(); ++i)
        if (indices[i] >= count)
        {
            LogReport(kLogModeError, GetInstanceID(),
                      "Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                      "referenced by the triangles array.");
            return false;
        }
    return true;
}

// Replaces all vertex data with interleaved vertices holding the given channels in their default
// formats. The offsets and stride worked out here describe the caller's layout, which the mesh's
// own streams need not share.
bool Mesh::SetPackedVertices(uint32_t channels, const void* vertices, uint32_t count, bool recalculateBounds)
{
    channels &= kVertexChannelMaskAll;
    if (!VertexCountFits(count) || (vertices == nullptr && count != 0))
        return false;
    DetachSharedData();
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    uint8_t offsets[kVertexChannelCount];
    const uint32_t stride = ComputeChannelOffsets(channels, formats, offsets);
    uint32_t streams[kMaxVertexStreams];
    GetStreamLayout(streams);
    // Every given channel takes its default format; the others go.
    uint32_t changed = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Geometry->vertexData.GetChannel(channel);
        // Only channels that are kept and already exist in another format count as changed; a
        // newly added one is not marked.
        if ((channels & (1u << channel)) != 0 && info.dimension != 0 &&
            (info.format != formats[channel].format || info.dimension != formats[channel].dimension))
            changed |= 1u << channel;
    }
    ReshapeVertices(count, channels, changed, formats, streams);
    if (count != 0)
    {
        // Iterators are taken after the reshape, since it may replace the vertex block.
        const VertexData& data = m_Geometry->vertexData;
        // __builtin_ctz is undefined for 0, hence the separate case for an empty mask.
        const int first = channels != 0 ? __builtin_ctz(channels) : 0;
        const StrideIterator start = data.MakeStrideIterator(first);
        // A single copy is possible only if the mesh's layout equals the caller's: the same
        // stride, and every given channel at the same offset from the first. Otherwise each
        // channel is copied vertex by vertex.
        bool packed = channels != 0 && start.stride == stride;
        for (int channel = first; packed && channel < kVertexChannelCount; ++channel)
            if ((channels & (1u << channel)) != 0)
                packed = data.MakeStrideIterator(channel).pointer == start.pointer + offsets[channel];
        if (packed)
            std::memcpy(start.pointer, vertices, size_t(count) * stride);
        else
            for (int channel = 0; channel < kVertexChannelCount; ++channel)
                if ((channels & (1u << channel)) != 0)
                {
                    StrideIterator out = data.MakeStrideIterator(channel);
                    const uint32_t size =
                        GetVertexFormatSize(formats[channel].format) * formats[channel].dimension;
                    const uint8_t* in = static_cast<const uint8_t*>(vertices) + offsets[channel];
                    for (uint32_t v = 0; v < count; ++v, in += stride, out.pointer += out.stride)
                        std::memcpy(out.pointer, in, size);
                }
    }
    // The colours were copied as raw words, so the flag has to say which order they are in now;
    // without a colour channel it is cleared.
    if ((channels & (1u << kVertexChannelColor)) != 0 && GetGraphicsCaps().vertexColorOrder != 0)
        m_StateFlags |= kColorsInDeviceOrder;
    else
        m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    MarkChanged(channels, false);
    if (recalculateBounds)
        RecalculateBounds();
    return true;
}

// Sets the positions and, through count, the size of the whole mesh. Bounds are recomputed only
// when the count changes, so a caller that moves the same number of vertices has to call
// RecalculateBounds itself.
bool Mesh::SetPositions(const Vector3f* values, uint32_t count)
{
    if (!VertexCountFits(count))
        return false;
    // Read before the reshape, because the filling of new vertices and the bounds update both
    // compare against it.
    const uint32_t previousCount = GetVertexCount();
    DetachSharedData();
    if (count != previousCount)
    {
        // The position bit is added so that a mesh without positions gains the channel.
        const uint32_t channels = GetChannelMask() | (1u << kVertexChannelPosition);
        ReshapeVerticesDefault(count, channels);
        const uint32_t others = channels & ~(1u << kVertexChannelPosition);
        // Vertices added to a non-empty mesh get default values in the other channels: growing
        // from 4 to 6 fills vertices 4 and 5.
        if (count > previousCount && previousCount != 0 && others != 0)
            m_Geometry->vertexData.FillDefaults(previousCount, count - previousCount, others);
    }
    EnsureChannelFormat(kVertexChannelPosition, kComponentFormatFloat, 3);
    WriteChannel(kVertexChannelPosition, values, sizeof(Vector3f), count);
    MarkChanged(1u << kVertexChannelPosition, false);
    if (count != previousCount)
        RecalculateBounds();
    return true;
}

// Null or zero values remove the channel, while a count that differs from the vertex count is
// logged and changes no normals. Tangents, texture coordinates and colours follow the same
// pattern.
void Mesh::SetNormals(const Vector3f* values, uint32_t count)
{
    DetachSharedData();
    if (values != nullptr && count > 0)
    {
        if (count != GetVertexCount())
        {
            LogOutOfBounds(GetVertexChannelName(kVertexChannelNormal));
            return;
        }
        // The format is set first, so the three floats written per vertex fit the channel.
        EnsureChannelFormat(kVertexChannelNormal, kComponentFormatFloat, 3);
        WriteChannel(kVertexChannelNormal, values, sizeof(Vector3f), count);
    }
    else
        RemoveChannel(kVertexChannelNormal);
    MarkChanged(1u << kVertexChannelNormal, false);
}

void Mesh::SetTangents(const Vector4f* values, uint32_t count)
{
    DetachSharedData();
    if (values != nullptr && count > 0)
    {
        if (count != GetVertexCount())
        {
            LogOutOfBounds(GetVertexChannelName(kVertexChannelTangent));
            return;
        }
        // Tangents have four components, unlike the three of normals.
        EnsureChannelFormat(kVertexChannelTangent, kComponentFormatFloat, 4);
        WriteChannel(kVertexChannelTangent, values, sizeof(Vector4f), count);
    }
    else
        RemoveChannel(kVertexChannelTangent);
    MarkChanged(1u << kVertexChannelTangent, false);
}

// The dimension becomes the channel's stored component count, so setting two floats on a set that
// held four reformats it.
void Mesh::SetTexCoords(int set, const float* values, int dimension, uint32_t count)
{
    if (set < 0 || set > 3 || dimension < 1 || dimension > 4)
        return;
    DetachSharedData();
    const int channel = kVertexChannelTexCoord0 + set;
    if (values != nullptr && count > 0)
    {
        if (count != GetVertexCount())
        {
            LogOutOfBounds(GetVertexChannelName(channel));
            return;
        }
        EnsureChannelFormat(channel, kComponentFormatFloat, uint8_t(dimension));
        // A dimension of 2 makes 8-byte elements.
        WriteChannel(channel, values, uint32_t(dimension) * sizeof(float), count);
    }
    else
        RemoveChannel(channel);
    MarkChanged(1u << channel, false);
}

// Stores colours as four-byte words without converting them, and records in m_StateFlags whether
// they are in the device's order.
void Mesh::SetColorsBytes(const uint32_t* values, uint32_t count)
{
    DetachSharedData();
    if (values != nullptr && count > 0)
    {
        if (count != GetVertexCount())
        {
            LogOutOfBounds(GetVertexChannelName(kVertexChannelColor));
            return;
        }
        EnsureChannelFormat(kVertexChannelColor, kComponentFormatColor, 4);
        // The words are taken as the device orders them.
        if (GetGraphicsCaps().vertexColorOrder != 0)
            m_StateFlags |= kColorsInDeviceOrder;
        else
            m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
        WriteChannel(kVertexChannelColor, values, 4, count);
    }
    else
    {
        RemoveChannel(kVertexChannelColor);
        // With no colours left, a set flag would describe data that does not exist.
        m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    }
    MarkChanged(1u << kVertexChannelColor, false);
}

void Mesh::SetColorsFloat(const float* values, uint32_t count)
{
    DetachSharedData();
    if (values != nullptr && count > 0)
    {
        if (count != GetVertexCount())
        {
            LogOutOfBounds(GetVertexChannelName(kVertexChannelColor));
            return;
        }
        // Has to happen while the channel still holds the packed colours the flag describes, so
        // before the format change below.
        if ((m_StateFlags & kColorsInDeviceOrder) != 0)
            RestoreColorOrder(true);
        EnsureChannelFormat(kVertexChannelColor, kComponentFormatFloat, 4);
        WriteChannel(kVertexChannelColor, values, 4 * sizeof(float), count);
    }
    else
        RemoveChannel(kVertexChannelColor);
    // Float colours have no device order, so the flag is cleared whether the channel was written
    // or removed.
    m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    MarkChanged(1u << kVertexChannelColor, false);
}

// Replaces one sub-mesh's indices, topology, vertex range and, unless the flags say otherwise, its
// bounds. The argument checks come before the buffer is touched, so a refused call keeps the old
// indices.
bool Mesh::SetSubMeshIndices(const void* indices, uint32_t count, int subMesh, uint32_t topology,
                             uint32_t flags)
{
    DetachSharedData();
    const bool noData = (flags & kIndicesNoData) != 0;
    if (indices == nullptr && count != 0 && !noData)
    {
        LogReport(kLogModeError, GetInstanceID(), "failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // Only triangle lists are held to a multiple of 3: 7 indices are refused here but accepted for
    // a strip.
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        LogReport(
            kLogModeError, GetInstanceID(),
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    // kIndicesInRange skips the scan, so a caller passing it vouches for the indices itself.
    if (!noData && (flags & kIndicesInRange) == 0)
    {
        const bool sixteenBit = (flags & kIndices16Bit) != 0;
        const uint32_t vertexCount = GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            if (ReadIndex(indices, i, sixteenBit) >= vertexCount)
            {
                LogReport(kLogModeError, GetInstanceID(),
                          "Failed setting triangles. Some indices are referencing out of bounds vertices. "
                          "IndexCount: %d, VertexCount: %d",
                          int(count), int(vertexCount));
                return false;
            }
        }
    }
    ReplaceSubMeshIndices(subMesh, count, indices, topology, flags);
    SubMesh& target = m_Geometry->subMeshes[subMesh];
    // The sub-mesh takes the mesh's current box instead of computing one, so m_LocalAABB has to be
    // up to date by then.
    if ((flags & kIndicesWholeMeshRange) != 0)
    {
        target.firstVertex = 0;
        target.vertexCount = GetVertexCount();
        target.localAABB = m_LocalAABB;
    }
    else
    {
        // Follows the splice, since the range depends on the sub-mesh's new indices.
        ComputeSubMeshVertexRange(subMesh, target.firstVertex, target.vertexCount);
        if ((flags & kIndicesKeepBounds) == 0)
            RecomputeSubMeshBounds(subMesh);
    }
    if ((flags & kIndicesMarkCollisionStale) != 0)
        m_CollisionMeshCache.MarkOutdated();
    // No vertex channel changed, hence the empty mask.
    MarkChanged(0, true);
    return true;
}

// With calculateBounds only the sub-mesh's box is recomputed, not the mesh's own; without it the
// old sub-mesh box stays. The 16-bit overload behaves alike.
bool Mesh::SetIndices(const uint32_t* indices, uint32_t count, int subMesh, uint32_t topology,
                      bool calculateBounds)
{
    return SetSubMeshIndices(indices, count, subMesh, topology,
                             calculateBounds ? kIndicesMarkCollisionStale
                                             : kIndicesMarkCollisionStale | kIndicesKeepBounds);
}

bool Mesh::SetIndices(const uint16_t* indices, uint32_t count, int subMesh, uint32_t topology,
                      bool calculateBounds)
{
    const uint32_t flags = kIndices16Bit | kIndicesMarkCollisionStale;
    return SetSubMeshIndices(indices, count, subMesh, topology,
                             calculateBounds ? flags : flags | kIndicesKeepBounds);
}

// Splices the range in place and shifts the sub-meshes after it. With 6 indices at byte 0 and 3 at
// byte 12, setting the first sub-mesh to 9 moves the 6-byte tail from byte 12 to 18, and the
// second then starts at 18. Setting it to 3 instead erases bytes 6 to 12.
void Mesh::ReplaceSubMeshIndices(int subMesh, uint32_t count, const void* indices, uint32_t topology,
                                 uint32_t flags)
{
    dynamic_array<uint8_t>& buffer = m_Geometry->indexBuffer;
    dynamic_array<SubMesh>& subMeshes = m_Geometry->subMeshes;
    SubMesh& target = subMeshes[subMesh];
    // A range that a released or damaged buffer no longer holds is treated as ending the buffer.
    const size_t first = target.firstByte < buffer.size() ? target.firstByte : buffer.size();
    // The 64-bit sum cannot wrap, and the end is clamped to the buffer so that the tail length
    // below never goes negative.
    const size_t oldEnd = first + uint64_t(target.indexCount) * 2 < buffer.size()
                              ? first + size_t(target.indexCount) * 2
                              : buffer.size();
    const size_t newBytes = size_t(count) * 2;
    if (newBytes <= oldEnd - first)
        buffer.erase(buffer.begin() + first + newBytes, buffer.begin() + oldEnd);
    else
    {
        const size_t grow = newBytes - (oldEnd - first);
        const size_t tail = buffer.size() - oldEnd;
        if (!buffer.resize_uninitialized(buffer.size() + grow))
            return;
        // Taken after the resize, which may move the buffer.
        uint8_t* at = buffer.data() + oldEnd;
        // The old and new places of the tail overlap when it is longer than the growth, so memmove
        // is required.
        std::memmove(at + grow, at, tail);
        // Given indices write over the new bytes below.
        if ((flags & kIndicesNoData) != 0 || indices == nullptr)
            std::memset(at, 0, grow);
    }
    target.firstByte = uint32_t(first);
    target.indexCount = count;
    target.topology = topology;
    // Each start is rebuilt from the previous range, which relies on sub-meshes lying in list
    // order without gaps.
    for (size_t i = size_t(subMesh) + 1; i < subMeshes.size(); ++i)
        subMeshes[i].firstByte = subMeshes[i - 1].firstByte + subMeshes[i - 1].indexCount * 2;
    // Without data, only bytes gained by growth were zeroed; the part of the old range that is
    // kept still holds its old indices.
    if ((flags & kIndicesNoData) != 0 || indices == nullptr)
        return;
    const bool sixteenBit = (flags & kIndices16Bit) != 0;
    uint8_t* out = buffer.data() + first;
    if (sixteenBit)
    {
        std::memcpy(out, indices, size_t(count) * 2);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // Narrowing loses nothing for checked indices, as they are below a vertex count of at most
        // 65535.
        const uint16_t value = uint16_t(ReadIndex(indices, i, sixteenBit));
        std::memcpy(out + size_t(i) * 2, &value, 2);
    }
}

// Shortening the list also drops the removed sub-meshes' indices; lengthening it adds empty ones.
// An equal count keeps the existing entries.
void Mesh::ResizeSubMeshList(uint32_t count, bool recalculateBounds)
{
    DetachSharedData();
    dynamic_array<uint8_t>& buffer = m_Geometry->indexBuffer;
    dynamic_array<SubMesh>& subMeshes = m_Geometry->subMeshes;
    if (count == 0)
    {
        buffer.clear_dealloc();
        subMeshes.clear_dealloc();
    }
    else if (count < subMeshes.size())
    {
        // Ranges lie in order, so the first removed one marks the cut: with starts at 0, 12 and
        // 30, keeping two cuts at byte 30.
        const size_t cut = subMeshes[count].firstByte;
        // A released buffer may already be shorter than the cut, and resizing would then grow it
        // with uninitialized bytes.
        if (cut < buffer.size())
            buffer.resize_uninitialized(cut);
        subMeshes.resize_uninitialized(count);
    }
    else
    {
        SubMesh appended;
        // New sub-meshes start at the buffer's end with no indices, so filling one later appends
        // after the existing ranges.
        appended.firstByte = uint32_t(buffer.size());
        subMeshes.resize_initialized(count, appended);
    }
    // The device copy of the indices follows the list.
    m_StateFlags |= kIndicesDirty;
    if (recalculateBounds)
        RecalculateBounds();
}

// Rebuilds smooth normals from the triangles of all sub-meshes that have them. Line and point
// sub-meshes add none and are logged by AppendSubMeshIndices.
void Mesh::RecalculateNormals()
{
    DetachSharedData();
    const uint32_t count = GetVertexCount();
    if (count > 0)
    {
        ChannelFormat formats[kVertexChannelCount];
        uint32_t streams[kMaxVertexStreams];
        VertexData& data = m_Geometry->vertexData;
        // The current formats are fetched first so that only those of position and normal are
        // replaced.
        data.GetChannelFormats(formats);
        formats[kVertexChannelPosition] = GetDefaultChannelFormat(kVertexChannelPosition);
        formats[kVertexChannelNormal] = GetDefaultChannelFormat(kVertexChannelNormal);
        GetStreamLayout(streams);
        data.Resize(count, (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal), 0, streams,
                    formats);

        dynamic_array<uint32_t> indices(kMemTempAlloc);
        GetAllIndices(indices);
        // Iterators are taken after the resize, since it may move the vertex block. Strips and
        // quads have already been expanded, so every three indices form a triangle.
        ComputeVertexNormals(data.MakeStrideIterator(kVertexChannelPosition), indices.data(), count,
                             uint32_t(indices.size() / 3), data.MakeStrideIterator(kVertexChannelNormal));
    }
    MarkChanged(1u << kVertexChannelNormal, false);
}

// Replaces the contents of out. A sub-mesh that cannot give triangles is skipped and the others
// are still gathered.
void Mesh::GetAllIndices(dynamic_array<uint32_t>& out) const
{
    out.clear();
    for (int i = 0; i < GetSubMeshCount(); ++i)
        AppendSubMeshIndices(i, out);
}

// Appends a sub-mesh's triangles as 32-bit indices, keeping what out already holds. False means a
// bad sub-mesh number or a topology without triangles.
bool Mesh::AppendSubMeshIndices(int subMesh, dynamic_array<uint32_t>& out) const
{
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Failed getting triangles. Submesh index is out of bounds.");
        return false;
    }
    const SubMesh& range = m_Geometry->subMeshes[subMesh];
    if (range.topology == kPrimitiveLines || range.topology == kPrimitiveLineStrip ||
        range.topology == kPrimitivePoints)
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Failed getting triangles. Submesh topology is lines or points.");
        return false;
    }
    const dynamic_array<uint8_t>& buffer = m_Geometry->indexBuffer;
    // An empty range, or one the buffer no longer holds, appends nothing yet counts as success, so
    // true does not promise any triangles.
    if (range.indexCount == 0 || uint64_t(range.firstByte) + uint64_t(range.indexCount) * 2 > buffer.size())
        return true;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(buffer.data() + range.firstByte);
    const uint32_t n = range.indexCount;
    if (range.topology == kPrimitiveTriangleStrip)
        Destripify(indices, n, out);
    else if (range.topology == kPrimitiveQuads)
    {
        // A quad 0, 1, 2, 3 becomes triangles 0, 1, 2 and 0, 2, 3, which keeps its winding.
        // Indices beyond the last whole quad are dropped: 10 indices give two quads.
        for (uint32_t q = 0; q + 4 <= n; q += 4)
        {
            const uint32_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
            for (uint32_t value : {a, b, c, a, c, d})
                out.push_back(value);
        }
    }
    else
    {
        // The old size is kept as the write offset, so earlier sub-meshes' indices are not
        // overwritten.
        const size_t before = out.size();
        out.resize_uninitialized(before + n);
        for (uint32_t i = 0; i < n; ++i)
            out[before + i] = indices[i];
    }
    return true;
}

void Mesh::ExtractChannelFloats(int channel, int dimension, float* out) const
{
    ExtractChannel(channel, kComponentFormatFloat, uint8_t(dimension), out);
}

void Mesh::ExtractPositions(Vector3f* out) const
{
    ExtractChannel(kVertexChannelPosition, kComponentFormatFloat, 3, out);
}

// Colours already stored packed are copied word for word; an absent or differently stored channel
// goes through ExtractChannel.
void Mesh::ExtractColorsBytes(uint32_t* out) const
{
    const ChannelInfo& info = m_Geometry->vertexData.GetChannel(kVertexChannelColor);
    if (info.dimension == 0 || info.format != kComponentFormatColor)
    {
        ExtractChannel(kVertexChannelColor, kComponentFormatColor, 4, out);
        return;
    }
    StrideIterator in = m_Geometry->vertexData.MakeStrideIterator(kVertexChannelColor);
    // The output is packed while the source steps by its stream's stride, so colours are copied
    // one at a time.
    for (uint32_t v = 0; v < GetVertexCount(); ++v, in.pointer += in.stride)
        std::memcpy(out + v, in.pointer, 4);
}

void Mesh::ExtractColorsFloat(float* out) const
{
    const ChannelInfo& info = m_Geometry->vertexData.GetChannel(kVertexChannelColor);
    if (info.dimension == 0 || info.format != kComponentFormatColor)
    {
        ExtractChannel(kVertexChannelColor, kComponentFormatFloat, 4, out);
        return;
    }
    StrideIterator in = m_Geometry->vertexData.MakeStrideIterator(kVertexChannelColor);
    for (uint32_t v = 0; v < GetVertexCount(); ++v, in.pointer += in.stride)
    {
        // Bytes 0 to 255 map to 0 to 1, so 51 becomes 0.2.
        for (int c = 0; c < 4; ++c)
            out[v * 4 + c] = in.pointer[c] / 255.0f;
    }
}
