/*
 * Small helpers for effect geometry: a facing basis between two points and a byte colour
 * conversion.
 */
#include "Runtime/RenderLoops/Effects/EffectGeometry.h"

#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"

#include <cmath>

void EffectBasisTowards(const Vector3f& from, const Vector3f& to, bool useWorldUp, const Vector3f& up,
                        Vector3f& right, Vector3f& outUp)
{
    Vector3f forward = to - from;
    const float length = std::sqrt(Dot(forward, forward));
    // Points that nearly coincide give no direction, so +z is used.
    forward = length > 1e-6f ? forward * (1.0f / length) : Vector3f(0, 0, 1);
    Vector3f reference = useWorldUp ? Vector3f(0, 1, 0) : up;
    Vector3f side = Cross(reference, forward);
    // A reference parallel to the view gives a near-zero cross product that could not be
    // normalized.
    if (Dot(side, side) < 1e-10f)
    {
        reference = Vector3f(1, 0, 0);
        side = Cross(reference, forward);
    }
    right = Normalize(side);
    outUp = Cross(forward, right);
}

ColorRGBA8 EffectColorToLinear(ColorRGBA8 color)
{
    ColorRGBA linear(GammaToLinearSpace(color.r / 255.0f), GammaToLinearSpace(color.g / 255.0f),
                     GammaToLinearSpace(color.b / 255.0f), color.a / 255.0f);
    ColorRGBA8 out;
    ColorRGBAToColorRGBA8(out, linear);
    // Restores the alpha byte exactly, whatever rounding the float trip made.
    out.a = color.a;
    return out;
}
