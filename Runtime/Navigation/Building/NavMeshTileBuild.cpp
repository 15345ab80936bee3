/*
 * Turns the sources that overlap a tile into a navigation tile blob. BuildTile gets the tile's
 * bounds from ComputeTileConfig, RunRecast triangulates, voxelises and polygonises the sources,
 * and WriteRecastTile repacks the result for WriteTileData. One RecastTile owns the library's
 * objects for the call, and one TileGeometry buffer is refilled for each source. When a step fails
 * or yields no polygons, the blob becomes a header-only tile.
 */
#include "Runtime/Navigation/Building/NavMeshTileBuild.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Building/NavMeshBuildSources.h"
#include "Runtime/Navigation/Building/NavMeshSourceGeometry.h"
#include "Runtime/Navigation/Building/NavMeshTileWriter.h"

#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Span area codes of the voxel library hold 6 bits: walkable area a is 1 + a, 63 marks a "Not
// Walkable" source, which wins when spans merge and is cleared to null afterwards.
const uint8_t kNotWalkableArea = 1;
const uint8_t kNotWalkableMarker = RC_WALKABLE_AREA;

// The shift keeps area 0 apart from RC_NULL_AREA, which is 0: area 0 becomes 1 and area 3 becomes
// 4. WriteRecastTile takes the 1 off again.
uint8_t CodeOfArea(int area)
{
    return uint8_t(1 + area);
}

// May return null, so users of the library must check its allocations and results, as RunRecast
// does.
void* RecastAllocate(size_t size, rcAllocHint)
{
    return AllocateWithLabel(size, 16, kMemAI, kAllocateOptionMayFail);
}

void RecastFree(void* p)
{
    FreeWithLabel(p, kMemAI);
}

// The voxel library's messages and timings go nowhere.
class RecastDebugContext : public rcContext
{
public:
    RecastDebugContext() : rcContext(false) {}
};

struct TileGeometry
{
    dynamic_array<float> verts{kMemAI};
    dynamic_array<int> tris{kMemAI};
    dynamic_array<uint8_t> areas{kMemAI};
};

void AddPoint(TileGeometry& g, const Matrix4x4f& m, const Vector3f& p)
{
    const Vector3f w = m.MultiplyPoint3(p);
    g.verts.push_back(w.x);
    g.verts.push_back(w.y);
    g.verts.push_back(w.z);
}

// The bits of k pick a corner's signs: bit 0 negates x, bit 1 y and bit 2 z, so corner 5 is (-hx,
// hy, -hz). fabs keeps a negative size from turning the faces inside out.
void AddBox(TileGeometry& g, const RuntimeBuildSource& s)
{
    const float hx = std::fabs(s.size.x) * 0.5f, hy = std::fabs(s.size.y) * 0.5f, hz = std::fabs(s.size.z) * 0.5f;
    const int base = int(g.verts.size() / 3);
    for (int k = 0; k < 8; ++k)
        AddPoint(g, s.transform, Vector3f(k & 1 ? -hx : hx, k & 2 ? -hy : hy, k & 4 ? -hz : hz));
    // Wound so that normals point outwards: 5, 1, 4 and 4, 1, 0 are the top face and face up, as
    // the slope test needs.
    static const int kTris[36] = {0, 1, 2, 3, 2, 1, 4, 0, 6, 6, 0, 2, 5, 1, 4, 4, 1, 0,
                                  7, 3, 1, 7, 1, 5, 5, 4, 7, 7, 4, 6, 7, 2, 3, 7, 6, 2};
    for (int t : kTris)
        g.tris.push_back(base + t);
}

// Sphere and capsule: ten rings of twenty points; a capsule's rings are split round its body.
void AddRings(TileGeometry& g, const RuntimeBuildSource& s)
{
    const float pi = 3.14159265358979f;
    const bool capsule = s.shape == kBuildSourceCapsule;
    const float r = capsule ? std::max(std::fabs(s.size.x), std::fabs(s.size.z)) * 0.5f
                            : std::max({std::fabs(s.size.x), std::fabs(s.size.y), std::fabs(s.size.z)}) * 0.5f;
    // Half the length of the straight part, 0 when the caps already fill the height. Size (1, 2,
    // 1) gives r = 0.5 and body = 0.5.
    const float body = capsule ? std::max(std::fabs(s.size.y) * 0.5f - r, 0.0f) : 0.0f;
    const int base = int(g.verts.size() / 3);
    for (int j = 0; j < 10; ++j)
    {
        float theta, y;
        if (!capsule)
        {
            theta = float(j) * pi / 9.0f;
            y = r * std::cos(theta);
        }
        else if (j <= 4)
        {
            theta = float(j) * pi / 8.0f;
            y = body + r * std::cos(theta);
        }
        else
        {
            // Using j - 1 repeats the equator: rings 4 and 5 both have theta = pi / 2, at y = body
            // and y = -body, and the quads between them form the straight part.
            theta = float(j - 1) * pi / 8.0f;
            y = r * std::cos(theta) - body;
        }
        for (int k = 0; k < 20; ++k)
        {
            const float phi = float(k - 1) * 2.0f * pi / 20.0f;
            AddPoint(g, s.transform,
                     Vector3f(r * std::sin(theta) * std::cos(phi), y, r * std::sin(theta) * std::sin(phi)));
        }
    }
    // Two triangles fill each quad between neighbouring rings; k1 wraps point 19 back to point 0.
    for (int j = 0; j < 9; ++j)
        for (int k = 0; k < 20; ++k)
        {
            const int k1 = (k + 1) % 20;
            const int tri[6] = {20 * j + k, 20 * j + k1, 20 * (j + 1) + k1, 20 * j + k, 20 * (j + 1) + k1,
                                20 * (j + 1) + k};
            for (int t : tri)
                g.tris.push_back(base + t);
        }
}

void AddMesh(TileGeometry& g, const RuntimeBuildSource& s)
{
    const NavMeshGeometryHooks& hooks = GetNavMeshGeometryHooks();
    if (s.geometry == nullptr || hooks.readTriangles == nullptr)
        return;
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<int32_t> triangles(kMemTempAlloc);
    hooks.readTriangles(*s.geometry, positions, triangles);
    if (positions.empty())
        return;
    const int base = int(g.verts.size() / 3);
    for (const Vector3f& p : positions)
        AddPoint(g, s.transform, p);
    for (int32_t index : triangles)
        if (index >= 0 && size_t(index) < positions.size())
            g.tris.push_back(base + index);
        else
            g.tris.push_back(base); // damaged indices give degenerate triangles, not reads past the vertices
}

// The tile's bounds include its border, so a source that lies only in the border still counts, and
// so does one that just touches. Height is not compared.
bool OverlapsXZ(const RuntimeBuildSource& s, const NavMeshTileConfig& c)
{
    return s.boundsMin.x <= c.bmax[0] && s.boundsMax.x >= c.bmin[0] && s.boundsMin.z <= c.bmax[2] &&
           s.boundsMax.z >= c.bmin[2];
}

// Triangulates one source and rasterises it; false when the voxel library fails.
bool RasteriseSource(rcContext& ctx, const RuntimeBuildSource& s, const NavMeshTileConfig& cfg, rcHeightfield& hf,
                     TileGeometry& g)
{
    // The buffer still holds the previous source. A modifier box matches no shape below, so it
    // adds no triangles and returns true here; ApplyModifierBox handles it later.
    g.verts.clear();
    g.tris.clear();
    if (s.shape == kBuildSourceMesh)
        AddMesh(g, s);
    else if (s.shape == kBuildSourceBox)
        AddBox(g, s);
    else if (s.shape == kBuildSourceSphere || s.shape == kBuildSourceCapsule)
        AddRings(g, s);
    const int triCount = int(g.tris.size() / 3);
    if (triCount == 0)
        return true;
    // A mirroring transform turns the winding over; swap it back so up-facing stays up-facing.
    if (s.transform.Determinant() < 0.0f)
        for (int t = 0; t < triCount; ++t)
            std::swap(g.tris[t * 3], g.tris[t * 3 + 1]);

    g.areas.resize_initialized(size_t(triCount), 0, true);
    if (s.area == kNotWalkableArea)
        std::fill(g.areas.begin(), g.areas.end(), kNotWalkableMarker);
    else
    {
        // Triangles too steep for rcMarkWalkableTriangles keep this null area, yet are still
        // rasterised as solid.
        std::fill(g.areas.begin(), g.areas.end(), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), int(g.verts.size() / 3), g.tris.data(),
                                triCount, g.areas.data());
        // RC_WALKABLE_AREA doubles as the Not Walkable marker, so it must be replaced here, or
        // ClearNotWalkableMarkers would wipe the source's walkable surface.
        const uint8_t code = CodeOfArea(s.area);
        for (uint8_t& a : g.areas)
            if (a == RC_WALKABLE_AREA)
                a = code;
    }
    // The last argument is how many cells the tops of merging spans may differ for the higher area
    // code to be kept.
    return rcRasterizeTriangles(&ctx, g.verts.data(), int(g.verts.size() / 3), g.tris.data(), g.areas.data(),
                                triCount, hf, cfg.walkableClimb);
}

// Marked spans become null but stay in place as solid obstacles. This runs after the last source,
// since the marker must win merges until then, and before the filters, which take any non-null
// area as walkable.
void ClearNotWalkableMarkers(rcHeightfield& hf)
{
    for (int i = 0; i < hf.width * hf.height; ++i)
        for (rcSpan* span = hf.spans[i]; span; span = span->next)
            if (span->area == kNotWalkableMarker)
                span->area = RC_NULL_AREA;
}

bool HasSpans(const rcHeightfield& hf)
{
    for (int i = 0; i < hf.width * hf.height; ++i)
        if (hf.spans[i])
            return true;
    return false;
}

// A modifier box sets its area on the walkable spans whose centres lie inside it; a higher area wins.
void ApplyModifierBox(const RuntimeBuildSource& s, const NavMeshTileConfig& cfg, rcCompactHeightfield& chf)
{
    const uint8_t code = s.area == kNotWalkableArea ? RC_NULL_AREA : CodeOfArea(s.area);
    const Vector3f X = s.transform.GetAxisX(), Y = s.transform.GetAxisY(), Z = s.transform.GetAxisZ();
    const Vector3f t = s.transform.GetPosition();
    const float hx = std::fabs(s.size.x) * 0.5f, hy = std::fabs(s.size.y) * 0.5f, hz = std::fabs(s.size.z) * 0.5f;
    auto dot = [](const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    // Each row is a normal and an offset, at most 0 on the inner side. With X = (1, 0, 0), t.x = 5
    // and size.x = 4, the first two rows keep 3 <= x <= 7. The half extents are distances along
    // the axes, which takes axes of unit length.
    const float planes[6][4] = {
        {X.x, X.y, X.z, -dot(X, t) - hx},    {-X.x, -X.y, -X.z, dot(X, t) - hx}, {Y.x, Y.y, Y.z, -dot(Y, t) - hy},
        {-Y.x, -Y.y, -Y.z, dot(Y, t) - hy}, {Z.x, Z.y, Z.z, -dot(Z, t) - hz},    {-Z.x, -Z.y, -Z.z, dot(Z, t) - hz},
    };
    const float cs = chf.cs, ch = chf.ch;
    int x0 = int((s.boundsMin.x - chf.bmin[0]) / cs), x1 = int((s.boundsMax.x - chf.bmin[0]) / cs);
    int z0 = int((s.boundsMin.z - chf.bmin[2]) / cs), z1 = int((s.boundsMax.z - chf.bmin[2]) / cs);
    const int y0 = int((s.boundsMin.y - chf.bmin[1]) / ch), y1 = int((s.boundsMax.y - chf.bmin[1]) / ch);
    if (x1 < 0 || z1 < 0 || x0 >= chf.width || z0 >= chf.height)
        return;
    x0 = std::max(x0, 0), z0 = std::max(z0, 0);
    x1 = std::min(x1, chf.width - 1), z1 = std::min(z1, chf.height - 1);
    (void)cfg;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
        {
            const rcCompactCell& cell = chf.cells[x + z * chf.width];
            for (unsigned i = cell.index, n = cell.index + cell.count; i < n; ++i)
            {
                const rcCompactSpan& span = chf.spans[i];
                if (int(span.y) < y0 || int(span.y) > y1)
                    continue;
                uint8_t& area = chf.areas[i];
                // Null spans are never made walkable again, and otherwise a code is only raised,
                // so the order of the boxes does not matter: codes 2 then 4, or 4 then 2, both end
                // at 4.
                if (area == RC_NULL_AREA || (code != RC_NULL_AREA && area >= code))
                    continue;
                // The point is the cell's middle in x and z and half a cell below the span's floor
                // in y. With bmin at 0, cs = 0.5 and ch = 0.25, x = 3 and span.y = 10 give 1.75
                // and 2.375.
                const float p[3] = {chf.bmin[0] + (float(x) + 0.5f) * cs, chf.bmin[1] + (float(span.y) - 0.5f) * ch,
                                    chf.bmin[2] + (float(z) + 0.5f) * cs};
                bool inside = true;
                for (const float* pl : planes)
                    inside = inside && pl[0] * p[0] + pl[1] * p[1] + pl[2] * p[2] + pl[3] <= 0.0f;
                if (inside)
                    area = code;
            }
        }
}

// Owns the library's objects and frees them on every path out of BuildTile. Members may be null,
// which the free functions accept: allocation can fail, and chf is made only once the tile has
// spans. A copy would free them twice.
struct RecastTile
{
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ~RecastTile()
    {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Runs the voxel steps; false on a failure. An empty tile leaves the poly mesh empty and succeeds.
bool RunRecast(const NavMeshTileBuildInput& input, const NavMeshTileConfig& cfg, RecastDebugContext& ctx,
               RecastTile& r)
{
    if (!r.hf || !r.cset || !r.pmesh || !r.dmesh)
        return false;
    if (!rcCreateHeightfield(&ctx, *r.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    TileGeometry geometry;
    for (size_t i = 0; i < input.sourceCount; ++i)
    {
        const RuntimeBuildSource& s = input.sources[i];
        if (OverlapsXZ(s, cfg) && !RasteriseSource(ctx, s, cfg, *r.hf, geometry))
            return false;
    }
    ClearNotWalkableMarkers(*r.hf);
    // This filter can make null spans walkable again, such as a kerb within walkableClimb, so it
    // goes first and the next two have the last word.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.hf);
    if (!HasSpans(*r.hf))
        return true;

    r.chf = rcAllocCompactHeightfield();
    if (!r.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.hf, *r.chf))
        return false;
    // Modifier boxes need the compact spans, and go before erosion so that the walkable area also
    // draws back walkableRadius cells from a Not Walkable box.
    for (size_t i = 0; i < input.sourceCount; ++i)
    {
        const RuntimeBuildSource& s = input.sources[i];
        if (s.shape == kBuildSourceModifierBox && OverlapsXZ(s, cfg))
            ApplyModifierBox(s, cfg, *r.chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf))
        return false;
    // Monotone partitioning needs no distance field, so none is built. Cells in the border get
    // regions that yield no polygons.
    if (!rcBuildRegionsMonotone(&ctx, *r.chf, cfg.borderSize, cfg.minRegionArea, 0))
        return false;
    // ComputeBaseTileConfig sets maxEdgeLen to 0, so the tessellation flag splits no edges.
    if (!rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset, RC_CONTOUR_TESS_WALL_EDGES))
        return false;
    if (r.cset->nconts == 0)
        return true;
    if (!rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh))
        return false;
    return rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.dmesh);
}

bool WriteRecastTile(const NavMeshTileBuildInput& input, const NavMeshTileConfig& cfg, int32_t x, int32_t z,
                     const RecastTile& r, dynamic_array<uint8_t>& blob)
{
    const rcPolyMesh& pm = *r.pmesh;
    const rcPolyMeshDetail& dm = *r.dmesh;
    if (pm.npolys == 0)
        return false;
    dynamic_array<uint32_t> flags(kMemAI);
    dynamic_array<uint8_t> areas(kMemAI);
    dynamic_array<uint16_t> detailTris(kMemAI);
    if (!flags.resize_uninitialized(size_t(pm.npolys), true) || !areas.resize_uninitialized(size_t(pm.npolys), true) ||
        !detailTris.resize_uninitialized(size_t(dm.ntris) * 4, true))
        return false;
    // Undoes CodeOfArea and gives each area its own flag bit: code 4 becomes area 3 with flags 8.
    // Null spans form no polygons, so codes start at 1; the shift needs areas below 32.
    for (int i = 0; i < pm.npolys; ++i)
    {
        areas[i] = uint8_t(pm.areas[i] - 1);
        flags[i] = 1u << areas[i];
    }
    for (int i = 0; i < dm.ntris * 4; ++i)
        detailTris[i] = dm.tris[i];

    // The parameters only point into the arrays above and into r, so those must outlive the call
    // to WriteTileData.
    TileDataParams p;
    p.verts = pm.verts;
    p.vertCount = pm.nverts;
    p.polys = pm.polys;
    p.polyFlags = flags.data();
    p.polyAreas = areas.data();
    p.polyCount = pm.npolys;
    p.nvp = pm.nvp;
    p.detailMeshes = dm.meshes;
    p.detailVerts = dm.verts;
    p.detailVertsCount = dm.nverts;
    p.detailTris = detailTris.data();
    p.detailTriCount = dm.ntris;
    p.agentTypeID = input.settings.agentTypeID;
    p.tileX = x;
    p.tileZ = z;
    // These bounds have the border already taken off and are the origin of pm.verts; cfg's bounds
    // would shift the tile by borderSize cells.
    std::copy(pm.bmin, pm.bmin + 3, p.bmin);
    std::copy(pm.bmax, pm.bmax + 3, p.bmax);
    p.walkableHeight = input.settings.agentHeight;
    p.walkableRadius = input.settings.agentRadius;
    p.walkableClimb = input.settings.agentClimb;
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    return WriteTileData(p, blob);
}
} // namespace

// Only the first call has an effect. It must come before the library allocates anything, or
// RecastFree would be handed blocks that RecastAllocate did not make.
void InstallNavMeshBuildAllocator()
{
    static bool installed = false;
    if (installed)
        return;
    rcAllocSetCustom(RecastAllocate, RecastFree);
    installed = true;
}

void BuildTile(const NavMeshTileBuildInput& input, int32_t x, int32_t z, dynamic_array<uint8_t>& blob)
{
    NavMeshTileConfig cfg;
    if (ComputeTileConfig(cfg, x, z, input.base))
    {
        RecastDebugContext ctx;
        RecastTile recast;
        if (RunRecast(input, cfg, ctx, recast) && WriteRecastTile(input, cfg, x, z, recast, blob))
            return;
    }
    // Also replaces whatever a failed WriteTileData left in blob.
    WriteHeaderOnlyTile(x, z, input.settings.agentTypeID, blob);
}
