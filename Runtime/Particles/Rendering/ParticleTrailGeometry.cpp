/*
 * Turns each particle's recorded positions into a camera-facing ribbon of vertices. For each
 * particle the points are gathered from the ring buffer, newest first, then passed to
 * PrepareLinePoints, which fills the lengths, side vectors and miters that the vertex loop reads.
 * Colour and width combine values fixed per particle with gradients and a curve sampled along the
 * trail. The scratch buffers are reused from particle to particle, and the output pointer runs on,
 * so the ribbons lie back to back in one stream.
 */
#include "Runtime/Particles/Rendering/ParticleTrailGeometry.h"

#include "Runtime/Core/Memory/StackOrTempBuffer.h"
#include "Runtime/Lighting/Lines/LinePoints.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
// A missing gradient counts as not held, so callers may pass null.
bool TrailGradientIsHeld(const Gradient* g)
{
    return g != nullptr && g->m_Mode != 0;
}

// The evaluator works on four values at once, so the single time and random number are repeated
// and the first result is taken. The held state of each gradient is a template argument, hence the
// four-way choice.
ColorRGBA8 TrailGradientAt(const MinMaxGradient& g, float t, float r)
{
    const float times[4] = {t, t, t, t}, randoms[4] = {r, r, r, r};
    ColorRGBA8 out[4];
    const bool minFixed = TrailGradientIsHeld(g.GetMinGradientIfAny()), maxFixed = TrailGradientIsHeld(g.GetMaxGradientIfAny());
    if (minFixed && maxFixed)
        EvaluateMinMaxGradient4<true, true>(g, times, randoms, out);
    else if (minFixed)
        EvaluateMinMaxGradient4<true, false>(g, times, randoms, out);
    else if (maxFixed)
        EvaluateMinMaxGradient4<false, true>(g, times, randoms, out);
    else
        EvaluateMinMaxGradient4<false, false>(g, times, randoms, out);
    return out[0];
}

// Each channel (a (b + 1)) >> 8.
ColorRGBA8 ModulateTrailColor(ColorRGBA8 a, ColorRGBA8 b)
{
    // Adding 1 makes 255 neutral on either side: 255 with b gives b, and a with 255 gives a. 128
    // with 128 gives 64.
    return ColorRGBA8(uint8_t((a.r * (b.r + 1)) >> 8), uint8_t((a.g * (b.g + 1)) >> 8),
                      uint8_t((a.b * (b.b + 1)) >> 8), uint8_t((a.a * (b.a + 1)) >> 8));
}

float TrailSizeFactor(const ParticleTrailJobData& job, const ParticleBuffer& b, size_t i)
{
    if (!job.sizeAffectsWidth)
        return 1.0f;
    const ParticleVectorArrays& size = b.HasScaledSize() ? b.scaledSize : b.birthSize;
    // Without 3D size only the x array is read.
    if (!b.Has3DSize())
        return size.x[i];
    // The geometric mean stands in for one size: (1, 2, 4) gives 2.
    if (job.meshMode)
        return std::cbrt(size.x[i] * size.y[i] * size.z[i]);
    // Billboards use x and y only, so (1, 4) gives 2. The clamp keeps a negative product from
    // becoming NaN.
    return std::sqrt(std::max(0.0f, size.x[i] * size.y[i]));
}

// The particle's colour with what the colour modules make of it, before the trail's own gradients.
ColorRGBA8 TrailBaseColor(const ParticleTrailJobData& job, const ParticleBuffer& b, size_t i)
{
    if (!job.inheritColor)
        return ColorRGBA8(255, 255, 255, 255);
    ColorRGBA8 c = b.color[i];
    const ParticleSystemModules& m = *job.modules;
    if (m.color.enabled || m.colorBySpeed.enabled)
    {
        // The modules take a particle record, so one is copied out of the arrays, and only when a
        // module needs it. Colour by speed works on the result of the colour module, so the order
        // counts.
        ParticleRecord record;
        b.CopyToRecords(&record, i, 1);
        if (m.color.enabled)
            m.color.ApplyToParticle(record, c);
        if (m.colorBySpeed.enabled)
            m.colorBySpeed.ApplyToParticle(record, c);
    }
    return c;
}

struct TrailVertexWriter
{
    const ParticleTrailJobData& job;
    // A reference to the caller's write pointer, so an advance made by one emit carries over to
    // the next.
    uint8_t*& out;
    void Emit(const Vector4f& p, ColorRGBA8 c, float u, float v, const Vector2f& side) const
    {
        if (job.lightingData)
            EmitLitLineVertex(out, job.inverseView, p, c, u, v, side);
        else
            EmitLineVertex(out, job.inverseView, p, c, u, v);
    }
};
} // namespace

// Returns the number of vertices written, 2n + 4 for a particle with n recorded points. The caller
// must provide room for them at out. Returns 0 without trail history or when a scratch buffer
// cannot be had.
uint64_t WriteParticleTrails(const ParticleTrailJobData& job, uint8_t* out)
{
    const ParticleBuffer& b = *job.buffer;
    if (!b.HasTrailHistory())
        return 0;
    const ParticleTrailPointBuffer& rings = b.trailHistory;
    const TrailModule& trail = job.modules->trail;
    // One more than the ring holds, for the particle's own position at index 0.
    const size_t capacity = size_t(rings.GetPointsPerParticle()) + 1;
    StackOrTempBuffer<Vector3f> positions(capacity);
    StackOrTempBuffer<Vector4f> points(capacity);
    StackOrTempBuffer<float> lengths(capacity);
    StackOrTempBuffer<Vector2f> sides(capacity);
    StackOrTempBuffer<Vector2f> miters(capacity);
    if (positions.Get() == nullptr || points.Get() == nullptr || lengths.Get() == nullptr ||
        sides.Get() == nullptr || miters.Get() == nullptr)
        return 0;
    // One uniform factor from the three axes: (1, 2, 4) gives 2. The absolute value keeps a
    // mirrored scale from making the width negative.
    const float s = std::cbrt(std::fabs(job.emitterScale.x * job.emitterScale.y * job.emitterScale.z));
    const TrailVertexWriter writer{job, out};
    uint64_t written = 0;
    const size_t count = std::min(b.GetParticleCount(), rings.GetParticleCount());
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t n = rings.count[i];
        if (n == 0)
            continue;
        const uint64_t P = rings.GetPointsPerParticle();
        // Point 0 is the particle itself, then the history from newest to oldest.
        const ParticleTrailPointBuffer::Point& newest = rings.PointAt(i, rings.head[i]);
        Vector3f head(b.position.x[i], b.position.y[i], b.position.z[i]);
        // The history is in world space here but the particle is in local space, so its position
        // is converted first. Once the particle is dead, the trail starts at the newest recorded
        // point instead.
        if (job.worldTrailWithLocalSimulation)
            head = IsParticleAlive(b.agePercent[i]) ? job.localToWorld.MultiplyPoint3(head)
                                                    : Vector3f(newest.x, newest.y, newest.z);
        positions.Get()[0] = head;
        for (uint64_t k = 0; k < n; ++k)
        {
            // Adding P before subtracting keeps the unsigned value from wrapping below zero: with
            // head 1, P 8 and k 3 the index is 6.
            const ParticleTrailPointBuffer::Point& q = rings.PointAt(i, (rings.head[i] + P - k) % P);
            positions.Get()[k + 1] = Vector3f(q.x, q.y, q.z);
        }

        const uint32_t seed = b.particleSeed[i];
        // Each random number comes from the particle's seed and a salt of its own, so width and
        // the two colours vary separately but repeat for the same seed.
        const float widthRandom = ModuleRandom01(seed, kTrailWidthSalt);
        const float lifetimeRandom = ModuleRandom01(seed, kTrailColorOverLifetimeSalt);
        const float trailRandom = ModuleRandom01(seed, kTrailColorOverTrailSalt);
        // Percent to the 0 to 1 range, so 50 becomes 0.5. A lifetime with no usable inverse stays
        // at the start of the gradient.
        const float age = b.invStartLifetime[i] > 0.0f && std::isfinite(b.invStartLifetime[i])
                              ? b.agePercent[i] * 0.01f
                              : 0.0f;
        const ColorRGBA8 base =
            ModulateTrailColor(TrailBaseColor(job, b, i), TrailGradientAt(trail.colorOverLifetime, age, lifetimeRandom));
        const float g = TrailSizeFactor(job, b, i);

        LinePoints line{points.Get(), lengths.Get(), sides.Get(), miters.Get(), size_t(n + 1), 0};
        const float L = PrepareLinePoints(line, job.toView, positions.Get());
        float D = 0.0f;
        for (uint64_t k = 0; k <= n; ++k)
        {
            D += lengths.Get()[k];
            float t, u;
            // t samples the gradient and the width curve, u is the texture coordinate. At k = 2 of
            // n = 4, mode 2 gives 0.5 for both, and mode 3 gives t 0.5 and u 2. Mode 1 lets u grow
            // with the distance D, and the default uses the share of the total length for both. n
            // is not zero here, since empty trails were skipped.
            switch (trail.textureMode)
            {
                case 1:
                    t = D / L;
                    u = D;
                    break;
                case 2:
                    t = u = float(k) / float(n);
                    break;
                case 3:
                    t = float(k) / float(n);
                    u = float(k);
                    break;
                default:
                    t = u = D / L;
                    break;
            }
            t = std::clamp(t, 0.0f, 1.0f);
            const ColorRGBA8 c = ModulateTrailColor(TrailGradientAt(trail.colorOverTrail, t, trailRandom), base);
            // Half the width, because it is applied to both sides of the centre line: curve 0.4, s
            // 2 and g 1 give 0.4 each way.
            const float h = EvaluateMinMaxCurveAtTime(trail.widthOverTrail, t).Evaluate(widthRandom) * s * g * 0.5f;
            const Vector4f& p = points.Get()[k];
            // The last point has no following entry, so it shares the side vector of the point
            // before it.
            const Vector2f side = sides.Get()[std::min<uint64_t>(k + 1, n)];
            const auto at = [&p](const Vector2f& offset, float scale) {
                return Vector4f(p.x + offset.x * scale, p.y + offset.y * scale, p.z, 1.0f);
            };
            if (k == 0)
            {
                // The first vertex is written twice here and the last one twice at the end. In a
                // triangle strip the repeats make zero-area triangles, which separate one
                // particle's ribbon from the next.
                writer.Emit(at(side, h), c, u, 1.0f, side);
                writer.Emit(at(side, h), c, u, 1.0f, side);
                writer.Emit(at(side, -h), c, u, 0.0f, side);
            }
            else if (k < n)
            {
                // n + 1 points have n - 1 interior joints, so point k uses miter k - 1.
                const Vector2f& joint = miters.Get()[k - 1];
                writer.Emit(at(joint, -h), c, u, 1.0f, side);
                writer.Emit(at(joint, h), c, u, 0.0f, side);
            }
            if (k == n)
            {
                writer.Emit(at(side, h), c, u, 1.0f, side);
                writer.Emit(at(side, -h), c, u, 0.0f, side);
                writer.Emit(at(side, -h), c, u, 0.0f, side);
            }
        }
        // Three vertices at each end and two at each of the n - 1 interior points: n = 3 gives 3 +
        // 4 + 3 = 10. Change this together with the emits above.
        written += 2 * n + 4;
    }
    return written;
}
