/*
 * Checks the vertex skinning kernels against plain scalar code, and the dispatcher that picks a
 * kernel from a job record. In the main test a generated mesh is packed to each vertex size and
 * passed through RunKernel, while ReferenceBlend and ReferenceSkin work out the same vertices one
 * at a time. The results must agree bit for bit, so the reference has to add its terms in the same
 * order as the kernels. The other tests cover the effect of weights and scale, and the jobs that
 * the dispatcher refuses or ignores.
 */
#include "Runtime/Core/Math/Kernels/SkinningKernels.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Bytes per vertex, indexed by attribute set: three floats of position, then three more for the
// normal, then four more for the tangent.
const size_t kVertexSizes[3] = {12, 24, 40};

// Translation, rotation and an uneven scale all depend on the seed, so a swapped bone or matrix
// element changes the result. The quaternion's w of 1 keeps its length above zero before it is
// normalised.
Matrix4x4f Bone(float seed)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(seed, -seed * 0.5f, 2.0f), Normalize(Quaternionf(seed, 0.3f, -0.2f, 1.0f)),
             Vector3f(1.0f + seed * 0.1f, 1.0f, 0.8f));
    return m;
}

// Scalar reference in the kernels' order: blend, then ((c0 x + c1 y) + c2 z) + c3.
void ReferenceBlend(const Matrix4x4f* bones, const int32_t* index, const float* weight, int n, float out[16])
{
    for (int e = 0; e < 16; ++e)
    {
        // A single bone is copied without being multiplied, so its weight plays no part.
        if (n == 1)
        {
            out[e] = bones[index[0]][e];
            continue;
        }
        // Float addition is not associative. The sum must run from left to right, ((b0 + b1) + b2)
        // + b3, or the last bits could differ.
        float v = bones[index[0]][e] * weight[0] + bones[index[1]][e] * weight[1];
        for (int b = 2; b < n; ++b)
            v = v + bones[index[b]][e] * weight[b];
        out[e] = v;
    }
}

// The matrix is stored by column, so row r reads elements r, 4 + r, 8 + r and 12 + r. Only the
// position adds the translation in 12 + r. The normal (floats 3 to 5) and the tangent (6 to 8) are
// directions and leave it out, and the tangent's w in float 9 is copied unchanged.
void ReferenceSkin(const float b[16], const float* in, float* out, int attributes)
{
    for (int r = 0; r < 3; ++r)
        out[r] = ((b[r] * in[0] + b[4 + r] * in[1]) + b[8 + r] * in[2]) + b[12 + r];
    for (int a = 1; a <= attributes; ++a)
        for (int r = 0; r < 3; ++r)
            out[3 * a + r] = (b[r] * in[3 * a] + b[4 + r] * in[3 * a + 1]) + b[8 + r] * in[3 * a + 2];
    if (attributes == 2)
        out[9] = in[9];
}

// Holds ten floats per vertex, the largest layout, from which the smaller ones are cut. The sine
// gives repeatable values of both signs between -2 and 2.
struct Mesh
{
    explicit Mesh(int count) : vertices(count * 10)
    {
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = std::sin(static_cast<float>(i) * 0.7f) * 2.0f;
    }
    std::vector<float> vertices;
};

// The bone count picks the table and the attribute set, 0 to 2, picks the entry. w is cast without
// a check, so it must point to int32_t for one bone, BoneWeights2 for two and BoneWeights4
// otherwise.
void RunKernel(int bones, int attributes, const Matrix4x4f* m, const void* in, const void* end, const void* w,
               void* out)
{
    typedef void (*Kernel1)(const Matrix4x4f*, const void*, const void*, const int32_t*, void*);
    typedef void (*Kernel2)(const Matrix4x4f*, const void*, const void*, const BoneWeights2*, void*);
    typedef void (*Kernel4)(const Matrix4x4f*, const void*, const void*, const BoneWeights4*, void*);
    const Kernel1 one[3] = {SkinVertices1Bone, SkinVertices1BoneNormal, SkinVertices1BoneNormalTangent};
    const Kernel2 two[3] = {SkinVertices2Bones, SkinVertices2BonesNormal, SkinVertices2BonesNormalTangent};
    const Kernel4 four[3] = {SkinVertices4Bones, SkinVertices4BonesNormal, SkinVertices4BonesNormalTangent};
    if (bones == 1)
        one[attributes](m, in, end, static_cast<const int32_t*>(w), out);
    else if (bones == 2)
        two[attributes](m, in, end, static_cast<const BoneWeights2*>(w), out);
    else
        four[attributes](m, in, end, static_cast<const BoneWeights4*>(w), out);
}
} // namespace

TEST(Skinning, EveryKernelMatchesTheScalarReferenceBitForBit)
{
    const Matrix4x4f bones[5] = {Bone(0.1f), Bone(0.7f), Bone(-0.4f), Bone(1.3f), Bone(-2.0f)};
    const int count = 4;
    const int32_t single[count] = {3, 0, 4, 1};
    // Includes a zero weight and a vertex that names the same bone twice.
    const BoneWeights2 pairs[count] = {
        {{0.25f, 0.75f}, {0, 1}}, {{1, 0}, {4, 2}}, {{0.5f, 0.5f}, {3, 3}}, {{0.9f, 0.1f}, {2, 4}}};
    const BoneWeights4 quads[count] = {{{0.1f, 0.2f, 0.3f, 0.4f}, {0, 1, 2, 3}},
                                       {{0.7f, 0.1f, 0.1f, 0.1f}, {4, 3, 2, 1}},
                                       {{1, 0, 0, 0}, {2, 2, 2, 2}},
                                       {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 4, 0, 3}}};
    const Mesh mesh(count);

    for (int bonesPerVertex : {1, 2, 4})
        for (int attributes = 0; attributes < 3; ++attributes)
        {
            SCOPED_TRACE(testing::Message() << bonesPerVertex << " bones, attribute set " << attributes);
            const size_t size = kVertexSizes[attributes];
            // Re-pack the mesh at this attribute set's size.
            std::vector<float> in(count * size / 4);
            // Each vertex starts at float v * size / 4: for size 24, vertex 2 starts at 12.
            // Copying only the first size bytes drops the attributes that this set lacks.
            for (int v = 0; v < count; ++v)
                std::memcpy(&in[v * size / 4], &mesh.vertices[v * 10], size);
            // Eight extra floats with a known value follow the output, to reveal a kernel that
            // writes too far.
            std::vector<float> out(in.size() + 8, 12345.0f);
            const void* w = bonesPerVertex == 1   ? static_cast<const void*>(single)
                            : bonesPerVertex == 2 ? static_cast<const void*>(pairs)
                                                  : static_cast<const void*>(quads);
            // The end pointer is one past the last input float; the kernels get no vertex count.
            RunKernel(bonesPerVertex, attributes, bones, in.data(), in.data() + in.size(), w, out.data());

            for (int v = 0; v < count; ++v)
            {
                int32_t index[4] = {0, 0, 0, 0};
                float weight[4] = {1, 0, 0, 0};
                if (bonesPerVertex == 1)
                    index[0] = single[v];
                else if (bonesPerVertex == 2)
                    for (int b = 0; b < 2; ++b)
                        index[b] = pairs[v].boneIndex[b], weight[b] = pairs[v].weight[b];
                else
                    for (int b = 0; b < 4; ++b)
                        index[b] = quads[v].boneIndex[b], weight[b] = quads[v].weight[b];
                float blended[16], expected[10];
                ReferenceBlend(bones, index, weight, bonesPerVertex, blended);
                ReferenceSkin(blended, &in[v * size / 4], expected, attributes);
                // memcmp compares bits, so even 0 and -0 would differ. Only size bytes are read,
                // because the reference leaves the rest of expected unset for the smaller sets.
                EXPECT_EQ(std::memcmp(&out[v * size / 4], expected, size), 0) << "vertex " << v;
            }
            for (size_t i = in.size(); i < out.size(); ++i)
                EXPECT_EQ(out[i], 12345.0f) << "written past the last vertex";
        }
}

TEST(Skinning, BlendingProperties)
{
    Matrix4x4f identity[2];
    identity[0].SetIdentity();
    identity[1].SetIdentity();
    // Position, normal, tangent with w = -1.
    const float vertex[10] = {1.5f, -2.0f, 0.25f, 0.0f, 0.6f, 0.8f, 1.0f, 0.0f, 0.0f, -1.0f};

    float out[10];
    const int32_t zero = 0;
    SkinVertices1BoneNormalTangent(identity, vertex, vertex + 10, &zero, out);
    // An identity bone must return the vertex unchanged, including the tangent's w of -1.
    EXPECT_EQ(std::memcmp(out, vertex, sizeof(out)), 0);

    // Weights are not renormalised: (1, 1) doubles position and normal.
    const BoneWeights2 doubled = {{1, 1}, {0, 1}};
    SkinVertices2BonesNormalTangent(identity, vertex, vertex + 10, &doubled, out);
    // The first nine floats double, the tangent's direction among them. Float 9 is copied and not
    // blended, so it stays -1 and does not become -2.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], 2.0f * vertex[i]) << i;
    EXPECT_EQ(out[9], -1.0f);

    // Half and half of one bone is that bone.
    const Matrix4x4f bones[1] = {Bone(0.6f)};
    const BoneWeights2 halves = {{0.5f, 0.5f}, {0, 0}};
    const BoneWeights4 quarters = {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 0, 0, 0}};
    float single[10], blended[10];
    SkinVertices1BoneNormalTangent(bones, vertex, vertex + 10, &zero, single);
    SkinVertices2BonesNormalTangent(bones, vertex, vertex + 10, &halves, blended);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(blended[i], single[i], 1e-6f) << i;
    SkinVertices4BonesNormalTangent(bones, vertex, vertex + 10, &quarters, blended);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(blended[i], single[i], 1e-6f) << i;
    EXPECT_EQ(blended[9], -1.0f);

    // A scaling matrix scales the normal's length.
    Matrix4x4f scale;
    scale.SetScale(Vector3f(3, 3, 3));
    // The end lies six floats on, one vertex of position and normal. The unit normal (0, 0.6, 0.8)
    // comes out with length 3 because the kernel does not normalise it.
    SkinVertices1BoneNormal(&scale, vertex, vertex + 6, &zero, out);
    EXPECT_FLOAT_EQ(std::sqrt(out[3] * out[3] + out[4] * out[4] + out[5] * out[5]), 3.0f);
}

TEST(Skinning, DispatchChoosesByBonesAndAttributes)
{
    Matrix4x4f bones[2];
    bones[0].SetTranslate(Vector3f(1, 0, 0));
    bones[1].SetTranslate(Vector3f(0, 1, 0));
    const float vertices[2][10] = {{1, 2, 3, 0, 0, 1, 1, 0, 0, -1}, {4, 5, 6, 0, 1, 0, 0, 1, 0, 1}};
    const BoneWeights4 weights[2] = {{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}, {{0, 1, 0, 0}, {0, 1, 0, 0}}};
    // The lambda captures by reference, and the record holds plain pointers to vertices, weights
    // and bones, so these must outlive the dispatch call.
    auto record = [&](int bonesPerVertex, int stride, bool normals, bool tangents, float* out)
    {
        SkinningJobRecord job;
        job.bonesPerVertex = bonesPerVertex;
        job.inStride = stride;
        job.inVertices = vertices;
        job.outVertices = out;
        job.influences = weights;
        job.boneMatrices = bones;
        // The vertex count sits in the upper 32 bits, the tangent flag in bit 8 and the normal
        // flag in bit 0. Two vertices with both flags give 0x200000101.
        job.flagsAndCount = (uint64_t(2) << 32) | (tangents ? 0x100u : 0u) | (normals ? 1u : 0u);
        return job;
    };

    float out[20];
    std::fill(out, out + 20, 0.0f);
    ASSERT_TRUE(DispatchSkinningKernel(record(4, 40, true, true, out)));
    // Half of each bone moves (1, 2, 3) by (0.5, 0.5, 0). The second vertex follows bone 1 alone,
    // so its y goes from 5 to 6.
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], 2.5f);
    EXPECT_EQ(out[9], -1.0f);
    EXPECT_EQ(out[11], 6.0f);
    EXPECT_EQ(out[19], 1.0f);

    // Tangents without normals, and a stride that is not the kernel's vertex size, do nothing.
    std::fill(out, out + 20, 0.0f);
    EXPECT_FALSE(DispatchSkinningKernel(record(4, 40, false, true, out)));
    // Position and normal take 24 bytes, so a stride of 40 does not match; in the next call, 12
    // does not match the 40 bytes of the full set.
    EXPECT_FALSE(DispatchSkinningKernel(record(4, 40, true, false, out)));
    EXPECT_FALSE(DispatchSkinningKernel(record(1, 12, true, true, out)));
    // Other bone counts are accepted without work.
    EXPECT_TRUE(DispatchSkinningKernel(record(3, 40, true, true, out)));
    // The buffer was cleared before these four calls, so the zeros show that none of them wrote
    // anything.
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}
