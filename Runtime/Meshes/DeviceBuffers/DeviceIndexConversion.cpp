/*
 * Appends triangle lists made from strips and quads behind the indices they come from. For a
 * sub-mesh that qualifies, the array grows by the most its triangles can need, a helper writes
 * them into the new part, and the array is then cut to what was written. The original indices stay
 * in place, so firstByte and indexCount remain valid.
 */
#include "Runtime/Meshes/DeviceBuffers/DeviceIndexConversion.h"

namespace
{
// The strip 0 1 2 3 gives 0 1 2 and then, at l = 1, 2 1 3.
size_t AppendStripTriangles(const uint16_t* in, size_t count, uint16_t* out)
{
    uint16_t* start = out;
    for (size_t l = 0; l + 2 < count; ++l)
    {
        const uint16_t a = in[l], b = in[l + 1], c = in[l + 2];
        if (a == b || b == c || a == c)
            continue;
        // Parity comes from the place in the strip, so a skipped degenerate triangle still counts
        // towards the winding of the next.
        const bool odd = (l & 1) != 0;
        out[0] = odd ? b : a;
        out[1] = odd ? a : b;
        out[2] = c;
        out += 3;
    }
    return size_t(out - start);
}

size_t AppendQuadTriangles(const uint16_t* in, size_t count, uint16_t* out)
{
    const size_t quads = count / 4;
    for (size_t q = 0; q < quads; ++q, in += 4, out += 6)
    {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = in[0];
        out[4] = in[2];
        out[5] = in[3];
    }
    return quads * 6;
}
} // namespace

void ConvertStripsAndQuadsForDevice(dynamic_array<SubMesh>& subMeshes, dynamic_array<uint16_t>& indices)
{
    for (SubMesh& subMesh : subMeshes)
    {
        const size_t first = subMesh.firstByte / 2;
        const size_t count = subMesh.indexCount;
        // A sub-mesh reaching past the indices it names is left to draw as it is.
        if (first + count > indices.size())
            continue;
        const bool strip = subMesh.topology == kPrimitiveTriangleStrip && count >= 3;
        const bool quads = subMesh.topology == kPrimitiveQuads && count >= 4;
        if (!strip && !quads)
            continue;
        const size_t before = indices.size();
        indices.resize_uninitialized(before + (strip ? (count - 2) * 3 : count / 4 * 6));
        // Both pointers are taken after the resize, which may move the storage.
        const uint16_t* in = indices.data() + first;
        uint16_t* out = indices.data() + before;
        const size_t written = strip ? AppendStripTriangles(in, count, out) : AppendQuadTriangles(in, count, out);
        indices.resize_uninitialized(before + written);
        subMesh.convertedFirstByte = uint32_t(before * 2);
        subMesh.convertedIndexCount = uint32_t(written);
    }
}
