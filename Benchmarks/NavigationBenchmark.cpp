/*
 * Builds navigation scenes, times engine code and baselines on them and prints the ratios of
 * chosen pairs. Fixed seeds and formulas generate the points, path ends, agents and boxes, so the
 * sides of a pair get comparable input on every run. The agent and crowd scenes are function-local
 * statics, made once and reset between iterations while timing is paused; the height and path
 * benchmarks build theirs on each call. The main function creates the job queue and then the
 * navigation manager before any benchmark runs, because the agent scene needs the manager, and
 * destroys them in the opposite order.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/DetourCrowdBaseline.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Building/NavMeshTileConfig.h"
#include "Runtime/Navigation/Building/RuntimeNavMeshBuilder.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/HeightMesh/HeightMeshQuery.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <queue>
#include <vector>

// The height query over one detailed tile of 4,096 triangles, walked through its bounding-volume nodes,
// against the same tile scanned triangle by triangle. The path search across a mesh of 64 x 64 square
// polygons in four tiles, against a plain A* over the same polygon graph with the same costs and
// heuristic, its nodes in flat arrays and its open list a binary heap of the standard library. The
// per-frame write-back of 500 agents in 50 hierarchies (a root and nine children each) onto their
// transforms, in parallel jobs, against setting the same positions with Transform::SetPosition in a loop,
// beside its two floors: the jobs alone and the serial change announcements alone.
// The crowd's update of 200 agents on 32 x 32 polygons, in its parallel batches, against DetourCrowd's
// single-threaded update of the same agents and avoidance parameters on the same polygons. The run-time
// build of a 20 x 20 floor with 50 boxes on it (hashing, the tile jobs, the tile blobs) against the same
// Recast steps called one tile after another on the same triangles.
namespace
{
// 64 x 32 quads of two triangles make the 4,096 triangles, over 65 x 33 = 2,145 vertices.
const int kQuadsX = 64;
const int kQuadsZ = 32;
// Halving 4,096 triangles ten times arrives exactly at this size, so the tree has 1,024 leaves and
// 2,047 nodes in all.
const int kLeafTriangles = 4;
const int kPointCount = 256;

// The height stays within 0.75 of zero. The tile's vertices and the query points both take it from
// here, which keeps the points close to the surface they are tested against.
float GroundHeight(float x, float z)
{
    return std::sin(x * 0.3f) * 0.5f + std::cos(z * 0.2f) * 0.25f;
}

struct TriangleBox
{
    Vector3f min, max, centre;
};

// The box starts as the first corner and grows by the other two, so it needs no artificial
// starting limits. The centre is that of the box, not the triangle's centroid, and BuildNodes
// splits by it.
TriangleBox BoxOf(const HeightMeshData& tile, const uint32_t* triangle)
{
    TriangleBox box{tile.vertices[triangle[0]], tile.vertices[triangle[0]], Vector3f(0, 0, 0)};
    for (int corner = 1; corner < 3; ++corner)
        for (int axis = 0; axis < 3; ++axis)
        {
            box.min[axis] = std::min(box.min[axis], tile.vertices[triangle[corner]][axis]);
            box.max[axis] = std::max(box.max[axis], tile.vertices[triangle[corner]][axis]);
        }
    box.centre = (box.min + box.max) * 0.5f;
    return box;
}

// Splits [first, last) of the triangle order at the median along the wider horizontal axis; appends the
// subtree in walk order, an interior node's index the negative size of its subtree.
void BuildNodes(const std::vector<TriangleBox>& boxes, std::vector<uint32_t>& order, size_t first,
                size_t last, std::vector<HeightMeshBVNode>& nodes)
{
    // The range must hold at least one triangle, because the bounds start from its first box.
    HeightMeshBVNode node{boxes[order[first]].min, boxes[order[first]].max, 0, 0};
    for (size_t i = first; i < last; ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            node.min[axis] = std::min(node.min[axis], boxes[order[i]].min[axis]);
            node.max[axis] = std::max(node.max[axis], boxes[order[i]].max[axis]);
        }
    if (last - first <= size_t(kLeafTriangles))
    {
        // A leaf stores where its run starts in the final order, not a triangle number. That stays
        // true because later calls reorder just their own ranges, which do not overlap this one.
        // Leaf indices are zero or positive, so the sign tells them from interior nodes.
        node.index = int32_t(first);
        node.count = int32_t(last - first);
        nodes.push_back(node);
        return;
    }
    // The place is kept as an index, since the pushes made by the recursive calls may reallocate
    // the vector and invalidate a reference. Pushing the node before its children puts them
    // directly behind it.
    const size_t at = nodes.size();
    nodes.push_back(node);
    // Height plays no part in the choice, and a tie goes to x.
    const int axis = node.max.x - node.min.x >= node.max.z - node.min.z ? 0 : 2;
    // Partitioning around the middle is enough for the split: no centre in the first half exceeds
    // one in the second, and the order within each half does not matter.
    const size_t middle = first + (last - first) / 2;
    std::nth_element(order.begin() + first, order.begin() + middle, order.begin() + last,
                     [&](uint32_t a, uint32_t b) { return boxes[a].centre[axis] < boxes[b].centre[axis]; });
    BuildNodes(boxes, order, first, middle, nodes);
    BuildNodes(boxes, order, middle, last, nodes);
    // The size is known once both halves are appended. With eight triangles the root is followed
    // by two leaves, so it gets -3 while the leaves get 0 and 4; a walk that misses the root's box
    // can step three nodes ahead.
    nodes[at].index = -int32_t(nodes.size() - at);
}

// Without nodes the triangles keep their row order and the node list stays empty; vertices and
// bounds are the same either way, so the two height benchmarks differ in the search alone.
HeightMeshData MakeTile(bool withNodes)
{
    HeightMeshData tile;
    for (int z = 0; z <= kQuadsZ; ++z)
        for (int x = 0; x <= kQuadsX; ++x)
            tile.vertices.push_back(Vector3f(float(x), GroundHeight(float(x), float(z)), float(z)));
    std::vector<uint32_t> triangles;
    for (int z = 0; z < kQuadsZ; ++z)
        for (int x = 0; x < kQuadsX; ++x)
        {
            // The quad at x = 0, z = 0 has a = 0, b = 1, c = 65, d = 66 and becomes triangles (0,
            // 1, 66) and (0, 66, 65), which share the diagonal from a to d.
            const uint32_t a = uint32_t(z * (kQuadsX + 1) + x), b = a + 1, c = a + kQuadsX + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
    const size_t triangleCount = triangles.size() / 3;
    std::vector<uint32_t> order(triangleCount);
    std::iota(order.begin(), order.end(), 0u);
    if (withNodes)
    {
        std::vector<TriangleBox> boxes;
        for (size_t t = 0; t < triangleCount; ++t)
            boxes.push_back(BoxOf(tile, &triangles[t * 3]));
        std::vector<HeightMeshBVNode> nodes;
        BuildNodes(boxes, order, 0, triangleCount, nodes);
        for (const HeightMeshBVNode& node : nodes)
            tile.nodes.push_back(node);
    }
    // Leaves name runs of triangles: the triangles are stored in the order the tree put them.
    for (uint32_t t : order)
        for (int corner = 0; corner < 3; ++corner)
            tile.indices.push_back(triangles[t * 3 + corner]);
    Vector3f mn = tile.vertices[0], mx = tile.vertices[0];
    for (const Vector3f& v : tile.vertices)
        for (int axis = 0; axis < 3; ++axis)
        {
            mn[axis] = std::min(mn[axis], v[axis]);
            mx[axis] = std::max(mx[axis], v[axis]);
        }
    // The box is given as a centre and half sizes, not as two corners.
    tile.bounds = AABB((mn + mx) * 0.5f, (mx - mn) * 0.5f);
    return tile;
}

// Points spread over the tile, a little above the ground.
std::vector<Vector3f> QueryPoints()
{
    std::vector<Vector3f> points;
    // A fixed seed makes both height benchmarks ask for the same points.
    uint32_t seed = 12345;
    for (int i = 0; i < kPointCount; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits of the seed fit a float exactly, so the quotient is at least 0 and
        // below 1, and x stays below 64.
        const float x = float(seed >> 8) / float(1 << 24) * kQuadsX;
        seed = seed * 1664525u + 1013904223u;
        const float z = float(seed >> 8) / float(1 << 24) * kQuadsZ;
        points.push_back(Vector3f(x, GroundHeight(x, z) + 0.5f, z));
    }
    return points;
}

void RunQueries(benchmark::State& state, bool withNodes)
{
    HeightMeshList meshes(kMemAI);
    meshes.push_back(MakeTile(withNodes));
    HeightMeshQuery query;
    query.AddSurface(1, &meshes, nullptr, 0.1f, 1.0f);
    const std::vector<Vector3f> points = QueryPoints();
    size_t next = 0;
    int64_t found = 0;
    for (auto _ : state)
    {
        // The query gets a copy, so the list keeps its original heights when the points come round
        // again.
        Vector3f p = points[next];
        next = (next + 1) % points.size();
        found += query.SetPositionHeight(p) ? 1 : 0;
        benchmark::DoNotOptimize(p);
    }
    // Each query has to find ground. A miss may take a different amount of work, so the result is
    // reported as an error instead of a time.
    if (found != state.iterations())
        state.SkipWithError("a point over the tile found no ground");
}

void BM_HeightQueryWithNodes(benchmark::State& state)
{
    RunQueries(state, true);
}
BENCHMARK(BM_HeightQueryWithNodes);

void BM_HeightQueryFullScan(benchmark::State& state)
{
    RunQueries(state, false);
}
BENCHMARK(BM_HeightQueryFullScan);

// 64 cells in tiles of 32 give two tiles along each axis.
const int kGridCells = 64;
const int kTileCells = 32;
const int kPathPairs = 16;

// This is the ordinary three-dimensional length; the distance is planar because the plain search
// works on points with y = 0.
float PlanarDistance(const Vector3f& a, const Vector3f& b)
{
    return Magnitude(a - b);
}

// Start and end points spread over the grid, each pair far apart.
std::vector<std::pair<Vector3f, Vector3f>> PathEnds()
{
    std::vector<std::pair<Vector3f, Vector3f>> ends;
    uint32_t seed = 777;
    auto next = [&seed]()
    {
        seed = seed * 1664525u + 1013904223u;
        // The values run from 0 to just under 16, a quarter of the grid. Starts therefore lie in
        // the corner square at the origin and ends in the opposite one, more than 32 units away
        // along each axis, so the paths cross tile borders.
        return float(seed >> 8) / float(1 << 24) * (kGridCells / 4);
    };
    for (int i = 0; i < kPathPairs; ++i)
    {
        const Vector3f a(next(), 0, next());
        const Vector3f b(kGridCells - next(), 0, kGridCells - next());
        // Odd pairs swap their z values to run along the other diagonal: (3, 5) to (60, 50)
        // becomes (3, 50) to (60, 5).
        ends.push_back(i % 2 == 0 ? std::make_pair(a, b)
                                  : std::make_pair(Vector3f(a.x, 0, b.z), Vector3f(b.x, 0, a.z)));
    }
    return ends;
}

struct GridMesh
{
    // The tiles are added by pointer into these blobs. When the outer vector grows, the inner ones
    // are moved and their bytes stay where they are, and being declared before the mesh they are
    // destroyed after it.
    std::vector<std::vector<uint8_t>> blobs;
    NavMesh mesh;
    int32_t surface = 0;

    GridMesh()
    {
        NavMeshBuildSettings settings;
        settings.cellSize = 0.25f;
        // 128 voxels of 0.25 make a tile 32 units wide, which has to agree with the 32 unit cells
        // in each tile blob.
        settings.tileSize = kTileCells * 4;
        surface = mesh.AddSurface(4, settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        for (int32_t z = 0; z < kGridCells / kTileCells; ++z)
            for (int32_t x = 0; x < kGridCells / kTileCells; ++x)
            {
                blobs.push_back(MakeGridTile(x, z, kTileCells, kTileCells, 1.0f, 0.0f, true));
                mesh.AddTile(blobs.back().data(), int32_t(blobs.back().size()), 0, surface, nullptr);
            }
    }
};

void BM_PathSearchEngine(benchmark::State& state)
{
    KeepOnCurrentProcessor();
    GridMesh grid;
    NavMeshQuery query(&grid.mesh, 4096);
    const QueryFilter filter(-1, -1);
    struct Ends
    {
        NavMeshPolyRef startRef, endRef;
        Vector3f start, end;
    };
    std::vector<Ends> ends;
    for (const auto& [a, b] : PathEnds())
    {
        // The polygon references and snapped positions are looked up here, once per pair, so the
        // timed loop holds the search alone.
        Ends e{0, 0, a, b};
        query.FindNearestPoly(a, Vector3f(0.5f, 1, 0.5f), filter, &e.startRef, &e.start);
        query.FindNearestPoly(b, Vector3f(0.5f, 1, 0.5f), filter, &e.endRef, &e.end);
        ends.push_back(e);
    }
    std::vector<NavMeshPolyRef> path(4096);
    size_t next = 0;
    int64_t polygons = 0, expanded = 0;
    bool complete = true;
    for (auto _ : state)
    {
        const Ends& e = ends[next];
        next = (next + 1) % ends.size();
        // The calls depend on this order: the search is started, stepped, finished, which sets
        // count to the path's length, and copied out using that count. The step limit of 65,535
        // lies far above the grid's 4,096 polygons, so one StepFindPath call is given room for the
        // whole search.
        NavMeshStatus status = query.StartFindPath(e.startRef, e.endRef, e.start, e.end, filter);
        int iterations = 0;
        status = query.StepFindPath(65535, &iterations);
        expanded += iterations;
        int count = 0;
        status = query.FinishFindPath(&count);
        status = query.CopyFoundPath(path.data(), &count, int(path.size()));
        // A partial result counts as a failure too, since a search that stops short would be
        // compared with one that arrives. The flag is checked after the loop, outside the timing.
        complete &= !NavMeshStatusFailed(status) && !NavMeshStatusDetail(status, kNavMeshPartialResult);
        polygons += count;
        benchmark::DoNotOptimize(path.data());
    }
    if (!complete)
        state.SkipWithError("a search did not reach its end");
    // Averages per search; the plain searches report the same two counters, so path length and
    // number of expanded polygons can be compared beside the times.
    state.counters["polygons"] = benchmark::Counter(double(polygons) / double(state.iterations()));
    state.counters["expanded"] = benchmark::Counter(double(expanded) / double(state.iterations()));
}
BENCHMARK(BM_PathSearchEngine);

// The same grid as a plain polygon graph: polygon z * 64 + x with its four corners, and per side the
// neighbour across it (-1 for none) with the shared edge.
class PlainAStar
{
public:
    PlainAStar()
        : m_Polys(kCount), m_Cost(kCount), m_Total(kCount), m_Parent(kCount), m_Position(kCount),
          m_State(kCount)
    {
        for (int z = 0; z < kGridCells; ++z)
            for (int x = 0; x < kGridCells; ++x)
            {
                // The cell x = 2, z = 1 is polygon 66, with neighbours 65, 130, 67 and 2 in the
                // order of its sides.
                Poly& poly = m_Polys[size_t(z * kGridCells + x)];
                const float x0 = float(x), z0 = float(z), x1 = x0 + 1, z1 = z0 + 1;
                poly.verts[0] = Vector3f(x0, 0, z0);
                poly.verts[1] = Vector3f(x0, 0, z1);
                poly.verts[2] = Vector3f(x1, 0, z1);
                poly.verts[3] = Vector3f(x1, 0, z0);
                const int dx[4] = {-1, 0, 1, 0}, dz[4] = {0, 1, 0, -1};
                // Side k runs from corner k to corner k + 1, and the offsets follow the same
                // order, -x, +z, +x, -z. The searches take the shared edge from the corners by
                // side number, so corners and offsets must stay in step.
                for (int side = 0; side < 4; ++side)
                {
                    const int nx = x + dx[side], nz = z + dz[side];
                    const bool inside = nx >= 0 && nz >= 0 && nx < kGridCells && nz < kGridCells;
                    poly.neighbours[side] = inside ? nz * kGridCells + nx : -1;
                }
            }
    }

    // Polygon count of the path written into path, or 0.
    int Search(const Vector3f& start, const Vector3f& end, int* path)
    {
        const int startPoly = PolyAt(start), endPoly = PolyAt(end);
        // Clearing the states is enough to start afresh: the other arrays are written when a
        // polygon is first reached and are not read for it before that.
        std::fill(m_State.begin(), m_State.end(), uint8_t(0));
        Heap open;
        m_Cost[startPoly] = 0;
        // The estimate is the straight distance from the polygon's point nearest the end, scaled
        // to stay slightly below the true distance.
        m_Total[startPoly] = PlanarDistance(end, ClosestOnOutline(m_Polys[size_t(startPoly)], end)) * 0.999f;
        m_Parent[startPoly] = -1;
        m_Position[startPoly] = start;
        m_State[startPoly] = kOpen;
        open.push({m_Total[startPoly], startPoly});
        while (!open.empty())
        {
            const auto [total, best] = open.top();
            open.pop();
            // The standard heap cannot change an entry in place, so an improved polygon is pushed
            // a second time and its old entry is dropped here. A polygon pushed at 50 and again at
            // 48 is closed by the 48, and the 50 then finds it closed.
            if (m_State[best] != kOpen || total > m_Total[best])
                continue;
            m_State[best] = kClosed;
            ++m_Expanded;
            // The search ends when the end polygon is taken from the heap, not when it is first
            // reached, since a cheaper way to it may still turn up in between.
            if (best == endPoly)
                break;
            const Poly& poly = m_Polys[size_t(best)];
            for (int side = 0; side < 4; ++side)
            {
                const int n = poly.neighbours[side];
                if (n < 0 || n == m_Parent[best])
                    continue;
                // The crossing point is fixed when the polygon is first reached: the current
                // position projected onto the shared edge, kept between 5% and 95% of its length
                // to stay off the corners. A later, cheaper parent does not move it.
                if (m_State[n] == 0)
                {
                    const Vector3f left = poly.verts[side], right = poly.verts[(side + 1) % 4];
                    const Vector3f edge = right - left;
                    const float t =
                        std::clamp(Dot(m_Position[best] - left, edge) / Dot(edge, edge), 0.05f, 0.95f);
                    m_Position[n] = left + edge * t;
                }
                float cost = m_Cost[best] + PlanarDistance(m_Position[best], m_Position[n]);
                // The last leg inside the end polygon is part of its cost, so its estimate below
                // can be zero and its total is the full path length.
                if (n == endPoly)
                    cost += PlanarDistance(m_Position[n], end);
                if (m_State[n] != 0 && cost >= m_Cost[n])
                    continue;
                const float heuristic =
                    n == endPoly ? 0.0f
                                 : PlanarDistance(end, ClosestOnOutline(m_Polys[size_t(n)], end)) * 0.999f;
                const float newTotal = cost + heuristic;
                // Both the cost and the total have to improve. A closed polygon that passes both
                // tests is opened again.
                if (m_State[n] != 0 && newTotal >= m_Total[n])
                    continue;
                m_Cost[n] = cost;
                m_Total[n] = newTotal;
                m_Parent[n] = best;
                m_State[n] = kOpen;
                open.push({newTotal, n});
            }
        }
        // The heap ran empty without closing the end polygon, so there is no path.
        if (m_State[endPoly] != kClosed)
            return 0;
        int count = 0;
        // The parents lead from the end back to the start, whose parent is -1, so the list is
        // reversed afterwards. When start and end share a polygon the path is that one polygon and
        // the count is 1.
        for (int at = endPoly; at != -1; at = m_Parent[at])
            path[count++] = at;
        std::reverse(path, path + count);
        return count;
    }

    // The same search with its nodes in a node pool, polygon p under reference p + 1, and its open list
    // a node queue.
    int SearchOnPool(const Vector3f& start, const Vector3f& end, int* path, NavMeshNodePool& pool,
                     NavMeshNodeQueue& open)
    {
        const int startPoly = PolyAt(start), endPoly = PolyAt(end);
        pool.Clear();
        open.Clear();
        // Adding 1 keeps reference 0 from standing for a polygon. Parent links are shifted in the
        // same way: they hold a pool index plus 1, and 0 means none.
        NavMeshNode* first = pool.GetNode(NavMeshPolyRef(startPoly) + 1);
        first->position = start;
        first->cost = 0;
        first->total = PlanarDistance(end, ClosestOnOutline(m_Polys[size_t(startPoly)], end)) * 0.999f;
        first->state = NavMeshNode::kOpen;
        open.Push(first);
        NavMeshNode* found = nullptr;
        while (!open.Empty())
        {
            NavMeshNode* best = open.Pop();
            // The state is a set of bits here, so open is cleared and closed is set without
            // touching others.
            best->state = (best->state & ~NavMeshNode::kOpen) | NavMeshNode::kClosed;
            ++m_Expanded;
            const int b = int(best->ref - 1);
            if (b == endPoly)
            {
                found = best;
                break;
            }
            // The parent is turned back from pool index to polygon number, so that it can be
            // compared with the neighbours.
            const int parent = best->Parent() != 0 ? int(pool.NodeAt(best->Parent() - 1)->ref - 1) : -1;
            const Poly& poly = m_Polys[size_t(b)];
            for (int side = 0; side < 4; ++side)
            {
                const int n = poly.neighbours[side];
                if (n < 0 || n == parent)
                    continue;
                NavMeshNode* node = pool.GetNode(NavMeshPolyRef(n) + 1);
                // A pool that has no node to give leaves the neighbour out. The benchmark's pool
                // of 4,096 nodes has one for each polygon of the grid.
                if (node == nullptr)
                    continue;
                const bool seen = (node->state & (NavMeshNode::kOpen | NavMeshNode::kClosed)) != 0;
                if (!seen)
                {
                    const Vector3f left = poly.verts[side], right = poly.verts[(side + 1) % 4];
                    const Vector3f edge = right - left;
                    const float t =
                        std::clamp(Dot(best->position - left, edge) / Dot(edge, edge), 0.05f, 0.95f);
                    node->position = left + edge * t;
                }
                float cost = best->cost + PlanarDistance(best->position, node->position);
                if (n == endPoly)
                    cost += PlanarDistance(node->position, end);
                if (seen && cost >= node->cost)
                    continue;
                const float heuristic =
                    n == endPoly ? 0.0f
                                 : PlanarDistance(end, ClosestOnOutline(m_Polys[size_t(n)], end)) * 0.999f;
                const float total = cost + heuristic;
                if (seen && total >= node->total)
                    continue;
                node->SetParent(pool.IndexOf(best) + 1);
                node->cost = cost;
                node->total = total;
                node->state &= ~NavMeshNode::kClosed;
                // A node still in the queue is moved to its new place, so unlike the plain heap
                // this one holds no outdated entries. A closed node loses its closed bit above and
                // is pushed again.
                if ((node->state & NavMeshNode::kOpen) != 0)
                    open.Modify(node);
                else
                {
                    node->state |= NavMeshNode::kOpen;
                    open.Push(node);
                }
            }
        }
        int count = 0;
        // When the end was not reached, found is null, the loop does not run and the count is 0,
        // the same answer that Search gives.
        for (NavMeshNode* at = found; at != nullptr;
             at = at->Parent() != 0 ? pool.NodeAt(at->Parent() - 1) : nullptr)
            path[count++] = int(at->ref - 1);
        std::reverse(path, path + count);
        return count;
    }

    // Both searches add to this count and neither resets it, so it covers the whole run and is
    // divided by the iterations at the end.
    int64_t m_Expanded = 0;

private:
    static const int kCount = kGridCells * kGridCells;
    static const uint8_t kOpen = 1, kClosed = 2;
    struct Poly
    {
        Vector3f verts[4];
        int neighbours[4];
    };
    struct Entry
    {
        float total;
        int poly;
        // The comparison is reversed because the standard priority queue puts the largest entry on
        // top; this way the smallest total comes out first.
        bool operator<(const Entry& other) const { return total > other.total; }
    };
    typedef std::priority_queue<Entry, std::vector<Entry>> Heap;

    // Truncation gives the cell for points inside the grid: (2.7, 1.3) lies in cell x = 2, z = 1,
    // polygon 66.
    static int PolyAt(const Vector3f& p) { return int(p.z) * kGridCells + int(p.x); }

    // The point when inside the convex polygon, else the nearest point of its outline.
    static Vector3f ClosestOnOutline(const Poly& poly, const Vector3f& p)
    {
        bool inside = true;
        float best = std::numeric_limits<float>::max();
        Vector3f closest = p;
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f a = poly.verts[k], b = poly.verts[(k + 1) % 4];
            const float dx = b.x - a.x, dz = b.z - a.z;
            // The sign test fits the corner order set up in the constructor; with the corners
            // reversed, inside points would fail it. A point on an edge counts as inside.
            inside &= dx * (p.z - a.z) - dz * (p.x - a.x) <= 0;
            // The projection is clamped to the edge's ends. For the unit square at the origin and
            // the point (3, 0.5), the edge at x = 1 gives the nearest point (1, 0.5).
            const float t =
                std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
            const Vector3f on(a.x + t * dx, 0, a.z + t * dz);
            const float d = SqrMagnitude(on - p);
            if (d < best)
            {
                best = d;
                closest = on;
            }
        }
        return inside ? p : closest;
    }

    std::vector<Poly> m_Polys;
    std::vector<float> m_Cost, m_Total;
    std::vector<int> m_Parent;
    std::vector<Vector3f> m_Position;
    std::vector<uint8_t> m_State;
};

// Pool and queue are passed together or not at all: the pool alone decides which search runs, and
// the queue is then used unchecked.
void RunPlainAStar(benchmark::State& state, NavMeshNodePool* pool, NavMeshNodeQueue* open)
{
    KeepOnCurrentProcessor();
    PlainAStar search;
    const std::vector<std::pair<Vector3f, Vector3f>> ends = PathEnds();
    // The searches write without a bound, so the buffer has room for as many entries as the grid
    // has polygons.
    std::vector<int> path(4096);
    size_t next = 0;
    int64_t polygons = 0;
    for (auto _ : state)
    {
        const auto& [a, b] = ends[next];
        next = (next + 1) % ends.size();
        const int count = pool != nullptr ? search.SearchOnPool(a, b, path.data(), *pool, *open)
                                          : search.Search(a, b, path.data());
        if (count == 0)
        {
            state.SkipWithError("no path");
            break;
        }
        polygons += count;
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["polygons"] = benchmark::Counter(double(polygons) / double(state.iterations()));
    state.counters["expanded"] = benchmark::Counter(double(search.m_Expanded) / double(state.iterations()));
}

void BM_PathSearchPlainAStar(benchmark::State& state)
{
    RunPlainAStar(state, nullptr, nullptr);
}
BENCHMARK(BM_PathSearchPlainAStar);

// The floor the search's own structures set: the plain search with its nodes in the engine's pool
// (4,096 nodes found by reference through 1,024 hashed buckets) and its open list the engine's heap of
// node pointers.
void BM_PathSearchPlainAStarOnNodePool(benchmark::State& state)
{
    // The pool and queue live through all iterations and are cleared by each search, so their
    // allocation is not timed.
    NavMeshNodePool pool(4096, 1024);
    NavMeshNodeQueue open(4097);
    RunPlainAStar(state, &pool, &open);
}
BENCHMARK(BM_PathSearchPlainAStarOnNodePool);

// 50 roots with nine children each, every one an agent in the crowd on one 40 x 40 tile.
struct AgentScene
{
    static constexpr int kHierarchies = 50;
    static constexpr int kPerHierarchy = 10;
    NavMeshData* data = nullptr;
    std::vector<NavMeshAgent*> agents;
    std::vector<Transform*> transforms;
    // The positions the crowd holds once all agents are added; the SetPosition loop writes these.
    std::vector<Vector3f> crowdPositions;

    AgentScene()
    {
        data = static_cast<NavMeshData*>(
            Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
        NavMeshBuildSettings settings;
        settings.cellSize = 0.25f;
        // 160 voxels of 0.25 make 40 units, the width of the tile built below.
        settings.tileSize = 160;
        data->SetBuildSettings(settings);
        std::vector<uint8_t> blob = MakeGridTile(0, 0, 40, 40, 1, 0, true);
        data->AddTile(blob.data(), blob.size(), Hash128());
        // The mesh is registered before any agent is added, so the agents have ground to be placed
        // on.
        GetNavMeshManager().AddNavMeshData(data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        for (int h = 0; h < kHierarchies; ++h)
        {
            Transform* root = nullptr;
            for (int k = 0; k < kPerHierarchy; ++k)
            {
                GameObject* object = NewGameObjectWithComponents("Agent", "Transform", nullptr);
                Transform* transform = object->QueryComponent<Transform>();
                if (root == nullptr)
                    root = transform;
                else
                    transform->SetParent(root, false);
                // Each agent gets a unit cell of its own: h = 45, k = 2 stands at x = 5.5, z =
                // 7.5. Steps of 3 in z leave room for the second row used by hierarchies 40 to 49.
                // The world position is set after parenting and before the agent component is
                // added.
                transform->SetPosition(Vector3f(0.5f + float(h % 40), 0, 0.5f + float(k * 3 + h / 40)));
                agents.push_back(
                    static_cast<NavMeshAgent*>(AddComponent(*object, NavMeshAgent::GetClassTypeRecord())));
                transforms.push_back(transform);
            }
        }
        for (NavMeshAgent* agent : agents)
            crowdPositions.push_back(
                GetNavMeshManager().GetCrowd()->GetAgent(agent->GetCrowdHandle())->position);
    }
    // Every transform somewhere else, so that the next write changes it.
    void MoveAway()
    {
        // Children are shifted on top of their root's shift, so their world positions move by more
        // than the root's.
        for (Transform* transform : transforms)
            transform->SetLocalPosition(transform->GetLocalPosition() + Vector3f(0.25f, 0, 0));
    }
};

AgentScene& Agents()
{
    // The scene is shared by three benchmarks and kept between their runs, so each of them moves
    // the transforms away again before it measures.
    static AgentScene scene;
    return scene;
}

void BM_WriteAgentTransforms(benchmark::State& state)
{
    AgentScene& scene = Agents();
    for (auto _ : state)
    {
        // Moving the transforms away is setup, so the clock stands still for it.
        state.PauseTiming();
        scene.MoveAway();
        state.ResumeTiming();
        GetNavMeshManager().WriteAgentTransforms(0.02f);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.agents.size()));
}
BENCHMARK(BM_WriteAgentTransforms)->UseRealTime();

void BM_SetPositionLoop(benchmark::State& state)
{
    AgentScene& scene = Agents();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.MoveAway();
        state.ResumeTiming();
        // The list holds each root before its children. Setting a child first would let the root's
        // later move drag it off its position.
        for (size_t i = 0; i < scene.transforms.size(); ++i)
            scene.transforms[i]->SetPosition(scene.crowdPositions[i]);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.transforms.size()));
}
BENCHMARK(BM_SetPositionLoop)->UseRealTime();

// The other floor: the change announcements, which the write-back must make one after another on the
// main thread as the loop does, for the same 500 transforms already holding their new positions.
void BM_WriteAnnounceFloor(benchmark::State& state)
{
    AgentScene& scene = Agents();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.MoveAway();
        // The silent write takes back the shift of MoveAway, so the timed loop has no positions
        // left to write and sends the announcements alone.
        for (Transform* transform : scene.transforms)
            transform->SetLocalPositionWithoutNotification(transform->GetLocalPosition() -
                                                           Vector3f(0.25f, 0, 0));
        state.ResumeTiming();
        for (Transform* transform : scene.transforms)
            transform->SendTransformChanged(kTransformPositionChanged);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.transforms.size()));
}
BENCHMARK(BM_WriteAnnounceFloor)->UseRealTime();

// 200 agents on a mesh of 32 x 32 unit polygons in rows that walk in turn east and west through each
// other; one timed iteration is 100 updates of 0.02 s from the same start.
constexpr int kCrowdUpdates = 100;
constexpr float kCrowdDelta = 0.02f;

// At an acceleration of 8 the top speed of 3.5 takes about 0.44 s, some 22 of the 100 updates, so
// a run covers both starting up and walking.
CrowdAgentParams CrowdBenchmarkParams()
{
    CrowdAgentParams params;
    params.radius = 0.5f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    params.flags = kCrowdObstacleAvoidance | kCrowdAutoTraverseLinks | kCrowdAutoBraking | kCrowdAutoRepath;
    params.avoidanceType = 4;
    return params;
}

struct EngineCrowdScene
{
    NavMesh mesh;
    std::vector<uint8_t> tile = MakeGridTile(0, 0, kCrowdCells, kCrowdCells, 1, 0, true);
    // Declared after the mesh, so the crowd is destroyed before the mesh it was set up to query.
    CrowdManager crowd;
    std::vector<CrowdHandle> agents;

    EngineCrowdScene()
    {
        NavMeshBuildSettings settings;
        settings.cellSize = 0.25f;
        settings.tileSize = 4 * kCrowdCells;
        const int32_t surface = mesh.AddSurface(1, settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        NavMeshPolyRef ref = 0;
        mesh.AddTile(tile.data(), int32_t(tile.size()), 0, surface, &ref);
        crowd.Initialize(kCrowdAgents);
        crowd.InitQueries(&mesh, nullptr, 4096);
    }
    // Puts the crowd back to the same start for each iteration. The old agents are removed before
    // new ones are added, since the crowd was initialised for kCrowdAgents at once; on the first
    // call there are none to remove.
    void Restart()
    {
        for (CrowdHandle agent : agents)
            crowd.RemoveAgent(agent);
        agents.clear();
        for (int i = 0; i < kCrowdAgents; ++i)
        {
            float x, z, toX;
            CrowdStartAndGoal(i, x, z, toX);
            const CrowdHandle agent =
                crowd.AddAgent(Vector3f(x, 0, z), 0xFFFFFFFFu, 0, CrowdBenchmarkParams());
            crowd.RequestAgentDestination(agent, Vector3f(toX, 0, z));
            agents.push_back(agent);
        }
    }
};

void BM_UpdateCrowd(benchmark::State& state)
{
    // The library may call this function several times to settle on an iteration count; a static
    // scene is built for the first call alone.
    static EngineCrowdScene scene;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Restart();
        state.ResumeTiming();
        for (int update = 0; update < kCrowdUpdates; ++update)
            scene.crowd.UpdateCrowd(kCrowdDelta);
    }
    // Counts agent updates: 100 updates of 200 agents make 20,000 items per iteration.
    state.SetItemsProcessed(state.iterations() * kCrowdUpdates * kCrowdAgents);
}
BENCHMARK(BM_UpdateCrowd)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DetourCrowdUpdate(benchmark::State& state)
{
    // Restarted and updated in the same pattern as the engine's crowd, with the same number of
    // updates and time step.
    static DetourCrowdBaseline scene;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Restart();
        state.ResumeTiming();
        for (int update = 0; update < kCrowdUpdates; ++update)
            scene.Update(kCrowdDelta);
    }
    state.SetItemsProcessed(state.iterations() * kCrowdUpdates * kCrowdAgents);
}
BENCHMARK(BM_DetourCrowdUpdate)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor under the write-back: its 16 jobs doing nothing, scheduled and waited for.
void NoWrite(void*, unsigned)
{
}
void BM_WriteJobsFloor(benchmark::State& state)
{
    for (auto _ : state)
    {
        JobDoneFence fence;
        // The fence is waited for within the iteration, so scheduling and waiting are both in the
        // measured time.
        EnqueueJobForEach(&fence, &NoWrite, nullptr, 16, nullptr);
        WaitForJobFence(fence);
    }
}
BENCHMARK(BM_WriteJobsFloor)->UseRealTime();

// The floor and 50 boxes of 0.5 to 1.5 units scattered on it, half of them turned.
std::vector<NavMeshBuildSource> FloorWithBoxes()
{
    std::vector<NavMeshBuildSource> sources;
    NavMeshBuildSource floor{};
    floor.transform.SetIdentity();
    // The floor is one unit thick and centred at -0.5, which puts its top at y = 0.
    floor.transform.SetTranslate(Vector3f(0, -0.5f, 0));
    floor.size = Vector3f(20, 1, 20);
    floor.shape = kBuildSourceBox;
    sources.push_back(floor);
    for (int i = 0; i < 50; ++i)
    {
        // Shape and any other fields are taken over from the floor; transform and size are
        // replaced below.
        NavMeshBuildSource box = floor;
        const float side = 0.5f + float(i % 5) * 0.25f;
        const float angle = (i % 2) != 0 ? 0.4f : 0.0f;
        // Ten boxes in each of five rows, raised by half their side to stand on the floor. Box 23
        // has side 1.25 and stands at x = -2.8, z = 0. The quaternion takes half the angle, so the
        // odd boxes are turned by 0.8 radians.
        box.transform.SetTR(Vector3f(float(i % 10) * 1.9f - 8.5f, side * 0.5f, float(i / 10) * 3.6f - 7.2f),
                            Quaternionf(0, std::sin(angle), 0, std::cos(angle)));
        box.size = Vector3f(side, side, side);
        sources.push_back(box);
    }
    return sources;
}

// A centre and half sizes: the bounds reach 15 units from the origin in x and z, past the floor's
// edge at 10.
const AABB kFloorBounds(Vector3f(0, 0, 0), Vector3f(15, 10, 15));

void BM_BuildFloorTiles(benchmark::State& state)
{
    const std::vector<NavMeshBuildSource> sources = FloorWithBoxes();
    const NavMeshBuildSettings settings;
    size_t tiles = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new data object for each iteration keeps tiles from an earlier build out of this one.
        // Creating and destroying it is not timed.
        NavMeshData* data = static_cast<NavMeshData*>(
            Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
        state.ResumeTiming();
        RunNavMeshBuild(data, settings, sources.data(), sources.size(), kFloorBounds);
        state.PauseTiming();
        // The count is read before the data is destroyed; the counter shows that of the last
        // build.
        tiles = data->GetNavMeshTiles().size();
        Object::DestroyAndFree(data);
        state.ResumeTiming();
    }
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_BuildFloorTiles)->UseRealTime()->Unit(benchmark::kMillisecond);

// The boxes' triangles as the build makes them, all twelve of each box, in world space.
void FloorTriangles(const std::vector<NavMeshBuildSource>& sources, std::vector<float>& verts,
                    std::vector<int>& tris)
{
    // The indices rely on the corner numbering in the loop below, where each bit of k picks the
    // negative side of one axis.
    static const int kBoxTris[36] = {0, 1, 2, 3, 2, 1, 4, 0, 6, 6, 0, 2, 5, 1, 4, 4, 1, 0,
                                     7, 3, 1, 7, 1, 5, 5, 4, 7, 7, 4, 6, 7, 2, 3, 7, 6, 2};
    for (const NavMeshBuildSource& s : sources)
    {
        // Indices are offset by the vertices already present, so the second box starts at 8. The
        // floor and 50 boxes come to 408 vertices and 612 triangles.
        const int base = int(verts.size() / 3);
        const Vector3f h = s.size * 0.5f;
        for (int k = 0; k < 8; ++k)
        {
            // Corner 5 has bits 1 and 4 set, which gives (-h.x, h.y, -h.z) before the transform.
            const Vector3f p = s.transform.MultiplyPoint3(
                Vector3f((k & 1) != 0 ? -h.x : h.x, (k & 2) != 0 ? -h.y : h.y, (k & 4) != 0 ? -h.z : h.z));
            verts.insert(verts.end(), {p.x, p.y, p.z});
        }
        for (int t : kBoxTris)
            tris.push_back(base + t);
    }
}

void BM_RecastFloorTiles(benchmark::State& state)
{
    const std::vector<NavMeshBuildSource> sources = FloorWithBoxes();
    std::vector<float> verts;
    std::vector<int> tris;
    FloorTriangles(sources, verts, tris);
    const int triCount = int(tris.size() / 3);
    float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
    // The coordinates lie flat in x, y, z order, so the index modulo 3 names the axis.
    for (size_t i = 0; i < verts.size(); ++i)
    {
        bmin[i % 3] = std::min(bmin[i % 3], verts[i]);
        bmax[i % 3] = std::max(bmax[i % 3], verts[i]);
    }
    // Default settings are used on both sides; here they go through validation before the shared
    // tile configuration is derived from them.
    const NavMeshTileConfig base =
        ComputeBaseTileConfig(ValidateNavMeshBuildSettings(NavMeshBuildSettings()), bmin, bmax);
    const float width = float(base.tileSize) * base.cs;
    std::vector<unsigned char> areas(static_cast<size_t>(triCount));
    // With false the context keeps no log and no timers, so they add little to the measured time.
    rcContext ctx(false);
    for (auto _ : state)
    {
        // Rounding down instead of towards zero matters left of the origin: with bounds from -10
        // to 10 and a tile width of 16, tiles -1 and 0 are visited, where truncation would start
        // at 0.
        for (int z = int(std::floor(base.bmin[2] / width)); z <= int(std::floor(base.bmax[2] / width)); ++z)
            for (int x = int(std::floor(base.bmin[0] / width)); x <= int(std::floor(base.bmax[0] / width));
                 ++x)
            {
                NavMeshTileConfig cfg;
                if (!ComputeTileConfig(cfg, x, z, base))
                    continue;
                rcHeightfield* hf = rcAllocHeightfield();
                rcCompactHeightfield* chf = rcAllocCompactHeightfield();
                rcContourSet* cset = rcAllocContourSet();
                rcPolyMesh* pmesh = rcAllocPolyMesh();
                rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
                rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
                // rcMarkWalkableTriangles writes just the triangles flat enough to walk on, so the
                // rest must hold 0, the unwalkable area, beforehand.
                std::fill(areas.begin(), areas.end(), 0);
                rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), int(verts.size() / 3),
                                        tris.data(), triCount, areas.data());
                rcRasterizeTriangles(&ctx, verts.data(), int(verts.size() / 3), tris.data(), areas.data(),
                                     triCount, *hf, cfg.walkableClimb);
                // The filters change the rasterised spans, so they have to run before the compact
                // heightfield is built from them. Erosion by the agent's radius then works on the
                // compact form and must come before the regions, or these would reach up to the
                // walls.
                rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
                rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
                rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
                rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
                rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
                // Monotone partitioning needs no distance field, which is why none is built first.
                rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, 0);
                rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset,
                                RC_CONTOUR_TESS_WALL_EDGES);
                // A tile without contours skips both meshes. The detail mesh samples heights from
                // the compact heightfield, so that is freed after this step.
                if (cset->nconts > 0 && rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
                    rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                                          *dmesh);
                benchmark::DoNotOptimize(dmesh->ntris);
                // Freed on either branch, inside the timed loop, so allocation and release count
                // towards each tile.
                rcFreeHeightField(hf);
                rcFreeCompactHeightfield(chf);
                rcFreeContourSet(cset);
                rcFreePolyMesh(pmesh);
                rcFreePolyMeshDetail(dmesh);
            }
    }
}
BENCHMARK(BM_RecastFloorTiles)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    StartBenchmarkMessages(registry);
    // The job queue comes before the manager and goes after it, so it exists for as long as the
    // manager does.
    CreateJobSystemQueue();
    SetPlayModeActive(true);
    CreateNavMeshManager();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The search on the node pool appears on both sides, which separates the cost of the engine's
    // node structures from the rest of its search.
    reporter.PrintRatios({{"BM_HeightQueryWithNodes", "BM_HeightQueryFullScan"},
                          {"BM_PathSearchEngine", "BM_PathSearchPlainAStar"},
                          {"BM_PathSearchEngine", "BM_PathSearchPlainAStarOnNodePool"},
                          {"BM_PathSearchPlainAStarOnNodePool", "BM_PathSearchPlainAStar"},
                          // Runs timed in real time carry the suffix in their names.
                          {"BM_WriteAgentTransforms/real_time", "BM_SetPositionLoop/real_time"},
                          {"BM_WriteJobsFloor/real_time", "BM_SetPositionLoop/real_time"},
                          {"BM_WriteAnnounceFloor/real_time", "BM_SetPositionLoop/real_time"},
                          {"BM_UpdateCrowd/real_time", "BM_DetourCrowdUpdate/real_time"},
                          {"BM_BuildFloorTiles/real_time", "BM_RecastFloorTiles/real_time"}});
    benchmark::Shutdown();
    // The scene's objects go with the process; the manager and the jobs end first.
    DestroyNavMeshManager();
    DestroyJobSystemQueue();
    return 0;
}
