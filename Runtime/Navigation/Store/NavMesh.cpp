/*
 * Keeps navigation surfaces, each with a sorted map of tiles, and joins their polygons into a
 * graph of links. AddTile checks a data block, places it on its surface, links edges inside the
 * tile, then borders to its four neighbours, then off-mesh connections that touch it; RemoveTile
 * undoes this. Tiles, links and connections sit in growing arrays with free lists, and refs carry
 * a salt so that a stale ref to a reused slot is refused. Spatial queries go from surface to tile
 * to polygon batches handed to a callback. Adding a connection uses those same queries to find the
 * polygons at its ends.
 */
#include "Runtime/Navigation/Store/NavMesh.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Compared with squared distances in AddTile: an offset of 0.001 gives 1e-6 and counts as a
// transform, while 0.000001 gives 1e-12 and is dropped.
const float kTransformEpsilon = 9.9999994e-11f;
// EdgeProfile thins every profile to this size, so the fixed UY arrays in ConnectBorderLinks can
// hold any profile that ToUY writes.
const int kMaxProfilePoints = 16;
const int kMaxProfileDetailPoints = 62;
// One border edge links to at most this many polygons of the neighbouring tile; the search stops
// once the arrays for refs, lows and highs are full.
const int kMaxBorderMatches = 4;
const int kBatchSize = 32;

// A process-wide counter, so that surfaces of different stores never share an ID by chance.
int32_t s_NextSurfaceID = 1;

// Turns v by the quaternion without building a matrix; q must have unit length, or the result is
// not a pure rotation. For a quarter turn about y, q = (0, 0.7071, 0, 0.7071) and v = (1, 0, 0): t
// = (0, 0, -1.4142), t * w = (0, 0, -1) and Cross(u, t) = (-1, 0, 0), which sum to (0, 0, -1).
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

Vector3f AbsVector(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// Extents of a box turned by q: the half sizes through the absolute rotation matrix.
Vector3f RotateExtents(const Quaternionf& q, const Vector3f& e)
{
    // The result encloses the turned box, so it can only be as large or larger. Half sizes (1, 1,
    // 1) turned by 45 degrees about y become about (1.414, 1, 1.414). Queries that use it may
    // visit too much but do not miss anything.
    return AbsVector(Rotate(q, Vector3f(1, 0, 0))) * e.x + AbsVector(Rotate(q, Vector3f(0, 1, 0))) * e.y +
           AbsVector(Rotate(q, Vector3f(0, 0, 1))) * e.z;
}

Vector3f MinVector(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f MaxVector(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// A plain cast cuts toward zero and would put -0.25 in tile 0 together with 0.25. Shifting
// negative values first gives about -1.25, which is cut to -1.
int32_t FloorToTile(float v)
{
    return v >= 0.0f ? int32_t(v) : int32_t(v - 0.99999994f);
}

float DistanceSq2D(const Vector3f& a, const Vector3f& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Closest point of triangle abc to p, in 3-D: a vertex, an edge or the face.
Vector3f ClosestPointOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The plane around the triangle is split into regions for the three corners, the three edges
    // and the face. Each test returns as soon as p falls in its region, so the later divisions run
    // only for the region they belong to.
    const Vector3f ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3f bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    // vc, vb and va are the unscaled weights of corners c, b and a. A weight that is zero or
    // negative means p lies on the outer side of the opposite edge, and the two further conditions
    // keep the projection between that edge's ends.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3f cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Reached only when no corner or edge claimed p, so the projection lies inside the face.
    // Dividing by the sum turns the weights into fractions that add up to 1.
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// A corner of a detail triangle: a polygon vertex below the polygon's vertex count, else a detail vertex.
Vector3f DetailCorner(const NavMeshTile& tile, const NavMeshPoly& poly, const NavMeshPolyDetail& detail,
                      uint16_t k)
{
    if (k < poly.vertCount)
        return tile.Vertex(poly.verts[k]);
    // Detail vertices are numbered after the polygon's own. With vertCount 5, k = 7 and vertBase
    // 20 the corner is detail vertex 22, stored in floats 66 to 68.
    const uint32_t v = detail.vertBase + (k - poly.vertCount);
    return Vector3f(tile.detailVerts[3 * v], tile.detailVerts[3 * v + 1], tile.detailVerts[3 * v + 2]);
}

// The nearest point of the polygon's detail surface to p; its squared distance.
float ClosestPointOnPoly(const NavMeshTile& tile, uint32_t polyIndex, const Vector3f& p, Vector3f& closest)
{
    const NavMeshPoly& poly = tile.polys[polyIndex];
    const NavMeshPolyDetail& detail = tile.detailMeshes[polyIndex];
    float best = std::numeric_limits<float>::max();
    auto consider = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        const Vector3f q = ClosestPointOnTriangle(p, a, b, c);
        const float d = SqrMagnitude(q - p);
        if (d < best)
        {
            best = d;
            closest = q;
        }
    };
    // A polygon without detail triangles is treated as a flat fan around its first vertex: 5
    // vertices give the triangles 0-1-2, 0-2-3 and 0-3-4.
    if (detail.triCount == 0)
        for (int j = 2; j < poly.vertCount; ++j)
            consider(tile.Vertex(poly.verts[0]), tile.Vertex(poly.verts[j - 1]), tile.Vertex(poly.verts[j]));
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        // Detail triangles take four values each, of which the first three are the corners; the
        // fourth is not read here. triBase counts triangles, not values, hence the factor 4.
        const uint16_t* tri = &tile.detailTris[4 * (detail.triBase + t)];
        consider(DetailCorner(tile, poly, detail, tri[0]), DetailCorner(tile, poly, detail, tri[1]),
                 DetailCorner(tile, poly, detail, tri[2]));
    }
    return best;
}

// Points along one polygon edge, from its start to its end. A count of 0 means that the edge was
// too short to measure, and ConnectBorderLinks skips every profile with fewer than two points.
struct Profile
{
    Vector3f points[kMaxProfilePoints];
    int count = 0;
};

// The edge's height profile: its ends and the detail vertices on it, thinned to the most telling points.
Profile EdgeProfile(const NavMeshTile& tile, uint32_t polyIndex, int edge)
{
    const NavMeshPoly& poly = tile.polys[polyIndex];
    const Vector3f start = tile.Vertex(poly.verts[edge]);
    const Vector3f end = tile.Vertex(poly.verts[(edge + 1) % poly.vertCount]);
    Vector3f points[kMaxProfileDetailPoints + 2];
    float params[kMaxProfileDetailPoints + 2];
    int count = 0;
    points[count] = start;
    params[count++] = 0.0f;
    const NavMeshPolyDetail& detail = tile.detailMeshes[polyIndex];
    if (detail.vertCount > 0)
    {
        const float dx = end.x - start.x, dz = end.z - start.z;
        const float length = dx * dx + dz * dz;
        // The value is a squared length, so this refuses edges shorter than 0.01. It also keeps
        // the division by length below away from zero.
        if (length < 1e-4f)
            return Profile();
        // The bound leaves one place free for the end point: with the start stored first, at most
        // 62 detail vertices enter and the end takes the last of the 64 places.
        for (uint32_t i = 0; i < detail.vertCount && count < kMaxProfileDetailPoints + 1; ++i)
        {
            const uint32_t v = detail.vertBase + i;
            const Vector3f p(tile.detailVerts[3 * v], tile.detailVerts[3 * v + 1],
                             tile.detailVerts[3 * v + 2]);
            const float t = std::clamp(((p.x - start.x) * dx + (p.z - start.z) * dz) / length, 0.0f, 1.0f);
            const Vector3f on(start.x + t * dx, 0, start.z + t * dz);
            // Vertices at the very ends are left out, because start and end already stand for them
            // and would be doubled. The distance limit is squared too, so a vertex may lie up to
            // 0.01 off the edge in plan.
            if (t >= 1e-4f && t <= 0.9999f && DistanceSq2D(p, on) <= 1e-4f)
            {
                int at = count++;
                // Insertion sort by position on the edge, since detail vertices come in no set
                // order. Stopping at 1 keeps the start point at index 0.
                while (at > 1 && params[at - 1] > t)
                {
                    points[at] = points[at - 1];
                    params[at] = params[at - 1];
                    --at;
                }
                points[at] = p;
                params[at] = t;
            }
        }
    }
    points[count] = end;
    params[count++] = 1.0f;
    // Each pass removes the inner point that lies nearest to the line between its two neighbours,
    // as it changes the shape least. A list of 20 points takes 4 passes to reach 16. Distances are
    // measured anew in each pass because a removal gives its neighbours new neighbours. The first
    // and last points are never candidates, so the edge keeps its full span.
    while (count > kMaxProfilePoints)
    {
        int drop = 1;
        float least = std::numeric_limits<float>::max();
        for (int i = 1; i < count - 1; ++i)
        {
            const Vector3f a = points[i - 1], b = points[i + 1], p = points[i];
            const Vector3f ab = b - a;
            const float l = SqrMagnitude(ab);
            const float t = l > 0.0f ? std::clamp(Dot(p - a, ab) / l, 0.0f, 1.0f) : 0.0f;
            const float d = SqrMagnitude(a + ab * t - p);
            if (d < least)
            {
                least = d;
                drop = i;
            }
        }
        for (int i = drop; i < count - 1; ++i)
            points[i] = points[i + 1];
        --count;
    }
    Profile profile;
    std::copy(points, points + count, profile.points);
    profile.count = count;
    return profile;
}

// The along-edge coordinate of a side: x for sides 2 and 6, z for 0 and 4.
float AlongSide(const Vector3f& v, int side)
{
    return side == 2 || side == 6 ? v.x : v.z;
}

// The coordinate that stays nearly constant along a side: z for sides 2 and 6, x for the others.
// ConnectBorderLinks compares it to tell whether two edges lie on the same border line.
float AcrossSide(const Vector3f& v, int side)
{
    return side == 2 || side == 6 ? v.z : v.x;
}

// A profile point seen flat against the tile border: u runs along the border and y is the height.
struct UY
{
    float u;
    float y;
};

int ToUY(const Profile& profile, int side, UY* out)
{
    for (int i = 0; i < profile.count; ++i)
        out[i] = UY{AlongSide(profile.points[i], side), profile.points[i].y};
    // Edges of two tiles that meet at a border usually run in opposite directions. Turning both to
    // rising u lets ProfilesMeet compare the pieces directly and makes out[0] the low end and the
    // last item the high end.
    if (profile.count > 0 && !(out[0].u < out[profile.count - 1].u))
        std::reverse(out, out + profile.count);
    return profile.count;
}

float HeightAt(const UY& a, const UY& b, float u)
{
    // Straight line between a and b, which also extends beyond them. A piece without span along
    // the border yields the height of a, which avoids a division by zero.
    const float span = b.u - a.u;
    return span != 0.0f ? a.y + (b.y - a.y) * ((u - a.u) / span) : a.y;
}

// Tells whether two profiles touch somewhere along the border. Each pair of pieces is compared
// over the stretch they share, and one pair that meets is enough.
bool ProfilesMeet(const UY* a, int aCount, const UY* b, int bCount, float tolerance)
{
    for (int i = 0; i + 1 < aCount; ++i)
        for (int j = 0; j + 1 < bCount; ++j)
        {
            // The shared stretch is cut by 0.01 at both ends, so pieces that only touch at a
            // corner, or share less than 0.02, do not count as meeting.
            const float lo = std::max(a[i].u, b[j].u) + 0.01f;
            const float hi = std::min(a[i + 1].u, b[j + 1].u) - 0.01f;
            if (lo > hi)
                continue;
            // Both height gaps are linear in u, so the two ends of the stretch tell enough. With a
            // tolerance of 0.2, gaps of 0.5 and -0.5 meet because the lines cross, 0.5 and 0.1
            // meet because one end is close, and 0.5 and 0.4 do not meet.
            const float dStart = HeightAt(b[j], b[j + 1], lo) - HeightAt(a[i], a[i + 1], lo);
            const float dEnd = HeightAt(b[j], b[j + 1], hi) - HeightAt(a[i], a[i + 1], hi);
            if (dStart * dEnd < 0.0f || dStart * dStart <= tolerance * tolerance ||
                dEnd * dEnd <= tolerance * tolerance)
                return true;
        }
    return false;
}

// Collects found polygons in batches for the callback.
class PolyBatch
{
public:
    PolyBatch(const NavMeshTile* tile, NavMeshProcessCallback& callback) : m_Tile(tile), m_Callback(callback)
    {
    }
    // Hands over the last, partly filled batch. QueryPolygonsInTile relies on this on both of its
    // ways out, as it never calls Flush itself.
    ~PolyBatch() { Flush(); }
    void Add(const NavMeshPoly* poly, NavMeshPolyRef ref)
    {
        m_Polys[m_Count] = poly;
        m_Refs[m_Count] = ref;
        if (++m_Count == kBatchSize)
            Flush();
    }
    void Flush()
    {
        // The callback is never called with an empty batch.
        if (m_Count != 0)
            m_Callback.ProcessPolygons(m_Tile, m_Polys, m_Refs, m_Count);
        m_Count = 0;
    }

private:
    const NavMeshTile* m_Tile;
    NavMeshProcessCallback& m_Callback;
    const NavMeshPoly* m_Polys[kBatchSize];
    NavMeshPolyRef m_Refs[kBatchSize];
    int m_Count = 0;
};
} // namespace

// All three free lists start empty, and the first allocation of each kind fills its array. The
// list of live connections ends in -1 here, while the next fields inside the slots end in
// kNavMeshNullLink, so walkers convert between the two.
NavMesh::NavMesh()
    : m_Surfaces(kMemAI), m_FreeTile(kNavMeshNullLink), m_Tiles(kMemAI), m_FreeLink(kNavMeshNullLink),
      m_Links(kMemAI), m_FreeConnection(kNavMeshNullLink), m_Connections(kMemAI), m_FirstConnection(-1),
      m_ChangeCounter(1)
{
}

NavMesh::~NavMesh()
{
    for (NavMeshTile& tile : m_Tiles)
    {
        // A null header marks a free slot, which owns neither a link array nor data.
        if (tile.header == nullptr)
            continue;
        FreeWithLabel(tile.firstLink, kMemAI);
        // Data added without kNavMeshTileFreeData still belongs to the caller and is left alone.
        if ((tile.flags & kNavMeshTileFreeData) != 0)
            FreeWithLabel(tile.data, kMemAI);
    }
}

Vector3f NavMesh::Rotate(const Quaternionf& rotation, const Vector3f& point)
{
    // The leading :: picks the free function above; without it the member would call itself
    // without end.
    return ::Rotate(rotation, point);
}

// Binary search, which needs m_Surfaces sorted by id; FindOrAddSurface is the one place that
// inserts and keeps that order. The pointer goes stale as soon as a surface is added or removed.
NavMesh::SurfaceRecord* NavMesh::FindSurface(int32_t id)
{
    auto at = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), id,
                               [](const SurfaceRecord& s, int32_t key) { return s.id < key; });
    return at != m_Surfaces.end() && at->id == id ? &*at : nullptr;
}

const NavMesh::SurfaceRecord* NavMesh::FindSurface(int32_t id) const
{
    return const_cast<NavMesh*>(this)->FindSurface(id);
}

// Returns the record for id and creates it in sorted position if there is none. Inserting can move
// the other records, so references obtained earlier must not be used after this call.
NavMesh::SurfaceRecord& NavMesh::FindOrAddSurface(int32_t id)
{
    auto at = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), id,
                               [](const SurfaceRecord& s, int32_t key) { return s.id < key; });
    if (at != m_Surfaces.end() && at->id == id)
        return *at;
    const size_t index = size_t(at - m_Surfaces.begin());
    const float inf = std::numeric_limits<float>::infinity();
    SurfaceRecord record;
    record.id = id;
    // Inverted bounds stand for a surface without tiles. The first tile replaces them through min
    // and max in AddTile, and until then QueryPolygons finds no overlap and skips the surface.
    record.worldMin = Vector3f(inf, inf, inf);
    record.worldMax = Vector3f(-inf, -inf, -inf);
    record.rotation = Quaternionf(0, 0, 0, 1);
    record.position = Vector3f(0, 0, 0);
    m_Surfaces.insert(m_Surfaces.begin() + index, std::move(record));
    return m_Surfaces[index];
}

int32_t NavMesh::AddSurface(int tileCountHint, const NavMeshBuildSettings& settings, const Vector3f& position,
                            const Quaternionf& rotation)
{
    int32_t id = s_NextSurfaceID;
    // SetSurfaceSettings and AddTile register whatever id they are given, so the counter may run
    // into ids in use. If it stands at 5 while 5 and 6 exist, the new surface gets 7 and the
    // counter moves to 8. The id 0 is never handed out.
    while (id == 0 || FindSurface(id) != nullptr)
        ++id;
    s_NextSurfaceID = id + 1;
    SurfaceRecord& surface = FindOrAddSurface(id);
    surface.settings = settings;
    surface.position = position;
    surface.rotation = rotation;
    if (tileCountHint > 0)
        surface.tiles.reserve(size_t(tileCountHint));
    return id;
}

// Drops only the record with its settings and tile map. Tiles stay in m_Tiles with their links
// until RemoveTile is called for each of them, and that method copes with a surface that is gone.
bool NavMesh::RemoveSurface(int32_t surfaceID)
{
    SurfaceRecord* surface = FindSurface(surfaceID);
    if (surface == nullptr)
        return false;
    m_Surfaces.erase(m_Surfaces.begin() + (surface - m_Surfaces.begin()));
    return true;
}

// An unknown id gets a new record at the origin without rotation. The settings should be in place
// before tiles are added, since AddTile reads the cell size, agent radius and climb from here
// while it links.
void NavMesh::SetSurfaceSettings(int32_t surfaceID, const NavMeshBuildSettings& settings)
{
    FindOrAddSurface(surfaceID).settings = settings;
}

NavMeshStatus NavMesh::GetSurfaceTransform(int32_t surfaceID, Vector3f& position, Quaternionf& rotation) const
{
    const SurfaceRecord* surface = FindSurface(surfaceID);
    if (surface == nullptr)
        return kNavMeshFailure;
    position = surface->position;
    rotation = surface->rotation;
    return kNavMeshSuccess;
}

// Binary search in the surface's map, sorted by x and then by y. AddTile inserts with the same
// ordering; a change to one comparison must be made to the other, or lookups miss existing tiles.
const NavMesh::TileMapEntry* NavMesh::FindTileAt(const SurfaceRecord& surface, int32_t x, int32_t y)
{
    auto at = std::lower_bound(surface.tiles.begin(), surface.tiles.end(), std::pair<int32_t, int32_t>(x, y),
                               [](const TileMapEntry& e, const std::pair<int32_t, int32_t>& key)
                               { return e.x < key.first || (e.x == key.first && e.y < key.second); });
    return at != surface.tiles.end() && at->x == x && at->y == y ? &*at : nullptr;
}

// Takes a slot from the free list and doubles the array when the list is empty. Growth can move
// every NavMeshTile, so pointers to tiles taken earlier must not be used afterwards.
uint32_t NavMesh::AllocateTile()
{
    if (m_FreeTile == kNavMeshNullLink)
    {
        const size_t old = m_Tiles.size();
        const size_t grown = old == 0 ? 4 : old * 2;
        // Keeps every tile index below kTileMask. That value is reserved for the tile field of
        // connection refs, so a real tile can never be mistaken for a connection.
        if (grown > NavMeshRef::kTileMask || !m_Tiles.reserve(grown))
            return kNavMeshNullLink;
        // New slots are chained in order and the last one ends the list. Growing from 4 to 8 gives
        // 4-5-6-7, and slot 4 is handed out first. The salt starts at 1, so a salt of 0 matches no
        // slot.
        for (size_t i = old; i < grown; ++i)
        {
            NavMeshTile slot{};
            slot.salt = 1;
            slot.next = i + 1 < grown ? uint32_t(i + 1) : kNavMeshNullLink;
            m_Tiles.push_back(slot);
        }
        m_FreeTile = uint32_t(old);
    }
    const uint32_t index = m_FreeTile;
    m_FreeTile = m_Tiles[index].next;
    m_Tiles[index].next = kNavMeshNullLink;
    return index;
}

// Same scheme as for tiles. Links name each other by index and not by pointer because the array
// may move when it grows; a NavMeshPolyLink pointer is good only until the next allocation.
uint32_t NavMesh::AllocateLink()
{
    if (m_FreeLink == kNavMeshNullLink)
    {
        const size_t old = m_Links.size();
        const size_t grown = old == 0 ? 4 : old * 2;
        if (grown >= kNavMeshNullLink || !m_Links.reserve(grown))
            return kNavMeshNullLink;
        for (size_t i = old; i < grown; ++i)
            m_Links.push_back(
                NavMeshPolyLink{0, i + 1 < grown ? uint32_t(i + 1) : kNavMeshNullLink, 0, 0, 0, 0});
        m_FreeLink = uint32_t(old);
    }
    const uint32_t index = m_FreeLink;
    m_FreeLink = m_Links[index].next;
    return index;
}

// Puts the link at the front of the free list and overwrites its ref and next. Whoever walks a
// list must therefore read next before freeing the link.
void NavMesh::FreeLink(uint32_t index)
{
    m_Links[index] = NavMeshPolyLink{0, m_FreeLink, 0, 0, 0, 0};
    m_FreeLink = index;
}

// The index comes from pointer distance, so tile must be an element of m_Tiles and not a copy. The
// polygon part is 0, which lets callers put in a polygon index with a plain OR.
NavMeshPolyRef NavMesh::GetTileRef(const NavMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    const uint32_t index = uint32_t(tile - m_Tiles.begin());
    return NavMeshRef::Encode(tile->salt, index, NavMeshRef::kTypePolygon, 0);
}

// On success the tile points straight into data, which must neither move nor go away while the
// tile is in the store. With kNavMeshTileFreeData the store frees it later through the kMemAI
// label; without the flag, the caller keeps it. When the call fails, the buffer remains the
// caller's in either case.
NavMeshStatus NavMesh::AddTile(uint8_t* data, int32_t dataSize, uint32_t flags, int32_t surfaceID,
                               NavMeshPolyRef* tileRef)
{
    if (data == nullptr || dataSize < 0)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Validation comes before any change, so bad data leaves slots, surfaces and maps as they
    // were. The pointers set below read the block without further checks.
    const NavMeshStatus valid = ValidateNavMeshTile(data, size_t(dataSize));
    if (NavMeshStatusFailed(valid))
        return valid;
    const uint32_t index = AllocateTile();
    if (index == kNavMeshNullLink)
        return kNavMeshFailure | kNavMeshOutOfMemory;
    NavMeshTileHeader header;
    NavMeshTileLayout layout;
    CheckNavMeshTile(data, size_t(dataSize), header, layout);

    // This reference stays in use to the end of the method, which works because nothing after this
    // line adds or removes a surface.
    SurfaceRecord& surface = FindOrAddSurface(surfaceID);
    TileMapEntry* entry = const_cast<TileMapEntry*>(FindTileAt(surface, header.x, header.y));
    if (entry != nullptr)
        entry->tile = index;
    else
    {
        auto at = std::lower_bound(surface.tiles.begin(), surface.tiles.end(),
                                   std::pair<int32_t, int32_t>(header.x, header.y),
                                   [](const TileMapEntry& e, const std::pair<int32_t, int32_t>& key)
                                   { return e.x < key.first || (e.x == key.first && e.y < key.second); });
        surface.tiles.insert(at, TileMapEntry{header.x, header.y, index});
    }
    const Vector3f localMin(header.bmin[0], header.bmin[1], header.bmin[2]);
    const Vector3f localMax(header.bmax[0], header.bmax[1], header.bmax[2]);
    const Vector3f center = Rotate(surface.rotation, (localMin + localMax) * 0.5f) + surface.position;
    const Vector3f extents = RotateExtents(surface.rotation, (localMax - localMin) * 0.5f);
    // The surface's bounds grow with each tile and are not shrunk by RemoveTile. They may be
    // larger than needed, which costs queries time but no results.
    surface.worldMin = MinVector(surface.worldMin, center - extents);
    surface.worldMax = MaxVector(surface.worldMax, center + extents);

    NavMeshTile& tile = m_Tiles[index];
    tile.surfaceID = uint32_t(surfaceID);
    tile.header = reinterpret_cast<const NavMeshTileHeader*>(data);
    tile.verts = reinterpret_cast<const float*>(data + layout.verts);
    tile.polys = reinterpret_cast<const NavMeshPoly*>(data + layout.polys);
    tile.detailMeshes = reinterpret_cast<const NavMeshPolyDetail*>(data + layout.detailMeshes);
    tile.detailVerts = reinterpret_cast<const float*>(data + layout.detailVerts);
    tile.detailTris = reinterpret_cast<const uint16_t*>(data + layout.detailTris);
    tile.bvTree =
        header.bvNodeCount != 0 ? reinterpret_cast<const NavMeshBVNode*>(data + layout.bvNodes) : nullptr;
    tile.data = data;
    tile.dataSize = dataSize;
    tile.flags = flags;
    const Quaternionf& q = surface.rotation;
    // A quaternion and its negative describe the same rotation, so both (0, 0, 0, 1) and (0, 0, 0,
    // -1) count as no rotation.
    const float toIdentity = q.x * q.x + q.y * q.y + q.z * q.z + (q.w - 1) * (q.w - 1);
    const float toNegated = q.x * q.x + q.y * q.y + q.z * q.z + (q.w + 1) * (q.w + 1);
    if (SqrMagnitude(surface.position) <= kTransformEpsilon &&
        (toIdentity <= kTransformEpsilon || toNegated <= kTransformEpsilon))
    {
        // A transform that is almost nothing is replaced by the exact identity and the flag is
        // cleared, so code that sees hasTransform at 0 can skip the rotation, as
        // ConnectConnectionsToTile does.
        tile.rotation = Quaternionf(0, 0, 0, 1);
        tile.position = Vector3f(0, 0, 0);
        tile.hasTransform = 0;
    }
    else
    {
        tile.rotation = surface.rotation;
        tile.position = surface.position;
        tile.hasTransform = 1;
    }
    ConnectInternalLinks(tile);

    // Sides are numbered in steps of 2 in the order of this table: +x is 0, +y is 2, -x is 4 and
    // -y is 6.
    const int32_t offsets[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i)
    {
        const TileMapEntry* neighbour =
            FindTileAt(surface, header.x + offsets[i][0], header.y + offsets[i][1]);
        if (neighbour == nullptr || neighbour->tile == index)
            continue;
        const int side = 2 * i;
        ConnectBorderLinks(m_Tiles[index], m_Tiles[neighbour->tile], side);
        // Links are one-way records, so each tile needs its own pass. Adding 4 and masking gives
        // the facing side: 0 becomes 4, and 6 becomes 10 & 6 = 2.
        ConnectBorderLinks(m_Tiles[neighbour->tile], m_Tiles[index], (side + 4) & 6);
    }
    // Has to come last: it searches for polygons through the surface's bounds and tile map and
    // pushes links on the tile's lists, so all of these must be ready.
    ConnectConnectionsToTile(m_Tiles[index]);
    if (tileRef != nullptr)
        *tileRef = GetTileRef(&m_Tiles[index]);
    return kNavMeshSuccess;
}

void NavMesh::ConnectInternalLinks(NavMeshTile& tile)
{
    const int32_t polyCount = tile.header->polyCount;
    // At least one element is allocated, so a tile without polygons still has an array to free.
    tile.firstLink = static_cast<int32_t*>(
        AllocateWithLabel(sizeof(int32_t) * size_t(std::max(polyCount, 1)), alignof(int32_t), kMemAI));
    const NavMeshPolyRef base = GetTileRef(&tile);
    const uint32_t tileIndex = NavMeshRef::Tile(base);
    for (int32_t p = 0; p < polyCount; ++p)
    {
        m_Tiles[tileIndex].firstLink[p] = -1;
        const NavMeshPoly& poly = m_Tiles[tileIndex].polys[p];
        // New links go to the front of the list, so walking the edges backwards leaves the list in
        // rising edge order.
        for (int e = poly.vertCount - 1; e >= 0; --e)
        {
            // Neighbours inside the tile are stored plus one, so that 0 can mean a closed edge:
            // the value 5 stands for polygon 4. Border edges carry the external flag and are left
            // to ConnectBorderLinks.
            const uint16_t neighbour = poly.neis[e];
            if (neighbour == 0 || (neighbour & kNavMeshExternalLink) != 0)
                continue;
            const uint32_t link = AllocateLink();
            if (link == kNavMeshNullLink)
                continue;
            NavMeshTile& owner = m_Tiles[tileIndex];
            // Side 255 marks a link that does not cross a tile border. The head of an empty list
            // is -1, which turns into the null link when converted to uint32_t and so ends the
            // chain. If no link can be allocated, the edge just stays unlinked.
            m_Links[link] = NavMeshPolyLink{
                base | NavMeshPolyRef(neighbour - 1), uint32_t(owner.firstLink[p]), uint8_t(e), 255, 0, 0};
            owner.firstLink[p] = int32_t(link);
        }
    }
}

// Creates the links from tile into target only; AddTile calls it a second time with the roles
// swapped. For each border edge it collects the facing edges whose height profiles meet, then
// stores one link for each match with the stretch of the edge it covers.
void NavMesh::ConnectBorderLinks(NavMeshTile& tile, const NavMeshTile& target, int side)
{
    if (tile.surfaceID != target.surfaceID || target.header->polyCount == 0)
        return;
    const SurfaceRecord* surface = FindSurface(int32_t(tile.surfaceID));
    // Height steps up to one cell size still join two borders. Without a surface record only
    // profiles that touch or cross are linked.
    const float tolerance = surface != nullptr ? surface->settings.cellSize : 0.0f;
    const int opposite = (side + 4) & 7;
    const NavMeshPolyRef targetBase = GetTileRef(&target);
    const NavMeshPolyRef base = GetTileRef(&tile);
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            if ((poly.neis[e] & kNavMeshExternalLink) == 0 || (poly.neis[e] & 0xFF) != side)
                continue;
            const Profile profile = EdgeProfile(tile, uint32_t(p), e);
            if (profile.count < 2)
                continue;
            UY a[kMaxProfilePoints];
            const int aCount = ToUY(profile, side, a);
            const float across = AcrossSide(profile.points[0], side);
            int found = 0;
            NavMeshPolyRef refs[kMaxBorderMatches];
            float lows[kMaxBorderMatches], highs[kMaxBorderMatches];
            for (int32_t q = 0; q < target.header->polyCount && found < kMaxBorderMatches; ++q)
            {
                const NavMeshPoly& other = target.polys[q];
                for (int f = 0; f < other.vertCount; ++f)
                {
                    // The edge must face back to this side and lie within 0.01 of the same border
                    // line. The cheap test comes first because building a profile for each edge
                    // costs far more.
                    if (other.neis[f] != (kNavMeshExternalLink | opposite) ||
                        std::fabs(AcrossSide(target.Vertex(other.verts[f]), side) - across) > 0.01f)
                        continue;
                    const Profile otherProfile = EdgeProfile(target, uint32_t(q), f);
                    UY b[kMaxProfilePoints];
                    const int bCount = ToUY(otherProfile, side, b);
                    if (bCount < 2 || !ProfilesMeet(a, aCount, b, bCount, tolerance))
                        continue;
                    refs[found] = targetBase | NavMeshPolyRef(q);
                    lows[found] = std::max(a[0].u, b[0].u);
                    highs[found] = std::min(b[bCount - 1].u, a[aCount - 1].u);
                    ++found;
                    // One matching edge is enough: a target polygon is linked at most once for
                    // each edge of this polygon.
                    break;
                }
            }
            // The ends are read again in the polygon's own direction, since ToUY may have reversed
            // the profile and the stored range must follow the edge.
            const float au = AlongSide(tile.Vertex(poly.verts[e]), side);
            const float bu = AlongSide(tile.Vertex(poly.verts[(e + 1) % poly.vertCount]), side);
            for (int k = 0; k < found; ++k)
            {
                const uint32_t link = AllocateLink();
                if (link == kNavMeshNullLink)
                    continue;
                const float span = bu - au;
                const float t0 = span != 0.0f ? (lows[k] - au) / span : 0.0f;
                const float t1 = span != 0.0f ? (highs[k] - au) / span : 1.0f;
                // The covered part of the edge is stored in steps of 1/255. With an edge from 10
                // to 20 and an overlap from 12 to 15, t is 0.2 to 0.5 and the bytes are 51 and
                // 127. If the edge runs from 20 to 10, t0 is 0.8 and t1 is 0.5, so min and max are
                // needed to put them in order.
                const uint8_t bmin = uint8_t(255.0f * std::clamp(std::min(t0, t1), 0.0f, 1.0f));
                const uint8_t bmax = uint8_t(255.0f * std::clamp(std::max(t0, t1), 0.0f, 1.0f));
                NavMeshTile& owner = m_Tiles[NavMeshRef::Tile(base)];
                m_Links[link] = NavMeshPolyLink{
                    refs[k], uint32_t(owner.firstLink[p]), uint8_t(e), uint8_t(side), bmin, bmax};
                owner.firstLink[p] = int32_t(link);
            }
        }
    }
}

// Removes the first link from one polygon or connection to another, and nothing if there is none.
// Only this direction is handled; callers deal with the opposite link themselves.
void NavMesh::RemoveLinkBetween(NavMeshPolyRef from, NavMeshPolyRef to)
{
    int32_t* head = nullptr;
    OffMeshConnection* connection = nullptr;
    if (NavMeshRef::Type(from) == NavMeshRef::kTypeConnection)
    {
        connection = FindConnection(from);
        if (connection == nullptr)
            return;
        head = &connection->firstLink;
    }
    else
    {
        const NavMeshTile* tile;
        const NavMeshPoly* poly;
        if (NavMeshStatusFailed(GetTileAndPolyByRef(from, &tile, &poly)))
            return;
        head = &m_Tiles[NavMeshRef::Tile(from)].firstLink[NavMeshRef::Poly(from)];
    }
    uint32_t previous = kNavMeshNullLink;
    for (uint32_t link = uint32_t(*head); link != kNavMeshNullLink;
         previous = link, link = m_Links[link].next)
    {
        if (m_Links[link].ref != to)
            continue;
        const uint32_t next = m_Links[link].next;
        if (previous == kNavMeshNullLink)
            *head = int32_t(next);
        else
            m_Links[previous].next = next;
        // The end must be marked as free, since ConnectConnection skips a point end that still
        // names a polygon and would not attach it to a tile added later.
        if (connection != nullptr && m_Links[link].edge < 2)
            connection->ends[m_Links[link].edge].connectedPolygon = 0;
        FreeLink(link);
        return;
    }
}

// Empties the list of every polygon in the tile and removes the links that point back from
// neighbours and connections. Needs the firstLink array, so it must run before RemoveTile frees
// it.
void NavMesh::UnconnectTile(NavMeshTile& tile)
{
    const NavMeshPolyRef base = GetTileRef(&tile);
    const uint32_t index = NavMeshRef::Tile(base);
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const NavMeshPolyRef self = base | NavMeshPolyRef(p);
        uint32_t link = uint32_t(m_Tiles[index].firstLink[p]);
        while (link != kNavMeshNullLink)
        {
            const uint32_t next = m_Links[link].next;
            const NavMeshPolyRef target = m_Links[link].ref;
            FreeLink(link);
            // The shortened list is stored before the call and read again after it, so the loop
            // stays right even when the call changes this same list.
            m_Tiles[index].firstLink[p] = int32_t(next);
            RemoveLinkBetween(target, self);
            link = uint32_t(m_Tiles[index].firstLink[p]);
        }
    }
}

NavMeshStatus NavMesh::RemoveTile(NavMeshPolyRef tileRef, int32_t surfaceID, uint8_t** data,
                                  int32_t* dataSize)
{
    const uint32_t index = NavMeshRef::Tile(tileRef);
    // A ref whose salt no longer matches belongs to a tile that was removed earlier, even if the
    // slot has been filled again.
    if (tileRef == 0 || index >= m_Tiles.size() || m_Tiles[index].salt != NavMeshRef::Salt(tileRef) ||
        m_Tiles[index].header == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    NavMeshTile& tile = m_Tiles[index];
    // The header lies inside the tile's data, so the coordinates must be read before that block is
    // freed below.
    if (SurfaceRecord* surface = FindSurface(surfaceID))
        if (const TileMapEntry* entry = FindTileAt(*surface, tile.header->x, tile.header->y))
            surface->tiles.erase(surface->tiles.begin() + (entry - surface->tiles.begin()));
    // Must precede UnconnectTile, which sees only links that start at polygons. The far end of a
    // one-way connection has a link from the connection to the polygon but none back, so only a
    // walk over the connections finds it.
    UnlinkConnectionsFromTile(index);
    UnconnectTile(tile);
    NavMeshTile& removed = m_Tiles[index];
    // Either the store frees the block and reports null and 0, or the caller gets its own buffer
    // back.
    if ((removed.flags & kNavMeshTileFreeData) != 0)
    {
        FreeWithLabel(removed.data, kMemAI);
        if (data != nullptr)
            *data = nullptr;
        if (dataSize != nullptr)
            *dataSize = 0;
    }
    else
    {
        if (data != nullptr)
            *data = removed.data;
        if (dataSize != nullptr)
            *dataSize = removed.dataSize;
    }
    FreeWithLabel(removed.firstLink, kMemAI);
    // A new salt makes all refs to the removed tile invalid: with salt 7 the slot goes on with 8.
    // The salt has 16 bits, so 0xFFFF wraps to 0, which is replaced by 1.
    uint32_t salt = (removed.salt + 1) & 0xFFFFu;
    if (salt == 0)
        salt = 1;
    removed = NavMeshTile{};
    removed.salt = salt;
    removed.next = m_FreeTile;
    m_FreeTile = index;
    return kNavMeshSuccess;
}

bool NavMesh::IsValidPolyRef(NavMeshPolyRef ref) const
{
    if (NavMeshRef::Type(ref) == NavMeshRef::kTypeConnection)
    {
        const uint32_t index = NavMeshRef::Poly(ref);
        return index < m_Connections.size() && m_Connections[index].salt == NavMeshRef::Salt(ref);
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    return !NavMeshStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly));
}

uint32_t NavMesh::GetPolyFlags(NavMeshPolyRef ref) const
{
    uint32_t flags = 0;
    GetPolyFlagsAndArea(ref, &flags, nullptr);
    return flags;
}

uint8_t NavMesh::GetPolyArea(NavMeshPolyRef ref) const
{
    uint8_t area = 0;
    GetPolyFlagsAndArea(ref, nullptr, &area);
    return area;
}

// Either output may be null. Both are cleared first, so an invalid ref reads as flags 0 and area 0
// instead of leaving old values behind.
void NavMesh::GetPolyFlagsAndArea(NavMeshPolyRef ref, uint32_t* flags, uint8_t* area) const
{
    if (flags != nullptr)
        *flags = 0;
    if (area != nullptr)
        *area = 0;
    if (NavMeshRef::Type(ref) == NavMeshRef::kTypeConnection)
    {
        if (const OffMeshConnection* connection = GetOffMeshConnection(ref))
        {
            if (flags != nullptr)
                *flags = connection->flags;
            if (area != nullptr)
                *area = connection->area;
        }
        return;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly)))
        return;
    if (flags != nullptr)
        *flags = poly->flags;
    if (area != nullptr)
        *area = poly->area;
}

// Null means an invalid ref or a polygon or connection without links. Follow the chain with
// GetLink(link->next), and do not hold the pointer while links are added.
const NavMeshPolyLink* NavMesh::GetFirstLink(NavMeshPolyRef ref) const
{
    if (NavMeshRef::Type(ref) == NavMeshRef::kTypeConnection)
    {
        const OffMeshConnection* connection = GetOffMeshConnection(ref);
        return connection != nullptr && connection->firstLink >= 0 ? &m_Links[uint32_t(connection->firstLink)]
                                                                   : nullptr;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly)))
        return nullptr;
    const int32_t first = tile->firstLink[NavMeshRef::Poly(ref)];
    return first >= 0 ? &m_Links[uint32_t(first)] : nullptr;
}

// Returns the vertex count, or 0 for a ref that cannot be resolved. Vertices are in the tile's
// local space. The neighbours array must hold maxPerEdge entries for each vertex, where unused
// entries are 0.
int NavMesh::GetPolyGeometry(NavMeshPolyRef ref, Vector3f* vertices, NavMeshPolyRef* neighbours,
                             int maxPerEdge) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly)))
        return 0;
    if (vertices != nullptr)
        for (int i = 0; i < poly->vertCount; ++i)
            vertices[i] = tile->Vertex(poly->verts[i]);
    if (neighbours != nullptr)
    {
        std::fill(neighbours, neighbours + maxPerEdge * poly->vertCount, NavMeshPolyRef(0));
        for (const NavMeshPolyLink* link = GetFirstLink(ref); link != nullptr; link = GetLink(link->next))
        {
            if (NavMeshRef::Type(link->ref) != NavMeshRef::kTypePolygon || link->edge >= poly->vertCount)
                continue;
            // Each edge owns a fixed block: with maxPerEdge 4, edge 2 uses entries 8 to 11.
            // Neighbours beyond that number are left out.
            NavMeshPolyRef* slots = neighbours + maxPerEdge * link->edge;
            for (int k = 0; k < maxPerEdge; ++k)
                if (slots[k] == 0)
                {
                    slots[k] = link->ref;
                    break;
                }
        }
    }
    return poly->vertCount;
}

// Takes the box in the tile's local space. It selects by bounding box only, so the callback may
// receive polygons that do not touch the query box and has to do its own exact test.
void NavMesh::QueryPolygonsInTile(const NavMeshTile* tile, const Vector3f& center, const Vector3f& extents,
                                  NavMeshProcessCallback& callback) const
{
    const NavMeshTileHeader& header = *tile->header;
    const Vector3f qmin = center - extents, qmax = center + extents;
    const NavMeshPolyRef base = GetTileRef(tile);
    PolyBatch batch(tile, callback);
    if (tile->bvTree != nullptr)
    {
        const Vector3f tmin(header.bmin[0], header.bmin[1], header.bmin[2]);
        const Vector3f tmax(header.bmax[0], header.bmax[1], header.bmax[2]);
        const float f = header.bvQuantFactor;
        uint16_t lo[3], hi[3];
        for (int a = 0; a < 3; ++a)
        {
            // Clamping to the tile's bounds keeps the offset from going negative, which would not
            // convert to an unsigned value.
            const float mn = std::clamp(qmin[a], tmin[a], tmax[a]) - tmin[a];
            const float mx = std::clamp(qmax[a], tmin[a], tmax[a]) - tmin[a];
            // The low end is rounded down to an even number and the high end up to an odd one, so
            // rounding can only widen the box. With a factor of 10, an offset of 1.35 gives 13 and
            // then 12, while 1.5 gives 16 and then 17.
            lo[a] = uint16_t(uint32_t(f * mn) & 0xFFFEu);
            hi[a] = uint16_t(uint32_t(f * mx + 1) | 1u);
        }
        const int32_t end = header.bvNodeCount - 1;
        for (int32_t n = 0; n < end;)
        {
            const NavMeshBVNode& node = tile->bvTree[n];
            const bool overlap = node.bmin[0] <= hi[0] && node.bmax[0] >= lo[0] && node.bmin[1] <= hi[1] &&
                                 node.bmax[1] >= lo[1] && node.bmin[2] <= hi[2] && node.bmax[2] >= lo[2];
            const bool leaf = node.index >= 0;
            if (leaf && overlap)
                batch.Add(&tile->polys[node.index], base | NavMeshPolyRef(node.index));
            // Nodes lie in depth-first order. A leaf holds a polygon index, an inner node the
            // negated size of its subtree. A miss on node 4 with index -6 jumps to node 10 and
            // skips everything below it; otherwise the walk goes on to the next node.
            n += overlap || leaf ? 1 : -node.index;
        }
        return;
    }
    // Without a tree, every polygon's box is built from its vertices and compared directly.
    for (int32_t p = 0; p < header.polyCount; ++p)
    {
        const NavMeshPoly& poly = tile->polys[p];
        Vector3f bmin = tile->Vertex(poly.verts[0]), bmax = bmin;
        for (int i = 1; i < poly.vertCount; ++i)
        {
            bmin = MinVector(bmin, tile->Vertex(poly.verts[i]));
            bmax = MaxVector(bmax, tile->Vertex(poly.verts[i]));
        }
        if (bmin.x <= qmax.x && bmax.x >= qmin.x && bmin.y <= qmax.y && bmax.y >= qmin.y &&
            bmin.z <= qmax.z && bmax.z >= qmin.z)
            batch.Add(&poly, base | NavMeshPolyRef(p));
    }
}

// Takes a world-space box and visits the tiles it may touch on each surface for the agent type,
// where -1 accepts every type. The box is turned into the surface's space, because tiles are laid
// out on the grid there.
void NavMesh::QueryPolygons(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents,
                            NavMeshProcessCallback& callback) const
{
    const Vector3f qmin = center - extents, qmax = center + extents;
    for (const SurfaceRecord& surface : m_Surfaces)
    {
        if (agentTypeID != -1 && surface.settings.agentTypeID != agentTypeID)
            continue;
        // Cutting the box to the surface's bounds rejects surfaces out of reach, and it also
        // limits the tile loop below, however large the caller's box is.
        const Vector3f lo = MaxVector(qmin, surface.worldMin), hi = MinVector(qmax, surface.worldMax);
        if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z)
            continue;
        const Quaternionf inverse = Conjugate(surface.rotation);
        const Vector3f localCenter = Rotate(inverse, (lo + hi) * 0.5f - surface.position);
        const Vector3f localExtents = RotateExtents(inverse, (hi - lo) * 0.5f);
        const float tileWorld = surface.settings.cellSize * float(surface.settings.tileSize);
        // Written as a negated test so that NaN is refused along with zero and negative sizes,
        // before the divisions.
        if (!(tileWorld > 0.0f))
            continue;
        // With a cell size of 0.25 and 64 cells the tile is 16 wide. A box from x = -3 to 20 gives
        // -0.1875 and 1.25, so columns -1 to 1 are searched.
        const int32_t x0 = FloorToTile((localCenter.x - localExtents.x) / tileWorld);
        const int32_t x1 = FloorToTile((localCenter.x + localExtents.x) / tileWorld);
        const int32_t z0 = FloorToTile((localCenter.z - localExtents.z) / tileWorld);
        const int32_t z1 = FloorToTile((localCenter.z + localExtents.z) / tileWorld);
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t z = z0; z <= z1; ++z)
                if (const TileMapEntry* entry = FindTileAt(surface, x, z))
                    QueryPolygonsInTile(&m_Tiles[entry->tile], localCenter, localExtents, callback);
    }
}

// Returns 0 and leaves nearestPoint unchanged if no polygon was found. The box only selects
// candidates by their bounds, so the point may lie outside it; ConnectConnection therefore checks
// the distance once more.
NavMeshPolyRef NavMesh::FindNearestPoly(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents,
                                        Vector3f* nearestPoint) const
{
    struct NearestQuery : NavMeshProcessCallback
    {
        Vector3f center;
        NavMeshPolyRef best = 0;
        float bestDistance = 3.4028235e38f;
        Vector3f bestPoint{0, 0, 0};
        const NavMeshTile* bestTile = nullptr;
        void ProcessPolygons(const NavMeshTile* tile, const NavMeshPoly**, const NavMeshPolyRef* refs,
                             int count) override
        {
            // Moving the centre into tile space once is cheaper than moving every polygon out.
            // Rotation and translation keep lengths, so distances from different tiles can be
            // compared.
            const Vector3f local = ToLocal(*tile, center);
            for (int i = 0; i < count; ++i)
            {
                Vector3f closest;
                const float d = ClosestPointOnPoly(*tile, NavMeshRef::Poly(refs[i]), local, closest);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = refs[i];
                    bestPoint = closest;
                    // The best point is local to its tile, so the tile must be kept to turn the
                    // point into world space at the end.
                    bestTile = tile;
                }
            }
        }
    } query;
    query.center = center;
    QueryPolygons(agentTypeID, center, extents, query);
    if (query.best != 0 && nearestPoint != nullptr)
        *nearestPoint = ToWorld(*query.bestTile, query.bestPoint);
    return query.best;
}

// Reports which polygons a segment crosses in plan view and over which part of it, as pairs of
// fractions in ranges, which needs room for two floats for each ref. Height matters only for the
// search box, which is extended by height up and down. Results beyond maxCount are dropped.
void NavMesh::FindPolygonsOverlappingSegment(int32_t agentTypeID, const Vector3f& start, const Vector3f& end,
                                             float height, NavMeshPolyRef* refs, float* ranges, int* count,
                                             int maxCount) const
{
    struct OverlapQuery : NavMeshProcessCallback
    {
        Vector3f start, end;
        NavMeshPolyRef* refs;
        float* ranges;
        int count = 0;
        int capacity = 0;
        void ProcessPolygons(const NavMeshTile* tile, const NavMeshPoly** polys, const NavMeshPolyRef* found,
                             int batch) override
        {
            const Vector3f p0 = ToLocal(*tile, start), p1 = ToLocal(*tile, end);
            const Vector3f dir = p1 - p0;
            for (int i = 0; i < batch && count < capacity; ++i)
            {
                const NavMeshPoly& poly = *polys[i];
                // The segment is cut by each edge in turn, which needs a convex polygon with the
                // winding that the sign tests expect. For a segment from x = 0 to 10 and a polygon
                // covering 2.5 to 7.5, the range that remains is 0.25 to 0.75.
                float tmin = 0.0f, tmax = 1.0f;
                bool inside = true;
                for (int a = 0, b = poly.vertCount - 1; a < poly.vertCount && inside; b = a++)
                {
                    const Vector3f va = tile->Vertex(poly.verts[a]), vb = tile->Vertex(poly.verts[b]);
                    const Vector3f edge = va - vb, diff = p0 - vb;
                    const float n = edge.z * diff.x - edge.x * diff.z;
                    const float d = dir.z * edge.x - dir.x * edge.z;
                    // The segment runs parallel to this edge, so there is no crossing to compute;
                    // it is either wholly on the inner side or wholly out.
                    if (std::fabs(d) < 1e-8f)
                    {
                        inside = n >= 0.0f;
                        continue;
                    }
                    const float t = n / d;
                    if (d < 0.0f)
                        tmin = std::max(tmin, t);
                    else
                        tmax = std::min(tmax, t);
                    inside = tmin <= tmax;
                }
                if (!inside)
                    continue;
                tmin = std::clamp(tmin, 0.0f, 1.0f);
                tmax = std::clamp(tmax, 0.0f, 1.0f);
                // Merely touching a corner or an edge leaves an empty range and is not reported.
                if (!(tmin < tmax))
                    continue;
                refs[count] = found[i];
                ranges[2 * count] = tmin;
                ranges[2 * count + 1] = tmax;
                ++count;
            }
        }
    } query;
    query.start = start;
    query.end = end;
    query.refs = refs;
    query.ranges = ranges;
    query.capacity = maxCount;
    const Vector3f lo(std::min(start.x, end.x), std::min(start.y, end.y) - height, std::min(start.z, end.z));
    const Vector3f hi(std::max(start.x, end.x), std::max(start.y, end.y) + height, std::max(start.z, end.z));
    QueryPolygons(agentTypeID, (lo + hi) * 0.5f, (hi - lo) * 0.5f, query);
    *count = query.count;
}

// Off-mesh connections

NavMeshPolyRef NavMesh::ConnectionRef(uint32_t index) const
{
    // The connection's index goes into the polygon field, and the tile field takes the one value
    // that AllocateTile never hands out.
    return NavMeshRef::Encode(m_Connections[index].salt, uint32_t(NavMeshRef::kTileMask),
                              NavMeshRef::kTypeConnection, index);
}

OffMeshConnection* NavMesh::FindConnection(NavMeshPolyRef ref)
{
    return const_cast<OffMeshConnection*>(GetOffMeshConnection(ref));
}

const OffMeshConnection* NavMesh::GetOffMeshConnection(NavMeshPolyRef ref) const
{
    const uint32_t index = NavMeshRef::Poly(ref);
    // All parts of the ref must fit: type, reserved tile value, index range and salt. A ref to a
    // removed connection fails on the salt.
    if (NavMeshRef::Type(ref) != NavMeshRef::kTypeConnection ||
        NavMeshRef::Tile(ref) != NavMeshRef::kTileMask || index >= m_Connections.size() ||
        m_Connections[index].salt != NavMeshRef::Salt(ref))
        return nullptr;
    // Free slots carry empty bounds, live ones never do.
    const OffMeshConnection& connection = m_Connections[index];
    return connection.boundsMin.x <= connection.boundsMax.x ? &connection : nullptr;
}

const OffMeshConnection* NavMesh::GetFirstOffMeshConnection() const
{
    return m_FirstConnection >= 0 ? &m_Connections[uint32_t(m_FirstConnection)] : nullptr;
}

// The connection must not be null and must still be live. After removal its next field belongs to
// the free list, so fetch the successor before removing a connection during a walk.
const OffMeshConnection* NavMesh::GetNextOffMeshConnection(const OffMeshConnection* connection) const
{
    return connection->next != kNavMeshNullLink ? &m_Connections[connection->next] : nullptr;
}

// Skips 0 when the counter wraps, so it never reads 0. Adding, removing or changing the cost or
// flags of a connection counts; a new user ID does not.
void NavMesh::CountChange()
{
    if (++m_ChangeCounter == 0)
        m_ChangeCounter = 1;
}

// The head may live in a connection or in a tile's firstLink array. Neither is part of m_Links, so
// the reference survives when AllocateLink grows that array. If no link is available, the list
// stays as it is.
void NavMesh::PushLink(int32_t& head, NavMeshPolyRef target, uint8_t edge, uint8_t side, uint8_t bmin,
                       uint8_t bmax)
{
    const uint32_t link = AllocateLink();
    if (link == kNavMeshNullLink)
        return;
    m_Links[link] = NavMeshPolyLink{target, uint32_t(head), edge, side, bmin, bmax};
    head = int32_t(link);
}

// Stores the connection, attaches it to the polygons present now and returns its ref, or 0 if no
// slot is left. Ends that find no polygon stay open, and ConnectConnectionsToTile tries them again
// when a tile arrives.
NavMeshPolyRef NavMesh::AddOffMeshConnection(const OffMeshConnectionParams& params, float connectRadius,
                                             float connectHeight)
{
    if (m_FreeConnection == kNavMeshNullLink)
    {
        const size_t old = m_Connections.size();
        const size_t grown = old == 0 ? 4 : old * 2;
        // Connection indices must fit in the polygon field of a ref, which sets the upper limit.
        if (grown > NavMeshRef::kPolyMask + 1 || !m_Connections.reserve(grown))
            return 0;
        const float inf = std::numeric_limits<float>::infinity();
        for (size_t i = old; i < grown; ++i)
        {
            OffMeshConnection slot{};
            slot.salt = 1;
            slot.boundsMin = Vector3f(inf, inf, inf);
            slot.boundsMax = Vector3f(-inf, -inf, -inf);
            slot.next = i + 1 < grown ? uint32_t(i + 1) : kNavMeshNullLink;
            m_Connections.push_back(slot);
        }
        m_FreeConnection = uint32_t(old);
    }
    const uint32_t index = m_FreeConnection;
    OffMeshConnection& connection = m_Connections[index];
    // The free list's next must be read before the slot is cleared, and the salt is carried over
    // so that refs to an earlier user of the slot stay invalid.
    m_FreeConnection = connection.next;
    const uint32_t salt = connection.salt;
    connection = OffMeshConnection{};
    connection.salt = salt;
    connection.next = m_FirstConnection >= 0 ? uint32_t(m_FirstConnection) : kNavMeshNullLink;
    m_FirstConnection = int32_t(index);
    connection.firstLink = -1;

    connection.ends[0].position = connection.ends[0].segmentStart = connection.ends[0].segmentEnd =
        params.start;
    connection.ends[1].position = connection.ends[1].segmentStart = connection.ends[1].segmentEnd =
        params.end;
    Vector3f direction = params.end - params.start;
    const float length = Magnitude(direction);
    // Ends that nearly coincide have no direction, so +z is used in place of a division by almost
    // zero.
    direction = length < 1e-5f ? Vector3f(0, 0, 1) : direction * (1.0f / length);
    connection.up = params.up;
    // With up = (0, 1, 0) and direction (0, 0, 1), right is (1, 0, 0) and forward is (0, 0, 1). If
    // the connection runs parallel to up, right becomes zero, and the length checks here and in
    // ConnectConnection then leave it without sideways spread.
    connection.right = Cross(params.up, direction);
    connection.forward = Cross(connection.right, params.up);
    connection.width = params.width;
    connection.costModifier = params.costModifier;
    connection.bidirectional = uint8_t(params.bidirectional & 1);
    connection.flags = params.flags;
    // Two values share one field: 0x00020005 gives area 5 and link type 2.
    connection.area = uint8_t(params.areaAndLinkType & 0xFF);
    connection.linkType = uint16_t(params.areaAndLinkType >> 16);
    connection.userID = params.userID;
    connection.agentTypeID = params.agentTypeID;
    Vector3f spread(0, 0, 0);
    const float rightLength = Magnitude(connection.right);
    if (params.width > 0.0f && rightLength > 1e-5f)
        spread = connection.right * (params.width * 0.5f / rightLength);
    // The bounds cover both ends over the full width. They decide which tiles
    // ConnectConnectionsToTile tries, and they also mark the slot as live.
    connection.boundsMin = MinVector(MinVector(params.start - spread, params.start + spread),
                                     MinVector(params.end - spread, params.end + spread));
    connection.boundsMax = MaxVector(MaxVector(params.start - spread, params.start + spread),
                                     MaxVector(params.end - spread, params.end + spread));
    ConnectConnection(index, connectRadius, connectHeight);
    CountChange();
    return ConnectionRef(index);
}

// Takes links off the front until the list is empty and removes the matching link from the polygon
// each time. Where both ends rest on one polygon, two passes remove its two links one by one.
void NavMesh::RemoveConnectionLinks(uint32_t index)
{
    const NavMeshPolyRef self = ConnectionRef(index);
    while (m_Connections[index].firstLink >= 0)
    {
        const uint32_t link = uint32_t(m_Connections[index].firstLink);
        const NavMeshPolyRef target = m_Links[link].ref;
        const uint8_t end = m_Links[link].edge;
        m_Connections[index].firstLink = int32_t(m_Links[link].next);
        FreeLink(link);
        if (end < 2)
            m_Connections[index].ends[end].connectedPolygon = 0;
        RemoveLinkBetween(target, self);
    }
}

// Attaches the ends to polygons. A wide connection is rebuilt from scratch, since each end can
// touch several polygons and a new tile may add more; a point connection only fills ends that are
// still open.
void NavMesh::ConnectConnection(uint32_t index, float radius, float height)
{
    const NavMeshPolyRef self = ConnectionRef(index);
    if (m_Connections[index].width > 0.0f)
    {
        RemoveConnectionLinks(index);
        for (int end = 0; end < 2; ++end)
        {
            OffMeshConnection& connection = m_Connections[index];
            const float rightLength = Magnitude(connection.right);
            Vector3f axis = rightLength > 1e-5f ? connection.right * (1.0f / rightLength) : Vector3f(0, 0, 0);
            // The second end runs the opposite way. With width 2, right = (1, 0, 0) and ends at z
            // = 0 and z = 5, the first segment goes from x = -1 to 1 and the second from x = 1 to
            // -1. GetOffMeshConnectionEndPointsNear depends on this when it uses 1 - t.
            if (end == 1)
                axis = -axis;
            OffMeshConnection::End& e = connection.ends[end];
            e.segmentStart = e.position - axis * (connection.width * 0.5f);
            e.segmentEnd = e.position + axis * (connection.width * 0.5f);
            NavMeshPolyRef found[32];
            float ranges[64];
            int count = 0;
            FindPolygonsOverlappingSegment(connection.agentTypeID, e.segmentStart, e.segmentEnd, height,
                                           found, ranges, &count, 32);
            for (int k = 0; k < count; ++k)
            {
                if (found[k] == 0 || !IsValidPolyRef(found[k]))
                    continue;
                m_Connections[index].ends[end].connectedPolygon = found[k];
                const int lo = int(ranges[2 * k] * 255.0f), hi = int(ranges[2 * k + 1] * 255.0f);
                // The contact is too narrow to span one step of 1/255, so no link is made.
                if (lo >= hi)
                    continue;
                PushLink(m_Connections[index].firstLink, found[k], uint8_t(end), 255, uint8_t(lo),
                         uint8_t(hi));
                // The connection links to the polygons at both ends, but the polygon at the second
                // end gets a link back only if travel is allowed both ways. A search that follows
                // links can thus not enter a one-way connection from its far end.
                if (end == 0 || m_Connections[index].bidirectional)
                    PushLink(m_Tiles[NavMeshRef::Tile(found[k])].firstLink[NavMeshRef::Poly(found[k])], self,
                             uint8_t(end), 255, uint8_t(lo), uint8_t(hi));
            }
        }
        return;
    }
    for (int end = 0; end < 2; ++end)
    {
        OffMeshConnection& connection = m_Connections[index];
        OffMeshConnection::End& e = connection.ends[end];
        if (e.connectedPolygon != 0)
            continue;
        Vector3f nearest;
        const NavMeshPolyRef found =
            FindNearestPoly(connection.agentTypeID, e.position, Vector3f(radius, height, radius), &nearest);
        // The search box has corners beyond the radius, and the nearest point may lie outside the
        // box, so the flat distance and the height are checked separately.
        if (found == 0 || !IsValidPolyRef(found) || DistanceSq2D(nearest, e.position) > radius * radius ||
            std::fabs(nearest.y - e.position.y) > height)
            continue;
        // The segment shrinks to the point on the mesh, while position keeps the place the caller
        // asked for.
        e.segmentStart = e.segmentEnd = nearest;
        e.connectedPolygon = found;
        PushLink(m_Connections[index].firstLink, found, uint8_t(end), 255, 0, 0);
        if (end == 0 || m_Connections[index].bidirectional)
            PushLink(m_Tiles[NavMeshRef::Tile(found)].firstLink[NavMeshRef::Poly(found)], self, uint8_t(end),
                     255, 0, 0);
    }
}

// Tries every live connection for the same agent type whose bounds touch the new tile's world box.
// Radius and height come from the surface settings, not from the values once given to
// AddOffMeshConnection.
void NavMesh::ConnectConnectionsToTile(const NavMeshTile& tile)
{
    const NavMeshTileHeader& header = *tile.header;
    const Vector3f localMin(header.bmin[0], header.bmin[1], header.bmin[2]);
    const Vector3f localMax(header.bmax[0], header.bmax[1], header.bmax[2]);
    const Vector3f center = ToWorld(tile, (localMin + localMax) * 0.5f);
    const Vector3f extents = tile.hasTransform ? RotateExtents(tile.rotation, (localMax - localMin) * 0.5f)
                                               : (localMax - localMin) * 0.5f;
    const Vector3f boxMin = center - extents, boxMax = center + extents;
    const SurfaceRecord* surface = FindSurface(int32_t(tile.surfaceID));
    const float radius = surface != nullptr ? surface->settings.agentRadius : 0.0f;
    const float height = surface != nullptr ? surface->settings.agentClimb : 0.0f;
    for (int32_t i = m_FirstConnection; i >= 0; i = m_Connections[uint32_t(i)].next == kNavMeshNullLink
                                                        ? -1
                                                        : int32_t(m_Connections[uint32_t(i)].next))
    {
        const OffMeshConnection& connection = m_Connections[uint32_t(i)];
        if (connection.agentTypeID != header.agentTypeID || connection.boundsMin.x > boxMax.x ||
            connection.boundsMax.x < boxMin.x || connection.boundsMin.y > boxMax.y ||
            connection.boundsMax.y < boxMin.y || connection.boundsMin.z > boxMax.z ||
            connection.boundsMax.z < boxMin.z)
            continue;
        ConnectConnection(uint32_t(i), radius, height);
    }
}

void NavMesh::UnlinkConnectionsFromTile(uint32_t tileIndex)
{
    for (int32_t i = m_FirstConnection; i >= 0; i = m_Connections[uint32_t(i)].next == kNavMeshNullLink
                                                        ? -1
                                                        : int32_t(m_Connections[uint32_t(i)].next))
    {
        const NavMeshPolyRef self = ConnectionRef(uint32_t(i));
        // Removing a link puts it on the free list, so its next no longer leads along this list.
        // The scan therefore starts again from the head after each removal until a full pass finds
        // no link into the tile.
        for (bool removed = true; removed;)
        {
            removed = false;
            for (int32_t link = m_Connections[uint32_t(i)].firstLink; link >= 0;
                 link = int32_t(m_Links[uint32_t(link)].next == kNavMeshNullLink
                                    ? -1
                                    : int32_t(m_Links[uint32_t(link)].next)))
            {
                const NavMeshPolyRef target = m_Links[uint32_t(link)].ref;
                if (NavMeshRef::Type(target) != NavMeshRef::kTypePolygon ||
                    NavMeshRef::Tile(target) != tileIndex)
                    continue;
                RemoveLinkBetween(self, target);
                RemoveLinkBetween(target, self);
                removed = true;
                break;
            }
        }
    }
}

// The slot is taken out of the live list before its next field is reused for the free list; in the
// other order the rest of the live list would be lost.
NavMeshStatus NavMesh::RemoveOffMeshConnection(NavMeshPolyRef ref)
{
    OffMeshConnection* connection = FindConnection(ref);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const uint32_t index = NavMeshRef::Poly(ref);
    RemoveConnectionLinks(index);
    if (m_FirstConnection == int32_t(index))
        m_FirstConnection =
            m_Connections[index].next == kNavMeshNullLink ? -1 : int32_t(m_Connections[index].next);
    else
        for (int32_t i = m_FirstConnection; i >= 0;)
        {
            // The list is linked in one direction only, so the predecessor has to be searched from
            // the head.
            OffMeshConnection& before = m_Connections[uint32_t(i)];
            if (before.next == index)
            {
                before.next = m_Connections[index].next;
                break;
            }
            i = before.next == kNavMeshNullLink ? -1 : int32_t(before.next);
        }
    uint32_t salt = (m_Connections[index].salt + 1) & 0xFFFFu;
    if (salt == 0)
        salt = 1;
    const float inf = std::numeric_limits<float>::infinity();
    m_Connections[index].salt = salt;
    // Empty bounds are what GetOffMeshConnection recognises a free slot by.
    m_Connections[index].boundsMin = Vector3f(inf, inf, inf);
    m_Connections[index].boundsMax = Vector3f(-inf, -inf, -inf);
    m_Connections[index].firstLink = -1;
    m_Connections[index].next = m_FreeConnection;
    m_FreeConnection = index;
    CountChange();
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::SetOffMeshConnectionCostModifier(NavMeshPolyRef ref, float cost)
{
    OffMeshConnection* connection = FindConnection(ref);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // All negative costs are stored as -1, so -5 becomes -1, while 0 remains 0.
    connection->costModifier = cost < 0.0f ? -1.0f : cost;
    CountChange();
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::SetOffMeshConnectionFlags(NavMeshPolyRef ref, uint32_t flags)
{
    OffMeshConnection* connection = FindConnection(ref);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    connection->flags = flags;
    CountChange();
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::GetOffMeshConnectionUserID(NavMeshPolyRef ref, int32_t& id) const
{
    const OffMeshConnection* connection = GetOffMeshConnection(ref);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    id = connection->userID;
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::SetOffMeshConnectionUserID(NavMeshPolyRef ref, int32_t id)
{
    OffMeshConnection* connection = FindConnection(ref);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    connection->userID = id;
    return kNavMeshSuccess;
}

// The link to prevRef tells at which end the connection is entered, and the other end is the way
// out. Gives the positions as set by the caller, not the points on the mesh. If prevRef is not
// linked, the call fails and both outputs stay unchanged.
NavMeshStatus NavMesh::GetOffMeshConnectionEndPoints(NavMeshPolyRef prevRef, NavMeshPolyRef connRef,
                                                     Vector3f& start, Vector3f& end) const
{
    const OffMeshConnection* connection = GetOffMeshConnection(connRef);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    for (const NavMeshPolyLink* link = GetFirstLink(connRef); link != nullptr; link = GetLink(link->next))
        if (link->ref == prevRef && link->edge < 2)
        {
            start = connection->ends[link->edge].position;
            end = connection->ends[1 - link->edge].position;
            return kNavMeshSuccess;
        }
    return kNavMeshFailure;
}

// Like GetOffMeshConnectionEndPoints, but for a wide connection it picks the crossing nearest to
// position, within the parts of both ends that belong to prevRef and nextRef.
NavMeshStatus NavMesh::GetOffMeshConnectionEndPointsNear(NavMeshPolyRef prevRef, NavMeshPolyRef connRef,
                                                         NavMeshPolyRef nextRef, const Vector3f& position,
                                                         Vector3f& start, Vector3f& end) const
{
    const OffMeshConnection* connection = GetOffMeshConnection(connRef);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshPolyLink* entry = nullptr;
    const NavMeshPolyLink* exit = nullptr;
    for (const NavMeshPolyLink* link = GetFirstLink(connRef); link != nullptr; link = GetLink(link->next))
    {
        if (link->ref == prevRef && entry == nullptr)
            entry = link;
        if (link->ref == nextRef && exit == nullptr)
            exit = link;
    }
    if (entry == nullptr || exit == nullptr || entry->edge >= 2)
        return kNavMeshFailure;
    const int e = entry->edge;
    // A connection without width has one place at each end, so position plays no part.
    if (connection->width <= 0.0f)
    {
        start = connection->ends[e].position;
        end = connection->ends[1 - e].position;
        return kNavMeshSuccess;
    }
    const OffMeshConnection::End& in = connection->ends[e];
    const OffMeshConnection::End& out = connection->ends[1 - e];
    const Vector3f d = in.segmentEnd - in.segmentStart;
    const float length = d.x * d.x + d.z * d.z;
    // Projects position on the entry segment in plan view; a segment without length gives 0 and so
    // its start.
    const float t =
        length > 0.0f
            ? ((position.x - in.segmentStart.x) * d.x + (position.z - in.segmentStart.z) * d.z) / length
            : 0.0f;
    const float tin = std::clamp(t, float(entry->bmin) / 255.0f, std::min(float(entry->bmax) / 255.0f, 1.0f));
    // The ends run in opposite directions, so straight across means 1 - t. For an entry from x =
    // -1 to 1 and an exit from 1 to -1, position x = 0.5 gives t = 0.75, and 0.25 on the exit is
    // again x = 0.5. Each value is then limited to the stretch stored in its link, which may bend
    // the crossing sideways.
    const float tout =
        std::clamp(1.0f - t, float(exit->bmin) / 255.0f, std::min(float(exit->bmax) / 255.0f, 1.0f));
    start = in.segmentStart + d * tin;
    end = out.segmentStart + (out.segmentEnd - out.segmentStart) * tout;
    return kNavMeshSuccess;
}
