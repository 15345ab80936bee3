/*
 * Samples points, normals and colours from a mesh surface for four lanes at a time. The samplers
 * pick triangle records and corners or weights from the random generator, then all go through
 * MeshFetchCorners, which reads the vertices, adds blend shapes and applies bones. Edge and
 * triangle sampling fetch all three corners and mix them, while vertex sampling fetches one. A
 * template flag selects the float or 32-bit colour reader, and the public functions are thin
 * wrappers that fix it. The generator advances with every draw, so the order of draws decides the
 * results.
 */
#include "Runtime/Particles/Modules/MeshShapeSampling.h"

#include "Runtime/Core/Math/Kernels/SkinningKernels.h"
#include "Runtime/Meshes/Skinning/BlendShapeApplication.h"
#include "Runtime/Particles/Modules/ShapeRandom.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <cmath>
#include <cstring>

namespace
{
// Defined before the registering object below, since statics in one source file are constructed in
// order and its constructor fills them in.
FastPropertyName g_ColorProperty;
FastPropertyName g_TintColorProperty;

struct RegisterShapeColorProperties
{
    RegisterShapeColorProperties()
    {
        g_ColorProperty.Init("_Color");
        g_TintColorProperty.Init("_TintColor");
    }
} g_RegisterShapeColorProperties;

inline float MeshClamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

inline const float* MeshReadFloat3(const MeshChannelView& view, uint32_t vertex)
{
    // The offset is widened to size_t before multiplying, so it cannot wrap at 32 bits on 64-bit
    // targets. A stride of 0 returns the first value for every vertex.
    return reinterpret_cast<const float*>(view.data + size_t(view.stride) * vertex);
}

template <bool kFloatColors>
ColorRGBA8 MeshReadColor(const MeshChannelView& view, uint32_t vertex)
{
    const uint8_t* at = view.data + size_t(view.stride) * vertex;
    if constexpr (kFloatColors)
    {
        // A stride of 0 means one shared colour, which is read as four bytes even in the float
        // variant. memcpy keeps both reads free of alignment demands.
        if (view.stride != 0)
        {
            float c[4];
            std::memcpy(c, at, sizeof(c));
            ColorRGBA8 out;
            ColorRGBAToColorRGBA8(out, ColorRGBA(c[0], c[1], c[2], c[3]));
            return out;
        }
    }
    ColorRGBA8 out;
    std::memcpy(&out, at, sizeof(out));
    return out;
}

// The lane's skin matrix: one bone's, or the weighted sum of two or four.
bool MeshSkinMatrix(const MeshSkinningData& skin, uint32_t vertex, Matrix4x4f& m)
{
    // An index outside the palette yields null, which makes the whole function return false. The
    // caller then keeps the unskinned vertex and must not use m, which may be partly summed.
    auto bone = [&](int32_t index) -> const Matrix4x4f*
    { return index >= 0 && uint32_t(index) < skin.boneCount ? &skin.boneMatrices[index] : nullptr; };
    if (skin.bonesPerVertex == 1)
    {
        const Matrix4x4f* b = bone(static_cast<const int32_t*>(skin.boneRecords)[vertex]);
        if (b == nullptr)
            return false;
        m = *b;
        return true;
    }
    const float* weights;
    const int32_t* indices;
    int count;
    // Every count other than 1 and 2 is read as the four-bone layout, so boneRecords has to match
    // bonesPerVertex.
    if (skin.bonesPerVertex == 2)
    {
        const BoneWeights2& w = static_cast<const BoneWeights2*>(skin.boneRecords)[vertex];
        weights = w.weight;
        indices = w.boneIndex;
        count = 2;
    }
    else
    {
        const BoneWeights4& w = static_cast<const BoneWeights4*>(skin.boneRecords)[vertex];
        weights = w.weight;
        indices = w.boneIndex;
        count = 4;
    }
    for (float& v : m.m_Data)
        v = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        const Matrix4x4f* b = bone(indices[k]);
        if (b == nullptr)
            return false;
        // Weights are used as stored, without normalising: 0.75 of a bone moved by 4 plus 0.25 of
        // one at rest moves the vertex by 3.
        for (int e = 0; e < 16; ++e)
            m.m_Data[e] += weights[k] * b->m_Data[e];
    }
    return true;
}

template <bool kFloatColors>
void MeshFetchCorners(const MeshSampleSource& s, const uint32_t records[4], const uint32_t corners[4],
                      MeshSamples4& out)
{
    // Bones and blend shapes are tested separately, so a mesh can have either one alone.
    const bool skinned =
        s.skinning != nullptr && s.skinning->bonesPerVertex != 0 && s.skinning->boneRecords != nullptr;
    // Lanes as x0..x3, y0..y3, z0..z3, the layout the blend-shape pass adds into.
    uint32_t vertices[4];
    float positions[12];
    float normals[12] = {};
    for (int i = 0; i < 4; ++i)
    {
        vertices[i] = s.triangles[records[i]].vertices[corners[i]];
        const float* p = MeshReadFloat3(s.positions, vertices[i]);
        const float* n = s.normals.data != nullptr ? MeshReadFloat3(s.normals, vertices[i]) : nullptr;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Lane i of an axis sits at axis * 4 + i, so the y of lane 2 is element 6. A missing
            // normal channel gives zero normals.
            positions[axis * 4 + i] = p[axis];
            normals[axis * 4 + i] = n != nullptr ? n[axis] : 0.0f;
        }
    }
    if (s.skinning != nullptr && s.skinning->blendChannelCount > 0 && s.skinning->blendShapes != nullptr)
    {
        BlendShapeInputs inputs;
        inputs.hasNormals = s.normals.data != nullptr;
        inputs.weights = s.skinning->blendWeights;
        inputs.channelCount = s.skinning->blendChannelCount;
        inputs.shapes = s.skinning->blendShapes;
        // Has to come before the bone loop, because the shape offsets apply to the unposed
        // vertices.
        ApplyBlendShapesToBuffers(inputs, vertices, positions, normals);
    }
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t v = vertices[i];
        float n[3] = {normals[i], normals[4 + i], normals[8 + i]};
        float x = positions[i], y = positions[4 + i], z = positions[8 + i];
        Matrix4x4f m;
        if (skinned && MeshSkinMatrix(*s.skinning, v, m))
        {
            const Vector3f sp = m.MultiplyPoint3(Vector3f(x, y, z));
            const Vector3f sn = m.MultiplyVector3(Vector3f(n[0], n[1], n[2]));
            x = sp.x, y = sp.y, z = sp.z;
            n[0] = sn.x, n[1] = sn.y, n[2] = sn.z;
        }
        // Positions leave here without the normal offset; the samplers add it last.
        out.px[i] = x, out.py[i] = y, out.pz[i] = z;
        out.nx[i] = n[0], out.ny[i] = n[1], out.nz[i] = n[2];
        // The colour is read even when the stride is 0, so the channel needs readable data in that
        // case too. The samplers then replace it with the submesh colour.
        out.color[i] = MeshReadColor<kFloatColors>(s.colors, v);
    }
}

// The shift is normalOffset times the normal's own length, as normals are not rescaled after
// skinning or mixing. A zero normal leaves the point in place.
void MeshApplyNormalOffset(const MeshSampleSource& s, MeshSamples4& out)
{
    for (int i = 0; i < 4; ++i)
    {
        out.px[i] += out.nx[i] * s.normalOffset;
        out.py[i] += out.ny[i] * s.normalOffset;
        out.pz[i] += out.nz[i] * s.normalOffset;
    }
}

// The first record whose running area sum reaches the lane's target; the last when none does.
void MeshChooseTriangles(const MeshSampleSource& s, XorShiftRandom4& random, uint32_t chosen[4])
{
    // One draw per lane, then a single shared pass over the table. With areas 5, 3, 2 the running
    // sums are 5, 8, 10, so targets 4, 6 and 9 choose records 0, 1 and 2. Large areas come first,
    // which lets the pass end early.
    uint32_t w[4];
    ShapeRandomStep(random, w);
    float target[4];
    bool found[4];
    for (int i = 0; i < 4; ++i)
    {
        target[i] = s.totalArea * (1.0f - XorShiftRandom::ToFloat01(w[i]));
        // Needs at least one record. The last one is preset because float rounding can leave the
        // running sum just short of totalArea.
        chosen[i] = s.triangleCount - 1;
        found[i] = false;
    }
    int remaining = 4;
    float sum = 0.0f;
    for (uint32_t r = 0; r < s.triangleCount && remaining > 0; ++r)
    {
        sum += s.triangles[r].area;
        for (int i = 0; i < 4; ++i)
            if (!found[i] && sum >= target[i])
            {
                found[i] = true;
                chosen[i] = r;
                --remaining;
            }
    }
}

template <bool kFloatColors>
void MeshMixCornersAndColor(const MeshSampleSource& s, const uint32_t chosen[4], const float weights[3][4],
                            MeshSamples4& out)
{
    MeshSamples4 c[3];
    for (uint32_t k = 0; k < 3; ++k)
    {
        // Every lane fetches the same corner k of its own triangle, so three passes give all
        // corners, already posed, and the mix lies on the deformed surface.
        const uint32_t corners[4] = {k, k, k, k};
        MeshFetchCorners<kFloatColors>(s, chosen, corners, c[k]);
    }
    for (int i = 0; i < 4; ++i)
    {
        const float w0 = weights[0][i], w1 = weights[1][i], w2 = weights[2][i];
        out.px[i] = w0 * c[0].px[i] + w1 * c[1].px[i] + w2 * c[2].px[i];
        out.py[i] = w0 * c[0].py[i] + w1 * c[1].py[i] + w2 * c[2].py[i];
        out.pz[i] = w0 * c[0].pz[i] + w1 * c[1].pz[i] + w2 * c[2].pz[i];
        out.nx[i] = w0 * c[0].nx[i] + w1 * c[1].nx[i] + w2 * c[2].nx[i];
        out.ny[i] = w0 * c[0].ny[i] + w1 * c[1].ny[i] + w2 * c[2].ny[i];
        out.nz[i] = w0 * c[0].nz[i] + w1 * c[1].nz[i] + w2 * c[2].nz[i];
        // Only per-vertex colours are mixed. Otherwise the triangle's submesh picks the colour, so
        // colorTable must cover each subMesh index in use.
        if (s.colors.stride != 0)
        {
            const ColorRGBA8 corners[3] = {c[0].color[i], c[1].color[i], c[2].color[i]};
            const float w[3] = {w0, w1, w2};
            out.color[i] = MixMeshColors(corners, w);
        }
        else
            out.color[i] = s.colorTable[s.triangles[chosen[i]].subMesh];
    }
    // Applied once to the mixed point, along the mixed normal.
    MeshApplyNormalOffset(s, out);
}

template <bool kFloatColors>
void MeshSampleVertex(const MeshSampleSource& s, XorShiftRandom4& random, MeshSamples4& out)
{
    uint32_t records[4] = {0, 0, 0, 0}, corners[4], w[4];
    // With no triangles the modulo would divide by zero, so the draw is skipped and every lane
    // uses record 0, which must then be readable.
    if (s.triangleCount > 0)
    {
        ShapeRandomStep(random, w);
        // Area plays no part here, so a small triangle is as likely as a large one. A draw of 10
        // with 4 triangles gives record 2.
        for (int i = 0; i < 4; ++i)
            records[i] = w[i] % s.triangleCount;
    }
    // A fresh draw keeps the corner from being tied to the triangle index.
    ShapeRandomStep(random, w);
    for (int i = 0; i < 4; ++i)
        corners[i] = w[i] % 3u;
    MeshFetchCorners<kFloatColors>(s, records, corners, out);
    if (s.colors.stride == 0)
        for (int i = 0; i < 4; ++i)
            out.color[i] = s.colorTable[s.triangles[records[i]].subMesh];
    MeshApplyNormalOffset(s, out);
}

template <bool kFloatColors>
void MeshSampleEdge(const MeshSampleSource& s, XorShiftRandom4& random, MeshSamples4& out)
{
    uint32_t chosen[4], w[4];
    MeshChooseTriangles(s, random, chosen);
    ShapeRandomStep(random, w);
    float weights[3][4];
    for (int i = 0; i < 4; ++i)
    {
        // p walks the perimeter from corner 0 to 1, 2 and back, one unit per edge whatever its
        // length. p = 0.25 gives weights 0.75, 0.25, 0; p = 1.5 gives 0, 0.5, 0.5; p = 2.25 gives
        // 0.25, 0, 0.75. The clamped ramps avoid branching on the edge, and the weights sum to 1.
        const float p = 3.0f * (1.0f - XorShiftRandom::ToFloat01(w[i]));
        weights[0][i] = MeshClamp01(p - 2.0f) + MeshClamp01(1.0f - p);
        weights[1][i] = MeshClamp01(p) - MeshClamp01(p - 1.0f);
        weights[2][i] = MeshClamp01(p - 1.0f) - MeshClamp01(p - 2.0f);
    }
    MeshMixCornersAndColor<kFloatColors>(s, chosen, weights, out);
}

template <bool kFloatColors>
void MeshSampleTriangle(const MeshSampleSource& s, XorShiftRandom4& random, MeshSamples4& out)
{
    uint32_t chosen[4], wa[4], wb[4];
    MeshChooseTriangles(s, random, chosen);
    ShapeRandomStep(random, wa);
    ShapeRandomStep(random, wb);
    float weights[3][4];
    for (int i = 0; i < 4; ++i)
    {
        float a = XorShiftRandom::ToFloat01(wa[i]);
        float b = XorShiftRandom::ToFloat01(wb[i]);
        // Folds the outer half of the unit square back into the triangle, which keeps the points
        // uniform. a = 0.75, b = 0.5 becomes 0.25, 0.5 with a third weight of 0.25; unfolded, that
        // weight would be -0.25.
        if (a + b > 1.0f)
        {
            a = 1.0f - a;
            b = 1.0f - b;
        }
        weights[0][i] = a;
        weights[1][i] = b;
        weights[2][i] = 1.0f - a - b;
    }
    MeshMixCornersAndColor<kFloatColors>(s, chosen, weights, out);
}
} // namespace

// The variant has to match how source.colors is stored, as nothing here checks the format.
void FetchMeshCorners4(const MeshSampleSource& s, const uint32_t records[4], const uint32_t corners[4],
                       MeshSamples4& out)
{
    MeshFetchCorners<true>(s, records, corners, out);
}
void FetchMeshCorners4Color32(const MeshSampleSource& s, const uint32_t records[4], const uint32_t corners[4],
                              MeshSamples4& out)
{
    MeshFetchCorners<false>(s, records, corners, out);
}
void SampleMeshVertex4(const MeshSampleSource& s, XorShiftRandom4& random, MeshSamples4& out)
{
    MeshSampleVertex<true>(s, random, out);
}
void SampleMeshVertex4Color32(const MeshSampleSource& s, XorShiftRandom4& random, MeshSamples4& out)
{
    MeshSampleVertex<false>(s, random, out);
}
void SampleMeshEdge4(const MeshSampleSource& s, XorShiftRandom4& random, MeshSamples4& out)
{
    MeshSampleEdge<true>(s, random, out);
}
void SampleMeshEdge4Color32(const MeshSampleSource& s, XorShiftRandom4& random, MeshSamples4& out)
{
    MeshSampleEdge<false>(s, random, out);
}
void SampleMeshTriangle4(const MeshSampleSource& s, XorShiftRandom4& random, MeshSamples4& out)
{
    MeshSampleTriangle<true>(s, random, out);
}
void SampleMeshTriangle4Color32(const MeshSampleSource& s, XorShiftRandom4& random, MeshSamples4& out)
{
    MeshSampleTriangle<false>(s, random, out);
}

void ShapeRandomWithSpread4(XorShiftRandom4& random, const float range[4], const float spread[4],
                            float out[4])
{
    uint32_t w[4];
    ShapeRandomStep(random, w);
    for (int i = 0; i < 4; ++i)
    {
        const float u = XorShiftRandom::ToFloat01(w[i]);
        // Lane 0 switches all lanes, so when its spread is positive the other spreads must be
        // nonzero too, since each lane divides by its own.
        if (spread[0] > 0.0f)
        {
            const float s = spread[i];
            const float q = range[i] / s;
            // Rounds the step count up by truncating and then adding one if anything was cut off.
            // The ratio has to fit in an int32.
            float c = float(int32_t(q));
            if (q > c)
                c += 1.0f;
            // With range 10 and spread 3, c is 4: u = 0.5 gives e = 2 and the result 6, u = 0.1
            // gives e = 3.6 and 9. The top value 12 needs u to be exactly 0.
            const float e = (s * c * (1.0f - u)) / s;
            out[i] = s * std::floor(e);
        }
        else
            out[i] = range[i] * (1.0f - u);
    }
}

ColorRGBA8 MixMeshColors(const ColorRGBA8 corners[3], const float weights[3])
{
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < 3; ++k)
    {
        // Truncates, so 0.5 becomes 127 and the three bytes may add up to less than 255. Going
        // through int32 turns a weight that rounding left slightly below zero into 0.
        const uint32_t q = uint32_t(int32_t(weights[k] * 255.0f)) & 0xFFu;
        // Walks the four channels as consecutive bytes from r, so the layout of ColorRGBA8 matters
        // here.
        const uint8_t* c = &corners[k].r;
        for (int ch = 0; ch < 4; ++ch)
        {
            const uint32_t t = uint32_t(c[ch]) * q + 128u;
            // Divides by 255 with rounding but no division: 200 * 127 = 25400 gives 100, as 25400
            // / 255 is about 99.6.
            sum[ch] += (t + (t >> 8)) >> 8;
        }
    }
    // Each term is rounded on its own, so a channel's sum could pass 255 and would wrap in a byte
    // without the clamp.
    auto sat = [](uint32_t v) { return uint8_t(v > 255u ? 255u : v); };
    return ColorRGBA8(sat(sum[0]), sat(sum[1]), sat(sum[2]), sat(sum[3]));
}

ColorRGBA8 MultiplyColors(ColorRGBA8 a, ColorRGBA8 b)
{
    auto mul = [](uint8_t x, uint8_t y)
    {
        // 255 leaves the other factor unchanged and 0 gives 0; 128 * 128 gives 64.
        const uint32_t p = uint32_t(x) * uint32_t(y) + 128u;
        return uint8_t((p + (p >> 8)) >> 8);
    };
    return ColorRGBA8(mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b), mul(a.a, b.a));
}

// Valid once the static registration above has run; a static initialiser in another source file
// may run before it.
int32_t GetShapeColorPropertyID()
{
    return g_ColorProperty.index;
}
int32_t GetShapeTintColorPropertyID()
{
    return g_TintColorProperty.index;
}
