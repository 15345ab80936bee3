#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/HeightMesh/HeightMeshQuery.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

// The height query over one detailed tile of 4,096 triangles, walked through its bounding-volume nodes,
// against the same tile scanned triangle by triangle.
namespace
{
const int kQuadsX = 64;
const int kQuadsZ = 32;
const int kLeafTriangles = 4;
const int kPointCount = 256;

float GroundHeight(float x, float z)
{
    return std::sin(x * 0.3f) * 0.5f + std::cos(z * 0.2f) * 0.25f;
}

struct TriangleBox
{
    Vector3f min, max, centre;
};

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
    HeightMeshBVNode node{boxes[order[first]].min, boxes[order[first]].max, 0, 0};
    for (size_t i = first; i < last; ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            node.min[axis] = std::min(node.min[axis], boxes[order[i]].min[axis]);
            node.max[axis] = std::max(node.max[axis], boxes[order[i]].max[axis]);
        }
    if (last - first <= size_t(kLeafTriangles))
    {
        node.index = int32_t(first);
        node.count = int32_t(last - first);
        nodes.push_back(node);
        return;
    }
    const size_t at = nodes.size();
    nodes.push_back(node);
    const int axis = node.max.x - node.min.x >= node.max.z - node.min.z ? 0 : 2;
    const size_t middle = first + (last - first) / 2;
    std::nth_element(order.begin() + first, order.begin() + middle, order.begin() + last,
                     [&](uint32_t a, uint32_t b) { return boxes[a].centre[axis] < boxes[b].centre[axis]; });
    BuildNodes(boxes, order, first, middle, nodes);
    BuildNodes(boxes, order, middle, last, nodes);
    nodes[at].index = -int32_t(nodes.size() - at);
}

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
    tile.bounds = AABB((mn + mx) * 0.5f, (mx - mn) * 0.5f);
    return tile;
}

// Points spread over the tile, a little above the ground.
std::vector<Vector3f> QueryPoints()
{
    std::vector<Vector3f> points;
    uint32_t seed = 12345;
    for (int i = 0; i < kPointCount; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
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
        Vector3f p = points[next];
        next = (next + 1) % points.size();
        found += query.SetPositionHeight(p) ? 1 : 0;
        benchmark::DoNotOptimize(p);
    }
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
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_HeightQueryWithNodes", "BM_HeightQueryFullScan"}});
    benchmark::Shutdown();
    return 0;
}
