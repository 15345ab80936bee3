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

// 2pi x a minimax fit of sin over a quarter turn, evaluated at v = 0.25 - |t - round(t)|.
float BillboardQuarterWave(float t)
{
    const float magic = std::copysign(8388608.0f, t);
    const float rounded = (t + magic) - magic;
    const float v = 0.25f - std::fabs(t - rounded);
    const float v2 = v * v;
    return v * (6.283185f + v2 * (-41.34166f + v2 * (81.60182f + v2 * (-76.56862f + v2 * 39.657032f))));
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
} // namespace

void ParticleSinCos(float angle, float& s, float& c)
{
    const float t = angle * 0.15915494f;
    c = BillboardQuarterWave(t);
    s = BillboardQuarterWave(t - 0.25f);
}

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

    const ParticleVectorArrays& size = buffer.HasScaledSize() ? buffer.scaledSize : buffer.birthSize;
    static constexpr float kCornerUVs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const uint32_t stride = settings.vertexStride;
    for (size_t n = 0; n < count; ++n)
    {
        const size_t i = scratch.order != nullptr ? scratch.order[n].index : n;
        const Vector3f local{buffer.position.x[i], buffer.position.y[i], buffer.position.z[i]};
        const Vector3f pW = data.particleToWorld.MultiplyPoint3(local);

        // Half size within the on-screen limits at the particle's depth.
        const float depth = data.depthRow[0] * local.x + data.depthRow[1] * local.y +
                            data.depthRow[2] * local.z + data.depthRow[3];
        const float m = std::max(size.x[i], 1e-6f);
        const float lo = data.minSizeOffset + data.minSizeSlope * depth;
        const float hi = data.maxSizeOffset + data.maxSizeSlope * depth;
        float h = lo >= 0.0f ? std::max(m, lo) * 0.5f : 0.0f;
        if (hi >= 0.0f)
            h = std::min(h, hi * 0.5f);
        const float half = buffer.agePercent[i] < 100.0f ? size.x[i] * (h / m) : 0.0f;

        float s, c;
        ParticleSinCos(buffer.rotation.z[i], s, c);
        const float J = half * s, H = half * c;
        const Vector3f c0 = BillboardAdd(BillboardScale(axes[0], J - H), BillboardScale(axes[1], J + H));
        const Vector3f c1 = BillboardAdd(BillboardScale(axes[0], J + H), BillboardScale(axes[1], H - J));
        const Vector3f corners[4] = {BillboardAdd(pW, c0), BillboardAdd(pW, c1),
                                     BillboardAdd(pW, BillboardScale(c0, -1)),
                                     BillboardAdd(pW, BillboardScale(c1, -1))};
        const Vector3f e0 = BillboardScale(BillboardNormalize(c0), data.normalSpread);
        const Vector3f e1 = BillboardScale(BillboardNormalize(c1), data.normalSpread);
        const Vector3f normals[4] = {BillboardAdd(data.normalFacing, e0), BillboardAdd(data.normalFacing, e1),
                                     BillboardAdd(data.normalFacing, BillboardScale(e0, -1)),
                                     BillboardAdd(data.normalFacing, BillboardScale(e1, -1))};
        uint32_t color;
        std::memcpy(&color, &scratch.colors[i], sizeof(color));

        if (!custom)
        {
            ParticleQuadVertex* v = reinterpret_cast<ParticleQuadVertex*>(out) + 4 * n;
            for (int k = 0; k < 4; ++k)
            {
                v[k] = {{corners[k].x, corners[k].y, corners[k].z},
                        {normals[k].x, normals[k].y, normals[k].z},
                        color,
                        {kCornerUVs[k][0], kCornerUVs[k][1]}};
            }
            continue;
        }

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
        for (int k = 0; k < 4; ++k)
        {
            if (uint8_t* slot = table.entries[kParticleStreamUV0])
                StoreFloats(slot + recordOffset, kCornerUVs[k], 2);
            if (uint8_t* slot = table.entries[kParticleStreamUV1])
                StoreFloats(slot + recordOffset, kCornerUVs[k], 2);
            if (uint8_t* slot = table.entries[kParticleStreamVertexIndex])
            {
                const float index = float(k);
                StoreFloats(slot + recordOffset, &index, 1);
            }
            uint8_t* v = out + (4 * n + k) * stride;
            StoreVector(v, corners[k]);
            v += 12;
            if (hasNormal)
            {
                StoreVector(v, normals[k]);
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
