#include "Runtime/Navigation/Store/NavMeshTileFormat.h"

#include <cstring>

bool ComputeNavMeshTileLayout(const NavMeshTileHeader& header, NavMeshTileLayout& layout)
{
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

NavMeshTileCheck CheckNavMeshTile(const uint8_t* data, size_t size, NavMeshTileHeader& header,
                                  NavMeshTileLayout& layout)
{
    if (size < sizeof(NavMeshTileHeader))
    {
        // Too short for its header: judged by the words that are there, then by its length.
        uint32_t words[2] = {0, 0};
        if (size != 0)
            std::memcpy(words, data, size < sizeof(words) ? size : sizeof(words));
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
