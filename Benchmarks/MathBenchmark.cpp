// Matrix, vertex-stream and skinning kernels side by side with plain scalar loops doing the same work.
#include "Runtime/Core/Math/Kernels/MatrixKernels.h"
#include "Runtime/Core/Math/Kernels/SkinningKernels.h"
#include "Runtime/Core/Math/Kernels/VertexTransformKernels.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include "Benchmarks/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Builds a translate, rotate and scale matrix that varies with the seed. The quaternion has to be
// normalised because its raw length is not one: for seed 1 it is the square root of 2.13, about
// 1.46. Its w of 1 keeps that length above zero for any finite seed, including the 0 used for the
// first bone.
Matrix4x4f SomeMatrix(float seed)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(seed, 2.0f, -seed), Normalize(Quaternionf(seed, 0.3f, -0.2f, 1.0f)),
             Vector3f(1.1f, 0.9f, 1.0f));
    return m;
}

// Computes a times b one column at a time, each element being the dot product of a row of a and a
// column of b. The result must be a different object from both inputs: elements are stored while
// later ones still read a and b, so multiplying in place would mix new values into the sums.
void ScalarMultiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r)
        {
            float v = 0.0f;
            for (int k = 0; k < 4; ++k)
                v += a.Get(r, k) * b.Get(k, j);
            out.Get(r, j) = v;
        }
}

// Both the batched product and its scalar loop use this count for array sizes and for the reported
// item total, so their rates compare directly.
const int kMatrixCount = 1024;
const int kVertexCount = 4096;

void BM_MultiplyMatrices4x4(benchmark::State& state)
{
    Matrix4x4f a = SomeMatrix(1.0f), b = SomeMatrix(2.0f), out;
    for (auto _ : state)
    {
        // Makes the compiler assume the input may have changed. Without it the product of two
        // constant matrices could be computed once and moved out of the loop.
        benchmark::DoNotOptimize(a);
        MultiplyMatrices4x4(a, b, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MultiplyMatrices4x4);

void BM_MultiplyMatrices4x4_ScalarLoop(benchmark::State& state)
{
    Matrix4x4f a = SomeMatrix(1.0f), b = SomeMatrix(2.0f), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        ScalarMultiply(a, b, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MultiplyMatrices4x4_ScalarLoop);

void BM_MultiplyMatrixPairs4x4(benchmark::State& state)
{
    std::vector<Matrix4x4f> a(kMatrixCount, SomeMatrix(1.0f)), b(kMatrixCount, SomeMatrix(2.0f)),
        out(kMatrixCount);
    for (auto _ : state)
    {
        MultiplyMatrixPairs4x4(a.data(), b.data(), out.data(), kMatrixCount);
        // Forces the stores into the output array to count as observed in each iteration, so they
        // can't be dropped as dead writes.
        benchmark::ClobberMemory();
    }
    // Counts single matrix products rather than batches, so the reported rate is per product.
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MultiplyMatrixPairs4x4);

void BM_MultiplyMatrixPairs4x4_ScalarLoop(benchmark::State& state)
{
    std::vector<Matrix4x4f> a(kMatrixCount, SomeMatrix(1.0f)), b(kMatrixCount, SomeMatrix(2.0f)),
        out(kMatrixCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrixCount; ++i)
            ScalarMultiply(a[i], b[i], out[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MultiplyMatrixPairs4x4_ScalarLoop);

// Position, normal, 8 extra bytes and a tangent: the 48-byte layout of row 2, column 2.
struct Vertex
{
    float position[3];
    float normal[3];
    // Starts at byte 24, after two groups of three floats, and is carried through unchanged by the
    // scalar loop.
    float uv[2];
    // Starts at byte 32. Only x, y and z are a direction to transform; w is a sign that has to be
    // copied as it is.
    float tangent[4];
};

std::vector<Vertex> MakeVertices()
{
    std::vector<Vertex> v(kVertexCount);
    // Positions differ from vertex to vertex while the other attributes are constant. Vertex 0
    // gets position (0, 1, 0).
    for (int i = 0; i < kVertexCount; ++i)
        v[i] = {{std::sin(i * 0.1f), std::cos(i * 0.2f), i * 0.01f}, {0, 1, 0}, {0.5f, 0.25f}, {1, 0, 0, -1}};
    return v;
}

void BM_VertexTransformKernel(benchmark::State& state)
{
    const std::vector<Vertex> in = MakeVertices();
    std::vector<Vertex> out(kVertexCount);
    const Matrix4x4f m = SomeMatrix(3.0f);
    for (auto _ : state)
    {
        // The input is given as a begin and end pointer, the end being one past the last vertex.
        // The uv and tangent pointers are those of the first vertex, and the stride is the full 48
        // bytes, so the struct layout and the chosen table entry must change together.
        VertexTransformKernels[2][2](in.data(), in.data() + kVertexCount, in[0].uv, m, out.data(),
                                     sizeof(Vertex), in[0].tangent);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_VertexTransformKernel);

void BM_VertexTransform_ScalarLoop(benchmark::State& state)
{
    const std::vector<Vertex> in = MakeVertices();
    std::vector<Vertex> out(kVertexCount);
    const Matrix4x4f m = SomeMatrix(3.0f);
    for (auto _ : state)
    {
        for (int i = 0; i < kVertexCount; ++i)
        {
            // A position takes the matrix translation, while the normal and tangent below are
            // directions and must not. All three results are stored as they come, without
            // renormalising.
            const Vector3f p =
                m.MultiplyPoint3(Vector3f(in[i].position[0], in[i].position[1], in[i].position[2]));
            const Vector3f n = m.MultiplyVector3(Vector3f(in[i].normal[0], in[i].normal[1], in[i].normal[2]));
            const Vector3f t =
                m.MultiplyVector3(Vector3f(in[i].tangent[0], in[i].tangent[1], in[i].tangent[2]));
            Vertex& o = out[i];
            // Copies three packed floats, 12 bytes, out of the vector type.
            std::memcpy(o.position, &p, 12);
            std::memcpy(o.normal, &n, 12);
            std::memcpy(o.uv, in[i].uv, 8);
            std::memcpy(o.tangent, &t, 12);
            o.tangent[3] = in[i].tangent[3];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_VertexTransform_ScalarLoop);

// The skinning layout has no uv, so a vertex takes 40 bytes instead of 48.
struct SkinVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
};

// Holds identical inputs for the kernel and the scalar loop. Everything is sized and filled in the
// constructor, which keeps the setup outside the timed loops.
struct SkinningData
{
    SkinningData() : bones(32), in(kVertexCount), out(kVertexCount), weights(kVertexCount)
    {
        for (int b = 0; b < 32; ++b)
            bones[b] = SomeMatrix(b * 0.1f);
        // The four weights sum to one, so blending needs no division. The offsets 0, 7, 13 and 21
        // stay distinct modulo 32, giving every vertex four different bones: vertex 30 uses bones
        // 30, 5, 11 and 19.
        for (int i = 0; i < kVertexCount; ++i)
        {
            in[i] = {{std::sin(i * 0.1f), std::cos(i * 0.2f), i * 0.01f}, {0, 1, 0}, {1, 0, 0, 1}};
            weights[i] = {{0.4f, 0.3f, 0.2f, 0.1f}, {i % 32, (i + 7) % 32, (i + 13) % 32, (i + 21) % 32}};
        }
    }
    std::vector<Matrix4x4f> bones;
    std::vector<SkinVertex> in, out;
    std::vector<BoneWeights4> weights;
};

void BM_Skin4BonesNormalTangent(benchmark::State& state)
{
    SkinningData d;
    for (auto _ : state)
    {
        SkinVertices4BonesNormalTangent(d.bones.data(), d.in.data(), d.in.data() + kVertexCount,
                                        d.weights.data(), d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_Skin4BonesNormalTangent);

void BM_Skin4BonesNormalTangent_ScalarLoop(benchmark::State& state)
{
    SkinningData d;
    for (auto _ : state)
    {
        for (int i = 0; i < kVertexCount; ++i)
        {
            const BoneWeights4& w = d.weights[i];
            // Blends the four bone matrices element by element and then transforms once with the
            // result. As the transform is linear in the matrix, this equals the weighted sum of
            // four separately transformed vectors, up to rounding.
            Matrix4x4f b;
            for (int e = 0; e < 16; ++e)
                b[e] = d.bones[w.boneIndex[0]][e] * w.weight[0] + d.bones[w.boneIndex[1]][e] * w.weight[1] +
                       d.bones[w.boneIndex[2]][e] * w.weight[2] + d.bones[w.boneIndex[3]][e] * w.weight[3];
            const SkinVertex& v = d.in[i];
            SkinVertex& o = d.out[i];
            const Vector3f p = b.MultiplyPoint3(Vector3f(v.position[0], v.position[1], v.position[2]));
            const Vector3f n = b.MultiplyVector3(Vector3f(v.normal[0], v.normal[1], v.normal[2]));
            const Vector3f t = b.MultiplyVector3(Vector3f(v.tangent[0], v.tangent[1], v.tangent[2]));
            std::memcpy(o.position, &p, 12);
            std::memcpy(o.normal, &n, 12);
            std::memcpy(o.tangent, &t, 12);
            // The w component bypasses the blended matrix, as the memcpy above writes only x, y
            // and z.
            o.tangent[3] = v.tangent[3];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_Skin4BonesNormalTangent_ScalarLoop);
} // namespace

// The ratios can be printed only after the run has passed its results to the reporter. Each pair
// names the kernel first and its scalar baseline second; the names are plain strings, so renaming
// a benchmark function means changing its string here too.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_MultiplyMatrices4x4", "BM_MultiplyMatrices4x4_ScalarLoop"},
                          {"BM_MultiplyMatrixPairs4x4", "BM_MultiplyMatrixPairs4x4_ScalarLoop"},
                          {"BM_VertexTransformKernel", "BM_VertexTransform_ScalarLoop"},
                          {"BM_Skin4BonesNormalTangent", "BM_Skin4BonesNormalTangent_ScalarLoop"}});
    benchmark::Shutdown();
    return 0;
}
