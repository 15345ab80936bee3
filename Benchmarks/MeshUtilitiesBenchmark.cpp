/*
 * Times three engine mesh routines next to plain counterparts and prints the ratio of each pair.
 * The benchmarks build their input before the timed loop, so only the routine itself is measured,
 * and both sides of the normals pair and of the transform pair take their data from the same
 * generator. The main function starts the runtime before the benchmarks run, since one of them
 * creates a Mesh object, and afterwards hands the reporter the names to compare.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshChannelAccess.h"
#include "Runtime/Meshes/Mesh/MeshNormals.h"
#include "Runtime/Meshes/Rendering/BatchedVertexTransform.h"

#include <cmath>
#include <cstring>
#include <vector>

// Mesh utilities against plain code: smooth normals of a 256 x 256-vertex grid against the same sums
// written as a plain loop; the batch transform of 65,535 vertices with position, normal and tangent
// against a per-vertex matrix loop; 65,535 positions set through the script-facing setter against a
// memcpy of their bytes.

namespace
{
const uint32_t kGridSide = 256;
const uint32_t kBatchVertices = 65535;

struct Grid
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
};

Grid MakeGrid()
{
    Grid grid;
    for (uint32_t y = 0; y < kGridSide; ++y)
        for (uint32_t x = 0; x < kGridSide; ++x)
            grid.positions.push_back(Vector3f(float(x), std::sin(x * 0.1f) * std::cos(y * 0.13f), float(y)));
    // The last row and column start no cell, so 255 x 255 cells give 130,050 triangles.
    for (uint32_t y = 0; y + 1 < kGridSide; ++y)
        for (uint32_t x = 0; x + 1 < kGridSide; ++x)
        {
            // For x = 0, y = 0 this gives a = 0, b = 1, c = 256, d = 257, hence triangles (0, 256,
            // 1) and (1, 256, 257). With this winding the cross product in the plain loop points
            // towards +y for both.
            const uint32_t a = y * kGridSide + x, b = a + 1, c = a + kGridSide, d = c + 1;
            grid.indices.insert(grid.indices.end(), {a, c, b, b, c, d});
        }
    return grid;
}

void BM_ComputeVertexNormalsGrid256(benchmark::State& state)
{
    Grid grid = MakeGrid();
    std::vector<Vector3f> normals(grid.positions.size());
    // Both iterators step 12 bytes, the size of three packed floats. The vectors are not resized
    // afterwards, so the raw pointers stay valid through the loop.
    const StrideIterator positions{reinterpret_cast<uint8_t*>(grid.positions.data()), 12};
    const StrideIterator out{reinterpret_cast<uint8_t*>(normals.data()), 12};
    for (auto _ : state)
    {
        ComputeVertexNormals(positions, grid.indices.data(), uint32_t(grid.positions.size()),
                             uint32_t(grid.indices.size() / 3), out);
        benchmark::DoNotOptimize(normals.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComputeVertexNormalsGrid256)->Unit(benchmark::kMicrosecond);

void BM_PlainNormalsGrid256(benchmark::State& state)
{
    Grid grid = MakeGrid();
    std::vector<Vector3f> normals(grid.positions.size());
    for (auto _ : state)
    {
        // The sums are accumulated in place, so they must start from zero in each iteration;
        // otherwise the unit normals of the previous one would be added in.
        for (Vector3f& n : normals)
            n = Vector3f(0, 0, 0);
        for (size_t t = 0; t < grid.indices.size(); t += 3)
        {
            const uint32_t i0 = grid.indices[t], i1 = grid.indices[t + 1], i2 = grid.indices[t + 2];
            const Vector3f p0 = grid.positions[i0];
            // The cross product is left at its full length, twice the triangle's area, so larger
            // triangles weigh more in the sum.
            const Vector3f n = Cross(grid.positions[i1] - p0, grid.positions[i2] - p0);
            normals[i0] = normals[i0] + n;
            normals[i1] = normals[i1] + n;
            normals[i2] = normals[i2] + n;
        }
        for (Vector3f& n : normals)
        {
            const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
            // A vertex whose sum is zero keeps the zero vector instead of being divided by a zero
            // length.
            if (squared != 0.0f)
                n = n * (1.0f / std::sqrt(squared));
        }
        benchmark::DoNotOptimize(normals.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainNormalsGrid256)->Unit(benchmark::kMicrosecond);

// The fields pack to 40 bytes, with the normal at byte 12 and the tangent at byte 24; the batch
// transform below is given these offsets as plain numbers.
struct BatchVertex
{
    Vector3f position;
    Vector3f normal;
    float tangent[4];
};

std::vector<BatchVertex> MakeBatchVertices()
{
    std::vector<BatchVertex> vertices(kBatchVertices);
    for (uint32_t v = 0; v < kBatchVertices; ++v)
    {
        // The angle runs from 0 to about 65.5 radians, a little over ten turns. Normal and tangent
        // are unit vectors at right angles to each other.
        const float a = float(v) * 0.001f;
        vertices[v] = BatchVertex{Vector3f(std::cos(a), float(v % 7), std::sin(a)),
                                  Vector3f(std::cos(a), 0, std::sin(a)),
                                  {-std::sin(a), 0, std::cos(a), 1}};
    }
    return vertices;
}

Matrix4x4f BatchMatrix()
{
    Matrix4x4f m;
    // Seven of the sixteen elements are not assigned below and rely on this clearing.
    std::memset(&m, 0, sizeof(m));
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    m[0] = c;
    m[2] = -s;
    m[5] = 1.5f;
    m[8] = s;
    m[10] = c;
    // Elements 12 to 14 hold the translation (4, -2, 7); the upper part turns by 0.3 radians about
    // y and stretches y by 1.5.
    m[12] = 4;
    m[13] = -2;
    m[14] = 7;
    m[15] = 1;
    return m;
}

void BM_TransformVertices65535(benchmark::State& state)
{
    const std::vector<BatchVertex> vertices = MakeBatchVertices();
    std::vector<uint8_t> out(size_t(kBatchVertices) * sizeof(BatchVertex));
    const Matrix4x4f matrix = BatchMatrix();
    for (auto _ : state)
    {
        // The offsets 12 and 24 and the stride of 40 bytes must follow any change to BatchVertex.
        TransformVertices(out.data(), matrix, kBatchVertices, vertices.data(), 12, 24,
                          int32_t(sizeof(BatchVertex)), nullptr, 0, 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TransformVertices65535)->Unit(benchmark::kMicrosecond);

void BM_PlainMatrixLoop65535(benchmark::State& state)
{
    const std::vector<BatchVertex> vertices = MakeBatchVertices();
    std::vector<BatchVertex> out(kBatchVertices);
    const Matrix4x4f matrix = BatchMatrix();
    for (auto _ : state)
    {
        for (uint32_t v = 0; v < kBatchVertices; ++v)
        {
            const BatchVertex& in = vertices[v];
            BatchVertex& o = out[v];
            o.position = matrix.MultiplyPoint3(in.position);
            // Directions take no translation and are not normalised again. The inputs have y = 0,
            // so the stretch along y leaves their length alone.
            o.normal = matrix.MultiplyVector3(in.normal);
            const Vector3f t = matrix.MultiplyVector3(Vector3f(in.tangent[0], in.tangent[1], in.tangent[2]));
            o.tangent[0] = t.x;
            o.tangent[1] = t.y;
            o.tangent[2] = t.z;
            o.tangent[3] = in.tangent[3];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainMatrixLoop65535)->Unit(benchmark::kMicrosecond);

void BM_SetPositions65535(benchmark::State& state)
{
    const std::vector<BatchVertex> source = MakeBatchVertices();
    std::vector<Vector3f> positions(kBatchVertices);
    for (uint32_t v = 0; v < kBatchVertices; ++v)
        positions[v] = source[v].position;
    Mesh* mesh = new (kMemGeometry, alignof(Mesh), "", 0) Mesh(kMemGeometry, kCreateObjectFromNonMainThread);
    // This first write happens outside the timing, so the loop measures writes into a mesh that
    // already holds 65,535 positions.
    mesh->SetPositions(positions.data(), kBatchVertices);
    for (auto _ : state)
    {
        WriteMeshChannel(*mesh, kVertexChannelPosition, 0, 3, positions.data(), kBatchVertices);
        benchmark::DoNotOptimize(mesh->GetGeometry().vertexData.GetData());
        benchmark::ClobberMemory();
    }
    // The label must be the one the mesh was allocated with.
    DeleteWithLabel(mesh, kMemGeometry);
}
BENCHMARK(BM_SetPositions65535)->Unit(benchmark::kMicrosecond);

void BM_MemcpyPositions65535(benchmark::State& state)
{
    std::vector<Vector3f> positions(kBatchVertices, Vector3f(1, 2, 3));
    std::vector<Vector3f> out(kBatchVertices);
    for (auto _ : state)
    {
        std::memcpy(out.data(), positions.data(), positions.size() * sizeof(Vector3f));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyPositions65535)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The pairs are matched by text, so a renamed benchmark has to be renamed here as well.
    reporter.PrintRatios({{"BM_ComputeVertexNormalsGrid256", "BM_PlainNormalsGrid256"},
                          {"BM_TransformVertices65535", "BM_PlainMatrixLoop65535"},
                          {"BM_SetPositions65535", "BM_MemcpyPositions65535"}});
    benchmark::Shutdown();
    return 0;
}
