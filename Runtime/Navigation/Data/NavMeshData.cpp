/*
 * Keeps the navigation tiles and the flat walkable rectangles derived from them in step. AddTile
 * and UpdateTiles both end in RebuildWalkableRects, which starts from nothing, checks each blob
 * and hands the valid ones to AppendTileRects. Bad tiles or polygons are reported and left out
 * while the rest still count. On destruction the manager is told first, while the tiles still
 * exist.
 */
#include "Runtime/Navigation/Data/NavMeshData.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Navigation/Data/NavMeshDataTransfer.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <algorithm>
#include <cstring>

PLIMO_REGISTER_CLASS(NavMeshData, 238);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(NavMeshData)

namespace
{
// Each polygon as the rectangle of its vertices' x and z, at their mean height. A polygon whose vertex
// count or indices leave the tile is skipped; the count of those is returned.
uint32_t AppendTileRects(const uint8_t* blob, const NavMeshTileHeader& header,
                         const NavMeshTileLayout& layout, dynamic_array<NavMeshWalkableRect>& rects)
{
    uint32_t skipped = 0;
    for (int32_t p = 0; p < header.polyCount; ++p)
    {
        NavMeshPoly poly;
        std::memcpy(&poly, blob + layout.polys + uint64_t(p) * sizeof(NavMeshPoly), sizeof(poly));
        // The vertex count is tested first because the loop indexes verts by it; each index is
        // then tested before it is used to reach into the blob.
        bool usable = poly.vertCount >= 3 && poly.vertCount <= kNavMeshMaxPolyVertices;
        for (int i = 0; usable && i < poly.vertCount; ++i)
            usable = poly.verts[i] < header.vertCount;
        if (!usable)
        {
            ++skipped;
            continue;
        }
        Vector3f low(0, 0, 0), high(0, 0, 0);
        float height = 0.0f;
        for (int i = 0; i < poly.vertCount; ++i)
        {
            float v[3];
            std::memcpy(v, blob + layout.verts + uint64_t(poly.verts[i]) * 12, sizeof(v));
            const Vector3f vertex(v[0], v[1], v[2]);
            // The first vertex seeds both corners, so the starting zeros never widen the
            // rectangle. Vertices (0, 1, 0), (4, 1, 0) and (4, 4, 2) give centre (2, 2, 1), half
            // width 2 and half depth 1.
            low = i == 0 ? vertex : Vector3f(std::min(low.x, vertex.x), 0, std::min(low.z, vertex.z));
            high = i == 0 ? vertex : Vector3f(std::max(high.x, vertex.x), 0, std::max(high.z, vertex.z));
            height += vertex.y;
        }
        NavMeshWalkableRect rect;
        rect.center =
            Vector3f((low.x + high.x) * 0.5f, height / float(poly.vertCount), (low.z + high.z) * 0.5f);
        rect.halfWidth = (high.x - low.x) * 0.5f;
        rect.halfDepth = (high.z - low.z) * 0.5f;
        rect.area = poly.area;
        rects.push_back(rect);
    }
    return skipped;
}
} // namespace

NavMeshData::NavMeshData(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_NavMeshTiles(kMemAI), m_Heightmaps(kMemAI), m_HeightMeshes(kMemAI),
      m_OffMeshLinks(kMemAI), m_SourceBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_Rotation(0, 0, 0, 1),
      m_Position(0, 0, 0), m_AgentTypeID(0), m_WalkableRects(kMemAI)
{
}

NavMeshData::~NavMeshData()
{
    // Runs before the members are freed, also for an object that never went through OnWillDestroy;
    // one that did is announced twice.
    NavMeshManager::NotifyNavMeshDataDestroyed(this);
}

void NavMeshData::OnWillDestroy()
{
    // The notice comes before the base class does its own part of the teardown.
    NavMeshManager::NotifyNavMeshDataDestroyed(this);
    NamedObject::OnWillDestroy();
}

void NavMeshData::ResetDefaults()
{
    NamedObject::ResetDefaults();
    m_NavMeshBuildSettings = NavMeshBuildSettings();
    m_NavMeshTiles.clear();
    m_Heightmaps.clear();
    m_HeightMeshes.clear();
    m_OffMeshLinks.clear();
    m_SourceBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    m_AgentTypeID = 0;
    m_Position = Vector3f(0, 0, 0);
    m_Rotation = Quaternionf(0, 0, 0, 1);
    m_WalkableRects.clear();
}

// Each call rebuilds the rectangles of all tiles, not just the new one, so the cost of adding many
// tiles grows with those already there.
void NavMeshData::AddTile(const uint8_t* bytes, size_t size, const Hash128& hash)
{
    m_NavMeshTiles.emplace_back();
    m_NavMeshTiles.back().m_MeshData.assign(bytes, bytes + size);
    m_NavMeshTiles.back().m_Hash = hash;
    RebuildWalkableRects();
}

// Each step runs only if the one before succeeded: the size test also keeps an empty blob from
// being indexed, and the arrays are left alone when the header fails. A blob that is too short
// logs the same text as a failed header conversion.
void SwapNavMeshTileBlob(dynamic_array<uint8_t>& blob)
{
    // The header's conversion reads a whole header: a shorter blob from a file is refused first.
    if (blob.size() < sizeof(NavMeshTileHeader) || !NavMeshHeaderSwapEndian(&blob[0]))
        LogReport(kLogModeError, 0, "!NavMeshHeaderSwapEndian(&data[0])");
    else if (!NavMeshDataSwapEndian(&blob[0], blob.size()))
        LogReport(kLogModeError, 0, "!NavMeshDataSwapEndian(&data[0], data.size())");
}

// The indices in removed refer to the list before the update. With four tiles, removed {1} and two
// new ones, old tiles 0, 2 and 3 become 0, 1 and 2, and added receives 3 and 4. newTiles is left
// empty.
void NavMeshData::UpdateTiles(const dynamic_array<int32_t>& removed, dynamic_array<NavMeshTileData>& newTiles,
                              dynamic_array<int32_t>& added)
{
    added.clear();
    // Moving swaps the byte buffers: no blob is copied, so the store's tiles stay where they are.
    dynamic_array<NavMeshTileData> old(kMemTempAlloc);
    old.resize_initialized(m_NavMeshTiles.size());
    for (size_t i = 0; i < m_NavMeshTiles.size(); ++i)
    {
        old[i].m_MeshData.swap(m_NavMeshTiles[i].m_MeshData);
        old[i].m_Hash = m_NavMeshTiles[i].m_Hash;
    }
    // An emptied blob is the mark for removal, so a repeated index does no harm, and one out of
    // range is ignored.
    for (int32_t index : removed)
        if (index >= 0 && size_t(index) < old.size())
            old[size_t(index)].m_MeshData.clear_dealloc();
    m_NavMeshTiles.clear();
    for (NavMeshTileData& tile : old)
    {
        // Tiles that were already empty before the call are dropped here too.
        if (tile.m_MeshData.empty())
            continue;
        m_NavMeshTiles.emplace_back();
        m_NavMeshTiles.back().m_MeshData.swap(tile.m_MeshData);
        m_NavMeshTiles.back().m_Hash = tile.m_Hash;
    }
    for (NavMeshTileData& tile : newTiles)
    {
        // The size before the append is the index the new tile is about to get.
        added.push_back(int32_t(m_NavMeshTiles.size()));
        m_NavMeshTiles.emplace_back();
        m_NavMeshTiles.back().m_MeshData.swap(tile.m_MeshData);
        m_NavMeshTiles.back().m_Hash = tile.m_Hash;
    }
    newTiles.clear();
    RebuildWalkableRects();
}

void NavMeshData::RebuildWalkableRects()
{
    m_WalkableRects.clear();
    for (size_t t = 0; t < m_NavMeshTiles.size(); ++t)
    {
        const dynamic_array<uint8_t>& blob = m_NavMeshTiles[t].m_MeshData;
        if (blob.empty())
            continue;
        NavMeshTileHeader header;
        NavMeshTileLayout layout;
        // header and layout are used only after a valid result; AppendTileRects reads the blob at
        // the offsets they give without testing its size again.
        const NavMeshTileCheck check = CheckNavMeshTile(blob.data(), blob.size(), header, layout);
        if (check != kNavMeshTileValid)
        {
            LogReport(kLogModeError, GetInstanceID(), "NavMeshData '%s': tile %u skipped: %s", GetName(),
                      unsigned(t), DescribeNavMeshTileCheck(check));
            continue;
        }
        if (const uint32_t skipped = AppendTileRects(blob.data(), header, layout, m_WalkableRects))
            LogReport(kLogModeError, GetInstanceID(),
                      "NavMeshData '%s': tile %u: %u polygons with vertices outside the tile skipped",
                      GetName(), unsigned(t), unsigned(skipped));
    }
}

// Replaces the rectangles without touching the tiles; the next rebuild discards what was set here.
void NavMeshData::SetWalkableRects(const NavMeshWalkableRect* rects, size_t count)
{
    m_WalkableRects.assign(rects, rects + count);
}
