#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"
#include "Runtime/Navigation/Store/NavMeshStatus.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"

#include <cstdint>

// Polygon references: polygon (or connection) index in bits 0-15, type in 16-19 (0 polygon, 1
// connection), tile index in 20-47 (all ones for a connection), the slot's salt in 48-63.
namespace NavMeshRef
{
const uint64_t kPolyMask = 0xFFFFu;
const uint64_t kTileMask = 0xFFFFFFFu;
const uint32_t kTypePolygon = 0;
const uint32_t kTypeConnection = 1;

inline NavMeshPolyRef Encode(uint32_t salt, uint32_t tile, uint32_t type, uint32_t poly)
{
    return NavMeshPolyRef(salt & 0xFFFFu) << 48 | NavMeshPolyRef(tile & kTileMask) << 20 |
           NavMeshPolyRef(type & 0xFu) << 16 | NavMeshPolyRef(poly & kPolyMask);
}
inline uint32_t Salt(NavMeshPolyRef ref)
{
    return uint32_t(ref >> 48) & 0xFFFFu;
}
inline uint32_t Tile(NavMeshPolyRef ref)
{
    return uint32_t(ref >> 20) & uint32_t(kTileMask);
}
inline uint32_t Type(NavMeshPolyRef ref)
{
    return uint32_t(ref >> 16) & 0xFu;
}
inline uint32_t Poly(NavMeshPolyRef ref)
{
    return uint32_t(ref & kPolyMask);
}
} // namespace NavMeshRef

const uint32_t kNavMeshNullLink = 0xFFFFFFFFu;

// One adjacency link; a polygon's links form a list through next. Side 255 inside a tile, else the
// border side; bmin and bmax the covered part of the edge in 1/255 units from its first vertex.
struct NavMeshPolyLink
{
    NavMeshPolyRef ref;
    uint32_t next;
    uint8_t edge;
    uint8_t side;
    uint8_t bmin;
    uint8_t bmax;
};

// A tile slot: free (null header, on the free list) or holding an adopted blob.
struct NavMeshTile
{
    uint32_t surfaceID;
    uint32_t salt;
    const NavMeshTileHeader* header;
    int32_t* firstLink;
    const NavMeshPoly* polys;
    const float* verts;
    const NavMeshPolyDetail* detailMeshes;
    const float* detailVerts;
    const uint16_t* detailTris;
    const NavMeshBVNode* bvTree;
    uint8_t* data;
    int32_t dataSize;
    uint32_t flags; // bit 0: the store owns the blob
    uint32_t next;
    Quaternionf rotation;
    Vector3f position;
    uint32_t hasTransform;

    Vector3f Vertex(uint32_t index) const
    {
        return Vector3f(verts[3 * index], verts[3 * index + 1], verts[3 * index + 2]);
    }
};

const uint32_t kNavMeshTileFreeData = 1;

// A link the polygons do not make: point to point (width 0, each end snapped to the nearest polygon) or
// segment to segment (each end a segment across the polygons it meets).
struct OffMeshConnection
{
    struct End
    {
        Vector3f position;
        Vector3f segmentStart;
        Vector3f segmentEnd;
        NavMeshPolyRef connectedPolygon;
    };
    int32_t agentTypeID;
    Vector3f boundsMin;
    Vector3f boundsMax;
    End ends[2];
    Vector3f right;
    Vector3f up;
    Vector3f forward;
    float width;
    float costModifier; // -1: the filter's area cost
    uint8_t bidirectional;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    int32_t userID;
    int32_t firstLink;
    uint32_t salt;
    uint32_t next;
};

struct OffMeshConnectionParams
{
    Vector3f start;
    Vector3f end;
    Vector3f up;
    float width;
    float costModifier;
    uint32_t bidirectional;
    uint32_t flags;
    uint32_t areaAndLinkType; // area in the low byte, link type in the high 16 bits
    int32_t userID;
    int32_t agentTypeID;
};

// Receives the polygons a spatial query finds, at most 32 of one tile at a time.
class NavMeshProcessCallback
{
public:
    virtual ~NavMeshProcessCallback() = default;
    virtual void ProcessPolygons(const NavMeshTile* tile, const NavMeshPoly** polys,
                                 const NavMeshPolyRef* refs, int count) = 0;
};

// The run-time store of the loaded navigation geometry: surfaces (one per loaded data instance, with its
// settings and world placement), their tiles adopted in place from the blobs, and the links between
// polygons inside and across tiles, behind salted references that stay checkable after a tile goes.
// It takes no locks: readers may share it while nothing changes it.
class NavMesh
{
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // IDs come from a counter shared by every store, skipping IDs this store already uses.
    int32_t AddSurface(int tileCountHint, const NavMeshBuildSettings& settings, const Vector3f& position,
                       const Quaternionf& rotation);
    bool RemoveSurface(int32_t surfaceID);
    void SetSurfaceSettings(int32_t surfaceID, const NavMeshBuildSettings& settings);
    NavMeshStatus GetSurfaceTransform(int32_t surfaceID, Vector3f& position, Quaternionf& rotation) const;
    size_t GetSurfaceCount() const { return m_Surfaces.size(); }

    // The blob is adopted, not copied: it must stay alive and unmoved until the tile is removed, unless
    // flags hands it to the store.
    NavMeshStatus AddTile(uint8_t* data, int32_t dataSize, uint32_t flags, int32_t surfaceID,
                          NavMeshPolyRef* tileRef);
    NavMeshStatus RemoveTile(NavMeshPolyRef tileRef, int32_t surfaceID, uint8_t** data, int32_t* dataSize);

    const NavMeshTile* GetTileByRef(NavMeshPolyRef ref) const;
    NavMeshStatus GetTileAndPolyByRef(NavMeshPolyRef ref, const NavMeshTile** tile,
                                      const NavMeshPoly** poly) const;
    bool IsValidPolyRef(NavMeshPolyRef ref) const;
    uint32_t GetPolyFlags(NavMeshPolyRef ref) const;
    uint8_t GetPolyArea(NavMeshPolyRef ref) const;
    void GetPolyFlagsAndArea(NavMeshPolyRef ref, uint32_t* flags, uint8_t* area) const;
    const NavMeshPolyLink* GetFirstLink(NavMeshPolyRef ref) const;
    const NavMeshPolyLink* GetLink(uint32_t index) const
    {
        return index < m_Links.size() ? &m_Links[index] : nullptr;
    }
    // Vertex count; the vertices (tile-local) and, maxPerEdge to an edge, the polygons beyond each edge.
    int GetPolyGeometry(NavMeshPolyRef ref, Vector3f* vertices, NavMeshPolyRef* neighbours,
                        int maxPerEdge) const;
    NavMeshPolyRef GetTileRef(const NavMeshTile* tile) const;

    void QueryPolygons(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents,
                       NavMeshProcessCallback& callback) const;
    void QueryPolygonsInTile(const NavMeshTile* tile, const Vector3f& center, const Vector3f& extents,
                             NavMeshProcessCallback& callback) const;
    // The polygon whose detail surface comes nearest the centre within the box; 0 when none. The point is
    // written only when one is found.
    NavMeshPolyRef FindNearestPoly(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents,
                                   Vector3f* nearestPoint) const;
    // The polygons the segment's ground projection crosses, each with its parameter interval.
    void FindPolygonsOverlappingSegment(int32_t agentTypeID, const Vector3f& start, const Vector3f& end,
                                        float height, NavMeshPolyRef* refs, float* ranges, int* count,
                                        int maxCount) const;

    // Off-mesh connections, with references of type 1; the change counter moves (never to 0) with every
    // connection added, removed or given another cost or flags.
    NavMeshPolyRef AddOffMeshConnection(const OffMeshConnectionParams& params, float connectRadius,
                                        float connectHeight);
    NavMeshStatus RemoveOffMeshConnection(NavMeshPolyRef ref);
    NavMeshStatus SetOffMeshConnectionCostModifier(NavMeshPolyRef ref, float cost);
    NavMeshStatus SetOffMeshConnectionFlags(NavMeshPolyRef ref, uint32_t flags);
    NavMeshStatus GetOffMeshConnectionUserID(NavMeshPolyRef ref, int32_t& id) const;
    NavMeshStatus SetOffMeshConnectionUserID(NavMeshPolyRef ref, int32_t id);
    const OffMeshConnection* GetOffMeshConnection(NavMeshPolyRef ref) const;
    const OffMeshConnection* GetFirstOffMeshConnection() const;
    const OffMeshConnection* GetNextOffMeshConnection(const OffMeshConnection* connection) const;
    NavMeshStatus GetOffMeshConnectionEndPoints(NavMeshPolyRef prevRef, NavMeshPolyRef connRef,
                                                Vector3f& start, Vector3f& end) const;
    // For a segment connection the crossing keeps its lateral offset, mirrored across the direction.
    NavMeshStatus GetOffMeshConnectionEndPointsNear(NavMeshPolyRef prevRef, NavMeshPolyRef connRef,
                                                    NavMeshPolyRef nextRef, const Vector3f& position,
                                                    Vector3f& start, Vector3f& end) const;
    uint32_t GetChangeCounter() const { return m_ChangeCounter; }

    // A point turned by a rotation.
    static Vector3f Rotate(const Quaternionf& rotation, const Vector3f& point);
    // Tile-local to world and back, for a tile with a transform.
    static Vector3f ToWorld(const NavMeshTile& tile, const Vector3f& local);
    static Vector3f ToLocal(const NavMeshTile& tile, const Vector3f& world);

    uint32_t GetTileCapacity() const { return uint32_t(m_Tiles.size()); }
    const NavMeshTile* GetTile(uint32_t index) const
    {
        return index < m_Tiles.size() ? &m_Tiles[index] : nullptr;
    }

private:
    struct TileMapEntry
    {
        int32_t x;
        int32_t y;
        uint32_t tile;
    };
    struct SurfaceRecord
    {
        int32_t id;
        NavMeshBuildSettings settings;
        Vector3f worldMin;
        Vector3f worldMax;
        Quaternionf rotation;
        Vector3f position;
        dynamic_array<TileMapEntry> tiles{kMemAI};
    };

    SurfaceRecord* FindSurface(int32_t id);
    const SurfaceRecord* FindSurface(int32_t id) const;
    SurfaceRecord& FindOrAddSurface(int32_t id);
    static const TileMapEntry* FindTileAt(const SurfaceRecord& surface, int32_t x, int32_t y);
    uint32_t AllocateTile();
    uint32_t AllocateLink();
    void FreeLink(uint32_t index);
    void ConnectInternalLinks(NavMeshTile& tile);
    void ConnectBorderLinks(NavMeshTile& tile, const NavMeshTile& target, int side);
    void RemoveLinkBetween(NavMeshPolyRef from, NavMeshPolyRef to);
    void UnconnectTile(NavMeshTile& tile);
    OffMeshConnection* FindConnection(NavMeshPolyRef ref);
    void ConnectConnection(uint32_t index, float radius, float height);
    void RemoveConnectionLinks(uint32_t index);
    void ConnectConnectionsToTile(const NavMeshTile& tile);
    void UnlinkConnectionsFromTile(uint32_t tileIndex);
    void PushLink(int32_t& head, NavMeshPolyRef target, uint8_t edge, uint8_t side, uint8_t bmin,
                  uint8_t bmax);
    void CountChange();
    NavMeshPolyRef ConnectionRef(uint32_t index) const;

    dynamic_array<SurfaceRecord> m_Surfaces;
    uint32_t m_FreeTile;
    dynamic_array<NavMeshTile> m_Tiles;
    uint32_t m_FreeLink;
    dynamic_array<NavMeshPolyLink> m_Links;
    uint32_t m_FreeConnection;
    dynamic_array<OffMeshConnection> m_Connections;
    int32_t m_FirstConnection;
    uint32_t m_ChangeCounter;
};

// Inline: every step of a search resolves references.
inline const NavMeshTile* NavMesh::GetTileByRef(NavMeshPolyRef ref) const
{
    const uint32_t index = NavMeshRef::Tile(ref);
    if (ref == 0 || index >= m_Tiles.size() || m_Tiles[index].salt != NavMeshRef::Salt(ref) ||
        m_Tiles[index].header == nullptr)
        return nullptr;
    return &m_Tiles[index];
}

inline NavMeshStatus NavMesh::GetTileAndPolyByRef(NavMeshPolyRef ref, const NavMeshTile** tile,
                                                  const NavMeshPoly** poly) const
{
    if (ref == 0)
        return kNavMeshFailure;
    const NavMeshTile* found = GetTileByRef(ref);
    if (found == nullptr || NavMeshRef::Type(ref) != NavMeshRef::kTypePolygon ||
        int32_t(NavMeshRef::Poly(ref)) >= found->header->polyCount)
        return kNavMeshFailure | kNavMeshInvalidParam;
    *tile = found;
    *poly = &found->polys[NavMeshRef::Poly(ref)];
    return kNavMeshSuccess;
}

inline Vector3f NavMesh::ToWorld(const NavMeshTile& tile, const Vector3f& local)
{
    return tile.hasTransform ? Rotate(tile.rotation, local) + tile.position : local;
}

inline Vector3f NavMesh::ToLocal(const NavMeshTile& tile, const Vector3f& world)
{
    return tile.hasTransform ? Rotate(Conjugate(tile.rotation), world - tile.position) : world;
}
