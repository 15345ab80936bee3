/*
 * Cuts obstacle shapes out of one baked tile and writes the result as a new tile blob, leaving the
 * baked one as it is. CarveTile turns the shapes into planes, BuildDetailHulls makes cutting
 * regions from them, and a DynamicMesh clips the polygons by those regions. New outlines then take
 * their heights from the baked detail, and cut polygons get clipped detail or a plain triangle
 * fan. Work is done relative to the tile's centre c, which is added back before positions are
 * written. The counting pass and the writing pass must choose the same case for each polygon,
 * because the blob is allocated from the counts.
 */
#include "Runtime/Navigation/Carving/CarveTile.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Carving/CarveVolume.h"
#include "Runtime/Navigation/Carving/DetailTriangles.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Crowd/ObstacleShapes.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
// The baked tile as read in place, coordinates unchanged.
struct BakedTile
{
    // Only the header is a copy. The pointers lead into the caller's blob and last no longer than
    // it does.
    NavMeshTileHeader header;
    const Vector3f* vertices;
    const NavMeshPoly* polygons;
    const NavMeshPolyDetail* details;
    const Vector3f* detailVertices;
    const DetailMesh::Triangle* detailTriangles;
};

// The offset counts bytes from the start of the blob. Nothing is checked here, so the blob must
// have passed CheckNavMeshTile.
template <class T>
const T* ArrayAt(const uint8_t* data, uint64_t offset)
{
    return reinterpret_cast<const T*>(data + offset);
}

// Gives each polygon its own run of vertices, corners first and extra detail vertices after them,
// repeating corners that polygons share. That is the numbering the baked triangles use, so they
// are copied unchanged: with 4 corners, index 5 is the second extra vertex.
void BuildTileDetailMesh(DetailMesh& mesh, const BakedTile& tile, const Vector3f& c)
{
    const NavMeshTileHeader& h = tile.header;
    mesh.polygons.reserve(size_t(h.polyCount));
    for (int p = 0; p < h.polyCount; ++p)
    {
        const NavMeshPoly& polygon = tile.polygons[p];
        const NavMeshPolyDetail& detail = tile.details[p];
        DetailMesh::PolygonRecord record{};
        record.firstVertex = int32_t(mesh.vertices.size());
        for (int v = 0; v < polygon.vertCount; ++v)
            mesh.vertices.push_back(tile.vertices[polygon.verts[v]] - c);
        for (int v = 0; v < detail.vertCount; ++v)
            mesh.vertices.push_back(tile.detailVertices[detail.vertBase + uint32_t(v)] - c);
        record.vertexCount = polygon.vertCount + detail.vertCount;
        record.firstTriangle = int32_t(mesh.triangles.size());
        record.triangleCount = detail.triCount;
        for (int t = 0; t < detail.triCount; ++t)
            mesh.triangles.push_back(tile.detailTriangles[detail.triBase + uint32_t(t)]);
        mesh.polygons.push_back(record);
        // The tree is built by polygon index, so the record must be in the list first.
        BuildDetailPolygonTree(mesh, p);
    }
}

// Includes the extra detail vertices, whose heights can lie outside those of the corners. The box
// starts from the first vertex, so a polygon needs at least one.
MinMaxAABB DetailPolygonBox(const DetailMesh& mesh, int p)
{
    const DetailMesh::PolygonRecord& record = mesh.polygons[size_t(p)];
    MinMaxAABB box(mesh.vertices[size_t(record.firstVertex)], mesh.vertices[size_t(record.firstVertex)]);
    for (int v = 1; v < record.vertexCount; ++v)
    {
        const Vector3f& q = mesh.vertices[size_t(record.firstVertex + v)];
        box.m_Min =
            Vector3f(std::min(box.m_Min.x, q.x), std::min(box.m_Min.y, q.y), std::min(box.m_Min.z, q.z));
        box.m_Max =
            Vector3f(std::max(box.m_Max.x, q.x), std::max(box.m_Max.y, q.y), std::max(box.m_Max.z, q.z));
    }
    return box;
}

// Takes a world shape into the surface's space. The centre is made relative to c, but the bounds
// are not: the caller takes c off them. The extents stay, as the transform only turns and moves.
CarveTileShape ToTileFrame(const CarveShape& shape, const Matrix4x4f& toSurface, const Vector3f& c)
{
    CarveTileShape local;
    local.shape = shape.shape;
    local.center = toSurface.MultiplyPoint3(shape.center) - c;
    local.extents = shape.extents;
    local.axisX = toSurface.MultiplyVector3(shape.axisX);
    local.axisY = toSurface.MultiplyVector3(shape.axisY);
    local.axisZ = toSurface.MultiplyVector3(shape.axisZ);
    local.bounds = TransformMinMaxAABB(MinMaxAABB(shape.boundsMin, shape.boundsMax), toSurface);
    return local;
}

// True for less than 0.01 apart, compared as squares: 0.005 passes, 0.02 does not.
bool NearSide(float a, float b)
{
    return (a - b) * (a - b) < 1e-4f;
}

// Regions of one shape: the selected polygons in connected groups, each with the vertical planes
// around what the carve volume covers of its detail.
void BuildDetailHulls(dynamic_array<DynamicMesh::DetailHull>& regions, const DetailMesh& mesh,
                      const BakedTile& tile, const dynamic_array<Plane>& planes, const MinMaxAABB& carveBox,
                      const Vector3f& tileMin, const Vector3f& tileMax, float w)
{
    const int polyCount = tile.header.polyCount;
    dynamic_array<uint8_t> state(size_t(polyCount), 0, kMemTempAlloc); // 1 selected, 2 reached
    // Overlap with the box only makes a polygon a candidate; whether the volume reaches its detail
    // is found out by the clip query below.
    for (int p = 0; p < polyCount; ++p)
        if (IntersectMinMaxAABB(DetailPolygonBox(mesh, p), carveBox))
            state[size_t(p)] = 1;
    dynamic_array<int32_t> stack(kMemTempAlloc);
    dynamic_array<Vector2f> hull(kMemTempAlloc);
    DetailHullClipCallback clip(planes);
    for (int start = 0; start < polyCount; ++start)
    {
        if (state[size_t(start)] != 1)
            continue;
        DynamicMesh::DetailHull region;
        // Points gather over a whole connected group, so they are cleared for each new start. The
        // stack is already empty here, since the loop below drains it.
        clip.points.clear();
        stack.push_back(start);
        state[size_t(start)] = 2;
        while (!stack.empty())
        {
            const int p = stack[stack.size() - 1];
            stack.pop_back();
            const size_t before = clip.points.size();
            QueryDetailBVTree(mesh, mesh.polygons[size_t(p)], carveBox.m_Min, carveBox.m_Max, clip);
            // Only polygons whose detail added points are listed for cutting, yet the walk goes on
            // through the others, so they can still join two parts of a group.
            if (clip.points.size() > before)
                region.polygons.push_back(p);
            const NavMeshPoly& polygon = tile.polygons[p];
            for (int e = polygon.vertCount - 1; e >= 0; --e)
            {
                const uint16_t nei = polygon.neis[e];
                // Neighbours are stored plus one: 0 is none, 3 is polygon 2, and values above
                // 0x7FFF are tile border codes, not polygons.
                if (nei >= 1 && nei <= 0x7FFF && int(nei) <= polyCount && state[nei - 1u] == 1)
                {
                    // Marked when pushed rather than when popped, so no polygon gets onto the
                    // stack twice.
                    state[nei - 1u] = 2;
                    stack.push_back(int32_t(nei) - 1);
                }
            }
        }
        if (!clip.points.empty())
        {
            // The hull lies in the ground plane: the y of a 2D point is the tile's z.
            ConvexHull2D(hull, clip.points.data(), int(clip.points.size()));
            float minX = hull[0].x, maxX = hull[0].x, minZ = hull[0].y, maxZ = hull[0].y;
            for (const Vector2f& q : hull)
            {
                minX = std::min(minX, q.x);
                maxX = std::max(maxX, q.x);
                minZ = std::min(minZ, q.y);
                maxZ = std::max(maxZ, q.y);
            }
            // A hull reaching a tile side keeps its points there, so neighbouring tiles cut alike.
            if (!(NearSide(minZ, tileMin.z) || NearSide(minX, tileMin.x) || NearSide(maxX, tileMax.x) ||
                  NearSide(maxZ, tileMax.z)))
                SimplifyHull(hull, w);
            // Fewer than three points enclose no area, so the region then names no polygons to
            // cut.
            if (hull.size() > 2)
            {
                for (size_t k = 0; k < hull.size(); ++k)
                {
                    const Vector2f& a = hull[k];
                    const Vector2f& b = hull[(k + 1) % hull.size()];
                    const float dx = b.x - a.x, dz = b.y - a.y;
                    // The limit is 1e-5 squared, the length up to which CarveEdgePlane returns a
                    // zero normal. Such a plane would call every point inside and bound nothing.
                    if (dx * dx + dz * dz > 1e-10f)
                        region.planes.push_back(
                            CarveEdgePlane(Vector3f(a.x, 0.0f, a.y), Vector3f(b.x, 0.0f, b.y)));
                }
            }
            else
                region.polygons.clear();
        }
        else
            region.polygons.clear();
        regions.push_back(region);
    }
}

// Clips the baked polygon's detail triangles to the outline of cut polygon j, with one vertical
// plane for each edge. The planes array is scratch space, emptied here. False means that less than
// one triangle was left, and the caller then writes a fan.
bool BuildClippedDetail(ClippedDetailMesh& clipped, const DynamicMesh& dyn, size_t j, const DetailMesh& mesh,
                        int32_t baked, float w, dynamic_array<Plane>& planes, DetailVertexWelder& welder)
{
    const DynamicMesh::Polygon& polygon = dyn.GetPolygons()[j];
    const dynamic_array<Vector3f>& verts = dyn.GetVertices();
    planes.clear();
    Vector3f bmin = verts[polygon.vertices[0]], bmax = bmin;
    for (int k = 0; k < polygon.vertexCount; ++k)
    {
        const Vector3f& a = verts[polygon.vertices[k]];
        const Vector3f& b = verts[polygon.vertices[(k + 1) % polygon.vertexCount]];
        planes.push_back(CarveEdgePlane(a, b));
        bmin = Vector3f(std::min(bmin.x, a.x), std::min(bmin.y, a.y), std::min(bmin.z, a.z));
        bmax = Vector3f(std::max(bmax.x, a.x), std::max(bmax.y, a.y), std::max(bmax.z, a.z));
    }
    // The search box grows sideways by twice w, so w = 0.1 adds 0.2 on each side; its height range
    // stays that of the outline.
    bmin.x -= 2.0f * w;
    bmin.z -= 2.0f * w;
    bmax.x += 2.0f * w;
    bmax.z += 2.0f * w;
    clipped.polygon = int32_t(j);
    welder.Reset(clipped.vertices);
    DetailMeshClipCallback clip(clipped, planes, welder);
    QueryDetailBVTree(mesh, mesh.polygons[size_t(baked)], bmin, bmax, clip);
    return clipped.vertices.size() >= 3 && clipped.corners.size() > 2;
}

// Squared distance on the ground plane, heights ignored. Clamping t keeps the nearest point on the
// segment, and an edge of zero length is measured from a.
float DistanceSqToEdgeXZ(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float lengthSq = dx * dx + dz * dz;
    float t = 0.0f;
    if (lengthSq > 0.0f)
        t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSq, 0.0f, 1.0f);
    const float ox = a.x + t * dx - p.x, oz = a.z + t * dz - p.z;
    return ox * ox + oz * oz;
}

// Finds the tile side an edge lies on, in surface coordinates and within 0.01. The direction must
// also fit a clockwise outline: with the upper x side at 10, an edge from z = 4 down to z = 1
// gives 0x8000, and the reverse gives 0. Zero means that the edge is on no side.
uint16_t BorderCode(const Vector3f& a, const Vector3f& b, const float* bmin, const float* bmax)
{
    auto near = [](float v, float side) { return std::fabs(v - side) < 0.01f; };
    if (b.z < a.z && near(a.x, bmax[0]) && near(b.x, bmax[0]))
        return 0x8000;
    if (b.x > a.x && near(a.z, bmax[2]) && near(b.z, bmax[2]))
        return 0x8002;
    if (b.z > a.z && near(a.x, bmin[0]) && near(b.x, bmin[0]))
        return 0x8004;
    if (b.x < a.x && near(a.z, bmin[2]) && near(b.z, bmin[2]))
        return 0x8006;
    return 0;
}
} // namespace

int32_t CarveTile(uint8_t*& blob, int32_t& blobSize, const uint8_t* baked, size_t bakedSize,
                  const CarveShape* shapes, int shapeCount, const Vector3f& surfacePosition,
                  const Quaternionf& surfaceRotation, float agentHeight, float agentRadius, float w)
{
    // The outputs are cleared first, so each result other than carved leaves a null blob and size
    // 0.
    blob = nullptr;
    blobSize = 0;
    // No shapes means unchanged even for a baked blob that would be refused, because this test
    // comes before the validation.
    if (shapeCount <= 0)
        return kCarveTileUnchanged;
    NavMeshTileHeader header;
    NavMeshTileLayout layout;
    // Beyond magic and version, a blob the store would refuse cannot be read safely either.
    if (baked == nullptr || NavMeshStatusFailed(ValidateNavMeshTile(baked, bakedSize)) ||
        CheckNavMeshTile(baked, bakedSize, header, layout) != kNavMeshTileValid)
        return kCarveTileFailed;
    BakedTile tile{header,
                   ArrayAt<Vector3f>(baked, layout.verts),
                   ArrayAt<NavMeshPoly>(baked, layout.polys),
                   ArrayAt<NavMeshPolyDetail>(baked, layout.detailMeshes),
                   ArrayAt<Vector3f>(baked, layout.detailVerts),
                   ArrayAt<DetailMesh::Triangle>(baked, layout.detailTris)};
    const Vector3f bmin(header.bmin[0], header.bmin[1], header.bmin[2]);
    const Vector3f bmax(header.bmax[0], header.bmax[1], header.bmax[2]);
    // Subtracting the centre keeps coordinates small, which leaves more float precision for the
    // clipping.
    const Vector3f c = (bmin + bmax) * 0.5f;

    DetailMesh detail;
    BuildTileDetailMesh(detail, tile, c);
    Matrix4x4f toSurface;
    toSurface.SetTRInverse(surfacePosition, surfaceRotation);

    dynamic_array<DynamicMesh::DetailHull> regions(kMemTempAlloc);
    dynamic_array<Plane> planes(kMemTempAlloc);
    Vector3f points[kCarveMaxShapePoints];
    for (int s = 0; s < shapeCount; ++s)
    {
        const CarveTileShape local = ToTileFrame(shapes[s], toSurface, c);
        const int count = ComputeCarvePoints(points, local);
        // A shape that yields no points or no planes adds no region; the others still cut.
        if (count == 0 || !BuildCarvePlanes(planes, local, c, points, count, agentHeight, agentRadius))
            continue;
        MinMaxAABB carveBox(local.bounds.m_Min - c, local.bounds.m_Max - c);
        // The factor is just above the square root of 2. A radius of 0.5 widens each side by
        // 0.7075, and a height of 2 lowers the bottom by 2.83, so surface beneath the shape is
        // selected too. The top is not raised.
        carveBox.m_Min =
            carveBox.m_Min - Vector3f(1.415f * agentRadius, 1.415f * agentHeight, 1.415f * agentRadius);
        carveBox.m_Max = carveBox.m_Max + Vector3f(1.415f * agentRadius, 0.0f, 1.415f * agentRadius);
        BuildDetailHulls(regions, detail, tile, planes, carveBox, bmin - c, bmax - c, w);
    }

    DynamicMesh mesh(w);
    mesh.Reserve(size_t(header.polyCount), size_t(header.vertCount));
    // Vertices go in in baked order, since the polygons that follow pass their baked indices
    // unchanged. Each polygon carries its baked index p as data, through which every later step
    // finds the source of a cut piece.
    for (int v = 0; v < header.vertCount; ++v)
        mesh.AddVertex(tile.vertices[v] - c);
    for (int p = 0; p < header.polyCount; ++p)
        mesh.AddPolygon(tile.polygons[p].verts, tile.polygons[p].vertCount, p);
    // The regions of all shapes are cut in one pass. If that changes nothing, the call ends before
    // any blob is allocated.
    if (!mesh.ClipPolys(regions.data(), regions.size()))
        return kCarveTileUnchanged;

    {
        // Names, for each vertex of a cut polygon, the baked polygon to take its height from; -1
        // leaves the vertex alone. Where cut polygons share a vertex, the last one wins, so the
        // vertex still has a single height.
        dynamic_array<int32_t> owner(mesh.GetVertices().size(), -1, kMemTempAlloc);
        for (size_t p = 0; p < mesh.GetPolygons().size(); ++p)
        {
            const DynamicMesh::Polygon& polygon = mesh.GetPolygons()[p];
            if (polygon.cut)
                for (int v = 0; v < polygon.vertexCount; ++v)
                    owner[polygon.vertices[v]] = mesh.GetPolygonData()[p];
        }
        dynamic_array<Vector3f>& verts = mesh.GetVertices();
        for (size_t v = 0; v < verts.size(); ++v)
            if (owner[v] != -1)
            {
                // A copy, because the height of the same vertex is assigned from the result.
                const Vector3f q = verts[v];
                verts[v].y = PickDetailPolyHeight(detail, owner[v], q, Vector3f(q.x - 0.1f, q.y, q.z - 0.1f),
                                                  Vector3f(q.x + 0.1f, q.y, q.z + 0.1f));
            }
    }
    mesh.FinishMesh();

    const dynamic_array<DynamicMesh::Polygon>& polys = mesh.GetPolygons();
    const dynamic_array<int32_t>& polyData = mesh.GetPolygonData();
    const dynamic_array<Vector3f>& verts = mesh.GetVertices();
    // The counts are taken after FinishMesh, so they describe the mesh that gets written.
    const size_t P = polys.size();
    const size_t V = verts.size();
    // Cut polygons whose outline differs from their baked detail get the detail clipped to it.
    dynamic_array<ClippedDetailMesh*> clipped(P, nullptr, kMemTempAlloc);
    {
        DetailVertexWelder welder(w);
        for (size_t j = 0; j < P; ++j)
        {
            const int32_t from = polyData[j];
            if (!polys[j].cut || polys[j].vertexCount == detail.polygons[size_t(from)].vertexCount)
                continue;
            ClippedDetailMesh* one = PLIMO_NEW(ClippedDetailMesh, kMemTempAlloc);
            if (BuildClippedDetail(*one, mesh, j, detail, from, w, planes, welder))
            {
                // Clipped vertices go back to surface coordinates here, because the writing pass
                // stores them as they are and compares them with outVerts.
                for (Vector3f& q : one->vertices)
                    q += c;
                // A null entry for a cut polygon selects the triangle fan in both passes below.
                clipped[j] = one;
            }
            else
                DeleteWithLabel(one, kMemTempAlloc);
        }
    }

    // These three cases must match the writing loop at the end. A cut polygon of 6 corners without
    // clipped detail counts 4 triangles and no detail vertices.
    size_t DV = 0, DT = 0;
    for (size_t j = 0; j < P; ++j)
    {
        if (clipped[j] != nullptr)
        {
            DV += clipped[j]->vertices.size();
            DT += clipped[j]->corners.size() / 3;
        }
        else if (polys[j].cut)
            DT += size_t(polys[j].vertexCount - 2);
        else
        {
            DV += tile.details[polyData[j]].vertCount;
            DT += tile.details[polyData[j]].triCount;
        }
    }
    // Header, vertices, polygons, detail records, detail vertices and triangles, in bytes. With V
    // = 6, P = 2, DV = 0 and DT = 4 this is 72 + 72 + 64 + 24 + 0 + 32 = 264. A changed record
    // size has to be changed here as well.
    const size_t size = 72 + 12 * V + 32 * P + 12 * P + 12 * DV + 8 * DT;
    uint8_t* out = static_cast<uint8_t*>(AllocateWithLabel(size, 16, kMemAI));
    // Zeroing gives the unused corner and neighbour slots of short polygons a fixed value.
    std::memset(out, 0, size);

    // Tile place, bounds and agent values carry over from the baked header. The counts must be
    // replaced before ComputeNavMeshTileLayout, which works out the offsets from them. No tree is
    // written, so its node count is 0.
    NavMeshTileHeader outHeader = header;
    outHeader.polyCount = int32_t(P);
    outHeader.vertCount = int32_t(V);
    outHeader.detailMeshCount = int32_t(P);
    outHeader.detailVertCount = int32_t(DV);
    outHeader.detailTriCount = int32_t(DT);
    outHeader.bvNodeCount = 0;
    std::memcpy(out, &outHeader, sizeof(outHeader));
    NavMeshTileLayout outLayout;
    ComputeNavMeshTileLayout(outHeader, outLayout);
    Vector3f* outVerts = reinterpret_cast<Vector3f*>(out + outLayout.verts);
    NavMeshPoly* outPolys = reinterpret_cast<NavMeshPoly*>(out + outLayout.polys);
    NavMeshPolyDetail* outDetails = reinterpret_cast<NavMeshPolyDetail*>(out + outLayout.detailMeshes);
    Vector3f* outDetailVerts = reinterpret_cast<Vector3f*>(out + outLayout.detailVerts);
    DetailMesh::Triangle* outTris = reinterpret_cast<DetailMesh::Triangle*>(out + outLayout.detailTris);

    for (size_t v = 0; v < V; ++v)
        outVerts[v] = verts[v] + c;
    for (size_t j = 0; j < P; ++j)
    {
        const DynamicMesh::Polygon& polygon = polys[j];
        NavMeshPoly& written = outPolys[j];
        // The pieces of a cut polygon inherit its area, and the flag is the bit of that number:
        // area 3 gives 8.
        const uint8_t area = tile.polygons[polyData[j]].area;
        written.vertCount = polygon.vertexCount;
        written.area = area;
        // Areas beyond the 32 of the settings would shift past the flag word.
        written.flags = area < 32 ? 1u << area : 0u;
        for (int k = 0; k < polygon.vertexCount; ++k)
        {
            written.verts[k] = polygon.vertices[k];
            written.neis[k] = polygon.neighbours[k];
            // Only edges without a neighbour inside the tile are tested against the tile's sides,
            // so a link between polygons is never replaced.
            if (written.neis[k] == 0)
                written.neis[k] = BorderCode(outVerts[polygon.vertices[k]],
                                             outVerts[polygon.vertices[(k + 1) % polygon.vertexCount]],
                                             header.bmin, header.bmax);
        }
    }

    // Running positions in the shared detail arrays. Each case below moves them on by just what it
    // wrote.
    uint32_t vertBase = 0, triBase = 0;
    for (size_t j = 0; j < P; ++j)
    {
        const DynamicMesh::Polygon& polygon = polys[j];
        NavMeshPolyDetail& record = outDetails[j];
        const int n = polygon.vertexCount;
        if (clipped[j] != nullptr)
        {
            const ClippedDetailMesh& cm = *clipped[j];
            record = NavMeshPolyDetail{vertBase, triBase, uint16_t(cm.vertices.size()),
                                       uint16_t(cm.corners.size() / 3)};
            // Bit e of a mask says that the vertex lies within 0.01 of outline edge e, so a vertex
            // at a corner has two bits set. One byte has room for eight edges.
            dynamic_array<uint8_t> masks(cm.vertices.size(), 0, kMemTempAlloc);
            for (size_t v = 0; v < cm.vertices.size(); ++v)
            {
                outDetailVerts[vertBase + v] = cm.vertices[v];
                for (int e = 0; e < n; ++e)
                    if (DistanceSqToEdgeXZ(cm.vertices[v], outVerts[polygon.vertices[e]],
                                           outVerts[polygon.vertices[(e + 1) % n]]) < 1e-4f)
                        masks[v] = uint8_t(masks[v] | (1u << e));
            }
            for (size_t t = 0; t + 2 < cm.corners.size(); t += 3)
            {
                const uint16_t t0 = cm.corners[t], t1 = cm.corners[t + 1], t2 = cm.corners[t + 2];
                uint16_t flags = 0;
                // Two corners that share a bit lie on the same outline edge, so the triangle edge
                // between them is a boundary: masks 3 and 2 share edge 1. The three triangle edges
                // use the flags 1, 4 and 16.
                if (masks[t0] & masks[t1])
                    flags |= 1;
                if (masks[t1] & masks[t2])
                    flags |= 4;
                if (masks[t2] & masks[t0])
                    flags |= 16;
                // Indices below n stand for the polygon's own corners, so those of the clipped
                // vertices start at n: with n = 5, clipped vertex 0 is written as 5.
                outTris[triBase + t / 3] =
                    DetailMesh::Triangle{{uint16_t(t0 + n), uint16_t(t1 + n), uint16_t(t2 + n), flags}};
            }
            vertBase += uint32_t(cm.vertices.size());
            triBase += uint32_t(cm.corners.size() / 3);
        }
        else if (polygon.cut)
        {
            // A fan from corner 0 uses the polygon's corners alone, so it has no detail vertices.
            // The edge opposite corner 0 is always on the outline, the first edge only in the
            // first triangle and the last only in the last: 4 corners give flags 5 and 20.
            record = NavMeshPolyDetail{0, triBase, 0, uint16_t(n - 2)};
            for (int k = 0; k <= n - 3; ++k)
            {
                uint16_t flags = 4;
                if (k == 0)
                    flags |= 1;
                if (k == n - 3)
                    flags |= 16;
                outTris[triBase + uint32_t(k)] =
                    DetailMesh::Triangle{{0, uint16_t(k + 1), uint16_t(k + 2), flags}};
            }
            triBase += uint32_t(n - 2);
        }
        else
        {
            // Detail of an uncut polygon is copied byte for byte. Its triangle indices count
            // within the polygon, so only the two bases change.
            const NavMeshPolyDetail& from = tile.details[polyData[j]];
            record = NavMeshPolyDetail{vertBase, triBase, from.vertCount, from.triCount};
            std::memcpy(outDetailVerts + vertBase, tile.detailVertices + from.vertBase,
                        sizeof(Vector3f) * from.vertCount);
            std::memcpy(outTris + triBase, tile.detailTriangles + from.triBase,
                        sizeof(DetailMesh::Triangle) * from.triCount);
            vertBase += from.vertCount;
            triBase += from.triCount;
        }
    }
    for (ClippedDetailMesh* one : clipped)
        DeleteWithLabel(one, kMemTempAlloc);
    // The caller now owns the blob, which was allocated under kMemAI.
    blob = out;
    blobSize = int32_t(size);
    return kCarveTileCarved;
}
