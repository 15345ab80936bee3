/*
 * Makes a flat navigation tile in memory, with known neighbours and bounds. MakeGridTile fills one
 * array for each kind of record, then takes the header's counts from the array sizes and appends
 * the arrays behind it. BuildTree works on boxes that stand in the order of the polygons, since a
 * leaf holds just an index.
 */
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"

#include "Runtime/Navigation/Store/NavMeshTileFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
struct GridBox
{
    uint16_t lo[3];
    uint16_t hi[3];
};

// Depth first over polygons [first, last): a leaf for one, else a node over both halves that skips its
// subtree when missed.
void BuildTree(const std::vector<GridBox>& boxes, int first, int last, std::vector<NavMeshBVNode>& nodes)
{
    NavMeshBVNode node{};
    for (int a = 0; a < 3; ++a)
    {
        node.bmin[a] = 0xFFFF;
        node.bmax[a] = 0;
        for (int i = first; i < last; ++i)
        {
            node.bmin[a] = std::min(node.bmin[a], boxes[size_t(i)].lo[a]);
            node.bmax[a] = std::max(node.bmax[a], boxes[size_t(i)].hi[a]);
        }
    }
    // The range must not be empty, as only a range of one ends the recursion.
    if (last - first == 1)
    {
        node.index = first;
        nodes.push_back(node);
        return;
    }
    // The subtree's size is known after both halves are in, and push_back can move the array, so
    // the node is found again by position. A root at 0 over two leaves gets -3: a miss goes on at
    // node 3.
    const size_t at = nodes.size();
    nodes.push_back(node);
    const int middle = (first + last) / 2;
    BuildTree(boxes, first, middle, nodes);
    BuildTree(boxes, middle, last, nodes);
    nodes[at].index = -int32_t(nodes.size() - at);
}
} // namespace

std::vector<uint8_t> MakeGridTile(int32_t x, int32_t y, int cols, int rows, float cell, float height,
                                  bool tree)
{
    const float ox = float(x * cols) * cell, oz = float(y * rows) * cell;
    std::vector<float> verts;
    for (int c = 0; c <= cols; ++c)
        for (int r = 0; r <= rows; ++r)
        {
            verts.push_back(ox + float(c) * cell);
            verts.push_back(height);
            verts.push_back(oz + float(r) * cell);
        }
    // Vertices run column by column, polygons row by row: with 2 x 2 cells, vertex (1, 0) is 3 and
    // polygon (1, 0) is 1. Both must fit the 16-bit fields they end up in.
    auto vertex = [rows](int c, int r) { return uint16_t(c * (rows + 1) + r); };
    auto polyIndex = [cols](int c, int r) { return r * cols + c; };
    std::vector<NavMeshPoly> polys;
    std::vector<NavMeshPolyDetail> details;
    std::vector<uint16_t> tris;
    std::vector<GridBox> boxes;
    const float quant = 4.0f;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            NavMeshPoly poly{};
            poly.verts[0] = vertex(c, r);
            poly.verts[1] = vertex(c, r + 1);
            poly.verts[2] = vertex(c + 1, r + 1);
            poly.verts[3] = vertex(c + 1, r);
            // Edge i starts at corner i, so edge 0 faces lower x. A neighbour inside the tile is
            // stored as its index + 1, which leaves 0 for none.
            poly.neis[0] = c > 0 ? uint16_t(polyIndex(c - 1, r) + 1) : uint16_t(0x8004);
            poly.neis[1] = r < rows - 1 ? uint16_t(polyIndex(c, r + 1) + 1) : uint16_t(0x8002);
            poly.neis[2] = c < cols - 1 ? uint16_t(polyIndex(c + 1, r) + 1) : uint16_t(0x8000);
            poly.neis[3] = r > 0 ? uint16_t(polyIndex(c, r - 1) + 1) : uint16_t(0x8006);
            poly.flags = 1;
            poly.vertCount = 4;
            polys.push_back(poly);
            const uint32_t first = uint32_t(tris.size() / 4);
            details.push_back(NavMeshPolyDetail{0, first, 0, 2});
            for (uint16_t t : {0, 1, 2, 0x5, 0, 2, 3, 0x14})
                tris.push_back(t);
            GridBox box{};
            // Measured from the tile's corner, not the world's: with cell 1, column 2 spans 8 to
            // 12.
            box.lo[0] = uint16_t(float(c) * cell * quant);
            box.hi[0] = uint16_t(float(c + 1) * cell * quant);
            box.lo[1] = box.hi[1] = 0;
            box.lo[2] = uint16_t(float(r) * cell * quant);
            box.hi[2] = uint16_t(float(r + 1) * cell * quant);
            boxes.push_back(box);
        }
    std::vector<NavMeshBVNode> nodes;
    if (tree && !polys.empty())
    {
        BuildTree(boxes, 0, int(boxes.size()), nodes);
        // n leaves make 2n - 1 nodes; the empty one brings the count to two for each polygon.
        nodes.push_back(NavMeshBVNode{});
    }
    NavMeshTileHeader header{};
    header.magic = kNavMeshTileMagic;
    header.version = kNavMeshTileVersion;
    header.x = x;
    header.y = y;
    header.polyCount = int32_t(polys.size());
    header.vertCount = int32_t(verts.size() / 3);
    header.detailMeshCount = header.polyCount;
    header.detailTriCount = int32_t(tris.size() / 4);
    header.bvNodeCount = int32_t(nodes.size());
    header.bmin[0] = ox;
    header.bmin[1] = height;
    header.bmin[2] = oz;
    header.bmax[0] = ox + float(cols) * cell;
    header.bmax[1] = height;
    header.bmax[2] = oz + float(rows) * cell;
    header.bvQuantFactor = quant;
    std::vector<uint8_t> blob;
    auto append = [&blob](const void* data, size_t size)
    {
        const size_t at = blob.size();
        blob.resize(at + size);
        if (size != 0)
            std::memcpy(blob.data() + at, data, size);
    };
    // The arrays must follow in the format's order. Detail vertices would stand between details
    // and triangles, but there are none and their count stays 0.
    append(&header, sizeof(header));
    append(verts.data(), verts.size() * 4);
    append(polys.data(), polys.size() * sizeof(NavMeshPoly));
    append(details.data(), details.size() * sizeof(NavMeshPolyDetail));
    append(tris.data(), tris.size() * 2);
    append(nodes.data(), nodes.size() * sizeof(NavMeshBVNode));
    return blob;
}
