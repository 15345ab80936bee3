/*
 * Finds the ground height at a point from two kinds of source per registered surface: height-mesh
 * triangles near the point, and terrains read through the terrain module. SetPositionHeight runs
 * SampleHeightMeshes and SampleTerrains and takes the answer closer to the point's own height.
 * Both start from minus infinity and raise that value to the highest acceptable candidate, so a
 * result still at minus infinity means that no ground was found.
 */
#include "Runtime/Navigation/HeightMesh/HeightMeshQuery.h"

#include "Runtime/Core/Modules/ITerrainManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <cmath>
#include <limits>

namespace
{
// Lower bound for a surface's sample size, so that a zero or negative one does not shrink the
// square to a point or turn it inside out.
const float kMinimumSampleHalfSize = 0.001f;
const float kNoHeight = -std::numeric_limits<float>::infinity();

// A triangle clipped to the square stays convex with at most one corner more per side.
const int kMaxClippedCorners = 3 + 4;

struct Square
{
    float minX, maxX, minZ, maxZ;
};

// Keeps the part of the polygon on the inside of one axis-aligned line: sign 1 keeps
// coordinate >= limit, -1 keeps coordinate <= limit.
int ClipPolygon(const Vector3f* in, int count, Vector3f* out, int axis, float limit, float sign)
{
    // Walks the edges in order: a corner inside is copied, and an edge that crosses the line adds
    // the crossing point. The two arrays must differ, since out is written while in is still read.
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = in[i];
        const Vector3f& b = in[(i + 1) % count];
        const float da = (a[axis] - limit) * sign;
        const float db = (b[axis] - limit) * sign;
        if (da >= 0)
            out[kept++] = a;
        if ((da >= 0) != (db >= 0))
        {
            // Just one of the two distances is negative here, so the divisor is not zero. With da
            // = 1 and db = -3, t is 1 / 4: the crossing lies a quarter of the way from a to b.
            const float t = da / (da - db);
            out[kept++] = a + (b - a) * t;
        }
    }
    return kept;
}

// The highest point of the triangle inside the square; false when the clip leaves no area.
bool ClippedTriangleHeight(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Square& square,
                           float& height)
{
    Vector3f first[kMaxClippedCorners];
    Vector3f second[kMaxClippedCorners];
    first[0] = a;
    first[1] = b;
    first[2] = c;
    // Each pass reads what the previous one wrote, so the two buffers swap roles and the fourth
    // result is back in first. Axis 0 is x and axis 2 is z; y is only carried along by the
    // interpolation.
    int count = ClipPolygon(first, 3, second, 0, square.minX, 1.0f);
    if (count < 3)
        return false;
    count = ClipPolygon(second, count, first, 0, square.maxX, -1.0f);
    if (count < 3)
        return false;
    count = ClipPolygon(first, count, second, 2, square.minZ, 1.0f);
    if (count < 3)
        return false;
    count = ClipPolygon(second, count, first, 2, square.maxZ, -1.0f);
    if (count < 3)
        return false;
    // A triangle is flat, so its highest point over the square is one of the remaining corners.
    height = first[0].y;
    for (int i = 1; i < count; ++i)
        height = first[i].y > height ? first[i].y : height;
    return true;
}

// Compares x and z only, and touching counts as overlap. Heights are left to the caller.
bool OverlapsSquare(const Vector3f& min, const Vector3f& max, const Square& square)
{
    return min.x <= square.maxX && max.x >= square.minX && min.z <= square.maxZ && max.z >= square.minZ;
}

// Raises best with the triangle's height when that stays below the limit.
void TestTriangle(const HeightMeshData& tile, uint32_t triangle, const Square& square, float limit,
                  float& best)
{
    // A triangle past the end of the index list, or one naming a missing vertex, is skipped and
    // leaves best as it was.
    const size_t first = size_t(triangle) * 3;
    if (first + 3 > tile.indices.size())
        return;
    const uint32_t ia = tile.indices[first], ib = tile.indices[first + 1], ic = tile.indices[first + 2];
    const size_t vertexCount = tile.vertices.size();
    if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount)
        return;
    float height;
    if (!ClippedTriangleHeight(tile.vertices[ia], tile.vertices[ib], tile.vertices[ic], square, height))
        return;
    // A NaN height fails the first comparison, so it cannot get into best.
    if (height < limit && height != best && height >= best)
        best = height;
}

void SampleTile(const HeightMeshData& tile, const Square& square, float limit, float& best)
{
    const Vector3f tileMin = tile.bounds.GetMin();
    const Vector3f tileMax = tile.bounds.GetMax();
    // best may already come from an earlier tile or surface; a tile whose top lies below it cannot
    // raise it.
    if (!OverlapsSquare(tileMin, tileMax, square) || tileMax.y < best || tileMin.y > limit)
        return;
    if (tile.nodes.empty())
    {
        const uint32_t triangles = uint32_t(tile.indices.size() / 3);
        for (uint32_t t = 0; t < triangles; ++t)
            TestTriangle(tile, t, square, limit, best);
        return;
    }
    const size_t nodeCount = tile.nodes.size();
    size_t n = 0;
    // The nodes are walked front to back without a stack. An overlapping interior node leads on to
    // the next entry; a missed one at position 4 with index -3 jumps to 7. A leaf moves on by one,
    // hit or missed.
    while (n < nodeCount)
    {
        const HeightMeshBVNode& node = tile.nodes[n];
        // best rises during the walk, so this height test can rule out more nodes the further it
        // gets.
        const bool overlaps =
            OverlapsSquare(node.min, node.max, square) && node.max.y >= best && node.min.y <= limit;
        if (overlaps && node.index >= 0)
        {
            for (int32_t t = 0; t < node.count; ++t)
                TestTriangle(tile, uint32_t(node.index + t), square, limit, best);
        }
        if (overlaps || node.index >= 0)
            ++n;
        else
            n += size_t(-int64_t(node.index));
    }
}
} // namespace

HeightMeshQuery::HeightMeshQuery() = default;

HeightMeshQuery::~HeightMeshQuery() = default;

void HeightMeshQuery::AddSurface(int32_t surfaceID, const HeightMeshList* heightMeshes,
                                 const HeightmapList* heightmaps, float sampleHalfSize, float heightAllowance)
{
    const bool noMeshes = heightMeshes == nullptr || heightMeshes->empty();
    const bool noHeightmaps = heightmaps == nullptr || heightmaps->empty();
    if (noMeshes && noHeightmaps)
        return;
    // Also a NaN size becomes the smallest square.
    const float halfSize = sampleHalfSize >= kMinimumSampleHalfSize ? sampleHalfSize : kMinimumSampleHalfSize;
    m_Surfaces[surfaceID] = Source{heightMeshes, heightmaps, halfSize, heightAllowance};
}

void HeightMeshQuery::RemoveSurface(int32_t surfaceID)
{
    m_Surfaces.erase(surfaceID);
}

bool HeightMeshQuery::SampleHeightMeshes(const Vector3f& p, float& height) const
{
    float best = kNoHeight;
    for (const auto& entry : m_Surfaces)
    {
        const Source& source = entry.second;
        if (source.heightMeshes == nullptr)
            continue;
        const float r = source.sampleHalfSize;
        const Square square{p.x - r, p.x + r, p.z - r, p.z + r};
        // Triangles less than heightAllowance above the point still count, so a point slightly
        // under the ground can be lifted onto it.
        const float limit = p.y + source.heightAllowance;
        for (const HeightMeshData& tile : *source.heightMeshes)
            SampleTile(tile, square, limit, best);
    }
    height = best;
    return best != kNoHeight;
}

bool HeightMeshQuery::SampleTerrains(const Vector3f& p, float& height) const
{
    ITerrainManager* terrains = GetITerrainManager();
    // height stays unwritten here, so the caller may read it only after a true result.
    if (terrains == nullptr)
        return false;
    float best = kNoHeight;
    for (const auto& entry : m_Surfaces)
    {
        const Source& source = entry.second;
        if (source.heightmaps == nullptr)
            continue;
        const Vector3f point(p.x, p.y + source.heightAllowance, p.z);
        for (const HeightmapData& heightmap : *source.heightmaps)
        {
            // Looked up by ID on each call; no pointer to the terrain is kept between queries.
            Object* terrain = Object::IDToPointer(heightmap.terrainInstanceID);
            float sampled;
            if (!terrains->SampleHeight(terrain, heightmap.position, point, sampled))
                continue;
            if (sampled < p.y && sampled != best && sampled >= best)
                best = sampled;
        }
    }
    height = best;
    return best != kNoHeight;
}

bool HeightMeshQuery::SetPositionHeight(Vector3f& position) const
{
    if (m_Surfaces.empty())
        return false;
    float meshHeight, terrainHeight;
    const bool onMesh = SampleHeightMeshes(position, meshHeight);
    const bool onTerrain = SampleTerrains(position, terrainHeight);
    // The nearer height wins and a tie goes to the terrain. At y = 10, a mesh at 9.5 and a terrain
    // at 9.8 give 9.8.
    if (onMesh && onTerrain)
        position.y = std::fabs(terrainHeight - position.y) <= std::fabs(meshHeight - position.y)
                         ? terrainHeight
                         : meshHeight;
    else if (onMesh)
        position.y = meshHeight;
    else if (onTerrain)
        position.y = terrainHeight;
    else
        return false;
    return true;
}
