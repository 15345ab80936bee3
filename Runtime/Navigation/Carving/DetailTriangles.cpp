/*
 * Works on the height triangles of one polygon at a time: finds those near a box, reads a height
 * from them, or clips them to a set of planes. BuildDetailPolygonTree stores a flat tree for
 * polygons with enough triangles, and QueryDetailBVTree walks it, or the plain triangle list,
 * handing batches to a callback. The callbacks keep their results in members that build up over
 * the batches, so one object serves one query or a deliberate accumulation. Clipping treats a
 * plane distance of zero or less as inside. DetailVertexWelder lets the re-triangulated pieces
 * share vertices, and has to be Reset onto a vertex array before its first use.
 */
#include "Runtime/Navigation/Carving/DetailTriangles.h"

#include <algorithm>

namespace
{
const float kFloatMax = 3.4028235e38f;

// Corners are relative to the polygon's firstVertex, while the triangle index is absolute in the
// mesh's array.
Vector3f TriangleCorner(const DetailMesh& mesh, const DetailMesh::PolygonRecord& polygon, int32_t triangle,
                        int corner)
{
    return mesh.vertices[size_t(polygon.firstVertex + mesh.triangles[size_t(triangle)].v[corner])];
}

// Height is ignored, and boxes that merely touch count as meeting.
bool BoxesMeetXZ(const float* amin, const float* amax, const Vector3f& bmin, const Vector3f& bmax)
{
    return !(amin[0] > bmax.x || amax[0] < bmin.x || amin[2] > bmax.z || amax[2] < bmin.z);
}

// Keeps the best height over all batches: a triangle that contains the point in x and z beats any
// nearby edge, and otherwise the closest edge wins.
class PickHeightCallback : public QueryDetailBVTreeCallback
{
public:
    explicit PickHeightCallback(const Vector3f& point) : m_Point(point), height(point.y) {}

    void ProcessTriangles(const DetailMesh& mesh, const DetailMesh::PolygonRecord& polygon,
                          const int32_t* triangles, int count) override
    {
        for (int t = 0; t < count; ++t)
        {
            const Vector3f a = TriangleCorner(mesh, polygon, triangles[t], 0);
            const Vector3f b = TriangleCorner(mesh, polygon, triangles[t], 1);
            const Vector3f c = TriangleCorner(mesh, polygon, triangles[t], 2);
            float u, v;
            // The small slack keeps a point on a shared edge from falling between two triangles
            // through rounding. u weighs b and v weighs c: with heights 1, 3 and 1 and u = 0.5,
            // the result is 2.
            if (Barycentric(a, b, c, u, v) && u >= -1e-4f && v >= -1e-4f && u + v <= 1.0001f)
            {
                height = a.y + u * (b.y - a.y) + v * (c.y - a.y);
                // Zero marks a containing triangle, which stops all later edge tests. A later
                // triangle that also contains the point still replaces the height.
                bestDistance = 0.0f;
                continue;
            }
            if (bestDistance <= 0.0f)
                continue;
            const Vector3f* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
            float keptSq = kFloatMax;
            float keptHeight = 0.0f;
            for (int e = 0; e < 3; ++e)
            {
                float h;
                const float dSq = EdgeDistanceSq(*edges[e][0], *edges[e][1], h);
                if ((e == 0 && dSq < kFloatMax) || dSq < keptSq)
                {
                    keptSq = dSq;
                    keptHeight = h;
                }
            }
            if (keptSq < bestDistance)
            {
                bestDistance = keptSq;
                height = keptHeight;
            }
        }
    }

    const Vector3f m_Point;
    float height;
    // Squared distance in x and z to the edge that supplied the height; the maximum means nothing
    // has been found yet.
    float bestDistance = kFloatMax;

private:
    bool Barycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, float& u, float& v) const
    {
        const float e0x = b.x - a.x, e0z = b.z - a.z;
        const float e1x = c.x - a.x, e1z = c.z - a.z;
        const float px = m_Point.x - a.x, pz = m_Point.z - a.z;
        const float det = e0x * e1z - e1x * e0z;
        // A triangle with no area seen from above, such as a vertical one, cannot contain the
        // point and is judged by its edges alone.
        if (det == 0.0f)
            return false;
        u = (px * e1z - e1x * pz) / det;
        v = (e0x * pz - px * e0z) / det;
        return true;
    }

    float EdgeDistanceSq(const Vector3f& s, const Vector3f& e, float& h) const
    {
        const float dx = e.x - s.x, dz = e.z - s.z;
        const float lengthSq = dx * dx + dz * dz;
        float t = 0.0f;
        if (lengthSq > 0.0f)
            t = std::clamp(((m_Point.x - s.x) * dx + (m_Point.z - s.z) * dz) / lengthSq, 0.0f, 1.0f);
        // The height is taken at the nearest point of the edge, after clamping, so it never goes
        // beyond the heights of the edge's ends.
        h = s.y + t * (e.y - s.y);
        const float ox = s.x + t * dx - m_Point.x, oz = s.z + t * dz - m_Point.z;
        return ox * ox + oz * oz;
    }
};

float NodeCentre(const DetailMesh::Node& node, int axis)
{
    return (node.bmin[axis] + node.bmax[axis]) * 0.5f;
}
} // namespace

// Writes each node before its children, so a subtree is one contiguous run and can be skipped with
// a single jump. The range must hold at least one item, and the items are reordered in place. n
// items give 2n - 1 nodes.
void BuildDetailBVTree(dynamic_array<DetailMesh::Node>& nodes, DetailMesh::Node* items, int first, int end)
{
    // The position is kept rather than a reference, because the recursive calls append to the
    // array and may move it.
    const size_t self = nodes.size();
    DetailMesh::Node node = items[first];
    for (int i = first + 1; i < end; ++i)
        for (int k = 0; k < 3; ++k)
        {
            node.bmin[k] = std::min(node.bmin[k], items[i].bmin[k]);
            node.bmax[k] = std::max(node.bmax[k], items[i].bmax[k]);
        }
    nodes.push_back(node);
    // A leaf is a plain copy of its item, so it keeps the item's triangle index.
    if (end - first == 1)
        return;
    const float extent[3] = {node.bmax[0] - node.bmin[0], node.bmax[1] - node.bmin[1],
                             node.bmax[2] - node.bmin[2]};
    int axis = extent[1] > extent[0] ? 1 : 0;
    if (extent[2] > extent[axis])
        axis = 2;
    std::sort(items + first, items + end,
              [axis](const DetailMesh::Node& a, const DetailMesh::Node& b)
              { return NodeCentre(a, axis) < NodeCentre(b, axis); });
    // Splitting by count, not by position, leaves both halves non-empty even when all centres
    // coincide, so the recursion ends.
    const int mid = first + (end - first) / 2;
    BuildDetailBVTree(nodes, items, first, mid);
    BuildDetailBVTree(nodes, items, mid, end);
    // Known only once both halves are written. Three items give 5 nodes, so the root gets -4 and
    // its two-leaf child gets -2.
    nodes[self].index = -int32_t(nodes.size() - self - 1);
}

void BuildDetailPolygonTree(DetailMesh& mesh, int polygonIndex)
{
    DetailMesh::PolygonRecord& polygon = mesh.polygons[size_t(polygonIndex)];
    polygon.firstNode = int32_t(mesh.nodes.size());
    // A count of zero is what tells QueryDetailBVTree to go through the triangles directly.
    polygon.nodeCount = 0;
    if (polygon.triangleCount < kDetailTreeMinTriangles)
        return;
    dynamic_array<DetailMesh::Node> items(size_t(polygon.triangleCount), kMemTempAlloc);
    for (int t = 0; t < polygon.triangleCount; ++t)
    {
        DetailMesh::Node& item = items[size_t(t)];
        for (int corner = 0; corner < 3; ++corner)
        {
            const Vector3f p = TriangleCorner(mesh, polygon, polygon.firstTriangle + t, corner);
            const float c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k)
            {
                item.bmin[k] = corner == 0 ? c[k] : std::min(item.bmin[k], c[k]);
                item.bmax[k] = corner == 0 ? c[k] : std::max(item.bmax[k], c[k]);
            }
        }
        // Local to the polygon, hence zero or more, which sets leaves apart from the negative
        // interior nodes; the query adds firstTriangle back.
        item.index = t;
    }
    BuildDetailBVTree(mesh.nodes, items.data(), 0, polygon.triangleCount);
    polygon.nodeCount = int32_t(mesh.nodes.size()) - polygon.firstNode;
}

void QueryDetailBVTree(const DetailMesh& mesh, const DetailMesh::PolygonRecord& polygon, const Vector3f& bmin,
                       const Vector3f& bmax, QueryDetailBVTreeCallback& callback)
{
    int32_t batch[kDetailQueryBatch];
    int count = 0;
    // Hands over a full batch only when another triangle arrives, so the remainder must be sent
    // after the walk. 70 triangles go out as 32, 32 and 6.
    auto add = [&](int32_t triangle)
    {
        if (count == kDetailQueryBatch)
        {
            callback.ProcessTriangles(mesh, polygon, batch, count);
            count = 0;
        }
        batch[count++] = triangle;
    };
    if (polygon.nodeCount == 0)
    {
        // Without a tree the box is not tested: each triangle goes to the callback, which has to
        // cope with distant ones.
        for (int t = 0; t < polygon.triangleCount; ++t)
            add(polygon.firstTriangle + t);
    }
    else
    {
        for (int i = 0; i < polygon.nodeCount;)
        {
            const DetailMesh::Node& node = mesh.nodes[size_t(polygon.firstNode + i)];
            const bool meets = BoxesMeetXZ(node.bmin, node.bmax, bmin, bmax);
            const bool leaf = node.index >= 0;
            if (leaf && meets)
                add(polygon.firstTriangle + node.index);
            // Skips a missed interior node together with everything below it: an index of -4 moves
            // on by 5. In the other cases the next node in the array is the right one, either the
            // first child or the following subtree.
            if (!leaf && !meets)
                i += 1 - node.index;
            else
                ++i;
        }
    }
    if (count > 0)
        callback.ProcessTriangles(mesh, polygon, batch, count);
}

float PickDetailPolyHeight(const DetailMesh& mesh, int polygonIndex, const Vector3f& point,
                           const Vector3f& bmin, const Vector3f& bmax)
{
    // The box decides which triangles of a polygon with a tree can be seen, so one too small
    // around the point can leave the height at the point's own y.
    PickHeightCallback pick(point);
    QueryDetailBVTree(mesh, mesh.polygons[size_t(polygonIndex)], bmin, bmax, pick);
    return pick.height;
}

// Cuts with one plane at a time and keeps the corner order. Polygon and scratch must be different
// arrays; they are swapped after each cut, so scratch holds leftovers on return.
void ClipConvexPolygon(dynamic_array<Vector3f>& polygon, const Plane* planes, int planeCount,
                       dynamic_array<Vector3f>& scratch)
{
    for (int p = 0; p < planeCount && !polygon.empty(); ++p)
    {
        float lo = kFloatMax, hi = -kFloatMax;
        for (const Vector3f& v : polygon)
        {
            const float d = PlaneDistance(planes[p], v);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // Nothing lies outside this plane, so the corners stay exactly as they are.
        if (hi <= 0.0f)
            continue;
        // A polygon that only touches the plane from outside is not cleared here; it shrinks to
        // the one or two corners on the plane, so callers that need an area must check the count.
        if (lo > 0.0f)
        {
            polygon.clear();
            return;
        }
        scratch.clear();
        const size_t n = polygon.size();
        for (size_t i = 0, prev = n - 1; i < n; prev = i++)
        {
            const Vector3f& a = polygon[prev];
            const Vector3f& b = polygon[i];
            const float da = PlaneDistance(planes[p], a);
            const float db = PlaneDistance(planes[p], b);
            // Only a strict change of side adds a crossing point; a corner lying on the plane is
            // kept by the test below and would otherwise appear twice. Distances of 3 and -1 put
            // the crossing at 3 / 4 of the way from a to b.
            if ((da > 0.0f && db < 0.0f) || (da < 0.0f && db > 0.0f))
                scratch.push_back(a + (b - a) * (da / (da - db)));
            if (db <= 0.0f)
                scratch.push_back(b);
        }
        std::swap(polygon, scratch);
    }
}

DetailVertexWelder::DetailVertexWelder(float tolerance) : m_Tolerance(tolerance)
{
    std::fill(m_Buckets, m_Buckets + kBuckets, -1);
}

// The array should be empty here: m_Chain gets one entry per vertex added by the welder and is
// indexed by vertex number, so the two must grow together.
void DetailVertexWelder::Reset(dynamic_array<Vector3f>& vertices)
{
    m_Vertices = &vertices;
    m_Chain.clear();
    std::fill(m_Buckets, m_Buckets + kBuckets, -1);
}

// Returns the closest known vertex if it is strictly within the tolerance, otherwise appends the
// position. Vertices hang in linked lists, one per bucket: m_Buckets holds the newest index,
// m_Chain the next older one, and -1 ends a list.
int DetailVertexWelder::FindOrAddDetailVertex(const Vector3f& position)
{
    const float w = m_Tolerance;
    const float cell = 10.0f * w;
    int best = -1;
    float bestSq = 0.0f;
    // A vertex within tolerance may sit in the neighbouring cell, so the cells at both ends of the
    // range are searched. Cells are ten tolerances wide, so this usually means just one cell.
    for (int64_t iz = CarveCellFloor((position.z - w) / cell); iz <= CarveCellFloor((position.z + w) / cell);
         ++iz)
        for (int64_t iy = CarveCellFloor((position.y - w) / cell);
             iy <= CarveCellFloor((position.y + w) / cell); ++iy)
            for (int64_t ix = CarveCellFloor((position.x - w) / cell);
                 ix <= CarveCellFloor((position.x + w) / cell); ++ix)
            {
                // Negative cells wrap as unsigned and the mask keeps the bucket within 0 to 63.
                // Distant cells can share a bucket, which is why the distance decides the match.
                const uint32_t bucket =
                    (3u * uint32_t(ix) + uint32_t(iy) + 31u * uint32_t(iz)) & uint32_t(kBuckets - 1);
                for (int32_t v = m_Buckets[bucket]; v != -1; v = m_Chain[size_t(v)])
                {
                    const float dSq = SqrMagnitude((*m_Vertices)[size_t(v)] - position);
                    if (best == -1 || dSq < bestSq)
                    {
                        best = v;
                        bestSq = dSq;
                    }
                }
            }
    if (best != -1 && bestSq < w * w)
        return best;
    const int index = int(m_Vertices->size());
    // Must be the same hash as in the search above, or stored vertices would not be found again.
    const uint32_t bucket =
        (3u * uint32_t(CarveCellFloor(position.x / cell)) + uint32_t(CarveCellFloor(position.y / cell)) +
         31u * uint32_t(CarveCellFloor(position.z / cell))) &
        uint32_t(kBuckets - 1);
    m_Vertices->push_back(position);
    m_Chain.push_back(m_Buckets[bucket]);
    m_Buckets[bucket] = index;
    return index;
}

// Clips each triangle on its own and gathers the remaining corners unwelded, so corners shared by
// triangles appear repeatedly. Points and found are not cleared between batches.
void DetailHullClipCallback::ProcessTriangles(const DetailMesh& mesh,
                                              const DetailMesh::PolygonRecord& polygon,
                                              const int32_t* triangles, int count)
{
    for (int t = 0; t < count; ++t)
    {
        m_Work.clear();
        for (int corner = 0; corner < 3; ++corner)
            m_Work.push_back(TriangleCorner(mesh, polygon, triangles[t], corner));
        ClipConvexPolygon(m_Work, m_Planes.data(), int(m_Planes.size()), m_Scratch);
        for (const Vector3f& v : m_Work)
            points.push_back(Vector2f(v.x, v.z));
        if (!m_Work.empty())
            found = true;
    }
}

// Each clipped piece is cut into a fan around its first corner: 5 corners give up to (0,1,2),
// (0,2,3) and (0,3,4). The welder must already be Reset onto the vertex array that these corners
// are to index.
void DetailMeshClipCallback::ProcessTriangles(const DetailMesh& mesh,
                                              const DetailMesh::PolygonRecord& polygon,
                                              const int32_t* triangles, int count)
{
    for (int t = 0; t < count; ++t)
    {
        m_Work.clear();
        for (int corner = 0; corner < 3; ++corner)
            m_Work.push_back(TriangleCorner(mesh, polygon, triangles[t], corner));
        ClipConvexPolygon(m_Work, m_Planes.data(), int(m_Planes.size()), m_Scratch);
        const size_t n = m_Work.size();
        // Pieces that only touch the volume at a point or an edge have no area, and are dropped
        // before they add vertices.
        if (n <= 2)
            continue;
        const int a = m_Welder.FindOrAddDetailVertex(m_Work[0]);
        int b = m_Welder.FindOrAddDetailVertex(m_Work[1]);
        for (size_t k = 2; k < n; ++k)
        {
            const int c = m_Welder.FindOrAddDetailVertex(m_Work[k]);
            // Welding can merge two corners of a thin triangle, and slivers are dropped by the
            // turn test, which uses the positions before welding. Vertices added for a dropped
            // triangle stay in the array.
            if (a != b && a != c && b != c && CarveTurn(m_Work[0], m_Work[k - 1], m_Work[k]) >= 1e-4f)
            {
                m_Target.corners.push_back(uint16_t(a));
                m_Target.corners.push_back(uint16_t(b));
                m_Target.corners.push_back(uint16_t(c));
            }
            // Advances even when the triangle was dropped, so the next one starts from the right
            // corner.
            b = c;
        }
    }
}
