/*
 * Cuts convex regions out of a polygon mesh and tidies the result. The caller fills the mesh with
 * AddVertex and AddPolygon, ClipPolys replaces the polygons a region reaches with the pieces left
 * outside it, and FinishMesh cleans, renumbers and links what remains. For one polygon the data
 * runs from ClipPolygonByPlanes (the part inside) through SubtractInside (triangles around it) and
 * MergePieces to AddCutPolygon, which welds corners through a spatial hash. m_Polygons and
 * m_PolygonData are parallel arrays and must change together.
 */
#include "Runtime/Navigation/Carving/DynamicMesh.h"

#include <algorithm>
#include <cstring>

namespace
{
bool SameXYZ(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool IsDegenerate(const DynamicMesh::Triangle& t)
{
    return SqrMagnitude(Cross(t.v[1] - t.v[0], t.v[2] - t.v[0])) == 0.0f;
}
} // namespace

// m_Tolerance drives welding and the hash cell size, m_Epsilon the clipping and sliver tests. The
// value must be above 0 because Bucket divides by it.
DynamicMesh::DynamicMesh(float weldTolerance) : m_Tolerance(weldTolerance), m_Epsilon(weldTolerance)
{
    std::fill(m_Buckets, m_Buckets + kHashBuckets, -1);
}

void DynamicMesh::Reserve(size_t polygons, size_t vertices)
{
    m_Polygons.reserve(polygons);
    m_PolygonData.reserve(polygons);
    m_Vertices.reserve(vertices);
    m_Chain.reserve(vertices);
}

// A cell is ten tolerances wide, so 0.1 gives cells of 1 unit. The mask needs kHashBuckets to be a
// power of two. FindOrAddVertex repeats this formula, so both must change together.
uint32_t DynamicMesh::Bucket(const Vector3f& p) const
{
    const float cell = 10.0f * m_Tolerance;
    const uint32_t ix = uint32_t(CarveCellFloor(p.x / cell));
    const uint32_t iy = uint32_t(CarveCellFloor(p.y / cell));
    const uint32_t iz = uint32_t(CarveCellFloor(p.z / cell));
    return (835u * ix + 65u * iy + 799u * iz) & uint32_t(kHashBuckets - 1);
}

// Adds without looking for a vertex nearby. The new vertex heads its bucket and m_Chain keeps the
// former head at the same index, so m_Chain must grow in step with m_Vertices.
int DynamicMesh::AddVertex(const Vector3f& position)
{
    const int index = int(m_Vertices.size());
    const uint32_t bucket = Bucket(position);
    m_Vertices.push_back(position);
    m_Chain.push_back(m_Buckets[bucket]);
    m_Buckets[bucket] = index;
    return index;
}

void DynamicMesh::AddPolygon(const uint16_t* vertices, int count, int32_t bakedIndex)
{
    Polygon polygon{};
    polygon.vertexCount = uint8_t(std::min(count, kMaxVerts));
    std::memcpy(polygon.vertices, vertices, sizeof(uint16_t) * polygon.vertexCount);
    m_Polygons.push_back(polygon);
    m_PolygonData.push_back(bakedIndex);
}

// Returns the nearest vertex closer than the tolerance, or adds one. Near a cell border the
// partner may sit in the next cell: with a tolerance of 0.1, x = 0.95 spans 0.85 to 1.05, so cells
// 0 and 1 are both searched.
int DynamicMesh::FindOrAddVertex(const Vector3f& position)
{
    const float w = m_Tolerance;
    const float cell = 10.0f * w;
    int best = -1;
    float bestSq = 0.0f;
    // 64-bit counters: saturated cells at the ends of the range must not wrap.
    for (int64_t iz = CarveCellFloor((position.z - w) / cell); iz <= CarveCellFloor((position.z + w) / cell);
         ++iz)
        for (int64_t iy = CarveCellFloor((position.y - w) / cell);
             iy <= CarveCellFloor((position.y + w) / cell); ++iy)
            for (int64_t ix = CarveCellFloor((position.x - w) / cell);
                 ix <= CarveCellFloor((position.x + w) / cell); ++ix)
            {
                const uint32_t bucket = (835u * uint32_t(ix) + 65u * uint32_t(iy) + 799u * uint32_t(iz)) &
                                        uint32_t(kHashBuckets - 1);
                // Different cells can share a bucket, so the chain may hold distant vertices; the
                // distance test after the loops rejects them.
                for (int32_t v = m_Buckets[bucket]; v != -1; v = m_Chain[size_t(v)])
                {
                    const float dSq = SqrMagnitude(m_Vertices[size_t(v)] - position);
                    if (best == -1 || dSq < bestSq)
                    {
                        best = v;
                        bestSq = dSq;
                    }
                }
            }
    if (best != -1 && bestSq < w * w)
        return best;
    return AddVertex(position);
}

void DynamicMesh::AddCutPolygon(const Vector3f* positions, int count, int32_t bakedIndex)
{
    Polygon polygon{};
    polygon.vertexCount = uint8_t(std::min(count, kMaxVerts));
    polygon.cut = 1;
    // Welding can map two corners to one index; FinishMesh removes such repeats. Indices are
    // stored in 16 bits, which limits the mesh to 65536 vertices.
    for (int i = 0; i < polygon.vertexCount; ++i)
        polygon.vertices[i] = uint16_t(FindOrAddVertex(positions[i]));
    m_Polygons.push_back(polygon);
    m_PolygonData.push_back(bakedIndex);
}

// Clips by one plane after another, keeping distances of 0 or less. A polygon that only touches
// the region can come out as a single point or a two-vertex edge, which SubtractInside also
// accepts.
void DynamicMesh::ClipPolygonByPlanes(TaggedPolygon& inside, const Vector3f* vertices, int count,
                                      const Plane* planes, int planeCount, float epsilon)
{
    inside.vertices.assign(vertices, vertices + count);
    inside.tags.clear();
    for (int i = 0; i < count; ++i)
        inside.tags.push_back(uint8_t(i));
    dynamic_array<float> distances(kMemTempAlloc);
    TaggedPolygon next;
    for (int p = 0; p < planeCount; ++p)
    {
        const size_t n = inside.vertices.size();
        distances.resize_uninitialized(n);
        float lo = 0.0f, hi = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            float d = PlaneDistance(planes[p], inside.vertices[i]);
            if (std::fabs(d) < epsilon)
                d = 0.0f;
            distances[i] = d;
            lo = i == 0 ? d : std::min(lo, d);
            hi = i == 0 ? d : std::max(hi, d);
        }
        if (hi < 0.0f)
            continue;
        if (lo > 0.0f)
        {
            inside.vertices.clear();
            inside.tags.clear();
            return;
        }
        if (n == 1)
            continue;
        next.vertices.clear();
        next.tags.clear();
        const uint8_t cutTag = uint8_t(0x80 | p);
        for (size_t i = 0, prev = n - 1; i < n; prev = i++)
        {
            const Vector3f& a = inside.vertices[prev];
            const Vector3f& b = inside.vertices[i];
            const float da = distances[prev];
            const float db = distances[i];
            if ((da > 0.0f && db < 0.0f) || (da < 0.0f && db > 0.0f))
            {
                // Distances of 1 and -3 give 1 / 4, a quarter of the way from a to b. Coming from
                // outside, the edge ending here runs along the plane and gets the cut tag; going
                // out, it is the shortened source edge and keeps its tag.
                next.vertices.push_back(a + (b - a) * (da / (da - db)));
                next.tags.push_back(da > 0.0f ? cutTag : inside.tags[i]);
            }
            if (db <= 0.0f)
            {
                next.vertices.push_back(b);
                next.tags.push_back(da > 0.0f && db == 0.0f ? cutTag : inside.tags[i]);
            }
        }
        std::swap(inside.vertices, next.vertices);
        std::swap(inside.tags, next.tags);
    }
}

// Puts one triangle on each cut edge, then fans from the inside vertices over the source edges
// still open. Take the square (0,0), (0,1), (1,1), (1,0) in x and z, cut to x <= 0.5: the cut edge
// from (0.5,1) to (0.5,0) gets the apex (1,1), and the fan at (0.5,0) adds the triangle with (1,1)
// and (1,0). A source wholly inside has no cut edge and yields nothing.
void DynamicMesh::SubtractInside(dynamic_array<Triangle>& triangles, const Vector3f* source, int n,
                                 const TaggedPolygon& inside, const Plane* planes, float epsilon)
{
    const int m = int(inside.vertices.size());
    if (n < 2 || m == 0)
        return;
    auto emit = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        const Triangle t{{a, b, c}};
        if (IsDegenerate(t))
            return false;
        triangles.push_back(t);
        return true;
    };
    const Vector3f* I = inside.vertices.data();
    // marked[e]: the source edge from vertex e to vertex e + 1 borders the inside part or was covered.
    bool marked[256] = {};
    const int sn = std::min(n, 256);
    // A tag names an edge by its end vertex, marked by its start vertex: in a square, tag 0 marks
    // edge 3.
    for (int i = 0; i < m; ++i)
        if (inside.tags[size_t(i)] < 0x80)
            marked[(inside.tags[size_t(i)] + sn - 1) % sn] = true;
    // With a single inside point the whole source becomes a fan around it; edges in line with the
    // point are dropped as degenerate.
    if (m == 1)
    {
        for (int i = 0; i < sn; ++i)
            emit(I[0], source[i], source[(i + 1) % sn]);
        return;
    }
    dynamic_array<int> after(size_t(m), -1, kMemTempAlloc);
    dynamic_array<int> before(size_t(m), -1, kMemTempAlloc);
    for (int i = 0; i < m; ++i)
    {
        const uint8_t tag = inside.tags[size_t(i)];
        if (tag < 0x80)
            continue;
        const Plane& plane = planes[tag & 0x7F];
        int f = -1;
        // Starting at epsilon skips cut edges that run along the source border, with nothing
        // beyond them to cover.
        float farthest = epsilon;
        for (int k = 0; k < sn; ++k)
        {
            const float d = PlaneDistance(plane, source[k]);
            if (d > farthest)
            {
                farthest = d;
                f = k;
            }
        }
        if (f == -1)
            continue;
        const int prev = (i + m - 1) % m;
        // The apex f is kept for both ends of the edge from prev to i. The triangle takes that
        // edge backwards because it lies on its other side, which keeps the source winding.
        after[size_t(i)] = f;
        before[size_t(prev)] = f;
        emit(I[i], I[prev], source[f]);
    }
    // The source edges between the two apexes at vertex j are still open. The first walk goes
    // forward from aft; the second goes back from bef and fills what the first did not reach.
    // Marks keep an edge from being covered twice, and a degenerate triangle ends a walk.
    for (int j = 0; j < m; ++j)
    {
        const int aft = after[size_t(j)];
        const int bef = before[size_t(j)];
        if (aft != -1 && aft != bef)
            for (int a = aft, steps = 0; a != bef && steps < sn && !marked[a]; a = (a + 1) % sn, ++steps)
            {
                if (!emit(I[j], source[a], source[(a + 1) % sn]))
                    break;
                marked[a] = true;
            }
        if (bef != -1 && bef != aft)
            for (int b = bef, steps = 0; b != aft && steps < sn; b = (b + sn - 1) % sn, ++steps)
            {
                const int edge = (b + sn - 1) % sn;
                if (marked[edge] || !emit(I[j], source[edge], source[b]))
                    break;
                marked[edge] = true;
            }
    }
}

// Joins two pieces that run along a shared edge in opposite directions. Corners are compared
// exactly, so they must be copies of the same positions. a changes only on success, and the caller
// must then drop b.
bool DynamicMesh::MergeTwo(Piece& a, const Piece& b)
{
    const int na = a.count;
    const int nb = b.count;
    if (na < 3 || nb < 3 || na + nb - 2 > kMaxVerts)
        return false;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
        {
            if (!SameXYZ(a.v[i], b.v[(j + 1) % nb]) || !SameXYZ(a.v[(i + 1) % na], b.v[j]))
                continue;
            if (CarveTurn(a.v[(i + na - 1) % na], a.v[i], b.v[(j + 2) % nb]) <= 0.0f ||
                CarveTurn(b.v[(j + nb - 1) % nb], a.v[(i + 1) % na], a.v[(i + 2) % na]) <= 0.0f)
                return false;
            Piece merged{};
            // Each loop skips the start of its own shared edge, which the other piece supplies, so
            // two triangles give 3 + 3 - 2 = 4 vertices.
            for (int k = 1; k < na; ++k)
                merged.v[merged.count++] = a.v[(i + k) % na];
            for (int k = 1; k < nb; ++k)
                merged.v[merged.count++] = b.v[(j + k) % nb];
            for (int k = 0; k < merged.count; ++k)
                if (CarveTurn(merged.v[(k + merged.count - 1) % merged.count], merged.v[k],
                              merged.v[(k + 1) % merged.count]) <= 0.01f)
                    return false;
            a = merged;
            return true;
        }
    return false;
}

// Piece i grows in place. Going from the back, an erase shifts only pieces already tried for this
// i.
void DynamicMesh::MergePieces(dynamic_array<Piece>& pieces)
{
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = pieces.size() - 1; j > i; --j)
            if (MergeTwo(pieces[i], pieces[j]))
                pieces.erase(pieces.begin() + j, pieces.begin() + j + 1);
}

// Pieces inherit the baked index of their polygon, so a later region naming it cuts them again.
// They are appended past n, so the region that made them does not visit them.
bool DynamicMesh::ClipPolys(const DetailHull* regions, size_t regionCount)
{
    bool cutAny = false;
    TaggedPolygon inside;
    dynamic_array<Triangle> triangles(kMemTempAlloc);
    dynamic_array<Piece> pieces(kMemTempAlloc);
    for (size_t r = 0; r < regionCount; ++r)
    {
        const DetailHull& region = regions[r];
        const size_t n = m_Polygons.size();
        size_t j = 0;
        for (size_t k = 0; k < n; ++k)
        {
            const int32_t baked = m_PolygonData[k];
            if (std::find(region.polygons.begin(), region.polygons.end(), baked) == region.polygons.end())
                continue;
            const Polygon polygon = m_Polygons[k];
            Vector3f positions[kMaxVerts];
            for (int v = 0; v < polygon.vertexCount; ++v)
                positions[v] = m_Vertices[polygon.vertices[v]];
            ClipPolygonByPlanes(inside, positions, polygon.vertexCount, region.planes.data(),
                                int(region.planes.size()), m_Epsilon);
            if (inside.vertices.empty())
                continue;
            cutAny = true;
            triangles.clear();
            SubtractInside(triangles, positions, polygon.vertexCount, inside, region.planes.data(),
                           m_Epsilon);
            pieces.clear();
            for (const Triangle& t : triangles)
                pieces.push_back(Piece{{t.v[0], t.v[1], t.v[2]}, 3});
            MergePieces(pieces);
            // Slots below j are the ones to drop, so the polygon at j moves into the hole. With
            // four polygons and cuts at 1 and 3, polygon 0 moves to 1 and then to 3, and erasing
            // two slots leaves 2 and 0.
            m_Polygons[k] = m_Polygons[j];
            m_PolygonData[k] = m_PolygonData[j];
            ++j;
            for (const Piece& piece : pieces)
                AddCutPolygon(piece.v, piece.count, baked);
        }
        m_Polygons.erase(m_Polygons.begin(), m_Polygons.begin() + j);
        m_PolygonData.erase(m_PolygonData.begin(), m_PolygonData.begin() + j);
    }
    return cutAny;
}

// The last polygon takes the freed slot, so a loop over the mesh must look at the same index
// again.
void DynamicMesh::RemovePolygonAt(size_t index)
{
    m_Polygons[index] = m_Polygons[m_Polygons.size() - 1];
    m_PolygonData[index] = m_PolygonData[m_PolygonData.size() - 1];
    m_Polygons.pop_back();
    m_PolygonData.pop_back();
}

// Before the polygon goes, its edges no longer than m_Epsilon are collapsed, shortest first, by
// pointing every polygon that uses the edge's start at its end. Longer edges stay as they are.
void DynamicMesh::RemoveSliver(size_t index)
{
    const Polygon polygon = m_Polygons[index];
    struct Edge
    {
        uint16_t from, to;
        float lengthSq;
    };
    Edge edges[kMaxVerts];
    int edgeCount = polygon.vertexCount;
    for (int e = 0; e < edgeCount; ++e)
    {
        const uint16_t from = polygon.vertices[e];
        const uint16_t to = polygon.vertices[(e + 1) % edgeCount];
        edges[e] = Edge{from, to, SqrMagnitude(m_Vertices[to] - m_Vertices[from])};
    }
    while (edgeCount > 2)
    {
        int shortest = 0;
        for (int e = 1; e < edgeCount; ++e)
            if (edges[e].lengthSq < edges[shortest].lengthSq)
                shortest = e;
        if (edges[shortest].lengthSq > m_Epsilon * m_Epsilon)
            break;
        const uint16_t from = edges[shortest].from;
        const uint16_t to = edges[shortest].to;
        if (from != to)
            for (Polygon& other : m_Polygons)
                for (int v = 0; v < other.vertexCount; ++v)
                    if (other.vertices[v] == from)
                        other.vertices[v] = to;
        edges[shortest] = edges[--edgeCount];
    }
    RemovePolygonAt(index);
}

// The order matters: removing slivers can create repeated vertices, removing repeats can leave
// vertices unused, and links need final numbers. Call it last, because the hash is emptied here
// and vertices added later would get chain entries at the wrong index.
void DynamicMesh::FinishMesh()
{
    const float sliver = 0.01f * m_Epsilon;
    for (size_t p = 0; p < m_Polygons.size();)
    {
        const Polygon& polygon = m_Polygons[p];
        const int n = polygon.vertexCount;
        float area = 0.0f;
        float reachSq = 0.0f;
        const Vector3f& first = m_Vertices[polygon.vertices[0]];
        for (int k = 1; k < n; ++k)
        {
            reachSq = std::max(reachSq, SqrMagnitude(m_Vertices[polygon.vertices[k]] - first));
            if (k + 1 < n)
                area +=
                    CarveTurn(first, m_Vertices[polygon.vertices[k]], m_Vertices[polygon.vertices[k + 1]]);
        }
        // Compares area with reach without a square root. An epsilon of 0.1 makes sliver 0.001, so
        // a polygon reaching 10 units is dropped when its area sum is 0.01 or less.
        if (n <= 2 || area <= 0.0f || area * area <= sliver * sliver * reachSq)
            RemoveSliver(p);
        else
            ++p;
    }

    for (size_t p = 0; p < m_Polygons.size();)
    {
        Polygon& polygon = m_Polygons[p];
        // Vertices 5, 7, 7, 9 become 5, 7, 9. When the last vertex equals the first, slot 0 is
        // removed and the others shift, so the scan restarts.
        for (int v = 0; v < polygon.vertexCount && polygon.vertexCount > 1;)
        {
            const int nextIndex = (v + 1) % polygon.vertexCount;
            if (polygon.vertices[v] != polygon.vertices[nextIndex])
            {
                ++v;
                continue;
            }
            for (int k = nextIndex; k + 1 < polygon.vertexCount; ++k)
                polygon.vertices[k] = polygon.vertices[k + 1];
            --polygon.vertexCount;
            if (nextIndex == 0)
                v = 0;
        }
        if (polygon.vertexCount <= 2)
            RemovePolygonAt(p);
        else
            ++p;
    }

    dynamic_array<int32_t> remap(m_Vertices.size(), -1, kMemTempAlloc);
    dynamic_array<Vector3f> used(kMemTempAlloc);
    used.reserve(m_Vertices.size());
    for (Polygon& polygon : m_Polygons)
        for (int v = 0; v < polygon.vertexCount; ++v)
        {
            int32_t& to = remap[polygon.vertices[v]];
            if (to == -1)
            {
                to = int32_t(used.size());
                used.push_back(m_Vertices[polygon.vertices[v]]);
            }
            polygon.vertices[v] = uint16_t(to);
        }
    std::swap(m_Vertices, used);
    m_Chain.clear();
    std::fill(m_Buckets, m_Buckets + kHashBuckets, -1);

    // Edges by their lower vertex, chained per vertex; the reverse edge finds its partner there.
    struct EdgeEntry
    {
        uint16_t upper;
        uint16_t polygon;
        uint8_t edge;
        int32_t next;
    };
    dynamic_array<EdgeEntry> edges(kMemTempAlloc);
    dynamic_array<int32_t> firstEdge(m_Vertices.size(), -1, kMemTempAlloc);
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        Polygon& polygon = m_Polygons[p];
        std::fill(polygon.neighbours, polygon.neighbours + kMaxVerts, uint16_t(0));
        for (int e = 0; e < polygon.vertexCount; ++e)
        {
            const uint16_t a = polygon.vertices[e];
            const uint16_t b = polygon.vertices[(e + 1) % polygon.vertexCount];
            if (a < b)
            {
                edges.push_back(EdgeEntry{b, uint16_t(p), uint8_t(e), firstEdge[a]});
                firstEdge[a] = int32_t(edges.size() - 1);
            }
        }
    }
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        Polygon& polygon = m_Polygons[p];
        for (int e = 0; e < polygon.vertexCount; ++e)
        {
            const uint16_t a = polygon.vertices[e];
            const uint16_t b = polygon.vertices[(e + 1) % polygon.vertexCount];
            if (a <= b)
                continue;
            // If polygon 0 has the edge 3 to 7 and polygon 2 has 7 to 3, the second finds the
            // first under vertex 3, and they store 3 and 1: the other's index plus one, as 0 means
            // no neighbour.
            for (int32_t k = firstEdge[b]; k != -1; k = edges[size_t(k)].next)
            {
                const EdgeEntry& entry = edges[size_t(k)];
                if (entry.upper != a)
                    continue;
                m_Polygons[entry.polygon].neighbours[entry.edge] = uint16_t(p + 1);
                polygon.neighbours[e] = uint16_t(entry.polygon + 1);
                break;
            }
        }
    }
}
