/*
 * Checks blend shapes and bone skinning against results worked out by hand or by a plain scalar
 * loop. BlendFixture supplies three vertices with small shape deltas, MakeKernelInputs supplies a
 * palette and influences, and ReferenceSkin computes what the bones should give. A skin job is
 * created, gets its palette or blend weights copied in and its other pointers set to buffers the
 * test owns, is run, and is then released by the test or by RunSkinJob. Those buffers must live
 * until the run ends; the output stays in the test's own memory after the job is gone.
 */
#include "Runtime/Meshes/Mesh/BlendShapeData.h"
#include "Runtime/Meshes/Skinning/BlendShapeApplication.h"
#include "Runtime/Meshes/Skinning/SkinJob.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// A small deterministic source of values in [-1, 1).
struct Numbers
{
    uint32_t state = 12345;
    float Next()
    {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each platform and
        // each run.
        state = state * 1664525u + 1013904223u;
        // The shift keeps 24 bits, which a float holds exactly. Dividing by 2^23 gives 0 up to
        // just below 2, and subtracting 1 centres that on zero.
        return float(state >> 8) / float(1u << 23) - 1.0f;
    }
};

// fullWeights holds, in ascending order, the weight at which each frame applies fully. expected
// lists the frame and weight pairs in the order the callback must receive them.
struct FrameCase
{
    std::vector<float> fullWeights;
    float weight;
    std::vector<std::pair<int, float>> expected;
};

TEST(BlendShapeFrames, SelectionFollowsTheFullWeights)
{
    // Between two frames the weight is shared by distance: 75 between 50 and 100 gives (75 - 50) /
    // 50 = 0.5 to the later frame and the rest to the earlier. Below the first frame the weight is
    // divided by that frame's full weight, 25 / 50 = 0.5. Exactly on an inner frame both
    // neighbours are still reported, the later one with weight 0.
    const FrameCase cases[] = {
        {{100}, 50, {{0, 0.5f}}},
        {{100}, 150, {{0, 1.5f}}},
        {{50, 100}, 75, {{0, 0.5f}, {1, 0.5f}}},
        {{50, 100}, 25, {{0, 0.5f}}},
        {{50, 100}, 50, {{0, 1.0f}, {1, 0.0f}}},
        {{50, 100}, 100, {{1, 1.0f}}},
        // Past the last frame: that frame, at a weight the application clamps to 1.
        {{50, 100}, 130, {{1, 1.3f}}},
        {{10, 20, 40}, 30, {{1, 0.5f}, {2, 0.5f}}},
    };
    for (const FrameCase& c : cases)
    {
        std::vector<std::pair<int, float>> got;
        SelectBlendShapeFrames(c.fullWeights.data(), 0, int32_t(c.fullWeights.size()), c.weight,
                               [&](int32_t frame, float w) { got.emplace_back(frame, w); });
        // Stops the test on a wrong count, because the loop below indexes expected by the size of
        // got.
        ASSERT_EQ(got.size(), c.expected.size()) << c.weight;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].first, c.expected[i].first) << c.weight;
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-6f) << c.weight;
        }
    }
}

// Three vertices of position, normal and tangent; channel 0 has frames at 50 and 100, channel 1 one frame
// without normals at 100.
struct BlendFixture
{
    BlendFixture() : data(kMemTempAlloc)
    {
        // Ten floats per vertex, each equal to its own index in the array, which makes a misplaced
        // read easy to recognise.
        for (int v = 0; v < 3; ++v)
            for (int f = 0; f < 10; ++f)
                source.push_back(float(v * 10 + f));
        auto addShape = [&](std::vector<BlendShapeVertex> vertices, bool normals, bool tangents) {
            MeshBlendShape shape;
            // Must be read before the vertices are appended: it is the place in the shared array
            // where this shape's run begins.
            shape.firstVertex = uint32_t(data.vertices.size());
            shape.vertexCount = uint32_t(vertices.size());
            shape.hasNormals = normals;
            shape.hasTangents = tangents;
            for (const BlendShapeVertex& v : vertices)
                data.vertices.push_back(v);
            data.shapes.push_back(shape);
        };
        BlendShapeVertex a;
        a.vertex = Vector3f(1, 0, 0);
        a.normal = Vector3f(0, 1, 0);
        a.tangent = Vector3f(0, 0, 1);
        a.index = 1;
        // Copies a's normal and tangent too. Both frames of channel 0 therefore change vertex 1's
        // normal and tangent alike, and half of each frame adds up to one whole change.
        BlendShapeVertex b = a;
        b.vertex = Vector3f(0, 2, 0);
        b.index = 1;
        BlendShapeVertex c = a;
        c.vertex = Vector3f(0, 0, 4);
        // A marker: the shape is added with hasNormals false, so these eights must never reach the
        // output.
        c.normal = Vector3f(8, 8, 8);
        c.index = 2;
        addShape({a}, true, true);
        addShape({b}, true, true);
        addShape({c}, false, false);
        MeshBlendShapeChannel first;
        // frameIndex counts into the shapes and the full weights alike. Channel 0 owns entries 0
        // and 1, channel 1 owns entry 2, so the two arrays must keep the same order.
        first.frameIndex = 0;
        first.frameCount = 2;
        MeshBlendShapeChannel second;
        second.frameIndex = 2;
        second.frameCount = 1;
        data.channels.push_back(first);
        data.channels.push_back(second);
        for (float w : {50.0f, 100.0f, 100.0f})
            data.fullWeights.push_back(w);
        inputs.vertices = source.data();
        // Bytes per vertex: 12 for the position, 12 for the normal and 16 for the four-float
        // tangent.
        inputs.stride = 40;
        inputs.normalOffset = 12;
        inputs.tangentOffset = 24;
        inputs.hasNormals = true;
        inputs.hasTangents = true;
        inputs.vertexCount = 3;
        // inputs points into this object's own source and data, so a copied fixture would still
        // refer to the one it was copied from.
        inputs.shapes = &data;
    }

    // inputs.weights points at the parameter and is valid only during this call; a test that uses
    // inputs directly has to set it first. The output starts at -1, a value the source lacks, so
    // floats left unwritten stand out.
    std::vector<float> Apply(std::vector<float> weights)
    {
        inputs.weights = weights.data();
        inputs.channelCount = int32_t(weights.size());
        std::vector<float> out(source.size(), -1.0f);
        ApplyBlendShapes(inputs, out.data());
        return out;
    }

    std::vector<float> source;
    BlendShapeData data;
    BlendShapeInputs inputs;
};

TEST(BlendShapeApplication, ChannelsAddTheirWeightedFrames)
{
    BlendFixture f;
    struct Case
    {
        std::vector<float> weights;
        // Changes against the source: {float index, added value}.
        std::vector<std::pair<int, float>> changes;
    };
    // Vertex 1 has its position at floats 10 to 12, its normal at 13 to 15 and its tangent from
    // 16. At weight 75, float 10 gains 1 * 0.5 from frame 0, float 11 gains 2 * 0.5 from frame 1,
    // and floats 14 and 18 gain 0.5 from each.
    const Case cases[] = {
        // Half of frame 0 and half of frame 1.
        {{75, 0}, {{10, 0.5f}, {11, 1.0f}, {14, 1.0f}, {18, 1.0f}}},
        // Half of frame 0 alone.
        {{25, 0}, {{10, 0.5f}, {14, 0.5f}, {18, 0.5f}}},
        // Beyond the last frame: frame 1 fully.
        {{400, 0}, {{11, 2.0f}, {14, 1.0f}, {18, 1.0f}}},
        {{0.00005f, 0}, {}},
        // A shape without normals moves positions only.
        {{0, 50}, {{22, 2.0f}}},
        // Weights past the channel count are ignored.
        {{0, 0, 100}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> expected = f.source;
        for (auto [index, delta] : c.changes)
            expected[size_t(index)] += delta;
        const std::vector<float> got = f.Apply(c.weights);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-5f) << "weight " << c.weights[0] << "/" << c.weights[1] << " at " << i;
    }
}

TEST(BlendShapeApplication, FourVerticesByIndex)
{
    BlendFixture f;
    std::vector<float> weights = {75, 100};
    f.inputs.weights = weights.data();
    f.inputs.channelCount = 2;
    // Vertex 1 appears twice, so both of its lanes must receive the same change.
    const uint32_t indices[4] = {0, 1, 2, 1};
    float positions[12] = {};
    float normals[12] = {};
    ApplyBlendShapesToBuffers(f.inputs, indices, positions, normals);
    // The buffers hold the changes alone, not the source positions, and are laid out by component:
    // four x, then four y, then four z. Vertex 1 changes by (0.5, 1, 0), which puts 0.5 at slots 1
    // and 3 and 1 at slots 5 and 7; vertex 2's change of 4 in z is at slot 10.
    const float expectedPositions[12] = {0, 0.5f, 0, 0.5f, 0, 1.0f, 0, 1.0f, 0, 0, 4, 0};
    const float expectedNormals[12] = {0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_NEAR(positions[i], expectedPositions[i], 1e-6f) << i;
        EXPECT_NEAR(normals[i], expectedNormals[i], 1e-6f) << i;
    }
}

// The same math written out plainly, for comparison.
void ReferenceSkin(const std::vector<Matrix4x4f>& palette, int bones, const void* influences, int channels,
                   const float* in, float* out, int count, int strideFloats)
{
    for (int v = 0; v < count; ++v)
    {
        // The bones' matrices are summed by weight first and the vertex is transformed once by the
        // result.
        float m[16] = {};
        auto add = [&](int32_t bone, float w) {
            for (int k = 0; k < 16; ++k)
                m[k] += palette[size_t(bone)].m_Data[k] * w;
        };
        // The bone count decides the type behind influences: a bare index with an implied weight
        // of 1, or a record of two or four weights and indices. A count that does not match the
        // array would misread it.
        if (bones == 1)
            add(static_cast<const int32_t*>(influences)[v], 1.0f);
        else if (bones == 2)
            for (int i = 0; i < 2; ++i)
                add(static_cast<const BoneWeights2*>(influences)[v].boneIndex[i],
                    static_cast<const BoneWeights2*>(influences)[v].weight[i]);
        else
            for (int i = 0; i < 4; ++i)
                add(static_cast<const BoneWeights4*>(influences)[v].boneIndex[i],
                    static_cast<const BoneWeights4*>(influences)[v].weight[i]);
        const float* s = in + v * strideFloats;
        float* d = out + v * strideFloats;
        // Matrices are stored by column, with the translation in elements 12 to 14. Only positions
        // take it; normals and tangents go through the same 3x3 part and are not normalised
        // afterwards.
        auto rotate = [&](const float* x, float* y, bool translate) {
            for (int r = 0; r < 3; ++r)
                y[r] = m[r] * x[0] + m[4 + r] * x[1] + m[8 + r] * x[2] + (translate ? m[12 + r] : 0.0f);
        };
        rotate(s, d, true);
        if (channels >= 1)
            rotate(s + 3, d + 3, false);
        if (channels == 2)
        {
            rotate(s + 6, d + 6, false);
            // The tangent's fourth float is no direction component, so it is copied instead of
            // transformed.
            d[9] = s[9];
        }
    }
}

// The same vertices with their influences in all three forms; a run uses the one that matches its
// bone count.
struct KernelInputs
{
    std::vector<Matrix4x4f> palette;
    std::vector<int32_t> one;
    std::vector<BoneWeights2> two;
    std::vector<BoneWeights4> four;
    std::vector<float> vertices;
};

KernelInputs MakeKernelInputs(int count, int strideFloats)
{
    // The generator restarts here from its fixed state, so equal arguments give equal inputs.
    Numbers n;
    KernelInputs k;
    k.palette.resize(5);
    for (Matrix4x4f& m : k.palette)
    {
        for (float& x : m.m_Data)
            x = n.Next();
        // Keeps the matrices affine: the last row is 0, 0, 0, 1, so leaving out the fourth output
        // component loses nothing.
        m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0.0f;
        m.Get(3, 3) = 1.0f;
    }
    for (int v = 0; v < count; ++v)
    {
        const int32_t bone = int32_t(v % 5);
        k.one.push_back(bone);
        k.two.push_back(BoneWeights2{{0.75f, 0.25f}, {bone, (bone + 1) % 5}});
        // The weights add up to 1. The last bone is fixed at 4, so some vertices name a bone
        // twice: vertex 4 gets bones 4, 1, 2 and 4, and bone 4 counts with 0.4 + 0.1.
        k.four.push_back(BoneWeights4{{0.4f, 0.3f, 0.2f, 0.1f}, {bone, (bone + 2) % 5, (bone + 3) % 5, 4}});
    }
    for (int i = 0; i < count * strideFloats; ++i)
        k.vertices.push_back(n.Next() * 10.0f);
    return k;
}

TEST(DeformSkinnedMesh, MatchesAPlainLoopForEveryKernel)
{
    // Not a multiple of two or four, so a loop that works in such groups is left with a remainder.
    constexpr int kCount = 37;
    for (int channels = 0; channels < 3; ++channels)
    {
        const int strideFloats = channels == 0 ? 3 : (channels == 1 ? 6 : 10);
        for (int bones : {1, 2, 4})
            for (bool vectorized : {true, false})
            {
                KernelInputs k = MakeKernelInputs(kCount, strideFloats);
                SkinJob* job = CreateSkinJob(5, 0, false);
                // The palette lives inside the job and is copied. The influences, source and
                // destination below are only pointed at, so k and out must outlive the run.
                std::memcpy(job->palette, k.palette.data(), 5 * sizeof(Matrix4x4f));
                job->boneCount = 5;
                job->bonesPerVertex = bones;
                // Must agree with bonesPerVertex, which is the only hint to the type behind this
                // untyped pointer.
                job->influences = bones == 1 ? static_cast<const void*>(k.one.data())
                                             : (bones == 2 ? static_cast<const void*>(k.two.data())
                                                           : static_cast<const void*>(k.four.data()));
                job->source = k.vertices.data();
                std::vector<float> out(k.vertices.size(), 0.0f);
                job->destination = out.data();
                job->sourceStride = job->destinationStride = strideFloats * 4;
                // Both offsets are set for each layout, even where they lie beyond the vertex; the
                // two flags below say which channels are there.
                job->normalOffset = 12;
                job->tangentOffset = 24;
                job->hasNormals = channels >= 1;
                job->hasTangents = channels == 2;
                job->vertexCount = kCount;
                // Both entry points are held to the same reference. SkinVertices takes the
                // vertices to read as a separate argument, so it can be handed others than the
                // job's own source.
                if (vectorized)
                    DeformSkinnedMesh(*job);
                else
                    SkinVertices(*job, job->source);
                ReleaseSkinJob(job);
                std::vector<float> expected(k.vertices.size(), 0.0f);
                ReferenceSkin(k.palette, bones, bones == 1 ? static_cast<const void*>(k.one.data())
                                                           : (bones == 2 ? static_cast<const void*>(k.two.data())
                                                                         : static_cast<const void*>(k.four.data())),
                              channels, k.vertices.data(), expected.data(), kCount, strideFloats);
                // The tolerance grows with the value, since the kernels may round or order their
                // sums differently from the plain loop.
                for (size_t i = 0; i < out.size(); ++i)
                    ASSERT_NEAR(out[i], expected[i], 1e-4f * (1.0f + std::fabs(expected[i])))
                        << "channels " << channels << " bones " << bones << " vectorized " << vectorized << " at "
                        << i;
            }
    }
}

TEST(DeformSkinnedMesh, BlendShapesComeBeforeTheBones)
{
    BlendFixture f;
    KernelInputs k = MakeKernelInputs(3, 10);
    std::vector<float> weights = {75, 100};
    for (bool withBones : {false, true})
    {
        // With no bones the result must be the blended vertices alone; with bones, the blended
        // vertices put through the palette.
        SkinJob* job = CreateSkinJob(withBones ? 5 : 0, 2, true);
        if (withBones)
        {
            std::memcpy(job->palette, k.palette.data(), 5 * sizeof(Matrix4x4f));
            job->boneCount = 5;
            job->bonesPerVertex = 4;
            job->influences = k.four.data();
        }
        std::memcpy(job->blendWeights, weights.data(), 2 * sizeof(float));
        job->activeBlendShapeCount = 2;
        job->blendShapes = &f.data;
        job->source = f.source.data();
        std::vector<float> out(f.source.size(), 0.0f);
        job->destination = out.data();
        job->sourceStride = job->destinationStride = 40;
        job->normalOffset = 12;
        job->tangentOffset = 24;
        job->hasNormals = job->hasTangents = 1;
        job->vertexCount = 3;
        DeformSkinnedMesh(*job);
        ReleaseSkinJob(job);
        std::vector<float> expected = f.Apply(weights);
        if (withBones)
        {
            // The copy is needed because ReferenceSkin writes each output component while it still
            // reads the input; in place, the new x would spoil y and z.
            const std::vector<float> blended = expected;
            ReferenceSkin(k.palette, 4, k.four.data(), 2, blended.data(), expected.data(), 3, 10);
        }
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], expected[i], 1e-4f * (1.0f + std::fabs(expected[i]))) << withBones << " " << i;
    }
}

TEST(DeformSkinnedMesh, WithoutBonesOrShapesTheVerticesAreCopied)
{
    std::vector<float> source = {1, 2, 3, 4, 5, 6};
    std::vector<float> out(6, 0.0f);
    SkinJob* job = CreateSkinJob(0, 0, true);
    // Even a job for no bones has a palette pointer, while one for no blend shapes has a null
    // weight pointer.
    EXPECT_NE(job->palette, nullptr);
    EXPECT_EQ(job->blendWeights, nullptr);
    job->source = source.data();
    job->destination = out.data();
    job->sourceStride = job->destinationStride = 12;
    job->vertexCount = 2;
    // The job must not be touched after this call, so no ReleaseSkinJob follows.
    RunSkinJob(job); // releases it
    EXPECT_EQ(out, source);
}

// The last vertex ends exactly at the end of its allocation: the 16-byte moves must stay inside.
TEST(DeformSkinnedMesh, TheLastVertexStaysInsideItsBuffer)
{
    // No expectation is stated: a stray access shows through the heap or a memory checker. With
    // position and normal only, the last normal starts at byte 12 of 24, so a 16-byte move there
    // would reach four bytes past the block.
    for (int channels = 0; channels < 3; ++channels)
    {
        const int stride = channels == 0 ? 12 : (channels == 1 ? 24 : 40);
        KernelInputs k = MakeKernelInputs(3, stride / 4);
        void* in = std::malloc(size_t(stride) * 3);
        void* out = std::malloc(size_t(stride) * 3);
        std::memcpy(in, k.vertices.data(), size_t(stride) * 3);
        SkinJob* job = CreateSkinJob(5, 0, false);
        std::memcpy(job->palette, k.palette.data(), 5 * sizeof(Matrix4x4f));
        job->boneCount = 5;
        job->bonesPerVertex = 1;
        job->influences = k.one.data();
        job->source = in;
        job->destination = out;
        job->sourceStride = job->destinationStride = stride;
        job->normalOffset = 12;
        job->tangentOffset = 24;
        job->hasNormals = channels >= 1;
        job->hasTangents = channels == 2;
        job->vertexCount = 3;
        SkinVertices(*job, in);
        DeformSkinnedMesh(*job);
        ReleaseSkinJob(job);
        std::free(in);
        std::free(out);
    }
}

// Tangents without normals: positions are skinned, the tangent bytes are the source's.
TEST(DeformSkinnedMesh, TangentsWithoutNormalsAreCopiedThrough)
{
    // Seven floats per vertex: three of position, then four of tangent starting at byte 12.
    KernelInputs k = MakeKernelInputs(4, 7);
    std::vector<float> out(k.vertices.size(), 99.0f);
    SkinJob* job = CreateSkinJob(5, 0, false);
    std::memcpy(job->palette, k.palette.data(), 5 * sizeof(Matrix4x4f));
    job->boneCount = 5;
    job->bonesPerVertex = 1;
    job->influences = k.one.data();
    job->source = k.vertices.data();
    job->destination = out.data();
    job->sourceStride = job->destinationStride = 28;
    job->tangentOffset = 12;
    // hasNormals is not set here, so the case rests on the value CreateSkinJob leaves in it.
    job->hasTangents = 1;
    job->vertexCount = 4;
    DeformSkinnedMesh(*job);
    ReleaseSkinJob(job);
    for (int v = 0; v < 4; ++v)
    {
        // Worked out here because ReferenceSkin expects a normal between position and tangent.
        float expected[3];
        const float* s = &k.vertices[size_t(v) * 7];
        const Matrix4x4f& m = k.palette[size_t(k.one[size_t(v)])];
        for (int r = 0; r < 3; ++r)
            expected[r] = m.Get(r, 0) * s[0] + m.Get(r, 1) * s[1] + m.Get(r, 2) * s[2] + m.Get(r, 3);
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(out[size_t(v) * 7 + size_t(r)], expected[r], 1e-4f);
        // Compared exactly, since copied floats must not change at all; the 99 the output started
        // with would show a tangent that was never written.
        for (int t = 3; t < 7; ++t)
            EXPECT_EQ(out[size_t(v) * 7 + size_t(t)], s[t]) << v << " " << t;
    }
}

class SkinLayoutTest : public MeshFixture
{
};

TEST_F(SkinLayoutTest, OnlyPackedFloatChannelsAtTheStartOfStreamZeroAreSkinnable)
{
    // Channel masks carry one bit per channel number. Positions are in each mesh the fixture
    // makes, so their bit is not passed.
    const uint32_t normal = 1u << kVertexChannelNormal;
    const uint32_t tangent = 1u << kVertexChannelTangent;
    EXPECT_TRUE(IsSkinnableVertexLayout(NewMeshWithPositions(4)->GetGeometry().vertexData));
    EXPECT_TRUE(IsSkinnableVertexLayout(NewMeshWithPositions(4, normal)->GetGeometry().vertexData));
    EXPECT_TRUE(IsSkinnableVertexLayout(NewMeshWithPositions(4, normal | tangent)->GetGeometry().vertexData));
    EXPECT_TRUE(IsSkinnableVertexLayout(NewMeshWithPositions(4, tangent)->GetGeometry().vertexData));
    // Texture coordinates after the skinned channels are copied through; a colour between normal and
    // tangent breaks the packing.
    EXPECT_TRUE(IsSkinnableVertexLayout(
        NewMeshWithPositions(4, normal | (1u << kVertexChannelTexCoord0))->GetGeometry().vertexData));
    EXPECT_FALSE(IsSkinnableVertexLayout(
        NewMeshWithPositions(4, normal | tangent | (1u << kVertexChannelColor))->GetGeometry().vertexData));
    // Half-precision normals.
    Mesh* half = NewMeshWithPositions(4, normal);
    // Four halves take 8 bytes where three floats take 12, so a kernel reading float normals would
    // misread them.
    half->SetChannelFormat(kVertexChannelNormal, kComponentFormatHalf, 4);
    EXPECT_FALSE(IsSkinnableVertexLayout(half->GetGeometry().vertexData));
}
} // namespace

namespace
{
// Texture coordinates after position and normal in the skinned stream: skinned by the generic kernels,
// the coordinates' bytes the source's.
TEST(DeformSkinnedMesh, OtherChannelsOfTheStreamAreCopiedThrough)
{
    // Eight floats per vertex: position, normal and two coordinates, 32 bytes in all.
    KernelInputs k = MakeKernelInputs(5, 8);
    std::vector<float> out(k.vertices.size(), 99.0f);
    SkinJob* job = CreateSkinJob(5, 0, false);
    std::memcpy(job->palette, k.palette.data(), 5 * sizeof(Matrix4x4f));
    job->boneCount = 5;
    job->bonesPerVertex = 2;
    job->influences = k.two.data();
    job->source = k.vertices.data();
    job->destination = out.data();
    job->sourceStride = job->destinationStride = 32;
    job->normalOffset = 12;
    job->hasNormals = 1;
    job->vertexCount = 5;
    DeformSkinnedMesh(*job);
    ReleaseSkinJob(job);
    // The same vertices packed without coordinates, through the reference loop.
    std::vector<float> packed, expected(5 * 6);
    // Drops the last two floats of each vertex, giving the six-float stride that goes with one
    // extra channel in the reference loop.
    for (int v = 0; v < 5; ++v)
        for (int f = 0; f < 6; ++f)
            packed.push_back(k.vertices[size_t(v) * 8 + size_t(f)]);
    ReferenceSkin(k.palette, 2, k.two.data(), 1, packed.data(), expected.data(), 5, 6);
    for (int v = 0; v < 5; ++v)
    {
        for (int f = 0; f < 6; ++f)
            EXPECT_NEAR(out[size_t(v) * 8 + size_t(f)], expected[size_t(v) * 6 + size_t(f)], 1e-4f) << v << " " << f;
        for (int f = 6; f < 8; ++f)
            EXPECT_EQ(out[size_t(v) * 8 + size_t(f)], k.vertices[size_t(v) * 8 + size_t(f)]) << v << " " << f;
    }
}
} // namespace
