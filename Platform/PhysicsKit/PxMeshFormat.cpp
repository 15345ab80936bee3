/*
 * Writes a mesh to a byte stream in the cooked layout and reads it back, checking it on the way.
 * The header goes out as single bytes, so the reader can learn the byte order before it meets the
 * first 32-bit word. After it, WordWriter and WordReader buffer the words and swap them when the
 * stream's order differs from the host's. Both sides must handle the fields in the same order,
 * since nothing in the stream marks where one ends.
 */
#include "Platform/PhysicsKit/PxMeshFormat.h"

#include <cmath>
#include <cstring>

namespace physx
{
namespace kit
{
namespace
{
// Reverses the four bytes: 0x11223344 becomes 0x44332211.
PxU32 Swap(PxU32 v)
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

bool HostIsBig()
{
    const PxU32 one = 1;
    PxU8 first;
    std::memcpy(&first, &one, 1);
    return first == 0;
}

// Words go out in chunks so that a big mesh takes few stream calls.
class WordWriter
{
public:
    WordWriter(PxOutputStream& stream, bool swap) : m_Stream(stream), m_Swap(swap) {}
    // Reports nothing itself: a failure is remembered in m_Ok and comes out of flush, which must
    // be called at the end or the last words stay in the buffer.
    void put(PxU32 v)
    {
        m_Buffer[m_Count++] = m_Swap ? Swap(v) : v;
        if (m_Count == kChunk)
            flush();
    }
    void putFloat(PxReal f)
    {
        PxU32 bits;
        std::memcpy(&bits, &f, 4);
        put(bits);
    }
    bool flush()
    {
        const PxU32 bytes = m_Count * 4;
        // After one failed write the stream is not called again, yet the count still returns to 0
        // so that put cannot run past the buffer.
        m_Ok = m_Ok && m_Stream.write(m_Buffer, bytes) == bytes;
        m_Count = 0;
        return m_Ok;
    }

private:
    static constexpr PxU32 kChunk = 256;
    PxOutputStream& m_Stream;
    bool m_Swap;
    PxU32 m_Buffer[kChunk];
    PxU32 m_Count = 0;
    bool m_Ok = true;
};

class WordReader
{
public:
    WordReader(PxInputStream& stream, bool swap) : m_Stream(stream), m_Swap(swap) {}
    // Reads ahead by up to 1024 bytes, so the stream may end up beyond the mesh's last word.
    bool get(PxU32& v)
    {
        if (m_Next == m_Count)
        {
            const PxU32 bytes = m_Stream.read(m_Buffer, sizeof(m_Buffer));
            m_Count = bytes / 4;
            m_Next = 0;
            if (m_Count == 0)
                return false;
        }
        v = m_Swap ? Swap(m_Buffer[m_Next]) : m_Buffer[m_Next];
        ++m_Next;
        return true;
    }

private:
    PxInputStream& m_Stream;
    bool m_Swap;
    PxU32 m_Buffer[256];
    PxU32 m_Count = 0;
    PxU32 m_Next = 0;
};
} // namespace

bool WriteCookedMesh(PxOutputStream& stream, CookedKind kind, bool bigEndian, const MeshTriangles& mesh)
{
    const PxU8 header[8] = {'P', 'L', 'C', 'M', PxU8(bigEndian ? 'B' : 'L'), PxU8(kind), 0, 0};
    if (stream.write(header, 8) != 8)
        return false;
    WordWriter out(stream, bigEndian != HostIsBig());
    out.put(kCookedVersion);
    out.put(mesh.vertices.size());
    out.put(mesh.triangleCount());
    for (PxU32 i = 0; i < mesh.vertices.size(); ++i)
    {
        out.putFloat(mesh.vertices[i].x);
        out.putFloat(mesh.vertices[i].y);
        out.putFloat(mesh.vertices[i].z);
    }
    for (PxU32 i = 0; i < mesh.indices.size(); ++i)
        out.put(mesh.indices[i]);
    if (kind == kCookedTriangles)
        for (PxU32 i = 0; i < mesh.remap.size(); ++i)
            out.put(mesh.remap[i]);
    return out.flush();
}

// On false the mesh may be partly filled and must not be used.
bool ReadCookedMesh(PxInputStream& stream, CookedKind kind, MeshTriangles& mesh)
{
    PxU8 header[8];
    if (stream.read(header, 8) != 8 || std::memcmp(header, "PLCM", 4) != 0 ||
        (header[4] != 'L' && header[4] != 'B') || header[5] != kind || header[6] != 0 || header[7] != 0)
        return false;
    WordReader in(stream, (header[4] == 'B') != HostIsBig());
    PxU32 version, vertexCount, triangleCount;
    if (!in.get(version) || version != kCookedVersion || !in.get(vertexCount) || !in.get(triangleCount))
        return false;
    // With at most 0x55555555 triangles, three indices each come to at most 0xFFFFFFFF, so the
    // index loop's bound does not wrap.
    if (vertexCount < 3 || triangleCount == 0 || triangleCount > 0x55555555u)
        return false;
    // A closed hull of triangles with V vertices has 2V - 4 faces: 4 vertices give 4, 255 give
    // 506.
    if (kind == kCookedConvex && (vertexCount > kMaxHullVertices || triangleCount > 2 * vertexCount - 4))
        return false;
    // Arrays grow with the data that really arrive, never with the counts alone.
    mesh.vertices.clear();
    mesh.indices.clear();
    mesh.remap.clear();
    for (PxU32 i = 0; i < vertexCount; ++i)
    {
        PxU32 bits[3];
        PxReal c[3];
        for (int k = 0; k < 3; ++k)
        {
            if (!in.get(bits[k]))
                return false;
            std::memcpy(&c[k], &bits[k], 4);
            if (!std::isfinite(c[k]))
                return false;
        }
        if (!mesh.vertices.pushBack(PxVec3(c[0], c[1], c[2])))
            return false;
    }
    for (PxU32 i = 0; i < triangleCount * 3; ++i)
    {
        PxU32 index;
        if (!in.get(index) || index >= vertexCount || !mesh.indices.pushBack(index))
            return false;
    }
    for (PxU32 i = 0; i < triangleCount; ++i)
    {
        // Convex streams carry no source numbers, so each triangle gets its own.
        PxU32 source = i;
        if (kind == kCookedTriangles && !in.get(source))
            return false;
        if (!mesh.remap.pushBack(source))
            return false;
    }
    return true;
}
} // namespace kit
} // namespace physx
