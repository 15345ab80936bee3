#include "Runtime/Particles/Rendering/ParticleBillboardWriter.h"

#include "Runtime/Core/Memory/StackOrTempBuffer.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"
#include "Runtime/Particles/Rendering/ParticleVertexStreams.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
struct alignas(16) StreamRecordWords
{
    float words[4];
};

Vector3f BillboardAdd(const Vector3f& a, const Vector3f& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3f BillboardScale(const Vector3f& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

// Zero for a vector too short to have a direction.
Vector3f BillboardNormalize(const Vector3f& v)
{
    const float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(sq > 1e-30f))
        return {0, 0, 0};
    return BillboardScale(v, 1.0f / std::sqrt(sq));
}

void StoreFloats(uint8_t* at, const float* values, size_t count)
{
    std::memcpy(at, values, count * sizeof(float));
}

void StoreVector(uint8_t* at, const Vector3f& v)
{
    const float f[3] = {v.x, v.y, v.z};
    StoreFloats(at, f, 3);
}

constexpr float kBillboardCornerUVs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

// What every particle of a call reads alike, copied out of the inputs: the vertex stores go through
// pointers that could alias them, and would otherwise have each one read again per particle.
struct BillboardConstants
{
    Matrix4x4f toWorld;
    Vector3f axes[2];
    Vector3f facing;
    float depthRow[4];
    float minOffset, minSlope, maxOffset, maxSlope;
    float normalSpread;
    const float *px, *py, *pz, *sizes, *ages, *angles;
    const ColorRGBA8* colors;
    const ParticleSortRecord* order;
};

BillboardConstants MakeBillboardConstants(const ParticleRenderData& data, const ParticleBuffer& buffer,
                                          const ParticleRenderScratch& scratch, const Vector3f axes[2])
{
    const ParticleVectorArrays& size = buffer.HasScaledSize() ? buffer.scaledSize : buffer.birthSize;
    BillboardConstants k;
    k.toWorld = data.particleToWorld;
    k.axes[0] = axes[0];
    k.axes[1] = axes[1];
    k.facing = data.normalFacing;
    for (int c = 0; c < 4; ++c)
        k.depthRow[c] = data.depthRow[c];
    k.minOffset = data.minSizeOffset;
    k.minSlope = data.minSizeSlope;
    k.maxOffset = data.maxSizeOffset;
    k.maxSlope = data.maxSizeSlope;
    k.normalSpread = data.normalSpread;
    k.px = buffer.position.x.data();
    k.py = buffer.position.y.data();
    k.pz = buffer.position.z.data();
    k.sizes = size.x.data();
    k.ages = buffer.agePercent.data();
    k.angles = buffer.rotation.z.data();
    k.colors = scratch.colors;
    k.order = scratch.order;
    return k;
}

struct BillboardQuad
{
    Vector3f center;
    Vector3f corners[4];
    Vector3f normals[4];
};

// kMoved: the particles' space is not the world's (local simulation), so positions are carried over.
template <bool kMoved>
[[gnu::always_inline]] inline void ComputeBillboardQuad(const BillboardConstants& k, size_t i,
                                                        BillboardQuad& quad)
{
    const Vector3f local{k.px[i], k.py[i], k.pz[i]};
    const Vector3f pW = kMoved ? k.toWorld.MultiplyPoint3(local) : local;

    // Half size within the on-screen limits at the particle's depth.
    const float depth =
        k.depthRow[0] * local.x + k.depthRow[1] * local.y + k.depthRow[2] * local.z + k.depthRow[3];
    const float m = std::max(k.sizes[i], 1e-6f);
    const float lo = k.minOffset + k.minSlope * depth;
    const float hi = k.maxOffset + k.maxSlope * depth;
    float h = lo >= 0.0f ? std::max(m, lo) * 0.5f : 0.0f;
    if (hi >= 0.0f)
        h = std::min(h, hi * 0.5f);
    // size x (h / m) without the division: m is the size itself unless the size is below the floor.
    const float size = k.sizes[i];
    const float scaled = size >= 1e-6f ? h : size * (h * 1e6f);
    const float half = k.ages[i] < 100.0f ? scaled : 0.0f;

    float s, c;
    ParticleSinCos(k.angles[i], s, c);
    const float J = half * s, H = half * c;
    const Vector3f c0 = BillboardAdd(BillboardScale(k.axes[0], J - H), BillboardScale(k.axes[1], J + H));
    const Vector3f c1 = BillboardAdd(BillboardScale(k.axes[0], J + H), BillboardScale(k.axes[1], H - J));
    quad.center = pW;
    quad.corners[0] = BillboardAdd(pW, c0);
    quad.corners[1] = BillboardAdd(pW, c1);
    quad.corners[2] = BillboardAdd(pW, BillboardScale(c0, -1));
    quad.corners[3] = BillboardAdd(pW, BillboardScale(c1, -1));
    // Without spread every corner faces alike, and the two normalisations would only scale zero.
    if (k.normalSpread == 0.0f)
    {
        for (Vector3f& normal : quad.normals)
            normal = k.facing;
        return;
    }
    const Vector3f e0 = BillboardScale(BillboardNormalize(c0), k.normalSpread);
    const Vector3f e1 = BillboardScale(BillboardNormalize(c1), k.normalSpread);
    quad.normals[0] = BillboardAdd(k.facing, e0);
    quad.normals[1] = BillboardAdd(k.facing, e1);
    quad.normals[2] = BillboardAdd(k.facing, BillboardScale(e0, -1));
    quad.normals[3] = BillboardAdd(k.facing, BillboardScale(e1, -1));
}

bool IsIdentity(const Matrix4x4f& m)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    return std::memcmp(m.m_Data, identity.m_Data, sizeof(m.m_Data)) == 0;
}

// The fixed 36-byte layout in a loop of its own, small enough to keep its values in registers.
template <bool kMoved>
void WriteFixedBillboards(ParticleQuadVertex* __restrict out, const BillboardConstants k, size_t count)
{
    for (size_t n = 0; n < count; ++n, out += 4)
    {
        const size_t i = k.order != nullptr ? k.order[n].index : n;
        BillboardQuad quad;
        ComputeBillboardQuad<kMoved>(k, i, quad);
        uint32_t color;
        std::memcpy(&color, &k.colors[i], sizeof(color));
        for (int corner = 0; corner < 4; ++corner)
            out[corner] = {{quad.corners[corner].x, quad.corners[corner].y, quad.corners[corner].z},
                           {quad.normals[corner].x, quad.normals[corner].y, quad.normals[corner].z},
                           color,
                           {kBillboardCornerUVs[corner][0], kBillboardCornerUVs[corner][1]}};
    }
}
} // namespace

bool WriteFastBillboards(uint8_t* out, const ParticleRenderData& data, const ParticleWriterSettings& settings,
                         const ParticleBuffer& buffer, const ParticleRenderScratch& scratch, size_t count)
{
    // The alignment frame: camera axes, world axes or the system's rotation, its rows scaled by the system.
    Matrix4x4f identity;
    identity.SetIdentity();
    const Matrix4x4f& base = settings.renderAlignment == 1   ? identity
                             : settings.renderAlignment == 2 ? data.systemRotation
                                                             : data.cameraToWorld;
    const float rowScale[3] = {data.systemScale.x, data.systemScale.z, data.systemScale.y};
    Vector3f axes[2];
    for (int column = 0; column < 2; ++column)
        axes[column] = {base.Get(0, column) * rowScale[0], base.Get(1, column) * rowScale[1],
                        base.Get(2, column) * rowScale[2]};

    const bool custom = settings.useCustomVertexStreams;
    const uint32_t recordStride = settings.customStride;
    StackOrTempBuffer<StreamRecordWords> records(
        custom ? (((count + 3) & ~size_t(3)) * recordStride + 15) / 16 : 0);
    StreamLocationTable table{};
    bool hasNormal = true, hasColor = true, hasTangent = false;
    if (custom)
    {
        if (records.Get() == nullptr && recordStride != 0 && count != 0)
            return false;
        WriteParticleVertexStreams(settings.streams, reinterpret_cast<uint8_t*>(records.Get()), recordStride,
                                   0, data.frameCount, buffer, scratch.animationFrames, table);
        hasNormal = table.entries[kParticleStreamNormal] != nullptr;
        hasColor = table.entries[kParticleStreamColor] != nullptr;
        hasTangent = table.entries[kParticleStreamTangent] != nullptr;
    }

    const BillboardConstants k = MakeBillboardConstants(data, buffer, scratch, axes);
    if (!custom)
    {
        ParticleQuadVertex* vertices = reinterpret_cast<ParticleQuadVertex*>(out);
        if (IsIdentity(k.toWorld))
            WriteFixedBillboards<false>(vertices, k, count);
        else
            WriteFixedBillboards<true>(vertices, k, count);
        return true;
    }
    const uint32_t stride = settings.vertexStride;
    for (size_t n = 0; n < count; ++n)
    {
        const size_t i = k.order != nullptr ? k.order[n].index : n;
        BillboardQuad quad;
        ComputeBillboardQuad<true>(k, i, quad);
        const Vector3f& pW = quad.center;
        const Vector3f* corners = quad.corners;
        const Vector3f* normals = quad.normals;
        uint32_t color;
        std::memcpy(&color, &k.colors[i], sizeof(color));

        const size_t recordOffset = i * recordStride;
        uint8_t* record = reinterpret_cast<uint8_t*>(records.Get()) + recordOffset;
        if (uint8_t* slot = table.entries[kParticleStreamCenter])
            StoreVector(slot + recordOffset, pW);
        const Vector3f velocity =
            data.particleToWorld.MultiplyVector3({buffer.velocity.x[i] + buffer.moduleVelocity.x[i],
                                                  buffer.velocity.y[i] + buffer.moduleVelocity.y[i],
                                                  buffer.velocity.z[i] + buffer.moduleVelocity.z[i]});
        if (uint8_t* slot = table.entries[kParticleStreamVelocity])
            StoreVector(slot + recordOffset, velocity);
        if (uint8_t* slot = table.entries[kParticleStreamSpeed])
        {
            const float speed =
                std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
            StoreFloats(slot + recordOffset, &speed, 1);
        }
        const Vector3f tangent = BillboardNormalize(BillboardAdd(corners[1], BillboardScale(corners[0], -1)));
        for (int corner = 0; corner < 4; ++corner)
        {
            if (uint8_t* slot = table.entries[kParticleStreamUV0])
                StoreFloats(slot + recordOffset, kBillboardCornerUVs[corner], 2);
            if (uint8_t* slot = table.entries[kParticleStreamUV1])
                StoreFloats(slot + recordOffset, kBillboardCornerUVs[corner], 2);
            if (uint8_t* slot = table.entries[kParticleStreamVertexIndex])
            {
                const float index = float(corner);
                StoreFloats(slot + recordOffset, &index, 1);
            }
            uint8_t* v = out + (4 * n + corner) * stride;
            StoreVector(v, corners[corner]);
            v += 12;
            if (hasNormal)
            {
                StoreVector(v, normals[corner]);
                v += 12;
            }
            if (hasColor)
            {
                std::memcpy(v, &color, 4);
                v += 4;
            }
            std::memcpy(v, record, recordStride);
            v += recordStride;
            if (hasTangent)
            {
                const float t[4] = {tangent.x, tangent.y, tangent.z, -1.0f};
                StoreFloats(v, t, 4);
            }
        }
    }
    return true;
}
