/*
 * Decides whether a byte blob can be read as a navigation tile, and converts tiles between byte
 * orders. Both jobs rest on turning the header's counts into array offsets: the basic check
 * compares the resulting total with the blob's length, and full validation then walks polygons and
 * nodes at those offsets. Header and arrays are swapped by separate calls, and the array pass
 * needs a native header. A foreign blob therefore takes the header first and the arrays second,
 * while a native blob being converted away takes them the other way round.
 */
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"

#include <cstring>

// Each offset is the previous one plus that array's bytes. With 25 vertices, 16 polygons, 16
// detail meshes, no detail vertices, 32 detail triangles and 32 nodes, the offsets are 72, 372,
// 884, 1076, 1076 and 1332, and the total is 1844.
bool ComputeNavMeshTileLayout(const NavMeshTileHeader& header, NavMeshTileLayout& layout)
{
    // A negative count would become a huge unsigned value in the sums below, so it is refused
    // before the layout is written.
    if (header.polyCount < 0 || header.vertCount < 0 || header.detailMeshCount < 0 ||
        header.detailVertCount < 0 || header.detailTriCount < 0 || header.bvNodeCount < 0)
        return false;
    layout.verts = sizeof(NavMeshTileHeader);
    layout.polys = layout.verts + 12 * uint64_t(header.vertCount);
    layout.detailMeshes = layout.polys + sizeof(NavMeshPoly) * uint64_t(header.polyCount);
    layout.detailVerts = layout.detailMeshes + sizeof(NavMeshPolyDetail) * uint64_t(header.detailMeshCount);
    layout.detailTris = layout.detailVerts + 12 * uint64_t(header.detailVertCount);
    layout.bvNodes = layout.detailTris + 8 * uint64_t(header.detailTriCount);
    layout.total = layout.bvNodes + sizeof(NavMeshBVNode) * uint64_t(header.bvNodeCount);
    return true;
}

// The header output is filled before magic and version are judged, so after a failure it may hold
// rejected values. The layout is written only once the counts pass.
NavMeshTileCheck CheckNavMeshTile(const uint8_t* data, size_t size, NavMeshTileHeader& header,
                                  NavMeshTileLayout& layout)
{
    if (size < sizeof(NavMeshTileHeader))
    {
        // Too short for its header: judged by the words that are there, then by its length.
        uint32_t words[2] = {0, 0};
        // An empty blob may come with a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (size != 0)
            std::memcpy(words, data, size < sizeof(words) ? size : sizeof(words));
        // Six bytes starting with the right magic give wrong version; 8 to 71 bytes with both
        // words right give wrong size.
        if (size < 4 || words[0] != kNavMeshTileMagic)
            return kNavMeshTileWrongMagic;
        if (size < 8 || words[1] != kNavMeshTileVersion)
            return kNavMeshTileWrongVersion;
        return kNavMeshTileWrongSize;
    }
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != kNavMeshTileMagic)
        return kNavMeshTileWrongMagic;
    if (header.version != kNavMeshTileVersion)
        return kNavMeshTileWrongVersion;
    if (!ComputeNavMeshTileLayout(header, layout))
        return kNavMeshTileBadCounts;
    if (layout.total != uint64_t(size))
        return kNavMeshTileWrongSize;
    return kNavMeshTileValid;
}

const char* DescribeNavMeshTileCheck(NavMeshTileCheck check)
{
    switch (check)
    {
    case kNavMeshTileValid:
        return "valid";
    case kNavMeshTileWrongMagic:
        return "wrong magic";
    case kNavMeshTileWrongVersion:
        return "wrong version";
    case kNavMeshTileBadCounts:
        return "negative counts";
    case kNavMeshTileWrongSize:
        return "size does not match its counts";
    }
    return "unknown";
}

namespace
{
// Copying the bytes out means the offset needs no alignment for T. The caller guarantees that the
// whole record lies inside the blob.
template <class T>
T ReadAt(const uint8_t* data, uint64_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

bool IsNeighbourValid(uint16_t neighbour, int32_t polyCount)
{
    if (neighbour == 0)
        return true;
    if ((neighbour & kNavMeshExternalLink) != 0)
        return neighbour == 0x8000 || neighbour == 0x8002 || neighbour == 0x8004 || neighbour == 0x8006;
    // Entries are index + 1, so a value equal to the count names the last polygon: with 16
    // polygons, 16 passes and 17 fails.
    return neighbour <= polyCount;
}

// Needs a layout whose total matches the blob and one detail mesh per polygon, because the same
// index reads both arrays.
bool ArePolygonsInside(const uint8_t* data, const NavMeshTileHeader& header, const NavMeshTileLayout& layout)
{
    for (int32_t p = 0; p < header.polyCount; ++p)
    {
        const NavMeshPoly poly = ReadAt<NavMeshPoly>(data, layout.polys + uint64_t(p) * sizeof(NavMeshPoly));
        // Checked before the loop, since the count bounds the reads of the six-entry arrays.
        // Entries past the count are not looked at.
        if (poly.vertCount < 3 || poly.vertCount > kNavMeshMaxPolyVertices)
            return false;
        for (int i = 0; i < poly.vertCount; ++i)
            if (poly.verts[i] >= header.vertCount || !IsNeighbourValid(poly.neis[i], header.polyCount))
                return false;
        const NavMeshPolyDetail detail =
            ReadAt<NavMeshPolyDetail>(data, layout.detailMeshes + uint64_t(p) * sizeof(NavMeshPolyDetail));
        // Summed in 64 bits: a base of 0xFFFFFFFF plus a count of 1 would wrap to 0 in 32 bits and
        // pass.
        if (uint64_t(detail.vertBase) + detail.vertCount > uint64_t(header.detailVertCount) ||
            uint64_t(detail.triBase) + detail.triCount > uint64_t(header.detailTriCount))
            return false;
        // Triangle corners index the polygon's own corners and its detail vertices together: a
        // quad with 2 detail vertices allows 0 to 5. The fourth value of a triangle is not an
        // index and goes unchecked.
        const uint32_t corners = uint32_t(poly.vertCount) + detail.vertCount;
        for (uint32_t t = 0; t < detail.triCount; ++t)
        {
            uint16_t triangle[4];
            std::memcpy(triangle, data + layout.detailTris + (uint64_t(detail.triBase) + t) * 8,
                        sizeof(triangle));
            if (triangle[0] >= corners || triangle[1] >= corners || triangle[2] >= corners)
                return false;
        }
    }
    return true;
}

bool AreNodesInside(const uint8_t* data, const NavMeshTileHeader& header, const NavMeshTileLayout& layout)
{
    for (int32_t n = 0; n < header.bvNodeCount; ++n)
    {
        const NavMeshBVNode node =
            ReadAt<NavMeshBVNode>(data, layout.bvNodes + uint64_t(n) * sizeof(NavMeshBVNode));
        // A negative index is an escape distance. It may land exactly on the node count, which
        // ends a walk: with 32 nodes, node 0 may hold -32 but not -33. The 64-bit subtraction
        // keeps extreme values from overflowing.
        if (node.index >= 0 ? node.index >= header.polyCount
                            : int64_t(n) - int64_t(node.index) > int64_t(header.bvNodeCount))
            return false;
    }
    return true;
}

uint32_t Swapped32(uint32_t v)
{
    return __builtin_bswap32(v);
}

void Swap16At(uint8_t* at)
{
    uint16_t v;
    std::memcpy(&v, at, 2);
    v = __builtin_bswap16(v);
    std::memcpy(at, &v, 2);
}

void Swap32At(uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    v = Swapped32(v);
    std::memcpy(at, &v, 4);
}

void Swap32Run(uint8_t* at, uint64_t words)
{
    for (uint64_t i = 0; i < words; ++i)
        Swap32At(at + 4 * i);
}

void Swap16Run(uint8_t* at, uint64_t halves)
{
    for (uint64_t i = 0; i < halves; ++i)
        Swap16At(at + 2 * i);
}
} // namespace

NavMeshStatus ValidateNavMeshTile(const uint8_t* data, size_t size)
{
    NavMeshTileHeader header;
    NavMeshTileLayout layout;
    switch (CheckNavMeshTile(data, size, header, layout))
    {
    case kNavMeshTileValid:
        break;
    case kNavMeshTileWrongMagic:
        return kNavMeshFailure | kNavMeshWrongMagic;
    case kNavMeshTileWrongVersion:
        return kNavMeshFailure | kNavMeshWrongVersion;
    case kNavMeshTileBadCounts:
    case kNavMeshTileWrongSize:
        return kNavMeshFailure;
    }
    // The order matters: the detail mesh count must match before ArePolygonsInside reads one per
    // polygon.
    if (header.detailMeshCount != header.polyCount ||
        (header.bvNodeCount != 0 && int64_t(header.bvNodeCount) != 2 * int64_t(header.polyCount)) ||
        !ArePolygonsInside(data, header, layout) || !AreNodesInside(data, header, layout))
        return kNavMeshFailure;
    return kNavMeshSuccess;
}

// Takes no size, so the caller must supply at least 72 bytes.
bool NavMeshHeaderSwapEndian(uint8_t* data)
{
    uint32_t words[2];
    std::memcpy(words, data, sizeof(words));
    const bool native = words[0] == kNavMeshTileMagic && words[1] == kNavMeshTileVersion;
    const bool foreign =
        words[0] == Swapped32(kNavMeshTileMagic) && words[1] == Swapped32(kNavMeshTileVersion);
    if (!native && !foreign)
        return false;
    Swap32Run(data, sizeof(NavMeshTileHeader) / 4);
    return true;
}

bool NavMeshDataSwapEndian(uint8_t* data, size_t size)
{
    if (size < sizeof(NavMeshTileHeader))
        return false;
    NavMeshTileHeader header;
    std::memcpy(&header, data, sizeof(header));
    NavMeshTileLayout layout;
    // The counts come from the copied header, and nothing is swapped until every array is known to
    // fit.
    if (header.magic != kNavMeshTileMagic || header.version != kNavMeshTileVersion ||
        !ComputeNavMeshTileLayout(header, layout) || layout.total > uint64_t(size))
        return false;
    Swap32Run(data + layout.verts, 3 * uint64_t(header.vertCount));
    for (int32_t p = 0; p < header.polyCount; ++p)
    {
        uint8_t* poly = data + layout.polys + uint64_t(p) * sizeof(NavMeshPoly);
        // Vertex and neighbour indices are 12 halves, or 24 bytes, which puts the flags at offset
        // 24. The single-byte fields after them have no byte order.
        Swap16Run(poly, 2 * kNavMeshMaxPolyVertices);
        Swap32At(poly + 24);
    }
    for (int32_t d = 0; d < header.detailMeshCount; ++d)
    {
        uint8_t* detail = data + layout.detailMeshes + uint64_t(d) * sizeof(NavMeshPolyDetail);
        Swap32Run(detail, 2);
        Swap16Run(detail + 8, 2);
    }
    Swap32Run(data + layout.detailVerts, 3 * uint64_t(header.detailVertCount));
    Swap16Run(data + layout.detailTris, 4 * uint64_t(header.detailTriCount));
    for (int32_t n = 0; n < header.bvNodeCount; ++n)
    {
        uint8_t* node = data + layout.bvNodes + uint64_t(n) * sizeof(NavMeshBVNode);
        Swap16Run(node, 6);
        Swap32At(node + 12);
    }
    return layout.total == uint64_t(size);
}
