/*
 * Gives new particles a position and a direction from a geometric shape, and keeps the random
 * stream, the moving arc and radius phases and the shape's bounds. Phases are advanced first;
 * placement then samples the shape in groups of four in its own unscaled space, and WriteParticles
 * blends directions, applies the transforms and stores the result. Mesh shapes branch off early
 * but end in the same writer. The random stream is shared by these stages, so changing the number
 * or order of draws changes the particles a seed produces.
 */
#include "Runtime/Particles/Modules/ShapeModule.h"

#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/ShapeFastMath.h"
#include "Runtime/Particles/Modules/ShapeRandom.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

#include <algorithm>
#include <cmath>

using namespace ShapeFastMath;

namespace
{
float ShapeClamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
// NaN fails the comparison and gives 0 as well.
float ShapeNotBelowZero(float v)
{
    return v > 0.0f ? v : 0.0f;
}

// Uses the half angle a quaternion needs: 90 degrees about axis 1 gives h = 0.7853982 and (0,
// 0.7071, 0, 0.7071).
Quaternionf ShapeAxisRotation(int axis, float degrees)
{
    const float h = degrees * 0.017453292f * 0.5f;
    Quaternionf q(0, 0, 0, std::cos(h));
    q[axis] = std::sin(h);
    return q;
}

// Everything a group needs besides the shape's own fields.
struct ShapePlacementFrame
{
    // Held by reference, so the frame must not outlive the accumulator passed to PlaceParticles.
    const EmissionAccumulator& accumulator;
    uint32_t batchCount;
    size_t first;
};

// The value along a range for the four particles k..k+3 of this call: radians for the arc, units for the
// edge. R is the range, S the snapping step, phases in the range's units.
void ShapeSampleRange(const MultiModeParameter& p, float R, float current, float previous, bool partialArc,
                      const ShapePlacementFrame& frame, size_t k0, XorShiftRandom4& random, float out[4])
{
    // A spread of 0.25 on a full circle makes steps of a quarter turn; 0 turns snapping off.
    const float S = R * p.spread;
    if (p.mode == kMultiModeRandom)
    {
        if (S <= 0.0f)
        {
            float u[4];
            ShapeRandomFloats(random, u);
            for (int i = 0; i < 4; ++i)
                out[i] = R * (1.0f - u[i]);
            return;
        }
        const float range[4] = {R, R, R, R};
        const float spread[4] = {S, S, S, S};
        ShapeRandomWithSpread4(random, range, spread, out);
        return;
    }
    if (p.mode == kMultiModeLoop || p.mode == kMultiModePingPong)
    {
        for (int i = 0; i < 4; ++i)
        {
            const float k = float(k0 + size_t(i));
            // Spreads the step's particles between the two phases, 0 being the current and 1 the
            // previous. With spacing 0.25, carry 0.5 and k = 1, f is 0.375, so phases 2 and 1 give
            // t = 1.625.
            const float f = ShapeClamp(frame.accumulator.spacing * (frame.accumulator.carry + k), 0.0f, 1.0f);
            float t = current + (previous - current) * f;
            // Floor rather than truncation keeps the steps even for negative phases: with S = 0.5,
            // 1.625 becomes 1.5 and -0.2 becomes -0.5.
            if (S > 0.0f)
                t = S * std::floor(t / S);
            if (p.mode == kMultiModeLoop)
            {
                if (R > 0.0f)
                {
                    // fmod keeps the sign of t, so a phase running backwards needs one range
                    // added: -1 in a range of 6 becomes 5.
                    t = std::fmod(t, R);
                    if (t < 0.0f)
                        t += R;
                }
                else
                    t = 0.0f;
                out[i] = t;
            }
            else
            {
                float x = R > 0.0f ? t / R : 0.0f;
                // Folds the phase into a period of two ranges, with negative phases mirrored. The
                // second half then runs back: 1.25 becomes 0.749999.
                x = std::fabs(x - 2.0f * std::trunc(x / 2.0f));
                // The small subtraction matters at exactly 1, where 2 - 1 would stay 1 and the
                // floor below would throw the particle back to the start.
                if (x >= 1.0f)
                    x = 2.0f - x - 0.000001f;
                out[i] = R * (x - std::floor(x));
            }
        }
        return;
    }
    // Burst spread: a full circle spaces the batch without repeating its start; a partial arc and the
    // edge put the first and last particles on the ends.
    float d = float(frame.batchCount);
    // On a full circle 4 particles fall at 0, 90, 180 and 270 degrees; on a 180 degree arc 5
    // particles fall at 0, 45, 90, 135 and 180. A single particle sits at the start.
    if (partialArc)
        d = frame.batchCount == 1 ? 1.0f : float(frame.batchCount) - 1.0f;
    // Covers an empty batch, which would otherwise divide by 0 or -1.
    if (d <= 0.0f)
        d = 1.0f;
    for (int i = 0; i < 4; ++i)
    {
        float v = R * float(k0 + size_t(i)) / d;
        if (S > 0.0f)
            v = S * std::floor(v / S);
        out[i] = v;
    }
}

void ShapeArcAngles(const ShapeModule& m, const ShapePlacementFrame& frame, size_t k0,
                    XorShiftRandom4& random, float out[4])
{
    // The arc's range is in radians, while the phases count whole turns whatever the arc. With a
    // 90 degree arc in loop mode, phase 0.5 is pi, which wraps to about 0.
    const float R = m.arc.value / 360.0f * kTwoPi;
    ShapeSampleRange(m.arc, R, m.arcPhase * kTwoPi, m.previousArcPhase * kTwoPi, m.arc.value != 360.0f, frame,
                     k0, random, out);
}

void ShapeNormalize3(float& x, float& y, float& z)
{
    const float sq = x * x + y * y + z * z;
    // A vector too short to have a direction becomes +x, so the result has unit length in either
    // case.
    if (sq <= 1e-30f)
    {
        x = 1.0f, y = 0.0f, z = 0.0f;
        return;
    }
    const float inv = 1.0f / std::sqrt(sq);
    x *= inv, y *= inv, z *= inv;
}

void ShapeRandomUnitVectors(XorShiftRandom4& random, float vx[4], float vy[4], float vz[4])
{
    float u1[4], u2[4];
    ShapeRandomFloats(random, u1);
    ShapeRandomFloats(random, u2);
    for (int i = 0; i < 4; ++i)
    {
        const float cosTheta = 1.0f - 2.0f * u1[i];
        const float sinTheta = Sqrt(1.0f - cosTheta * cosTheta);
        const float phi = 1.0f - u2[i];
        vx[i] = sinTheta * CosTurns(phi);
        vy[i] = sinTheta * SinTurns(phi);
        vz[i] = cosTheta;
    }
}
} // namespace

ShapeModule::ShapeModule()
    : ParticleSystemModule(true), m_Triangles(kMemParticles), m_MeshColors(kMemParticles),
      m_BonePalette(kMemParticles), m_BlendWeights(kMemParticles)
{
    // Reset does not touch the random state, so the stream gets a defined start here. Reseed
    // replaces it once the settings are known.
    SeedFourWayWithZero(random);
    Reset();
}

ShapeModule::~ShapeModule()
{
    // Gives back a geometry hold that is still open.
    ReleaseMeshData();
}

// Restores the settings only. The mesh references, the triangle cache, the phases and the random
// stream are left as they are.
void ShapeModule::Reset()
{
    enabled = true;
    type = kShapeCone;
    angle = 25.0f;
    length = 5.0f;
    boxThickness = Vector3f(0, 0, 0);
    radiusThickness = 1.0f;
    donutRadius = 0.2f;
    m_Position = Vector3f(0, 0, 0);
    m_Rotation = Vector3f(0, 0, 0);
    m_Scale = Vector3f(1, 1, 1);
    placementMode = kShapePlaceVertex;
    m_MeshMaterialIndex = 0;
    m_MeshNormalOffset = 0.0f;
    m_UseMeshMaterialIndex = false;
    m_UseMeshColors = true;
    alignToDirection = false;
    randomDirectionAmount = 0.0f;
    sphericalDirectionAmount = 0.0f;
    randomPositionAmount = 0.0f;
    radius.Reset(1.0f);
    arc.Reset(360.0f);
}

void ShapeModule::Validate()
{
    // Retired numbers inside the range pass through; placement and bounds both treat them as
    // shapes that emit nothing.
    type = std::clamp<int32_t>(type, 0, kShapeTypeCount - 1);
    placementMode = std::clamp<int32_t>(placementMode, kShapePlaceVertex, kShapePlaceTriangle);
    angle = ShapeClamp(angle, 0.0f, 90.0f);
    // Written as a negated comparison so that NaN also becomes the minimum.
    if (!(radius.value > 0.01f))
        radius.value = 0.01f;
    radius.spread = ShapeClamp(radius.spread, 0.0f, 1.0f);
    radiusThickness = ShapeClamp(radiusThickness, 0.0f, 1.0f);
    boxThickness = Vector3f(ShapeClamp(boxThickness.x, 0.0f, 1.0f), ShapeClamp(boxThickness.y, 0.0f, 1.0f),
                            ShapeClamp(boxThickness.z, 0.0f, 1.0f));
    arc.spread = ShapeClamp(arc.spread, 0.0f, 1.0f);
    randomDirectionAmount = ShapeClamp(randomDirectionAmount, 0.0f, 1.0f);
    sphericalDirectionAmount = ShapeClamp(sphericalDirectionAmount, 0.0f, 1.0f);
    length = ShapeNotBelowZero(length);
    randomPositionAmount = ShapeNotBelowZero(randomPositionAmount);
    // A negative scale flattens the axis to 0 instead of mirroring it.
    m_Scale =
        Vector3f(ShapeNotBelowZero(m_Scale.x), ShapeNotBelowZero(m_Scale.y), ShapeNotBelowZero(m_Scale.z));
    arc.value = ShapeClamp(arc.value, 0.0f, 360.0f);
    if (!(donutRadius >= 0.01f))
        donutRadius = 0.01f;
    ClampMeshMaterialIndex();
}

// The same seed replays the same stream, and zero phases start loops from the beginning again.
void ShapeModule::Reseed(const ParticleSystemMainSettings& settings)
{
    random.Seed(uint32_t(settings.randomSeed));
    radiusPhase = previousRadiusPhase = arcPhase = previousArcPhase = 0.0f;
}

// Must run before placement in a step, since placement interpolates between the previous and
// current phases. A speed of 0.5 over 0.02 seconds moves the phase by 0.01, or 3.6 degrees for the
// arc.
void ShapeModule::AdvancePhases(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                                float dt)
{
    // A system of zero length reads its curves at time 0, avoiding a division by zero.
    const float u = settings.lengthInSec > 0.0f ? state.playbackTime / settings.lengthInSec : 0.0f;
    const float times[4] = {u, u, u, u};
    const float ones[4] = {1, 1, 1, 1};
    // All four lanes get the same input, so the first one is the answer.
    float speed[4];
    EvaluateMinMaxCurve4(radius.speed, times, ones, speed);
    previousRadiusPhase = radiusPhase;
    radiusPhase += dt * speed[0];
    EvaluateMinMaxCurve4(arc.speed, times, ones, speed);
    previousArcPhase = arcPhase;
    arcPhase += dt * speed[0];
}

// Builds a box of start positions and a box of directions, then stretches the first by the second.
// The minimum goes to bounds[0..2] and the maximum to bounds[3..5]. Only scale is applied here,
// not the shape's position or rotation.
void ShapeModule::ComputeBounds(float bounds[6], const Vector3f& shapeScale, const float distances[2]) const
{
    const float R = radius.value;
    const float A = angle * 0.017453292f;
    const float D = donutRadius;
    Vector3f lo(0, 0, 0), hi(0, 0, 0);
    Vector3f dlo(0, 0, 0), dhi(0, 0, 0);
    const Vector3f unit(1, 1, 1);
    switch (type)
    {
    case kShapeSphere:
        lo = Vector3f(-R, -R, -R), hi = Vector3f(R, R, R);
        dlo = -unit, dhi = unit;
        break;
    case kShapeHemisphere:
        lo = Vector3f(-R, -R, 0), hi = Vector3f(R, R, R);
        dlo = Vector3f(-1, -1, 0), dhi = unit;
        break;
    case kShapeCone:
    case kShapeConeVolume:
    {
        const float s = std::sin(A);
        if (type == kShapeCone)
            lo = Vector3f(-R, -R, 0), hi = Vector3f(R, R, 0);
        else
        {
            // The far end is wider by the sideways part of the slant: radius 1, length 5 and 25
            // degrees give 1 + 5 * 0.4226 = 3.113, at a depth of 4.53.
            const float e = R + length * s;
            lo = Vector3f(-e, -e, 0), hi = Vector3f(e, e, length * std::cos(A));
        }
        dlo = Vector3f(-s, -s, 0), dhi = Vector3f(s, s, 1);
        break;
    }
    case kShapeBox:
    case kShapeBoxShell:
    case kShapeBoxEdge:
        lo = Vector3f(-0.5f, -0.5f, -0.5f), hi = Vector3f(0.5f, 0.5f, 0.5f);
        dlo = Vector3f(0, 0, 0), dhi = Vector3f(0, 0, 1);
        break;
    case kShapeMesh:
    case kShapeMeshRenderer:
    case kShapeSkinnedMeshRenderer:
        lo = m_MeshBounds.GetMin();
        hi = m_MeshBounds.GetMax();
        dlo = -unit, dhi = unit;
        break;
    case kShapeCircle:
        lo = Vector3f(-R, -R, -0.1f), hi = Vector3f(R, R, 0.1f);
        dlo = -unit, dhi = unit;
        break;
    case kShapeSingleSidedEdge:
        lo = Vector3f(-R, -0.1f, -0.1f), hi = Vector3f(R, 0.1f, 0.1f);
        dlo = Vector3f(0, 0, 0), dhi = Vector3f(0, 1, 0);
        break;
    case kShapeDonut:
    {
        const float e = R + D;
        lo = Vector3f(-e, -e, -D), hi = Vector3f(e, e, D);
        dlo = -unit, dhi = unit;
        break;
    }
    default:
        // Retired numbers emit nothing: a point box with no directions.
        break;
    }
    float d0 = distances[0], d1 = distances[1];
    if (randomDirectionAmount > 0.0f)
    {
        // Random cone directions stay inside the cone, so its direction box still holds; other
        // shapes may then emit any way. Distances lose their sign because the unit box is
        // symmetric.
        if (type != kShapeCone)
            dlo = -unit, dhi = unit;
        d0 = std::fabs(d0);
        d1 = std::fabs(d1);
    }
    const float scale[3] = {m_Scale.x * shapeScale.x, m_Scale.y * shapeScale.y, m_Scale.z * shapeScale.z};
    for (int k = 0; k < 3; ++k)
    {
        float mn = lo[k] * scale[k];
        float mx = hi[k] * scale[k];
        // The second distance grows the box from its own faces, the first reaches out from the
        // origin. A sphere of radius 1 with distances 8 and 5 gets -6 from the one, then -8 from
        // the other.
        mn = std::min(mn, mn + dlo[k] * d1);
        mx = std::max(mx, mx + dhi[k] * d1);
        mn = std::min(mn, std::min(dlo[k] * d0, dhi[k] * d0));
        mx = std::max(mx, std::max(dlo[k] * d0, dhi[k] * d0));
        bounds[k] = mn;
        bounds[k + 3] = mx;
    }
}

Matrix4x4f ShapeModule::BuildShapeTransform(const Vector3f& shapeScale) const
{
    // The product applies z first, then x, then y; another order would turn the shape differently.
    const Quaternionf q = ShapeAxisRotation(1, m_Rotation.y) * ShapeAxisRotation(0, m_Rotation.x) *
                          ShapeAxisRotation(2, m_Rotation.z);
    Matrix4x4f m;
    m.SetTRS(m_Position, q,
             Vector3f(m_Scale.x * shapeScale.x, m_Scale.y * shapeScale.y, m_Scale.z * shapeScale.z));
    return m;
}

// Places the particles from first to the end of the buffer, which must already exist there.
// Positions are added to, so their starting values matter too.
void ShapeModule::PlaceParticles(const ParticleSystemMainSettings&, const ParticleRuntimeState& state,
                                 ParticleBuffer& buffer, const EmissionAccumulator& accumulator,
                                 const Matrix3x3f& emission, size_t first, bool deriveAxis,
                                 uint32_t batchCount)
{
    const Matrix4x4f T = BuildShapeTransform(state.shapeScale);
    const uint32_t flags =
        (alignToDirection ? kShapeAlignToDirection : 0u) | (deriveAxis ? kShapeDeriveRotationAxis : 0u);
    if (IsMeshShape())
    {
        PlaceMesh(state, buffer, emission, T, first, flags);
        return;
    }
    // Leaves before any draw, so the random stream does not move.
    if (type < 0 || type >= kShapeTypeCount || type == 1 || type == 3 || type == 7 || type == 9 || type == 11)
        return;

    const ShapePlacementFrame frame{accumulator, batchCount, first};
    const float R = radius.value;
    const float T0 = radiusThickness;
    // The inner limit for the sphere and cone, as a share of volume or area: a thickness of 0.875
    // gives 0.125, whose cube root is half the radius. The floor of 0.01 keeps the input of Cbrt
    // above zero.
    const float m = std::max(1.0f - T0, 0.01f);
    const float sinA = Sin(angle * 0.017453292f);
    const float cosA = Cos(angle * 0.017453292f);
    const size_t count = buffer.GetParticleCount();
    // The last group may run up to three particles past the count, so the arrays need that much
    // room.
    for (size_t i = first; i < count; i += 4)
    {
        const size_t k0 = i - first;
        float px[4], py[4], pz[4], dx[4], dy[4], dz[4];
        float randomDirection = randomDirectionAmount;
        switch (type)
        {
        case kShapeSphere:
        case kShapeHemisphere:
        {
            float u1[4], u2[4], u3[4];
            ShapeRandomFloats(random, u1);
            ShapeRandomFloats(random, u2);
            ShapeRandomFloats(random, u3);
            for (int j = 0; j < 4; ++j)
            {
                const float cosTheta = 1.0f - 2.0f * u1[j];
                const float sinTheta = Sqrt(1.0f - cosTheta * cosTheta);
                const float phi = 1.0f - u2[j];
                // The cube root evens out density through the volume; a plain lerp would crowd
                // particles toward the centre.
                const float r = R * Cbrt(Lerp(1.0f, m, u3[j]));
                px[j] = dx[j] = r * sinTheta * CosTurns(phi);
                py[j] = dy[j] = r * sinTheta * SinTurns(phi);
                pz[j] = dz[j] = r * cosTheta;
                if (type == kShapeHemisphere)
                    pz[j] = dz[j] = std::fabs(pz[j]);
            }
            break;
        }
        case kShapeCone:
        case kShapeConeVolume:
        {
            float alpha[4], u[4];
            ShapeArcAngles(*this, frame, k0, random, alpha);
            ShapeRandomFloats(random, u);
            float discX[4], discY[4];
            for (int j = 0; j < 4; ++j)
            {
                // The square root does for the disc's area what the cube root does for the sphere:
                // thickness 0.75 gives m = 0.25 and an inner radius of half.
                const float rho = Sqrt(Lerp(1.0f, m, u[j]));
                discX[j] = rho * Cos(alpha[j]);
                discY[j] = rho * Sin(alpha[j]);
                px[j] = R * discX[j];
                py[j] = R * discY[j];
                pz[j] = 0.0f;
            }
            if (type == kShapeCone)
            {
                // Blends the point on the disc instead of the finished direction. The blend stays
                // inside the unit disc, so the direction cannot leave the cone's angle.
                if (randomDirectionAmount > 0.0f)
                {
                    float u4[4], u5[4];
                    ShapeRandomFloats(random, u4);
                    ShapeRandomFloats(random, u5);
                    for (int j = 0; j < 4; ++j)
                    {
                        const float rr = Sqrt(Lerp(1.0f, 0.01f, u5[j]));
                        const float phi = 1.0f - u4[j];
                        discX[j] = Lerp(discX[j], rr * CosTurns(phi), randomDirectionAmount);
                        discY[j] = Lerp(discY[j], rr * SinTurns(phi), randomDirectionAmount);
                    }
                }
                // The randomness is already in the disc point, so the writer must not apply it
                // again.
                randomDirection = 0.0f;
                for (int j = 0; j < 4; ++j)
                {
                    // A point on the rim leans by the full angle, while the centre goes straight
                    // along z.
                    dx[j] = sinA * discX[j];
                    dy[j] = sinA * discY[j];
                    dz[j] = cosA;
                }
            }
            else
            {
                float u2[4];
                ShapeRandomFloats(random, u2);
                for (int j = 0; j < 4; ++j)
                {
                    dx[j] = sinA * discX[j];
                    dy[j] = sinA * discY[j];
                    dz[j] = cosA;
                    const float sq = dx[j] * dx[j] + dy[j] * dy[j] + dz[j] * dz[j];
                    if (sq > 1e-30f)
                    {
                        // Moves the particle along its normalised direction: length 5 with a draw
                        // of 0.4 is 2 units from the base.
                        const float s = length * u2[j] / std::sqrt(sq);
                        px[j] += dx[j] * s;
                        py[j] += dy[j] * s;
                        pz[j] += dz[j] * s;
                    }
                }
            }
            break;
        }
        case kShapeBox:
        {
            float u1[4], u2[4], u3[4];
            ShapeRandomFloats(random, u1);
            ShapeRandomFloats(random, u2);
            ShapeRandomFloats(random, u3);
            for (int j = 0; j < 4; ++j)
            {
                // The box is a unit cube about the origin; its size comes only from the scale in
                // the transform.
                px[j] = 0.5f - u1[j], py[j] = 0.5f - u2[j], pz[j] = 0.5f - u3[j];
                dx[j] = 0.0f, dy[j] = 0.0f, dz[j] = 1.0f;
            }
            break;
        }
        case kShapeBoxShell:
        case kShapeBoxEdge:
        {
            float u[3][4], thickness[3][4];
            uint32_t face[4];
            ShapeRandomFloats(random, u[0]);
            ShapeRandomFloats(random, u[1]);
            ShapeRandomFloats(random, u[2]);
            ShapeRandomStep(random, face);
            ShapeRandomFloats(random, thickness[0]);
            ShapeRandomFloats(random, thickness[1]);
            ShapeRandomFloats(random, thickness[2]);
            const float boxT[3] = {boxThickness.x, boxThickness.y, boxThickness.z};
            for (int j = 0; j < 4; ++j)
            {
                float c[3] = {0.5f - u[0][j], 0.5f - u[1][j], 0.5f - u[2][j]};
                const int k = int(face[j] % 3u);
                for (int a = 0; a < 3; ++a)
                {
                    // The shell snaps the drawn axis alone, which lands on a face. The edge
                    // variant snaps the other two, which leaves the point free along one edge.
                    const bool snap = type == kShapeBoxShell ? a == k : a != k;
                    if (snap)
                        c[a] = c[a] < 0.0f ? -0.5f : 0.5f;
                    // Pulls the axis toward the centre by a random part of its thickness: 0.2 with
                    // a draw of 0.5 scales by 0.9, so 0.5 becomes 0.45.
                    c[a] *= Lerp(1.0f, 1.0f - boxT[a], thickness[a][j]);
                }
                px[j] = c[0], py[j] = c[1], pz[j] = c[2];
                dx[j] = 0.0f, dy[j] = 0.0f, dz[j] = 1.0f;
            }
            break;
        }
        case kShapeCircle:
        {
            float alpha[4], u[4];
            ShapeArcAngles(*this, frame, k0, random, alpha);
            ShapeRandomFloats(random, u);
            for (int j = 0; j < 4; ++j)
            {
                // Thickness is a plain share of the radius here: radius 2 and thickness 0.25 give
                // 1.5 to 2.
                const float r = Lerp(R, std::max(R * (1.0f - T0), 0.01f), u[j]);
                px[j] = dx[j] = r * Cos(alpha[j]);
                py[j] = dy[j] = r * Sin(alpha[j]);
                pz[j] = dz[j] = 0.0f;
            }
            break;
        }
        case kShapeSingleSidedEdge:
        {
            float s[4];
            // Passing true makes a burst reach both ends of the edge. The phases are used as units
            // along it, without scaling by the radius.
            ShapeSampleRange(radius, R, radiusPhase, previousRadiusPhase, true, frame, k0, random, s);
            for (int j = 0; j < 4; ++j)
            {
                // Maps 0..R onto -R..R: with R = 2, a sample of 0.5 lands at -1.
                px[j] = 2.0f * s[j] - R, py[j] = 0.0f, pz[j] = 0.0f;
                dx[j] = 0.0f, dy[j] = 1.0f, dz[j] = 0.0f;
            }
            break;
        }
        case kShapeDonut:
        {
            float alpha[4], u1[4], u2[4];
            ShapeArcAngles(*this, frame, k0, random, alpha);
            ShapeRandomFloats(random, u1);
            ShapeRandomFloats(random, u2);
            const float D = donutRadius;
            for (int j = 0; j < 4; ++j)
            {
                const float phi = 1.0f - u1[j];
                const float rho = Lerp(D, std::max(D * (1.0f - T0), 0.01f), u2[j]);
                const float ca = Cos(alpha[j]), sa = Sin(alpha[j]);
                const float cp = CosTurns(phi), sp = SinTurns(phi);
                // alpha runs round the ring and phi round the tube. With R = 1 and rho = 0.2, cp =
                // -1 gives the inner side at 0.8 from the axis.
                px[j] = ca * (R + rho * cp);
                py[j] = sa * (R + rho * cp);
                pz[j] = rho * sp;
                // Points away from the tube's centre line, not from the middle of the donut.
                dx[j] = ca * cp, dy[j] = sa * cp, dz[j] = sp;
            }
            break;
        }
        default:
            return;
        }
        WriteParticles(emission, T, buffer, i, px, py, pz, dx, dy, dz, random, randomDirection,
                       sphericalDirectionAmount, randomPositionAmount, flags);
    }
}

// Adds to the positions but overwrites the velocities with directions. Each random blend draws
// only when its amount is above zero, so turning one on shifts later draws from the stream.
void ShapeModule::WriteParticles(const Matrix3x3f& M, const Matrix4x4f& T, ParticleBuffer& b, size_t index,
                                 float px[4], float py[4], float pz[4], float dx[4], float dy[4], float dz[4],
                                 XorShiftRandom4& random, float randomDirection, float sphericalDirection,
                                 float randomPosition, uint32_t flags)
{
    for (int j = 0; j < 4; ++j)
        ShapeNormalize3(dx[j], dy[j], dz[j]);
    if (randomDirection > 0.0f)
    {
        float vx[4], vy[4], vz[4];
        ShapeRandomUnitVectors(random, vx, vy, vz);
        for (int j = 0; j < 4; ++j)
        {
            dx[j] = Lerp(dx[j], vx[j], randomDirection);
            dy[j] = Lerp(dy[j], vy[j], randomDirection);
            dz[j] = Lerp(dz[j], vz[j], randomDirection);
        }
    }
    if (sphericalDirection > 0.0f)
    {
        for (int j = 0; j < 4; ++j)
        {
            // The outward direction is taken before the random offset is added; a particle at the
            // very centre gets +x.
            float nx = px[j], ny = py[j], nz = pz[j];
            ShapeNormalize3(nx, ny, nz);
            dx[j] = Lerp(dx[j], nx, sphericalDirection);
            dy[j] = Lerp(dy[j], ny, sphericalDirection);
            dz[j] = Lerp(dz[j], nz, sphericalDirection);
        }
    }
    if (randomPosition > 0.0f)
    {
        float vx[4], vy[4], vz[4];
        ShapeRandomUnitVectors(random, vx, vy, vz);
        for (int j = 0; j < 4; ++j)
        {
            px[j] += vx[j] * randomPosition;
            py[j] += vy[j] * randomPosition;
            pz[j] += vz[j] * randomPosition;
        }
    }
    // Either flag is ignored when the buffer does not store what it would write.
    const bool align = (flags & kShapeAlignToDirection) != 0 && b.Has3DRotation();
    const bool deriveAxis = (flags & kShapeDeriveRotationAxis) != 0 && b.HasRotationAxis();
    float* const positionX = b.position.x.data() + index;
    float* const positionY = b.position.y.data() + index;
    float* const positionZ = b.position.z.data() + index;
    float* const velocityX = b.velocity.x.data() + index;
    float* const velocityY = b.velocity.y.data() + index;
    float* const velocityZ = b.velocity.z.data() + index;
    for (int j = 0; j < 4; ++j)
    {
        const size_t at = index + size_t(j);
        const Vector3f q = M.MultiplyVector3(T.MultiplyPoint3(Vector3f(px[j], py[j], pz[j])));
        positionX[j] += q.x;
        positionY[j] += q.y;
        positionZ[j] += q.z;
        float ex = dx[j], ey = dy[j], ez = dz[j];
        const Vector3f e3 = T.MultiplyVector3(Vector3f(ex, ey, ez));
        ex = e3.x, ey = e3.y, ez = e3.z;
        // The shape's scale changes the length of a direction and can bend it, so it is made unit
        // again before the emission matrix is applied.
        ShapeNormalize3(ex, ey, ez);
        const Vector3f v = M.MultiplyVector3(Vector3f(ex, ey, ez));
        velocityX[j] = v.x;
        velocityY[j] = v.y;
        velocityZ[j] = v.z;
        // Alignment and axis use the direction from before the shape's transform. The blends may
        // have shortened it, which does not affect the angles.
        const float x = dx[j], y = dy[j], z = dz[j];
        if (align)
        {
            const float xz = x * x + z * z;
            // Straight up or down leaves no heading to measure, so the angle is set by the sign of
            // y alone.
            if (xz <= 1e-30f)
            {
                const float a = y > 0.0f ? -kHalfPi : (y < 0.0f ? kHalfPi : -0.0f);
                b.rotation.x[at] += a;
                b.rotation.y[at] += a;
            }
            else
            {
                // Pitch comes from the height against the horizontal length, yaw from x against
                // -z; a direction along +z therefore gets a yaw of pi.
                b.rotation.x[at] += Atan2(-y, Sqrt(xz));
                b.rotation.y[at] += Atan2(x, -z);
            }
        }
        if (deriveAxis)
        {
            // The axis is the direction turned a quarter in the xy plane, so +x gives +y.
            float ax = -y, ay = x;
            // A direction almost along z gives too short an axis, below 0.1 in length, so the
            // emitted offset is tried next and then plain +y.
            if (ax * ax + ay * ay <= 0.01f)
                ax = -q.y, ay = q.x;
            const float sq = ax * ax + ay * ay;
            if (sq <= 0.01f)
                ax = 0.0f, ay = 1.0f;
            else
            {
                const float inv = 1.0f / std::sqrt(sq);
                ax *= inv, ay *= inv;
            }
            b.rotationAxis.x[at] = ax;
            b.rotationAxis.y[at] = ay;
            b.rotationAxis.z[at] = 0.0f;
        }
    }
}
