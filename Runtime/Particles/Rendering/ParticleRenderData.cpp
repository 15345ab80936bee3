/*
 * Turns renderer and camera settings into the size limits, billboard axes and normal terms kept in
 * the render data. The billboard step reads the view matrix and its inverse from that data, so
 * both must be filled in before it is called.
 */
#include "Runtime/Particles/Rendering/ParticleRenderData.h"

#include "Runtime/Particles/Rendering/ParticleRendererSettings.h"

#include <cmath>

void SetParticleSizeLimits(ParticleRenderData& data, float minSize, float maxSize, float viewWidth,
                           float farClip, bool orthographic)
{
    // The perspective scale is negative, so negative view depths give positive limits: a width of
    // 200 at far plane 100 gives -2, and a minimum of 0.1 at depth -10 gives -0.2 * -10 = 2.
    const float scale = orthographic ? viewWidth : -viewWidth / farClip;
    float lo = minSize * scale;
    float hi = maxSize * scale;
    if (!std::isfinite(lo))
        lo = 0.0f;
    if (!std::isfinite(hi))
        hi = -1.0f;
    if (orthographic)
    {
        data.minSizeOffset = lo;
        data.maxSizeOffset = hi;
        data.minSizeSlope = data.maxSizeSlope = 0.0f;
    }
    else
    {
        data.minSizeSlope = lo;
        data.maxSizeSlope = hi;
        data.minSizeOffset = data.maxSizeOffset = 0.0f;
    }
}

namespace
{
// A vector no longer than minLength becomes zero, which avoids dividing by almost nothing.
Vector3f NormalizeAbove(const Vector3f& v, float minLength)
{
    const float length = Magnitude(v);
    return length > minLength ? v / length : Vector3f(0, 0, 0);
}
} // namespace

void SetParticleBillboardFrame(ParticleRenderData& data, uint16_t renderMode, float normalDirection)
{
    const Matrix4x4f& view = data.viewMatrix;
    data.billboardAxisA = view.MultiplyVector3({-1, 0, 0});
    data.billboardAxisB = view.MultiplyVector3({0, 0, 1});
    if (renderMode == kParticleRenderVerticalBillboard)
    {
        // Across the view, horizontal, and the world's up: the quad stands upright whatever the pitch.
        const Vector3f f = view.MultiplyVector3({0, 0, 1});
        data.billboardAxisA = view.MultiplyVector3(NormalizeAbove({f.z, 0, -f.x}, 1e-5f));
        data.billboardAxisB = view.MultiplyVector3({0, 1, 0});
    }
    const float angle = normalDirection * 1.5707964f;
    // At normalDirection 1 the cosine is practically 0 and the sine 1, leaving only the facing
    // part. The factor 0.70710677 is 1 / sqrt(2), the length per axis that makes a diagonal of
    // length 1.
    data.normalSpread = std::cos(angle) * (renderMode == kParticleRenderBillboard ? 0.70710677f : 1.0f);
    Vector3f facing{0, 0, 1};
    // The quad's own normal, already in camera space like the billboard's (0, 0, 1): turning it by the
    // view once more would tilt it with the camera.
    if (renderMode == kParticleRenderHorizontalBillboard || renderMode == kParticleRenderVerticalBillboard)
        facing = NormalizeAbove(Cross(data.billboardAxisA, data.billboardAxisB), 1e-5f);
    data.normalFacing = data.cameraToWorld.MultiplyVector3(facing * std::sin(angle));
}
