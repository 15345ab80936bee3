/*
 * Packs a polygon mesh and its detail mesh into one flat tile blob. WriteTileData checks the
 * input, counts the parts and sizes the blob from the header, then fills in vertices, polygons,
 * detail data and the bounding volume tree; that order matters, because the detail data and the
 * tree read what was written before them. BuildTileBVTree lays the tree out as an array that can
 * be walked without a stack. WriteHeaderOnlyTile writes an empty tile, whose counts are all zero.
 */
#include "Runtime/Navigation/Building/NavMeshTileWriter.h"

#include "Runtime/Navigation/Store/NavMeshTileFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const uint16_t kMeshNullIndex = 0xFFFF;

// Clamps first, because converting a float outside the 16-bit range is undefined.
uint16_t QuantizeHeight(float value)
{
    if (value < 0.0f)
        return 0;
    if (value >= 65535.0f)
        return 65535;
    return uint16_t(value);
}

// The neighbour entry the store expects for one voxel-library neighbour value.
uint16_t ConvertNeighbour(uint16_t n)
{
    // Neighbours inside the tile are stored one higher so that 0 can mean none: polygon 0 becomes
    // 1.
    if ((n & 0x8000) == 0)
        return uint16_t(n + 1);
    // The top bit marks an edge without a neighbour in this tile. The low bits give the tile side
    // it lies on, in the order -x, +z, +x, -z, while a plain wall is 0xFFFF, whose low bits are
    // 15, and ends as 0.
    switch (n & 0xF)
    {
        case 0: return 0x8004;
        case 1: return 0x8002;
        case 2: return 0x8000;
        case 3: return 0x8006;
        default: return 0;
    }
}

int LongestAxis(int x, int y, int z)
{
    int axis = 0;
    int best = x;
    if (y > best)
    {
        axis = 1;
        best = y;
    }
    if (z > best)
        axis = 2;
    return axis;
}
} // namespace

void WriteHeaderOnlyTile(int32_t tileX, int32_t tileZ, int32_t agentTypeID, dynamic_array<uint8_t>& blob)
{
    NavMeshTileHeader header{};
    header.magic = kNavMeshTileMagic;
    header.version = kNavMeshTileVersion;
    header.x = tileX;
    header.y = tileZ;
    header.agentTypeID = agentTypeID;
    blob.resize_initialized(sizeof(header), 0, true);
    std::memcpy(blob.data(), &header, sizeof(header));
}

// Takes items[first, end), which must not be empty, and reorders them in place. Nodes are numbered
// depth first through counter, so n items use 2n - 1 nodes.
void BuildTileBVTree(NavMeshBVItem* items, int first, int end, int& counter, NavMeshBVNode* nodes)
{
    const int n = counter++;
    NavMeshBVNode& node = nodes[n];
    const int count = end - first;
    if (count == 1)
    {
        std::memcpy(node.bmin, items[first].bmin, sizeof(node.bmin));
        std::memcpy(node.bmax, items[first].bmax, sizeof(node.bmax));
        node.index = items[first].index;
        return;
    }
    std::memcpy(node.bmin, items[first].bmin, sizeof(node.bmin));
    std::memcpy(node.bmax, items[first].bmax, sizeof(node.bmax));
    for (int i = first + 1; i < end; ++i)
        for (int a = 0; a < 3; ++a)
        {
            node.bmin[a] = std::min(node.bmin[a], items[i].bmin[a]);
            node.bmax[a] = std::max(node.bmax[a], items[i].bmax[a]);
        }
    const int axis = LongestAxis(node.bmax[0] - node.bmin[0], node.bmax[1] - node.bmin[1],
                                 node.bmax[2] - node.bmin[2]);
    std::sort(items + first, items + end,
              [axis](const NavMeshBVItem& a, const NavMeshBVItem& b) { return a.bmin[axis] < b.bmin[axis]; });
    // With two or more items both halves are non-empty, so the recursion ends at single items.
    const int split = first + count / 2;
    BuildTileBVTree(items, first, split, counter, nodes);
    BuildTileBVTree(items, split, end, counter, nodes);
    // A negative index marks an inner node and tells how far to jump to skip its subtree. With
    // three items the root is node 0 and counter ends at 5, giving -5; its right child, node 2,
    // gets -3.
    node.index = n - counter;
}

bool WriteTileData(const TileDataParams& p, dynamic_array<uint8_t>& blob)
{
    // Vertex numbers must stay below 0xFFFF, which marks an unused slot.
    if (p.nvp > kNavMeshMaxPolyVertices || p.vertCount == 0 || p.vertCount > 65534 || p.verts == nullptr ||
        p.polyCount == 0 || p.polys == nullptr)
        return false;
    const int P = p.polyCount;
    const int V = p.vertCount;
    const bool hasDetail = p.detailMeshes != nullptr;

    // Vertex counts per polygon, up to its first unused slot.
    int detailVertCount = 0;
    int detailTriCount = 0;
    for (int i = 0; i < P; ++i)
    {
        const uint16_t* poly = p.polys + size_t(i) * 2 * p.nvp;
        int nv = 0;
        while (nv < p.nvp && poly[nv] != kMeshNullIndex)
            ++nv;
        // A detail mesh lists the polygon's own corners first, and only the extra vertices are
        // stored: a quad with 9 detail vertices adds 5.
        if (hasDetail)
            detailVertCount += int(p.detailMeshes[i * 4 + 1]) - nv;
        else
            detailTriCount += nv - 2;
    }
    if (hasDetail)
        detailTriCount = p.detailTriCount;
    if (detailVertCount > 65535)
        return false;

    const int nodeCount = p.buildBvTree ? 2 * P : 0;
    NavMeshTileHeader header{};
    header.magic = kNavMeshTileMagic;
    header.version = kNavMeshTileVersion;
    header.x = p.tileX;
    header.y = p.tileZ;
    header.agentTypeID = p.agentTypeID;
    header.polyCount = P;
    header.vertCount = V;
    header.detailMeshCount = P;
    header.detailVertCount = detailVertCount;
    header.detailTriCount = detailTriCount;
    header.bvNodeCount = nodeCount;
    std::memcpy(header.bmin, p.bmin, sizeof(header.bmin));
    std::memcpy(header.bmax, p.bmax, sizeof(header.bmax));
    header.bvQuantFactor = 1.0f / p.cs;

    NavMeshTileLayout layout;
    // The offsets come from the header's counts, so those must be final by now.
    ComputeNavMeshTileLayout(header, layout);
    if (!blob.resize_initialized(size_t(layout.total), 0, true))
        return false;
    // Leaves unused polygon slots, padding and the spare last tree node at zero.
    std::memset(blob.data(), 0, size_t(layout.total));
    uint8_t* out = blob.data();
    std::memcpy(out, &header, sizeof(header));

    float* verts = reinterpret_cast<float*>(out + layout.verts);
    for (int i = 0; i < V; ++i)
    {
        const uint16_t* v = p.verts + i * 3;
        verts[i * 3 + 0] = p.bmin[0] + float(v[0]) * p.cs;
        verts[i * 3 + 1] = p.bmin[1] + float(v[1]) * p.ch;
        verts[i * 3 + 2] = p.bmin[2] + float(v[2]) * p.cs;
    }

    NavMeshPoly* polys = reinterpret_cast<NavMeshPoly*>(out + layout.polys);
    for (int i = 0; i < P; ++i)
    {
        const uint16_t* src = p.polys + size_t(i) * 2 * p.nvp;
        NavMeshPoly& poly = polys[i];
        int nv = 0;
        while (nv < p.nvp && src[nv] != kMeshNullIndex)
        {
            poly.verts[nv] = src[nv];
            poly.neis[nv] = ConvertNeighbour(src[p.nvp + nv]);
            ++nv;
        }
        poly.vertCount = uint8_t(nv);
        poly.flags = p.polyFlags ? p.polyFlags[i] : 0;
        poly.area = p.polyAreas ? p.polyAreas[i] : 0;
    }

    NavMeshPolyDetail* details = reinterpret_cast<NavMeshPolyDetail*>(out + layout.detailMeshes);
    float* detailVerts = reinterpret_cast<float*>(out + layout.detailVerts);
    uint16_t* detailTris = reinterpret_cast<uint16_t*>(out + layout.detailTris);
    if (hasDetail)
    {
        uint32_t vertBase = 0;
        for (int i = 0; i < P; ++i)
        {
            const uint32_t* dm = p.detailMeshes + i * 4;
            const int nv = polys[i].vertCount;
            const int extra = int(dm[1]) - nv;
            // Rebased because the corners are dropped: two quads with 9 and 6 detail vertices
            // start at 0 and 9 in the input, but at 0 and 5 here. The triangles move as one block,
            // so their base stays.
            details[i].vertBase = vertBase;
            details[i].triBase = dm[2];
            details[i].vertCount = uint16_t(extra);
            details[i].triCount = uint16_t(dm[3]);
            if (extra > 0)
                std::memcpy(detailVerts + size_t(vertBase) * 3, p.detailVerts + (size_t(dm[0]) + nv) * 3,
                            sizeof(float) * 3 * size_t(extra));
            vertBase += uint32_t(extra);
        }
        std::memcpy(detailTris, p.detailTris, sizeof(uint16_t) * 4 * size_t(detailTriCount));
    }
    else
    {
        uint32_t triBase = 0;
        for (int i = 0; i < P; ++i)
        {
            const int nv = polys[i].vertCount;
            details[i].vertBase = 0;
            details[i].triBase = triBase;
            details[i].vertCount = 0;
            details[i].triCount = uint16_t(nv - 2);
            for (int j = 0; j < nv - 2; ++j)
            {
                uint16_t* t = detailTris + (size_t(triBase) + j) * 4;
                t[0] = 0;
                t[1] = uint16_t(j + 1);
                t[2] = uint16_t(j + 2);
                // Two bits per edge flag the polygon's outer edges. The middle edge of a fan
                // triangle is always outer, the first edge only in the first triangle and the
                // third only in the last: a quad gets 5 and 20, a lone triangle 21.
                t[3] = uint16_t(4 | (j == 0 ? 1 : 0) | (j == nv - 3 ? 16 : 0));
            }
            triBase += uint32_t(nv - 2);
        }
    }

    if (p.buildBvTree && P > 0)
    {
        dynamic_array<NavMeshBVItem> items(kMemAI);
        // By now the blob is partly filled, so after a false result the caller must not use it.
        if (!items.resize_uninitialized(size_t(P), true))
            return false;
        for (int i = 0; i < P; ++i)
        {
            NavMeshBVItem& item = items[i];
            const NavMeshPoly& poly = polys[i];
            item.index = i;
            const uint16_t* first = p.verts + poly.verts[0] * 3;
            item.bmin[0] = item.bmax[0] = first[0];
            item.bmin[2] = item.bmax[2] = first[2];
            float ymin = verts[poly.verts[0] * 3 + 1];
            float ymax = ymin;
            for (int j = 1; j < poly.vertCount; ++j)
            {
                const uint16_t* v = p.verts + poly.verts[j] * 3;
                item.bmin[0] = std::min(item.bmin[0], v[0]);
                item.bmax[0] = std::max(item.bmax[0], v[0]);
                item.bmin[2] = std::min(item.bmin[2], v[2]);
                item.bmax[2] = std::max(item.bmax[2], v[2]);
                ymin = std::min(ymin, verts[poly.verts[j] * 3 + 1]);
                ymax = std::max(ymax, verts[poly.verts[j] * 3 + 1]);
            }
            // Detail vertices can rise above or dip below the corners, so the box must cover them
            // too.
            for (int j = 0; j < details[i].vertCount; ++j)
            {
                const float y = detailVerts[(size_t(details[i].vertBase) + j) * 3 + 1];
                ymin = std::min(ymin, y);
                ymax = std::max(ymax, y);
            }
            // Heights are counted in cs, not ch, because bvQuantFactor serves all three axes. They
            // are first rounded outwards to whole units: with cs = 0.25, heights 1.7 to 2.1 above
            // bmin widen to 1 and 3 and give 4 and 12.
            item.bmin[1] = QuantizeHeight(std::trunc(std::floor(ymin - p.bmin[1]) / p.cs));
            item.bmax[1] = QuantizeHeight(std::trunc(std::ceil(ymax - p.bmin[1]) / p.cs));
        }
        int counter = 0;
        BuildTileBVTree(items.data(), 0, P, counter, reinterpret_cast<NavMeshBVNode*>(out + layout.bvNodes));
    }
    return true;
}
